// The "new" markers of the menu's customize and truck buttons, and their blink.
//
// Index
//   UIBlink            flashes its image to _target and back every _delay + 2 × _time seconds
//   MenuButtonsSetter  Refresh shows (and blinks) each marker when it applies; CustomizeOff, TruckOff
#pragma once

#include "engine/core/core.h"
#include "engine/ui/graphic.h"

namespace Tessary::HyperCasual::Glacimel {

class UIBlink : public eng::Behaviour {
public:
    eng::Color _target = eng::Color::White();
    float _delay = 2.0f;                      // seconds of waiting between flashes
    float _time = 0.5f;                       // seconds of each fade
    eng::Ref<eng::ui::Image> _image;          // the image on this object (found at creation)
    eng::Color _source = eng::Color::White(); // the image's colour at creation
    float _t = 0.0f;
    int _state = 0; // 0 waiting, 1 fading to the target, −1 fading back

protected:
    void Awake() override;
    void OnEnable() override { Restart(); }
    void OnDisable() override { Restart(); }
    void Update() override;

private:
    void Restart();
};

class MenuButtonsSetter : public eng::Behaviour {
public:
    // Coins above this make the customize marker blink.
    static constexpr int kCoinsForCustomize = 700;

    eng::Ref<eng::GameObject> _customizeNew;
    eng::Ref<eng::GameObject> _truckNew;
    eng::Ref<UIBlink> _customizeBlink;
    eng::Ref<UIBlink> _truckBlink;

    // Customize: more than 700 coins, or the last level reward is a special or customize
    // item. Truck: the last level reward is a truck item.
    void Refresh();
    void CustomizeOff();
    void TruckOff();
};

} // namespace Tessary::HyperCasual::Glacimel
