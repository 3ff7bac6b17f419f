/*
 * Shows one syrup as a plain colour swatch with a caption, and forwards a tap on an unlocked one
 * to SyrupDrop::Select.
 */
#include "game/stages/syrup/syrup_ui_item.h"

#include "game/data/stage_records.h"
#include "game/stages/syrup/syrup_drop.h"
#include "game/ui/notice_popup.h"
#include "services/haptics/haptics.h"
#include "template/data/data_files.h"

namespace Tessary::HyperCasual::Glacimel {

void SyrupUIItem::Setup(const SyrupData& data, SyrupDrop* syrupDrop) {
    _syrupDrop = syrupDrop;
    if (_image) {
        // Without a sprite the image shows just the syrup's colour.
        _image->sprite = {};
        _image->color = data.Color;
    }
    if (_caption) {
        const Template::ItemData* item = Template::DataFiles::FindItem(data.Id);
        // An id missing from the item table is shown as the caption itself.
        _caption->SetText(item ? item->Name : data.Id);
    }
    SetupCommon(data.Id);
}

void SyrupUIItem::Click() {
    // Comes before the lock check, so locked entries answer the touch too.
    Haptics::LightImpact();
    if (Locked()) {
        NoticePopup::ShowKeepPlaying();
        return;
    }
    if (_syrupDrop) _syrupDrop->Select(_id);
}

} // namespace Tessary::HyperCasual::Glacimel
