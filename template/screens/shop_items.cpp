/*
 * Orders shop items, works out placeholder counts, reads ids and handles prices for the shops.
 * Ownership, balances and skipped rewards are read from the save data on each call, so nothing is
 * cached between calls. CanAfford and TakePrice are separate steps: the first only answers, the
 * second charges without checking.
 */
#include "template/screens/shop_items.h"

#include <algorithm>
#include <tuple>

#include "engine/core/debug.h"
#include "game/ui/notice_popup.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Template {

namespace {

int TypeRank(RewardType type) {
    switch (type) {
    case RewardType::Coins: return 0;
    case RewardType::Gems: return 1;
    case RewardType::Unlock: return 2;
    }
    return 3; // a damaged type sorts last
}

} // namespace

void ShopSort(std::vector<ItemData>& items) {
    // The ownership test reads the store: once per item, not once per comparison.
    struct Keyed {
        // Compared left to right: owned flag, type rank, price.
        std::tuple<int, int, int> key;
        ItemData item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (ItemData& item : items) {
        const bool owned = Items::GetItems(item.Id) > 0;
        // Owned items all get type rank 0, so price alone orders them: an owned gem item at 50 has
        // key (0, 0, 50) and precedes an owned coin item at 300. The braces evaluate left to
        // right, so the key is read before the item is moved away.
        keyed.push_back({{owned ? 0 : 1, owned ? 0 : TypeRank(item.Type), item.Price}, std::move(item)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].item);
}

int CustomizeFillers(int n) {
    if (n < 0) n = 0;
    // Adding 2 rounds the division up: 13 items give 15 / 3 = 5 rows, so 15 − 13 = 2 placeholders.
    const int rows = std::max(3, (n + 2) / 3);
    return rows * 3 - n;
}

// A negative count is treated as zero and gives 4.
int TruckFillers(int n) { return n < 4 ? 4 - std::max(0, n) : 0; }

const ItemData* ShopFindItem(std::string_view id) {
    const ItemData* item = DataFiles::FindItem(id);
    if (!item) eng::Debug::LogError("Item " + std::string(id) + " was not found");
    return item;
}

std::vector<std::string> IdParts(std::string_view id) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = id.find('.', start);
        // Empty parts are kept: "a..b" gives "a", "", "b", and a trailing dot adds an empty last
        // part. The start never passes the end of the id, so substr cannot throw.
        parts.emplace_back(id.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

std::string IdCategory(std::string_view id) {
    const size_t dot = id.find('.');
    return dot == std::string_view::npos ? std::string() : std::string(id.substr(0, dot));
}

bool CanAfford(const ItemData& item, bool notify) {
    switch (item.Type) {
    case RewardType::Gems: return Currency::Gems() >= item.Price;
    case RewardType::Coins:
        if (Currency::Coins() >= item.Price) return true;
        if (notify) Glacimel::NoticePopup::ShowNoMoney();
        return false;
    // Leaves the switch to share the log line and the refusal with damaged types.
    case RewardType::Unlock: break;
    }
    eng::Debug::LogError("Item " + item.Id + " is not for sale (type " + RewardTypeName(item.Type) + ")");
    return false;
}

// An Unlock item or a damaged type costs nothing here.
void TakePrice(const ItemData& item) {
    if (item.Type == RewardType::Gems) Currency::ChangeGem(-item.Price);
    else if (item.Type == RewardType::Coins) Currency::ChangeCoin(-item.Price);
}

bool VideoUnlockable(const ItemData& item) {
    // A price of −1 answers before the skipped list is read; any other item needs its exact id in
    // that list, whatever its type.
    if (item.Type == RewardType::Unlock && item.Price == -1) return true;
    const std::vector<std::string> skipped = LevelRewardData::SkippedRewards();
    return std::find(skipped.begin(), skipped.end(), item.Id) != skipped.end();
}

} // namespace Tessary::HyperCasual::Template
