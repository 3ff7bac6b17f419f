// CustomizeUI: the customize screen. The game's items by tab ("bottles", "syrup",
// "candies", "stencil", "customize") in a grid of item cells; items are bought with coins
// or gems, reward items unlocked by a video, and the worn accessories (a trinket and a pair
// of hands) chosen. Scene objects that show the accessories listen to OnSkinChanged.
//
//   Init        once at start: grants the free items, the default accessories; ends closed
//   Open        shows "candies"; Close; ChangeCategory (the tab buttons)
//   Buy, Use    called by the cells
//   AddSkinChanged / RemoveSkinChanged   accessory listeners (told the worn pair at once)
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "template/data/records.h"
#include "template/screens/panel.h"
#include "template/screens/shop_grid.h"

namespace Tessary::HyperCasual::Template {


class CustomizeUI : public Panel {
public:
    static constexpr const char* kTrinkets = "customize.trinket";
    static constexpr const char* kHands = "customize.hands";
    static constexpr const char* kDefaultTrinket = "customize.trinket.tips";
    static constexpr const char* kDefaultHands = "customize.hands.gloves";

    // Authored.
    eng::Ref<GameInfo> _gameInfo; // found in the scene when not set
    eng::Ref<CurrencyUI> _currencyUI;
    ShopTab _bottle, _syrup, _candies, _stencil, _skin;
    eng::Ref<eng::GameObject> _notSelectBottle, _notSelectSyrup, _notSelectCandies, _notSelectStencil, _notSelectSkin;
    eng::Ref<CoinBurst> _rewardEffect;
    eng::Ref<ItemUI> _item; // the template cell; its parent is the grid
    std::vector<eng::Ref<ShopBalance>> _balances; // the screen's own counters

    // Run time.
    std::map<std::string, std::vector<ItemData>> _items;
    std::string _category = "candies";
    std::string _trinketSelected;
    std::string _handsSelected;

    void Init() override;
    void Refresh() override;
    void Open() override;
    void Close() override;
    void ChangeCategory(const std::string& category);
    // The item of the table with this id; null (and logged) when there is none.
    const ItemData* FindItem(std::string_view id) const;
    void Buy(ItemUI& item);
    void Use(ItemUI& item);
    void _EffectOff();

    // Adds an accessory listener and tells it the worn trinket, then the worn hands.
    int AddSkinChanged(std::function<void(const std::string&)> handler);
    void RemoveSkinChanged(int id);

    // The cells of the grid now (the template excluded), in grid order.
    std::vector<ItemUI*> Cells() const;

protected:
    void Awake() override;

private:
    void _Filter();
    void _ActualBuy(const ItemData& data, const ItemUI& cell);
    eng::Event<void(const std::string&)> _onSkinChanged;
};

} // namespace Tessary::HyperCasual::Template
