// On/off toggles of the settings panel.
//
// Index
//   ColorToggle   fades its image's colour between _on and _off (0.2 s, unscaled time)
//   IconToggle    swaps its image's picture between _on and _off
//
// Both show the authored state _isOn when created. A pointer click flips the state and
// then raises _action with the new state; SetIsOn from code changes the look only, so a
// panel that shows stored settings never hears its own echo. A toggle without a source
// image takes the image on its own object (an IconToggle without an on picture takes
// that image's picture as it).
#pragma once

#include <optional>

#include "engine/core/core.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace Tessary::HyperCasual {

class ColorToggle : public eng::Behaviour, public eng::ui::IPointerClickHandler {
public:
    static constexpr float kFadeSeconds = 0.2f;

    eng::Ref<eng::ui::Image> _source;
    eng::Color _on = eng::Color::White();
    eng::Color _off{1.0f, 1.0f, 1.0f, 0.5f};
    bool _isOn = true;
    eng::Event<void(bool)> _action;

    bool IsOn() const { return _isOn; }
    // Stores the state and fades to its colour; raises nothing.
    void SetIsOn(bool isOn);

    void OnPointerClick(eng::ui::PointerEventData& e) override;

protected:
    void Awake() override;

private:
    void Show(float seconds);
};

class IconToggle : public eng::Behaviour, public eng::ui::IPointerClickHandler {
public:
    eng::Ref<eng::ui::Image> _source;
    std::optional<eng::ui::Sprite> _on;
    std::optional<eng::ui::Sprite> _off;
    bool _isOn = true;
    eng::Event<void(bool)> _action;

    bool IsOn() const { return _isOn; }
    // Stores the state and swaps the picture; raises nothing.
    void SetIsOn(bool isOn);

    void OnPointerClick(eng::ui::PointerEventData& e) override;

protected:
    void Awake() override;

private:
    void Show();
};

} // namespace Tessary::HyperCasual
