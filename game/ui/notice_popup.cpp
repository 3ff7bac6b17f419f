/*
 * Shows one notice at a time through a single timer, _t. Show starts it, Update counts it up while
 * _open and then down for the fade-out, and a negative value means idle.
 */
#include "game/ui/notice_popup.h"

namespace Tessary::HyperCasual::Glacimel {

void NoticePopup::Awake() {
    if (!_instance)
        _instance = this;
    if (!_canvas)
        _canvas = GetComponent<eng::ui::CanvasGroup>();
    // Even fully transparent, a banner that blocked raycasts would swallow taps.
    if (_canvas) {
        _canvas->blocksRaycasts = false;
        _canvas->interactable = false;
    }
    SetAlpha(0.0f);
    _t = -1.0f;
}

void NoticePopup::OnDestroy() {
    // Only the registered banner clears the reference, so destroying a second one leaves the first
    // in use.
    if (_instance.get() == this)
        _instance.reset();
}

void NoticePopup::ShowPopup(const std::string& text) {
    if (!_instance)
        _instance = eng::FindObjectOfType<NoticePopup>();
    if (_instance)
        _instance->Show(text);
}

void NoticePopup::Show(const std::string& text) {
    if (_t >= 0.0f)
        return;
    _t = 0.0f;
    _open = true;
    if (_content)
        _content->SetText(text);
}

void NoticePopup::Update() {
    if (_t < 0.0f)
        return;
    const float dt = eng::Time::deltaTime();
    if (_open) {
        _t += dt;
        // Alpha reaches 1 at 0.5 s. Running on to 0.6 lets a frame that steps past 0.5 still set
        // full opacity.
        if (_t <= 0.6f)
            SetAlpha(2.0f * _t);
        if (_t >= 1.5f) {
            _open = false;
            // From here _t is the time left: 0.5 s gives alpha 1, 0.25 s gives 0.5.
            _t = 0.5f;
        }
        return;
    }
    _t -= dt;
    if (_t < 0.0f) {
        _t = -1.0f;
        SetAlpha(0.0f);
        return;
    }
    SetAlpha(2.0f * _t);
}

void NoticePopup::SetAlpha(float alpha) {
    if (_canvas)
        _canvas->alpha = eng::Mathf::Clamp01(alpha);
}

} // namespace Tessary::HyperCasual::Glacimel
