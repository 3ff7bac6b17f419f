// EndingAnimationEvents: on the bottle's animated rig in the ending scene. Its animation
// brings the bottle into the customer's hands and calls Done once the bottle is in place:
// the hand handle (_ik) moves under the customer's InTarget and glides to it over _ikTime,
// the rig's own animator stops (so the drag owns the rig from then on), and the squeeze
// opens for drags.
#pragma once

#include "engine/anim/anim.h"
#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class Ending;
class SqueezeStage;

class EndingAnimationEvents : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> _ik;
    float _ikTime = 1.0f;

    // The animation event: the bottle is in place.
    void Done();
    bool gliding() const { return _ikT >= 0.0f; }

protected:
    void Awake() override;
    void Update() override;

private:
    eng::Ref<eng::Animator> _animator;
    eng::Ref<SqueezeStage> _squeeze;
    eng::Ref<Ending> _ending;
    float _ikT = -1.0f;
    eng::Vector3 _ikStart{0.0f};
};

} // namespace Tessary::HyperCasual::Glacimel
