#include "game/order_manager.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "engine/prefs/prefs.h"
#include "game/data/customer_names.h"
#include "game/data/data.h"
#include "game/flow.h"
#include "game/order/hint_ui.h"
#include "game/stages/candy/candy_select.h"
#include "services/ads/zelto_manager.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Glacimel {

using eng::PlayerPrefs;
using eng::Random;

namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Comma-separated integers; anything else is ignored, duplicates count once.
std::set<int> ParseHistory(const std::string& text) {
    std::set<int> out;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        try {
            size_t used = 0;
            int v = std::stoi(part, &used);
            if (used == part.size()) out.insert(v);
        } catch (...) {
        }
    }
    return out;
}

// The index appended last to "SpecialHistory", or -1.
int LastHistoryEntry() {
    const std::string text = PlayerPrefs::GetString("SpecialHistory", "");
    const size_t comma = text.find_last_of(',');
    const std::set<int> last = ParseHistory(comma == std::string::npos ? text : text.substr(comma + 1));
    return last.empty() ? -1 : *last.begin();
}

// Past the authored order, the gap to the next special counts from the position of the
// last one, and the history makes the specials cycle through the pool.
void RecordSpecial(int position, int index) {
    PlayerPrefs::SetInt("LastSpecial", position);
    const std::string history = PlayerPrefs::GetString("SpecialHistory", "");
    PlayerPrefs::SetString("SpecialHistory", history.empty() ? std::to_string(index) : history + "," + std::to_string(index));
}

template <class T>
void KeepAtMost(std::vector<T>& items, size_t count) {
    while (items.size() > count) items.erase(items.begin() + Random::Range(0, static_cast<int>(items.size())));
}

} // namespace

Flow* OrderManager::FlowRef() {
    if (!_flow) _flow = eng::FindObjectOfType<Flow>();
    return _flow.get();
}

int OrderManager::OrderPosition() {
    // Wide arithmetic, then held to [1, INT32_MAX]: every term is a stored value, and a
    // position that wrapped would index the order table before its start. A skip count
    // below zero counts as none.
    const std::int64_t base = std::max<std::int64_t>(1, static_cast<std::int64_t>(GameData::Level()) +
                                                            PlayerPrefs::GetInt("LevelsToAdd", 0) -
                                                            PlayerPrefs::GetInt("BonusLevelHack2", 0));
    const std::int64_t skipped = std::max(0, PlayerPrefs::GetInt("SkippedLevels", 0));
    return eng::SaturatingAdd(1, base + skipped - 1);
}

void OrderManager::PrepareCharacter() {
    // A bonus customer without a gift left moves the order on; bounded so that content
    // with nothing but exhausted gifts cannot spin forever.
    for (int attempt = 0; attempt < 64; ++attempt) {
        Flow* flow = FlowRef();
        const int p = OrderPosition();

        std::vector<std::pair<std::string, int>> byName;
        for (int i = 0; i < static_cast<int>(_customers.size()); ++i) byName.emplace_back(_customers[static_cast<size_t>(i)].name(), i);
        std::stable_sort(byName.begin(), byName.end());
        std::vector<int> special, regular;
        for (const auto& [name, index] : byName) {
            if (IsSpecialCustomer(name)) special.push_back(index);
            else if (!Contains(name, "GiftGuy")) regular.push_back(index);
        }

        std::vector<int> candidates;
        bool pickingSpecial = false;
        const int lastSpecial = PlayerPrefs::GetInt("LastSpecial", 99);
        if (p <= static_cast<int>(_order.size())) {
            candidates.push_back(_order[static_cast<size_t>(p - 1)]);
        } else if (p == lastSpecial && LastHistoryEntry() >= 0) {
            // This position's special was already chosen (the menu shows again after a
            // leave or a restart): the same customer comes back.
            candidates.push_back(LastHistoryEntry());
        } else {
            const float r = Random::Range(3.0f, 4.0f);
            if (static_cast<float>(p) - r > static_cast<float>(lastSpecial)) {
                std::set<int> history = ParseHistory(PlayerPrefs::GetString("SpecialHistory", ""));
                if (history.size() >= special.size()) {
                    PlayerPrefs::SetString("SpecialHistory", "");
                    history.clear();
                }
                for (int s : special)
                    if (!history.count(s)) candidates.push_back(s);
                pickingSpecial = true;
            } else {
                candidates = regular;
            }
        }
        // An authored index outside the customer list counts as no candidate.
        std::erase_if(candidates, [this](int i) { return i < 0 || i >= static_cast<int>(_customers.size()); });
        if (_customers.empty()) {
            eng::Debug::LogError("OrderManager:: no customers authored");
            return;
        }
        Index = candidates.empty() ? Random::Range(0, static_cast<int>(_customers.size()))
                                   : candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
        Prefab = _customers[static_cast<size_t>(Index)];
        const std::string name = Prefab.name();
        if (pickingSpecial && IsSpecialCustomer(name)) RecordSpecial(p, Index);

        if (flow) flow->UpdateSpecial(IsSpecialCustomer(name));
        // The special's offer is a rewarded video shown with the customer.
        if (IsSpecialCustomer(name))
            if (auto* ads = ZeltoManager::Instance()) ads->RvImpressionEvent("PlayBtnVip");

        Gift.clear();
        if (!IsBonusCustomer(name)) return;
        std::vector<std::string> gifts;
        for (const auto& b : Data::Bottles())
            if (Contains(b.Id, "bonus.") && Items::GetItems(b.Id) <= 0) gifts.push_back(b.Id);
        for (const char* preferred : {"skull", "cow"}) {
            auto it = std::find_if(gifts.begin(), gifts.end(), [preferred](const std::string& g) { return Contains(g, preferred); });
            if (it != gifts.end()) {
                gifts = {*it};
                break;
            }
        }
        if (!gifts.empty()) {
            Gift = gifts[static_cast<size_t>(Random::Range(0, static_cast<int>(gifts.size())))];
            return;
        }
        PlayerPrefs::SetInt("LevelsToAdd", eng::SaturatingAdd(PlayerPrefs::GetInt("LevelsToAdd", 0), 1));
    }
    eng::Debug::LogError("OrderManager:: no customer could be chosen");
}

void OrderManager::PrepareOrder() {
    Flow* flow = FlowRef();
    const std::string name = Prefab ? Prefab.name() : std::string();
    const bool headless = flow && flow->IsHeadless;
    const bool specialOrder = IsSpecialCustomer(name) && !headless;
    const std::string specialName = specialOrder ? SpecialName(name) : std::string();

    OrderData order;
    const bool candies = GameData::Level() >= 3 && (Random::Range(0.0f, 100.0f) > 40.0f || specialOrder);
    if (candies) {
        std::vector<CandyData> pool;
        for (const auto& c : Data::Candies()) {
            if (specialOrder) {
                if (Contains(c.Id, "special.") && Contains(c.Id, specialName)) pool.push_back(c);
            } else if (!Contains(c.Id, "special.") && Items::GetItems(c.Id) > 0) {
                pool.push_back(c);
            }
        }
        const int total = Random::Range(5, CandySelect::Limit);
        const float s = Random::Range(0.0f, 100.0f);
        size_t kinds = (pool.size() >= 2 && s > 20.0f) ? 2 : 1;
        if (pool.empty() && s > 80.0f) kinds = 0;
        KeepAtMost(pool, kinds);
        // With no qualifying candy the order falls back to syrups rather than staying empty.
        for (const auto& c : pool) order.Candies.push_back({c, total / static_cast<int>(std::max<size_t>(1, pool.size()))});
    }
    if (order.Candies.empty()) {
        std::vector<SyrupData> pool;
        for (const auto& s : Data::Syrup())
            if (Items::GetItems(s.Id) > 0) pool.push_back(s);
        const size_t n = Random::Range(0.0f, 100.0f) > 60.0f ? 2 : 1;
        KeepAtMost(pool, n);
        for (const auto& s : pool) order.Syrups.push_back({s});
    }
    Order = order;
    for (auto& hint : _hints)
        if (hint) hint->Setup(Order.Candies, Order.Syrups);
    if (flow && flow->_mid) flow->_mid->transform()->SetAsLastSibling(); // drawn in front
}

void OrderManager::MarkLevel() {
    if (Prefab && IsSpecialCustomer(Prefab.name())) PlayerPrefs::SetInt("LevelsToAdd", eng::SaturatingAdd(PlayerPrefs::GetInt("LevelsToAdd", 0), 1));
}

void OrderManager::Clear() {
    if (Prefab) LastPrefab = Prefab.name();
    Prefab = eng::PrefabRef();
    Gift.clear();
}

} // namespace Tessary::HyperCasual::Glacimel
