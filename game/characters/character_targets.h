// CharacterTargets: the anchors a customer template carries — the phone prop, the bottle
// and tube anchors, the heart and puke effects, the hand handle's final parent, the photo
// camera and the bone the VIP crown is worn on.
#pragma once

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Glacimel {

class CharacterTargets : public eng::Behaviour {
public:
    // Authored anchors (any may be absent).
    eng::Ref<eng::GameObject> _phone;
    eng::Ref<eng::Transform> _bottlePos;
    eng::Ref<eng::Transform> _tubePos;
    eng::Ref<eng::GameObject> _heartEffect;
    eng::Ref<eng::GameObject> _pukeEffect;
    eng::Ref<eng::Transform> _inTarget;
    eng::Ref<eng::SceneCamera> _camera;
    eng::Ref<eng::Transform> _hatBone;

    eng::GameObject* Phone() const { return _phone.get(); }
    eng::Transform* Bottle() const { return _bottlePos.get(); }
    eng::Transform* Tube() const { return _tubePos.get(); }
    eng::GameObject* Heart() const { return _heartEffect.get(); }
    eng::GameObject* Puke() const { return _pukeEffect.get(); }
    eng::Transform* InTarget() const { return _inTarget.get(); }
    eng::SceneCamera* Cam() const { return _camera.get(); }
    eng::Transform* HatBone() const { return _hatBone.get(); }
    // The phone's first child, found at start; none before or without one.
    eng::GameObject* PhoneEffect() const { return _phoneEffect.get(); }

protected:
    // Takes the phone effect, then hides it, the phone, both effects and the camera.
    void Start() override;

private:
    eng::Ref<eng::GameObject> _phoneEffect;
};

} // namespace Tessary::HyperCasual::Glacimel
