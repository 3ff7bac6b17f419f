/*
 * Fades an image between two colours on a timer, and switches the two menu markers together with
 * their blinks. Refresh works out both markers from the coins and the last reward; the Off methods
 * clear one, until a later Refresh finds its condition still true.
 */
#include "game/ui/menu_buttons.h"

#include <string>

#include "template/save/save_data.h"
#include "template/screens/screens.h"

namespace Tessary::HyperCasual::Glacimel {

void UIBlink::Awake() {
    if (!_image)
        _image = GetComponent<eng::ui::Image>();
    if (_image)
        _source = _image->color;
}

// Runs on enabling and on disabling, so a blink switched off in mid-fade returns to its own
// colour.
void UIBlink::Restart() {
    _t = 0.0f;
    _state = 0;
    if (_image)
        _image->color = _source;
}

void UIBlink::Update() {
    _t += eng::Time::deltaTime();
    if (_state == 0) {
        if (_t >= _delay) {
            _state = 1;
            _t = 0.0f;
        }
        return;
    }
    // The share of the fade that has passed: 0.25 s of 0.5 s gives 0.5. A _time of zero counts as
    // finished and avoids the division.
    const float k = _time > 0.0f ? _t / _time : 1.0f;
    if (_image) {
        _image->color =
            _state == 1 ? eng::Color::Lerp(_source, _target, k) : eng::Color::Lerp(_target, _source, k);
    }
    if (_t >= _time) {
        // The cycle goes from waiting (0) to fading out to the target (1), back (−1) and to
        // waiting again.
        _state = _state == 1 ? -1 : 0;
        _t = 0.0f;
    }
}

namespace {
void Mark(const eng::Ref<eng::GameObject>& marker, const eng::Ref<UIBlink>& blink, bool on) {
    if (marker)
        marker->SetActive(on);
    if (blink)
        blink->SetEnabled(on);
}
} // namespace

void MenuButtonsSetter::Refresh() {
    const std::string& last = Template::RewardReveal::LastReward;
    // The coin test is strict: 700 coins do not show the marker, 701 do.
    const bool customize = Currency::Coins() > kCoinsForCustomize ||
                           last.find("special") != std::string::npos ||
                           last.find("customize") != std::string::npos;
    if (customize)
        Mark(_customizeNew, _customizeBlink, true);
    else
        CustomizeOff();
    if (last.find("truck") != std::string::npos)
        Mark(_truckNew, _truckBlink, true);
    else
        TruckOff();
}

void MenuButtonsSetter::CustomizeOff() {
    Mark(_customizeNew, _customizeBlink, false);
}
void MenuButtonsSetter::TruckOff() {
    Mark(_truckNew, _truckBlink, false);
}

} // namespace Tessary::HyperCasual::Glacimel
