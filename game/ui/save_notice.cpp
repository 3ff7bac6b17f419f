/*
 * Compares the store's pending state with the last one seen, queues a message on a change and
 * shows it when the banner is free.
 */
#include "game/ui/save_notice.h"

#include "engine/prefs/prefs.h"
#include "game/ui/notice_popup.h"

namespace Tessary::HyperCasual::Glacimel {

void SaveNotice::Update() {
    const bool pending = eng::PlayerPrefs::HasPendingWrites();
    if (pending != pending_) {
        pending_ = pending;
        // A change while a message still waits cancels it and queues nothing, in either direction.
        queued_ = queued_ ? nullptr : pending ? kCannotSave : kSavedAgain;
    }
    if (!queued_) return;
    NoticePopup* banner = GetComponent<NoticePopup>();
    if (!banner) banner = eng::FindObjectOfType<NoticePopup>();
    if (!banner || banner->IsShowing()) return;
    banner->Show(queued_);
    queued_ = nullptr;
}

} // namespace Tessary::HyperCasual::Glacimel
