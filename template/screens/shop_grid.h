// The grid work both shops share: tabs, the cells beside the template, and the purchase
// with its answer on screen (sound, haptic, coin burst, counters counting down).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "template/data/records.h"

namespace Tessary::HyperCasual::Template {

class GameInfo;
class CurrencyUI;
class ItemUI;
class ShopBalance;
class CoinBurst;

// A shop tab: its canvas and the image that marks it while it is the one shown.
struct ShopTab {
    eng::Ref<eng::ui::Canvas> canvas;
    eng::Ref<eng::ui::Image> marker;
};

// Marks a tab current or not: its marker on exactly when current, its "not selected"
// overlay on exactly when not; raises its canvas's sorting order to 1 when asked.
void MarkTab(ShopTab& tab, const eng::Ref<eng::GameObject>& notSelected, bool current, bool raiseOrder);

// A shop screen's tab by category name: its tab and its "not selected" overlay.
template <class Screen>
struct TabBinding {
    const char* name;
    ShopTab Screen::*tab;
    eng::Ref<eng::GameObject> Screen::*notSelected;
};
// Marks the current category's tab and unmarks the others; every tab but `ownOrder`
// (which keeps its authored sorting order) is raised.
template <class Screen, size_t N>
void MarkTabs(Screen& screen, const TabBinding<Screen> (&tabs)[N], const std::string& current, ShopTab Screen::*ownOrder) {
    for (const TabBinding<Screen>& t : tabs) MarkTab(screen.*t.tab, screen.*t.notSelected, current == t.name, t.tab != ownOrder);
}

// Rebuilds the grid beside the template: the items in shop order (ShopSort), each cell
// made from the template and handed to `setup`, then `fillers` "coming soon" cells. The
// template ends hidden. Nothing happens without a template under a parent.
void FillGrid(ItemUI* templ, std::vector<ItemData> items, const std::function<void(ItemUI& cell, const ItemData& item)>& setup,
              int fillers);

// The cells next to the template under its parent, in order, leaving out the template and
// cells already on their way out.
std::vector<ItemUI*> GridCells(const ItemUI* templ);
// Hides every cell next to the template at once (the layout closes up this frame) and
// frees them at the end of the frame (a cell may be running the click that got here).
void ClearGrid(const ItemUI* templ);

// Everything a shop needs to answer a purchase.
struct PurchaseView {
    CurrencyUI* currency = nullptr;
    const std::vector<eng::Ref<ShopBalance>>* balances = nullptr;
    GameInfo* shell = nullptr;
    CoinBurst* burst = nullptr;
    const ItemUI* cell = nullptr; // where the coins burst from
};
// Pays for the item (after CanAfford), grants one with context, sets the "FirstBuy"
// challenge counter, and answers with the claim sound, a selection haptic, the coin burst
// and the counters counting down.
void CompletePurchase(const ItemData& item, const std::string& context, const PurchaseView& view);

} // namespace Tessary::HyperCasual::Template
