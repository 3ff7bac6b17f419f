/*
 * Two small effects for the ending. One is a flash that restarts each time its object is enabled,
 * fades, and then switches that object off. The other stretches a tube between two points in
 * LateUpdate, after the frame's Update calls have moved things.
 */
#include "game/stages/ending/ending_props.h"

#include <algorithm>

#include "game/characters/character_targets.h"
#include "game/characters/rig_math.h"

namespace Tessary::HyperCasual::Glacimel {

void FlashFade::OnEnable() {
    // Captured only once, because Apply overwrites the same alpha and scale; a later capture could
    // take a faded value as full.
    if (!_captured) {
        _alpha = _graphic ? _graphic->color.a : 1.0f;
        _scale = transform()->localScale();
        _captured = true;
    }
    _t = 0.0f;
    Apply(1.0f);
}

void FlashFade::Update() {
    _t += eng::Time::deltaTime();
    // Squaring what remains gives brightness 0.25 at half time.
    const float f = _duration > 0.0f ? eng::Mathf::Clamp01(_t / _duration) : 1.0f;
    // Quick to peak, slow to fade: the eye reads a flash by its tail.
    Apply((1.0f - f) * (1.0f - f));
    if (f >= 1.0f) {
        // Restores full brightness before hiding, so the object is not left faded.
        Apply(1.0f);
        gameObject()->SetActive(false);
    }
}

void FlashFade::Apply(float brightness) {
    // Without a graphic the flash shrinks instead, down to 30% of its size at brightness 0.
    if (_graphic) _graphic->color.a = _alpha * brightness;
    else transform()->SetLocalScale(_scale * (0.3f + 0.7f * brightness));
}

void TubeSpan::LateUpdate() {
    if (!_to)
        if (auto* targets = eng::FindObjectOfType<CharacterTargets>()) _to = targets->Tube();
    if (!_from || !_to) return;
    const eng::Vector3 a = _from->position(), b = _to->position();
    const eng::Vector3 axis = SafeNormalize(b - a);
    // A normalized axis has length 1, or 0 when the points coincide; then the last pose stays.
    if (glm::length(axis) < 0.5f) return;
    const eng::Quaternion turn = FromToRotation(eng::Vector3(0.0f, 1.0f, 0.0f), axis);
    transform()->SetPositionAndRotation(a, turn);
    const eng::Vector3 parentScale = transform()->parent() ? transform()->parent()->lossyScale() : eng::Vector3(1.0f);
    // Dividing by the parent's scale makes the world length fit: 3 units under a parent scaled 1.5
    // gives 2. The floor avoids dividing by zero.
    transform()->SetLocalScale(eng::Vector3(1.0f, glm::length(b - a) / std::max(parentScale.y, 1e-4f), 1.0f));
}

} // namespace Tessary::HyperCasual::Glacimel
