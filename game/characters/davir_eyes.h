// DavirEyes: the customer's eyes. Writes the look values to the two eye renderers' property
// blocks ("_LeftRight", "_UpDown", "_matCapOffset", read by the eye shader) and, where the
// eyes are built from a ball and a pupil, turns the pupils the same way; computes new look
// values from the point looked at, which take effect on the next frame.
#pragma once

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Glacimel {

class DavirEyes : public eng::Behaviour {
public:
    // 0 looks towards the head's right, 1 towards its left, 0.5 straight ahead.
    float lookLeftRight = 0.0f;
    // 0 looks up, 1 down, 0.5 straight ahead.
    float lookUpDown = 0.5f;
    // Moves the two eyes apart in lookLeftRight (left − half, right + half).
    float crossEyes = 0.0f;
    // Where the highlight sits across the left eye; the right eye gets 1 − this.
    float matCapOffset = 0.45f;
    // The face centre; without it, the midpoint of the two eyes' bounds.
    eng::Ref<eng::Transform> optionalFaceCenterTransform;
    // The point looked at; none leaves the look values as they are.
    eng::Ref<eng::Transform> lookTransform;

    // Authored: the two eye renderers (left, right) and, for ball eyes, their pupils
    // (children of the eye balls, placed on the ball's surface along the look).
    eng::Ref<eng::MeshRenderer> _leftEye;
    eng::Ref<eng::MeshRenderer> _rightEye;
    eng::Ref<eng::Transform> _leftPupil;
    eng::Ref<eng::Transform> _rightPupil;
    // Radius of the eye balls in their local units, and how far the pupils may turn.
    float _eyeRadius = 0.5f;
    float _lookRange = 0.8f;

    // Sets the point looked at.
    void SetLookTarget(eng::Transform* target) { lookTransform = target; }
    // Moves the look point to `target` over looktime seconds, holds holdtime seconds, then
    // moves it back to where it started over looktime seconds. Needs a look point.
    void LookPeriodicallyAt(eng::Transform* target, float looktime, float holdtime);

    // The values the left and the right eye get this frame (after crossEyes).
    float LeftEyeLeftRight() const;
    float RightEyeLeftRight() const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    static eng::Coroutine LookRoutine(eng::Ref<DavirEyes> self, eng::Ref<eng::Transform> target, float looktime,
                                      float holdtime);
    void Apply();
    void PlacePupil(eng::Transform* pupil, float leftRight) const;
    void ComputeLook();

    int Key_LeftRight = 0;
    int Key_UpDown = 0;
    int Key_matCapOffset = 0;
};

} // namespace Tessary::HyperCasual::Glacimel
