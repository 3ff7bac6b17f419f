/*
 * Gives the player the starting items and selections of the customize screen, then closes it.
 */
#include "template/screens/screens.h"

#include "game/order_manager.h"
#include "template/data/data_files.h"
#include "template/data/records.h"
#include "template/save/save_data.h"
#include "template/shell/game_info.h"

namespace Tessary::HyperCasual::Template {

void CustomizeUI::Init() {
    // The count check keeps a repeated Init from granting twice. Unlock items are left out because
    // their price can be −1 and would pass as free.
    for (const ItemData& item : DataFiles::Items())
        if (item.Type != RewardType::Unlock && item.Price <= 0 && Items::GetItems(item.Id) <= 0)
            Items::AddItems(item.Id, 1, "Default Item");
    for (const auto& [category, fallback] : {std::pair<const char*, const char*>{"customize.trinket", "customize.trinket.tips"},
                                             {"customize.hands", "customize.hands.gloves"}})
        if (Items::GetSelected(category, "").empty()) Items::SetSelected(category, fallback);
    Close();
}

} // namespace Tessary::HyperCasual::Template
