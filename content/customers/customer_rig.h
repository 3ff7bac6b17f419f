// The customers' rig: the joints their animator clips move, the pose blending the clips
// share, the turn towards where the figure walks, and the animator controller.
//
// Index
//   RigPose            offsets from the rest pose (degrees, units) the clips produce
//   CustomerRig        joints + rest poses; clips add weighted poses, the blend is applied
//   CustomerMotion     turns the model towards its movement and measures its stride
//   Spinner            turns its object about its local Y (a rotor, a spinning sign)
//   IdleAction         which idle action "DoSomething" plays
//   BuildController    states Idle, Walk, Wave, DoSomething; bool "Walk", triggers "Wave"
//                      and "DoSomething"; for the ending Squeeze_Stance, TakeShot and
//                      PukeShot (bools "TakeShot", "PukeShot"), whose events reach the
//                      customer's CharacterEvents
#pragma once

#include <memory>

#include "engine/anim/anim.h"
#include "engine/core/core.h"

namespace Tessary::Content {

struct RigPose {
    float bodyLift = 0.0f;        // units up
    float bodySquash = 0.0f;      // scale y = 1 + squash, x/z = 1 − squash / 2
    eng::Vector3 body{0.0f};      // yaw, pitch, roll (degrees) of the body at the hips
    eng::Vector3 head{0.0f};
    eng::Vector3 armL{0.0f};      // pitch swings forward/back, roll raises sideways
    eng::Vector3 armR{0.0f};
    float elbowL = 0.0f;          // pitch: negative bends the forearm forward and up
    float elbowR = 0.0f;
    float legL = 0.0f;            // pitch
    float legR = 0.0f;

    RigPose& operator+=(const RigPose& o);
    RigPose operator*(float w) const;
};

class CustomerRig : public eng::Behaviour {
public:
    // Authored joints (any may be absent).
    eng::Ref<eng::Transform> body, head, armL, armR, legL, legR, elbowL, elbowR;

    // Rest poses, read from the joints once they are set.
    void CaptureRest();
    // Adds a clip's pose with its blend weight; the first add of a frame starts afresh.
    // The joints show the weighted mean of what was added this frame.
    void Add(const RigPose& pose, float weight);

private:
    struct Rest {
        eng::Vector3 position{0.0f};
        eng::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        eng::Vector3 scale{1.0f};
    };
    void Apply(const RigPose& pose) const;
    static constexpr int kJoints = 8;
    Rest rest_[kJoints];
    RigPose sum_;
    float weight_ = 0.0f;
    long long frame_ = -1;
};

// Turns the model (a child of the customer's root) towards where the root moves, up to
// kMaxTurn degrees off its resting facing so the face stays in view, and eases back when
// it stops. stride (0..1) tells clips how fast the figure goes.
class CustomerMotion : public eng::Behaviour {
public:
    static constexpr float kMaxTurn = 55.0f;
    eng::Ref<eng::Transform> model;
    float stride = 0.0f;

protected:
    void LateUpdate() override;

private:
    eng::Vector3 last_{0.0f};
    bool hasLast_ = false;
    float yaw_ = 0.0f;
};

class Spinner : public eng::Behaviour {
public:
    float degreesPerSecond = 180.0f;

protected:
    void Update() override;

private:
    float angle_ = 0.0f;
    eng::Quaternion rest_{1.0f, 0.0f, 0.0f, 0.0f};
    bool started_ = false;
};

enum class IdleAction { Hop, LookAround, HeadSpin, Stretch, Twirl };

struct RigStyle {
    IdleAction action = IdleAction::Hop;
    // Carries something in both hands: arms held forward in every state.
    bool carries = false;
    // Seconds of one walk cycle.
    float walkCycle = 0.5f;
};

// The animator controller of one customer instance; its clips drive `rig` (and read
// `motion`'s stride when the figure carries something and slides without a walk).
std::shared_ptr<eng::AnimatorController> BuildController(eng::Ref<CustomerRig> rig, eng::Ref<CustomerMotion> motion,
                                                         const RigStyle& style);

} // namespace Tessary::Content
