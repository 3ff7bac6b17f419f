/*
 * Keeps an on/off state and its look in step: clicks and code both go through SetIsOn, and Show
 * paints the result.
 */
#include "template/ui/toggles.h"

namespace Tessary::HyperCasual {

void ColorToggle::Awake() {
    if (!_source)
        _source = GetComponent<eng::ui::Image>();
    // Zero seconds: the authored state appears without a fade.
    Show(0.0f);
}

void ColorToggle::SetIsOn(bool isOn) {
    _isOn = isOn;
    Show(kFadeSeconds);
}

void ColorToggle::OnPointerClick(eng::ui::PointerEventData&) {
    SetIsOn(!_isOn);
    // Raised after the state is stored, so a listener that asks IsOn gets the new value.
    _action.Invoke(_isOn);
}

void ColorToggle::Show(float seconds) {
    // The tint fades on unscaled time, alpha included, whatever the game's time scale.
    if (_source)
        _source->CrossFadeColor(_isOn ? _on : _off, seconds);
}

void IconToggle::Awake() {
    if (!_source)
        _source = GetComponent<eng::ui::Image>();
    // Taken before Show, which may replace the sprite with the off picture.
    if (!_on && _source)
        _on = _source->sprite;
    Show();
}

void IconToggle::SetIsOn(bool isOn) {
    _isOn = isOn;
    Show();
}

void IconToggle::OnPointerClick(eng::ui::PointerEventData&) {
    SetIsOn(!_isOn);
    _action.Invoke(_isOn);
}

void IconToggle::Show() {
    if (!_source)
        return;
    const std::optional<eng::ui::Sprite>& picture = _isOn ? _on : _off;
    // A state without a picture leaves the current one in place.
    if (picture)
        _source->sprite = *picture;
}

} // namespace Tessary::HyperCasual
