/*
 * Rebuilds shop grids from a template cell and carries out a purchase with its feedback. FillGrid
 * clears the old cells through GridCells and ClearGrid, then adds sorted items and fillers.
 * CompletePurchase does not check the balance itself, so CanAfford must have said yes before it
 * runs.
 */
#include "template/screens/shop_grid.h"

#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "template/save/save_data.h"
#include "template/screens/screens.h"
#include "template/screens/shop_items.h"
#include "template/shell/game_info.h"
#include "template/ui/coin_burst.h"
#include "template/ui/currency_ui.h"
#include "template/ui/item_ui.h"
#include "template/ui/shop_balance.h"

namespace Tessary::HyperCasual::Template {

void MarkTab(ShopTab& tab, const eng::Ref<eng::GameObject>& notSelected, bool current, bool raiseOrder) {
    // The order is only ever raised here; a tab that stops being current keeps 1.
    if (tab.canvas && raiseOrder) tab.canvas->sortingOrder = 1;
    ShowIf(notSelected, !current);
    if (tab.marker) tab.marker->SetEnabled(current);
}

std::vector<ItemUI*> GridCells(const ItemUI* templ) {
    std::vector<ItemUI*> cells;
    eng::Transform* grid = templ ? templ->transform()->parent() : nullptr;
    if (!grid) return cells;
    for (eng::Transform* child : grid->children()) {
        auto* cell = child->gameObject()->GetComponent<ItemUI>();
        // Destroyed cells can still hang under the grid until the frame ends; skipping them means
        // a refill in the same frame yields only the new cells.
        if (cell && cell != templ && !child->gameObject()->IsDestroying()) cells.push_back(cell);
    }
    return cells;
}

void ClearGrid(const ItemUI* templ) {
    for (ItemUI* cell : GridCells(templ)) {
        cell->gameObject()->SetActive(false);
        eng::Object::Destroy(cell->gameObject());
    }
}

void FillGrid(ItemUI* templ, std::vector<ItemData> items, const std::function<void(ItemUI&, const ItemData&)>& setup,
              int fillers) {
    eng::Transform* grid = templ ? templ->transform()->parent() : nullptr;
    if (!grid) return;
    ClearGrid(templ);
    templ->gameObject()->SetActive(true); // copies of an active template start active
    // The list was taken by value, so sorting leaves the caller's order alone.
    ShopSort(items);
    for (const ItemData& item : items)
        if (ItemUI* cell = eng::Instantiate(templ, grid)) setup(*cell, item);
    for (int i = 0; i < fillers; ++i)
        if (ItemUI* filler = eng::Instantiate(templ, grid)) filler->Soon();
    templ->gameObject()->SetActive(false);
}

void CompletePurchase(const ItemData& item, const std::string& context, const PurchaseView& view) {
    // The price comes off first, so the currency view and the balance counters update after the
    // change. Every member of the view may be null, and its step is then skipped.
    TakePrice(item);
    if (view.currency) view.currency->Refresh();
    if (view.balances)
        for (const auto& b : *view.balances)
            if (b) b->CountTo();
    Items::AddItems(item.Id, 1, context);
    // Sets the value to 1 instead of adding, so later purchases leave it at 1. It precedes the
    // challenges refresh so that the refresh can pick it up.
    Challenges::SetDataValue(TaskKeyName(TaskKeys::FirstBuy), 1);
    if (view.shell)
        if (ChallengesUI* challenges = view.shell->GetChallengesUIRef()) challenges->Refresh();
    AudioEffects::PlayClaim();
    Haptics::Selection();
    if (view.burst) view.burst->PlayAt(view.cell ? eng::ui::RectTransform::Of(view.cell->transform()) : nullptr);
}

} // namespace Tessary::HyperCasual::Template
