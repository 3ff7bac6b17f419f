/*
 * Fills a candy entry from its record and the current order, and routes a tap by the badge
 * showing. Setup must run first, since Click hands on the id and stage it stores. After a watched
 * video the base class clicks again with the badge hidden, which leads on to Select.
 */
#include "game/stages/candy/candy_ui_item.h"

#include "game/data/stage_records.h"
#include "game/order_manager.h"
#include "game/stages/candy/candy_select.h"
#include "game/ui/notice_popup.h"
#include "gameplay/icons.h"
#include "services/haptics/haptics.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {
const std::string kLocation = "CandyUnlock";
}

void CandyUIItem::Setup(const CandyData& data, CandySelect* candySelect) {
    _candySelect = candySelect;
    if (_image) _image->sprite = Gameplay::Icons::Get(data.Icon);
    SetupCommon(data.Id);
    _leftAmount = 0;
    // Only the first order line with this id counts; a kind not ordered stays at 0.
    for (const CandyOrderData& c : OrderManager::Order.Candies)
        if (c.Candy.Id == data.Id) {
            _leftAmount = c.Amount;
            break;
        }
    ShowAmount();
}

void CandyUIItem::ShowAmount() {
    if (_amount) _amount->SetText(_leftAmount > 0 ? std::to_string(_leftAmount) : std::string());
    if (_amountBadge) _amountBadge->SetActive(_leftAmount > 0);
}

// The count may pass below zero: from 1, two calls give 0 and then -1, and both show no number.
void CandyUIItem::Down() {
    --_leftAmount;
    ShowAmount();
}

void CandyUIItem::Ads() { ShowVideo(kLocation); }

void CandyUIItem::Click() {
    Haptics::LightImpact();
    if (HasVideo()) {
        AskVideo("CandyUIItem", kLocation);
    } else if (Locked()) {
        NoticePopup::ShowKeepPlaying();
    } else if (_candySelect) {
        _candySelect->Select(_id);
    }
}

} // namespace Tessary::HyperCasual::Glacimel
