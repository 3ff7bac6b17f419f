/*
 * Drives a row of stage markers, blending each one's scale and background colour from a single
 * clock. A mode call on the row reaches one slot, which swaps its visible object at once and
 * leaves the blend to Update. There _timer rises while the slot is selected and falls in the other
 * modes, so a change halfway turns the scale round from where it stands.
 */
#include "gameplay/stage_bar.h"

#include <algorithm>

namespace Tessary::HyperCasual::Gameplay {

using eng::Color;
using eng::Vector3;

// ---------------------------------------------------------------- StageBarSlot

void StageBarSlot::Awake() {
    _transform = transform();
    Show(_normal);
    if (_bg) _bg->color = _normal.Color;
    _transform->SetLocalScale(Vector3(1.0f));
    _mode = Mode::None;
}

void StageBarSlot::Show(const ModeInfo& shown) {
    // Hiding comes before showing, so an object shared by two modes still ends up active.
    for (const ModeInfo* m : {&_normal, &_selected, &_win, &_fail})
        if (m->Object && m != &shown) m->Object->SetActive(false);
    if (shown.Object) shown.Object->SetActive(true);
}

// The nudges below make the mode's blend run at least one frame, so a mode set while the
// clock already sits at its end still repaints the slot.
void StageBarSlot::None() {
    _mode = Mode::None;
    Show(_normal);
    if (_timer <= 0.0f) _timer = 0.01f;
}

void StageBarSlot::Select() {
    _mode = Mode::Selected;
    Show(_selected);
    // With _scaleTime 1, a clock resting at 1.006 goes back to 0.99; the max stops a very short
    // _scaleTime from giving a negative clock.
    if (_timer >= _scaleTime) _timer = std::max(0.0f, _scaleTime - 0.01f);
}

void StageBarSlot::Win() {
    _mode = Mode::Won;
    Show(_win);
    if (_timer <= 0.0f) _timer = 0.01f;
}

void StageBarSlot::Fail() {
    _mode = Mode::Failed;
    Show(_fail);
    if (_timer <= 0.0f) _timer = 0.01f;
}

void StageBarSlot::Apply(float k, Color from) {
    const Vector3 one(1.0f);
    if (_transform) _transform->SetLocalScale(one + (_selectedScale - one) * k);
    if (_bg) _bg->color = Color::Lerp(from, _selected.Color, k);
}

void StageBarSlot::Update() {
    const float dt = eng::Time::deltaTime();
    auto share = [this] {
        // Avoids dividing by a zero blend time: the slot switches straight between the two looks.
        if (_scaleTime <= 0.0f) return _timer > 0.0f ? 1.0f : 0.0f;
        return std::clamp(_timer / _scaleTime, 0.0f, 1.0f);
    };
    switch (_mode) {
    case Mode::Selected:
        if (_timer <= _scaleTime) {
            _timer += dt;
            Apply(share(), _normal.Color);
        }
        break;
    case Mode::None:
    case Mode::Won:
    case Mode::Failed:
        // The clock runs one step past the end and the clamp makes that frame exact: 0.01 less a
        // 0.016 s frame is -0.006, share 0, and later frames skip the work.
        if (_timer >= 0.0f) {
            _timer -= dt;
            const Color from = _mode == Mode::Won ? _win.Color : (_mode == Mode::Failed ? _fail.Color : _normal.Color);
            Apply(share(), from);
        }
        break;
    }
}

// ---------------------------------------------------------------- StageBar

StageBarSlot* StageBar::Slot(int index) const {
    if (slots.empty()) return nullptr;
    const int last = static_cast<int>(slots.size()) - 1;
    return slots[static_cast<size_t>(std::clamp(index, 0, last))].get();
}

// The other mode calls leave the object's active state alone, so a slot taken away by Hide needs
// this call to come back.
void StageBar::None(int index) {
    if (StageBarSlot* s = Slot(index)) {
        s->gameObject()->SetActive(true);
        s->None();
    }
}

void StageBar::Select(int index) {
    if (StageBarSlot* s = Slot(index)) s->Select();
}

void StageBar::Win(int index) {
    if (StageBarSlot* s = Slot(index)) s->Win();
}

void StageBar::Fail(int index) {
    if (StageBarSlot* s = Slot(index)) s->Fail();
}

void StageBar::Hide(int index) {
    if (StageBarSlot* s = Slot(index)) s->gameObject()->SetActive(false);
}

} // namespace Tessary::HyperCasual::Gameplay
