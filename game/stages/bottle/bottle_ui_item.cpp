/*
 * Fills a list entry from its bottle record and routes taps: Click tests the lock first, then the
 * video, and an entry with neither passes its id to the BottleSelect given to Setup.
 */
#include "game/stages/bottle/bottle_ui_item.h"

#include "game/data/stage_records.h"
#include "game/stages/bottle/bottle_select.h"
#include "game/ui/notice_popup.h"
#include "gameplay/icons.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {
const std::string kLocation = "BottleUnlock";
}

void BottleUIItem::Setup(const BottleData& data, BottleSelect* bottleSelect) {
    _bottleSelect = bottleSelect;
    if (_image) _image->sprite = Gameplay::Icons::Get(data.Icon);
    SetupCommon(data.Id);
}

void BottleUIItem::Ads() { ShowVideo(kLocation); }

void BottleUIItem::Click() {
    if (Locked()) {
        NoticePopup::ShowKeepPlaying();
    } else if (!HasVideo()) {
        // The entry keeps no selection state here; Select marks the chosen one.
        if (_bottleSelect) _bottleSelect->Select(_id);
    } else {
        AskVideo("BottleUIItem", kLocation);
    }
}

} // namespace Tessary::HyperCasual::Glacimel
