// Components that copy something from another object.
//
// Index
//   MatchFOV       keeps this camera's field of view at the source camera's
//   MatchOnOff     activates the target while this component is enabled
//   MatchPosition  keeps this object at the target's world position
//   TakeObject     when enabled, moves the target onto this object's world pose
#pragma once

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Gameplay {

class MatchFOV : public eng::Behaviour {
public:
    // Differences up to this many degrees are left alone, so an animated source does not
    // rewrite the camera every frame for rounding noise.
    static constexpr float kDeadBand = 0.1f;

    eng::Ref<eng::SceneCamera> _source;
    eng::Ref<eng::SceneCamera> _cam; // the camera on this object, taken at creation

protected:
    void Awake() override { _cam = GetComponent<eng::SceneCamera>(); }
    void Update() override;
};

class MatchOnOff : public eng::Behaviour {
public:
    eng::Ref<eng::GameObject> _target;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class MatchPosition : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> _target;
    eng::Ref<eng::Transform> _transform;

protected:
    void Update() override;
};

// The target keeps its own parent: only its world position, rotation and scale change.
class TakeObject : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> _target;

protected:
    void OnEnable() override;
};

} // namespace Tessary::HyperCasual::Gameplay
