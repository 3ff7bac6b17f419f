/*
 * Runs the shared behaviour of a list entry: setup clears its badges, a badge may then be raised,
 * and a tap scrolls the entry into view before the derived Click acts. The badges themselves are
 * the entry's state, since Locked and HasVideo read whether they are active. A watched video
 * grants the item, drops the badge and enters Click again.
 */
#include "game/stages/common/choice_item.h"

#include "game/ui/notice_popup.h"
#include "gameplay/scroll_rect_snap.h"
#include "services/ads/zelto_manager.h"
#include "services/audio/audio_manager.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Glacimel {

void ChoiceItem::Awake() {
    if (_button) {
        // The listener holds a Ref and tests it, so a tap that finds the entry gone does nothing.
        eng::Ref<ChoiceItem> self(this);
        // Every card answers a tap with the button's pop, whatever it then does: a window
        // has no haptics, and a silent tap reads as a missed one.
        _button->onClick.Add([self] {
            if (!self) return;
            AudioEffects::PlayButtonPress();
            self->BringIntoView();
            self->Click();
        });
    }
}

int ChoiceItem::ListIndex() const {
    int index = 0;
    eng::Transform* parent = transform()->parent();
    if (!parent) return index;
    // The snap counts the active entries only, so the index skips the hidden template.
    for (eng::Transform* child : parent->children()) {
        // Stops before counting itself: behind a hidden template and two active entries the index
        // is 2.
        if (child == transform()) break;
        if (child->gameObject()->activeSelf()) ++index;
    }
    return index;
}

void ChoiceItem::BringIntoView() {
    ScrollRectSnap* snap = gameObject()->GetComponentInParent<ScrollRectSnap>();
    // Until the snap has run, a tap goes on to Click without scrolling.
    if (snap && snap->_didRun) snap->MoveTo(ListIndex());
}

void ChoiceItem::SetupCommon(const std::string& id) {
    _id = id;
    gameObject()->SetName(id);
    gameObject()->SetActive(true);
    if (_lock) _lock->SetActive(false);
    if (_ads) _ads->SetActive(false);
    if (_background) _background->SetActive(false);
}

void ChoiceItem::Lock() {
    if (_lock) _lock->SetActive(true);
    if (_ads) _ads->SetActive(false);
}

void ChoiceItem::ShowVideo(const std::string& location) {
    if (ZeltoManager* ads = ZeltoManager::Instance()) ads->RvImpressionEvent(location);
    if (_lock) _lock->SetActive(false);
    if (_ads) _ads->SetActive(true);
}

void ChoiceItem::SetSelected(bool isSelected) {
    if (_background) _background->SetActive(isSelected);
}

void ChoiceItem::AskVideo(const std::string& cls, const std::string& location) {
    eng::Debug::Log("#### " + cls + ":: Click: ShowRewardVideo location: " + location);
    ZeltoManager* ads = ZeltoManager::Instance();
    if (!ads) return;
    // The video's answer comes through a callback, so the entry is tested again before use.
    eng::Ref<ChoiceItem> self(this);
    ads->ShowRewardVideo(location, [self](bool watched) {
        if (self) self->_WatchAdForIt(watched);
    });
}

void ChoiceItem::_WatchAdForIt(bool watched) {
    if (!watched) {
        NoticePopup::ShowKeepPlaying();
        return;
    }
    if (Items::GetItems(_id) <= 0) Items::AddItems(_id, 1, "RV");
    // The badge must go before Click, or a Click that tests HasVideo would ask for another video.
    if (_ads) _ads->SetActive(false);
    Click();
}

} // namespace Tessary::HyperCasual::Glacimel
