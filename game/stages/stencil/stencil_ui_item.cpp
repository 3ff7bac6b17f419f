/*
 * Fills one entry from its stencil record and sorts a tap: a locked entry shows the notice, a
 * video entry asks for the video, any other passes its id to the StencilSelect given in Setup.
 */
#include "game/stages/stencil/stencil_ui_item.h"

#include "game/data/stage_records.h"
#include "game/stages/stencil/stencil_select.h"
#include "game/ui/notice_popup.h"
#include "gameplay/icons.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {
const std::string kLocation = "StencilUnlock";
}

void StencilUIItem::Setup(const StencilData& data, StencilSelect* stencilSelect) {
    _stencilSelect = stencilSelect;
    if (_image) _image->sprite = Gameplay::Icons::Get(data.Icon);
    SetupCommon(data.Id);
}

void StencilUIItem::Ads() { ShowVideo(kLocation); }

void StencilUIItem::Click() {
    // The lock is tested first, so an entry that is both locked and has a video only gives the
    // notice.
    if (Locked()) {
        NoticePopup::ShowKeepPlaying();
    } else if (!HasVideo()) {
        if (_stencilSelect) _stencilSelect->Select(_id);
    } else {
        AskVideo("StencilUIItem", kLocation);
    }
}

} // namespace Tessary::HyperCasual::Glacimel
