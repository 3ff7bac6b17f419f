/*
 * Runs a tabbed shop over the item table. Refresh sorts the table into lists by id category,
 * _Filter draws the list of the current tab, and a purchase or a use ends in _Filter so that the
 * cells show the new state. The worn trinket and hands live both in the Items store and in two
 * string members, which change together. Init fills those members, so it belongs before
 * AddSkinChanged, which tells a new listener their values.
 */
#include "template/screens/customize_ui.h"

#include "engine/core/prefab.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"
#include "template/screens/shop_items.h"
#include "template/shell/game_info.h"
#include "template/ui/coin_burst.h"
#include "template/ui/currency_ui.h"
#include "template/ui/item_ui.h"
#include "template/ui/shop_balance.h"

namespace Tessary::HyperCasual::Template {

namespace {

// The rows hold pointers to members, not objects, so one constant table serves any instance;
// MarkTabs is given the instance beside it.
constexpr TabBinding<CustomizeUI> kTabs[] = {
    {"bottles", &CustomizeUI::_bottle, &CustomizeUI::_notSelectBottle},
    {"syrup", &CustomizeUI::_syrup, &CustomizeUI::_notSelectSyrup},
    {"candies", &CustomizeUI::_candies, &CustomizeUI::_notSelectCandies},
    {"stencil", &CustomizeUI::_stencil, &CustomizeUI::_notSelectStencil},
    {"customize", &CustomizeUI::_skin, &CustomizeUI::_notSelectSkin},
};

} // namespace

void CustomizeUI::Awake() {
    eng::Ref<CustomizeUI> self(this);
    // The name must match the one _ActualBuy gives to Invoke and CancelInvoke. The call goes
    // through a tested Ref instead of a bare this.
    BindInvoke("_EffectOff", [self] {
        if (self) self->_EffectOff();
    });
}

void CustomizeUI::Init() {
    if (!_gameInfo) _gameInfo = eng::FindObjectOfType<GameInfo>();
    _items.clear();
    // Unlock items are left out even at price 0, since they have to be earned. The count test
    // keeps a repeated Init from adding a second copy: an item at price 0 with none held goes to 1
    // and is then skipped.
    for (const ItemData& item : DataFiles::Items())
        if (item.Type != RewardType::Unlock && item.Price <= 0 && Items::GetItems(item.Id) <= 0)
            Items::AddItems(item.Id, 1, "Default Item");
    _trinketSelected = Items::GetSelected(kTrinkets, "");
    // Empty means nothing was chosen yet. The default is stored and then read back, so the member
    // holds what the store answers.
    if (_trinketSelected.empty()) {
        Items::SetSelected(kTrinkets, kDefaultTrinket);
        _trinketSelected = Items::GetSelected(kTrinkets, "");
    }
    _handsSelected = Items::GetSelected(kHands, "");
    if (_handsSelected.empty()) {
        Items::SetSelected(kHands, kDefaultHands);
        _handsSelected = Items::GetSelected(kHands, "");
    }
    Close();
}

void CustomizeUI::Refresh() {
    // Emptied first because the loop appends; a second pass would otherwise double every list.
    // Items keep their table order within a category, and ids without a category appear in no tab.
    _items.clear();
    for (const ItemData& item : DataFiles::Items()) {
        const std::string category = IdCategory(item.Id);
        if (!category.empty()) _items[category].push_back(item);
    }
}

void CustomizeUI::Open() {
    if (IsOpen()) return;
    gameObject()->SetActive(true);
    AudioEffects::PlayButtonPress();
    Haptics::LightImpact();
    // Hides a reward effect still on from an earlier visit.
    _EffectOff();
    for (auto& b : _balances)
        if (b) b->Show();
    // Set directly, because ChangeCategory would play the press sound a second time whenever the
    // last tab was another one.
    _category = "candies";
    _Filter();
}

void CustomizeUI::Close() {
    if (!IsOpen()) return;
    AudioEffects::PlayButtonPress();
    Haptics::LightImpact();
    gameObject()->SetActive(false);
}

void CustomizeUI::ChangeCategory(const std::string& category) {
    // Pressing the current tab again redraws it without a sound.
    if (category != _category) AudioEffects::PlayButtonPress();
    _category = category;
    _Filter();
}

const ItemData* CustomizeUI::FindItem(std::string_view id) const { return ShopFindItem(id); }

std::vector<ItemUI*> CustomizeUI::Cells() const { return GridCells(_item.get()); }

void CustomizeUI::_Filter() {
    Refresh();
    // The stencil tab keeps its own sorting order.
    MarkTabs(*this, kTabs, _category, &CustomizeUI::_stencil);
    auto list = _items.find(_category);
    // A category without items has no entry in the map. The grid is emptied then, or the cells of
    // the previous tab would stay under the new one.
    if (list == _items.end()) {
        ClearGrid(_item.get());
        return;
    }
    FillGrid(_item.get(), list->second,
             [this](ItemUI& cell, const ItemData& item) {
                 cell.Setup(item, this);
                 if (item.Id == _handsSelected || item.Id == _trinketSelected) cell.Selected();
             },
             CustomizeFillers(static_cast<int>(list->second.size())));
}

void CustomizeUI::Buy(ItemUI& item) {
    const ItemData* data = FindItem(item.Id);
    if (!data) return;
    if (!CanAfford(*data, true)) return;
    _ActualBuy(*data, item);
}

void CustomizeUI::_ActualBuy(const ItemData& data, const ItemUI& cell) {
    // Tested here as well as in Buy, so that CompletePurchase is not reached without the means,
    // whoever calls.
    if (!CanAfford(data, true)) return;
    CompletePurchase(data, "Store", {_currencyUI.get(), &_balances, _gameInfo.get(), _rewardEffect.get(), &cell});
    // Restarts the four seconds. With purchases at 0 s and 3 s, the first timer would hide the
    // second effect at 4 s; cancelled, the effect stays until 7 s.
    CancelInvoke("_EffectOff");
    Invoke("_EffectOff", 4.0f);
    // Comes last because the redraw may replace the cell that CompletePurchase was given.
    _Filter();
}

void CustomizeUI::Use(ItemUI& item) {
    const ItemData* data = FindItem(item.Id);
    if (!data) return;
    const std::vector<std::string> parts = IdParts(data->Id);
    // Only accessories are worn; the making stages use the other items once owned.
    if (parts.size() < 2 || parts[0] != "customize") return;
    const std::string id = data->Id;
    if (id.find("trinket") != std::string::npos) {
        _trinketSelected = id;
        Items::SetSelected(kTrinkets, id);
    }
    if (id.find("hands") != std::string::npos) {
        _handsSelected = id;
        Items::SetSelected(kHands, id);
    }
    // Sent after the members and the store are updated, so a listener that reads the selection
    // finds the new one.
    _onSkinChanged.Invoke(id);
    AudioEffects::PlayClaim();
    Haptics::Selection();
    _Filter();
}

void CustomizeUI::_EffectOff() {
    if (_rewardEffect) _rewardEffect->gameObject()->SetActive(false);
}

int CustomizeUI::AddSkinChanged(std::function<void(const std::string&)> handler) {
    // An empty handler is refused before the two direct calls below; 0 stands for no registration,
    // and the selectors test for it before they remove a listener.
    if (!handler) return 0;
    handler(_trinketSelected);
    handler(_handsSelected);
    // The handler is moved away here, so both direct calls have to come before this line.
    return _onSkinChanged.Add(std::move(handler));
}

void CustomizeUI::RemoveSkinChanged(int id) { _onSkinChanged.Remove(id); }

} // namespace Tessary::HyperCasual::Template
