// The stage bar of the gameplay screen: one marker per making stage, each showing whether
// its stage is waiting, current, won or failed.
//
//   StageBarSlot  one marker: a mode object per mode, a background colour per mode, and a
//                 short scale-and-colour animation towards / away from "current"
//   StageBar      the row of slots; every index is clamped to the slots it has
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/ui/graphic.h"

namespace Tessary::HyperCasual::Gameplay {

class StageBarSlot : public eng::Behaviour {
public:
    enum class Mode { None = 0, Selected = 1, Won = 2, Failed = 3 };

    // What a mode shows: its object (only that mode's object is active) and the
    // background colour it blends to.
    struct ModeInfo {
        eng::Ref<eng::GameObject> Object;
        eng::Color Color = eng::Color::White();
    };

    // Authored.
    ModeInfo _normal, _selected, _win, _fail;
    eng::Vector3 _selectedScale{1.0f, 1.0f, 1.0f}; // local scale while current
    float _scaleTime = 1.0f;                       // seconds of the scale and colour blend
    eng::Ref<eng::ui::Image> _bg;                  // optional background

    // Waiting: the normal object; blends back from "current" to the normal colour.
    void None();
    // Current: the selected object; grows to _selectedScale, colour towards _selected.
    void Select();
    // Won: the win object; blends back from "current" to the win colour.
    void Win();
    // Failed: the fail object; blends back from "current" to the fail colour.
    void Fail();

    Mode mode() const { return _mode; }
    // The blend clock, seconds; k = clamp(timer / _scaleTime, 0, 1) is the share of "current".
    float timer() const { return _timer; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Show(const ModeInfo& shown);
    void Apply(float k, eng::Color from);

    float _timer = 0.0f;
    Mode _mode = Mode::None;
    eng::Transform* _transform = nullptr;
};

class StageBar : public eng::Behaviour {
public:
    // Authored: one slot per making stage, in stage order.
    std::vector<eng::Ref<StageBarSlot>> slots;

    // Each acts on slot `index` clamped to 0..slots − 1 (nothing without slots).
    // None also activates the slot's object; Hide deactivates it.
    void None(int index);
    void Select(int index);
    void Win(int index);
    void Fail(int index);
    void Hide(int index);

private:
    StageBarSlot* Slot(int index) const;
};

} // namespace Tessary::HyperCasual::Gameplay
