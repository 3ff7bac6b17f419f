/*
 * Feeds one pair of look values to both eyes each frame and, when a look point is set, derives the
 * next pair from its position. OnEnable fetches the shader property ids that Apply writes with.
 * LookPeriodicallyAt never touches the look values itself: it moves the look point by coroutine,
 * and Update turns that movement into eye movement.
 */
#include "game/characters/davir_eyes.h"

#include <cmath>

#include "game/characters/rig_math.h"

namespace Tessary::HyperCasual::Glacimel {

void DavirEyes::OnEnable() {
    Key_LeftRight = eng::PropertyToID("_LeftRight");
    Key_UpDown = eng::PropertyToID("_UpDown");
    Key_matCapOffset = eng::PropertyToID("_matCapOffset");
}

// With lookLeftRight 0.5 and crossEyes 0.2 the left eye gets 0.4 and the right 0.6. Near the ends
// the clamp makes the split uneven: at 0 the left stays 0 while the right gets 0.1.
float DavirEyes::LeftEyeLeftRight() const { return eng::Mathf::Clamp01(lookLeftRight - crossEyes * 0.5f); }
float DavirEyes::RightEyeLeftRight() const { return eng::Mathf::Clamp01(lookLeftRight + crossEyes * 0.5f); }

void DavirEyes::Update() {
    Apply();
    if (lookTransform) ComputeLook();
}

void DavirEyes::Apply() {
    // Both renderers are required even for the pupils, which are otherwise placed without a render
    // system too.
    if (!_leftEye || !_rightEye) return;
    if (eng::Renderer* r = eng::RenderSystem::renderer()) {
        // Each eye through its own block: the setters change the block in place.
        const eng::PropertyBlockHandle left = _leftEye->propertyBlock();
        const eng::PropertyBlockHandle right = _rightEye->propertyBlock();
        r->SetFloat(left, Key_LeftRight, LeftEyeLeftRight());
        r->SetFloat(right, Key_LeftRight, RightEyeLeftRight());
        r->SetFloat(left, Key_UpDown, lookUpDown);
        r->SetFloat(right, Key_UpDown, lookUpDown);
        r->SetFloat(left, Key_matCapOffset, matCapOffset);
        r->SetFloat(right, Key_matCapOffset, 1.0f - matCapOffset);
    }
    PlacePupil(_leftPupil.get(), LeftEyeLeftRight());
    PlacePupil(_rightPupil.get(), RightEyeLeftRight());
}

// The pupil sits on the ball where the eye shader's iris would: forward (+Z, towards the
// face's front) turned right by (0.5 − leftRight) and up by (0.5 − upDown).
void DavirEyes::PlacePupil(eng::Transform* pupil, float leftRight) const {
    if (!pupil) return;
    // A leftRight of 0.5 gives x = 0, straight ahead; 0 with a range of 0.8 gives x = 0.8 against
    // z = 1, about 39 degrees. The fixed z keeps the vector from ever being zero.
    const eng::Vector3 look = SafeNormalize(eng::Vector3((0.5f - leftRight) * 2.0f * _lookRange,
                                                         (0.5f - lookUpDown) * 2.0f * _lookRange, 1.0f));
    pupil->SetLocalPosition(look * _eyeRadius);
    pupil->SetLocalRotation(glm::quatLookAtLH(look, eng::Vector3(0.0f, 1.0f, 0.0f)));
}

void DavirEyes::ComputeLook() {
    eng::Vector3 c(0.0f);
    if (optionalFaceCenterTransform) c = optionalFaceCenterTransform->position();
    else if (_leftEye && _rightEye) c = (_leftEye->bounds().center + _rightEye->bounds().center) * 0.5f;
    else c = transform()->position();
    const eng::Vector3 look = lookTransform->position();
    // A look point on the centre normalizes to zero, so both dot products are 0 and both look
    // values become 0.5, straight ahead.
    const eng::Vector3 h = SafeNormalize(eng::Vector3(look.x - c.x, 0.0f, look.z - c.z));
    const eng::Vector3 v = SafeNormalize(eng::Vector3(0.0f, look.y - c.y, look.z - c.z));
    lookLeftRight = (1.0f - glm::dot(h, transform()->right())) / 2.0f;
    lookUpDown = (1.0f - glm::dot(v, transform()->up())) / 2.0f;
}

void DavirEyes::LookPeriodicallyAt(eng::Transform* target, float looktime, float holdtime) {
    if (!lookTransform || !target) return;
    StartCoroutine(LookRoutine(this, target, looktime, holdtime));
}

eng::Coroutine DavirEyes::LookRoutine(eng::Ref<DavirEyes> self, eng::Ref<eng::Transform> target, float looktime,
                                      float holdtime) {
    if (!self || !self->lookTransform) co_return;
    const eng::Vector3 start = self->lookTransform->position();
    for (float t = 0.0f; self && self->lookTransform && target;) {
        t += eng::Time::deltaTime();
        // A looktime of zero or less jumps to the end in one step instead of dividing by it.
        const float f = looktime > 0.0f ? eng::Mathf::Clamp01(t / looktime) : 1.0f;
        // The target's position is read again each frame, so a moving target is still met at the
        // end.
        self->lookTransform->SetPosition(eng::Mathf::Lerp(start, target->position(), f));
        if (f >= 1.0f) break;
        co_await eng::NextFrame{};
    }
    co_await eng::WaitForSeconds{holdtime};
    // The eyes or the look point may have gone during the hold, so both are tested again before
    // use.
    if (!self || !self->lookTransform) co_return;
    const eng::Vector3 from = self->lookTransform->position();
    for (float t = 0.0f; self && self->lookTransform;) {
        t += eng::Time::deltaTime();
        const float f = looktime > 0.0f ? eng::Mathf::Clamp01(t / looktime) : 1.0f;
        self->lookTransform->SetPosition(eng::Mathf::Lerp(from, start, f));
        if (f >= 1.0f) break;
        co_await eng::NextFrame{};
    }
}

} // namespace Tessary::HyperCasual::Glacimel
