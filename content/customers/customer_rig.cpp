/*
 * Turns animator clip times into joint transforms for one customer. Each state made by
 * BuildController computes a RigPose from the clip's normalised time and passes it with its blend
 * weight to CustomerRig::Add, which averages the frame's poses and writes the joints as offsets
 * from their rest transforms. CaptureRest therefore has to run before the first Add.
 * CustomerMotion works apart from the clips: it turns the model towards its movement and measures
 * the stride that a carrying customer's idle pose reads. Clip events drive the phone and the
 * ending's CharacterEvents.
 */
#include "content/customers/customer_rig.h"

#include <cmath>

#include "content/art/art_kit.h"
#include "game/characters/character_targets.h"
#include "game/stages/ending/character_events.h"
#include "gameplay/random_helpers.h"

namespace Tessary::Content {

namespace {

constexpr float kTau = 6.2831853f;

// Eases from 0 at e0 to 1 at e1 with no slope at either end, and stays clamped outside. The two
// edges must differ, since their distance is the divisor. A rise multiplied by one minus a later
// rise gives the fade in and out used by the poses below.
float Smooth(float e0, float e1, float x) {
    const float t = eng::Mathf::Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// 0 → 1 over the first 15 % of a clip, back to 0 over its last 20 %.
float Envelope(float t) { return Smooth(0.0f, 0.15f, t) * (1.0f - Smooth(0.8f, 1.0f, t)); }

// Replaces both upper arms and leaves the rest of the pose alone, so callers apply it after they
// have set their own arm angles.
RigPose CarryArms(RigPose p) {
    p.armL = {0.0f, -62.0f, -12.0f};
    p.armR = {0.0f, -62.0f, 12.0f};
    return p;
}

// The head's yaw and roll run 1.3 and 0.7 radians ahead of the breathing, so the head does not
// move in lockstep with the body. All terms are whole sine cycles over the clip, so it loops
// without a jump.
RigPose IdlePose(float t, const RigStyle& style, float stride) {
    const float s = std::sin(kTau * t);
    RigPose p;
    p.bodyLift = 0.012f * s;
    p.bodySquash = 0.018f * s;
    p.head = {2.0f * std::sin(kTau * t + 1.3f), 1.5f * s, 2.5f * std::sin(kTau * t + 0.7f)};
    p.armL = {0.0f, 2.0f * s, -3.0f - 2.0f * s};
    p.armR = {0.0f, -2.0f * s, 3.0f + 2.0f * s};
    if (style.carries) {
        p = CarryArms(p);
        // Sliding in without a walk state: the legs follow the measured stride.
        const float step = std::sin(kTau * static_cast<float>(eng::Time::time()) / style.walkCycle);
        // The step runs on global time, one cycle per walkCycle seconds, because the idle clip's
        // own 2.4 s cycle would be far too slow for legs. Scaling by stride keeps the legs still
        // when the figure stands. walkCycle must not be zero.
        p.legL = -28.0f * step * stride;
        p.legR = 28.0f * step * stride;
        p.bodyLift += 0.04f * std::fabs(step) * stride;
    }
    return p;
}

// One clip is a full cycle of two steps. Each arm swings against the leg on its side, and the
// absolute sine lifts the body twice, at t = 0.25 and 0.75, when the legs are furthest apart.
RigPose WalkPose(float t, const RigStyle& style) {
    const float s = std::sin(kTau * t);
    RigPose p;
    p.legL = -32.0f * s;
    p.legR = 32.0f * s;
    p.armL = {0.0f, 26.0f * s, -6.0f};
    p.armR = {0.0f, -26.0f * s, 6.0f};
    p.bodyLift = 0.05f * std::fabs(s);
    p.bodySquash = -0.02f * std::fabs(s);
    p.body = {6.0f * s, -4.0f, 3.0f * s};
    p.head = {-4.0f * s, 2.0f, -2.5f * s};
    if (style.carries) p = CarryArms(p);
    return p;
}

// Everything is scaled by up, so the pose starts and ends at rest. In between the right arm is
// raised by 145 degrees and swings 22 either way, three times in the clip, which at 1.8 s is one
// swing every 0.6 s.
RigPose WavePose(float t) {
    const float up = Smooth(0.0f, 0.16f, t) * (1.0f - Smooth(0.84f, 1.0f, t));
    RigPose p;
    p.armR = {0.0f, -15.0f * up, up * (145.0f + 22.0f * std::sin(kTau * 3.0f * t))};
    p.armL = {0.0f, 0.0f, -6.0f * up};
    p.body = {0.0f, 0.0f, -4.0f * up};
    p.head = {6.0f * up, -4.0f * up, 7.0f * up};
    p.bodyLift = 0.03f * up * std::fabs(std::sin(kTau * 1.5f * t));
    return p;
}

RigPose ActionPose(float t, const RigStyle& style) {
    const float e = Envelope(t);
    RigPose p;
    switch (style.action) {
    case IdleAction::Hop: {
        // Cutting off the negative half of the sine leaves two hops, at t = 0 to 0.25 and 0.5 to
        // 0.75, with the feet down between them. The squash follows: -0.025 on the ground and
        // +0.025 at the top of a full hop.
        const float hop = std::max(0.0f, std::sin(kTau * 2.0f * t));
        p.bodyLift = 0.16f * hop * e;
        p.bodySquash = 0.05f * (hop - 0.5f) * e;
        p.armL = {0.0f, 0.0f, -125.0f * e};
        p.armR = {0.0f, 0.0f, 125.0f * e};
        p.head = {0.0f, -8.0f * e, 0.0f};
        break;
    }
    case IdleAction::LookAround:
        p.head = {40.0f * std::sin(kTau * t) * e, -6.0f * e, 4.0f * std::sin(kTau * t) * e};
        p.body = {12.0f * std::sin(kTau * t) * e, 0.0f, 0.0f};
        p.armR = {0.0f, -70.0f * e, 25.0f * e}; // a hand shading the eyes
        break;
    case IdleAction::HeadSpin:
        p.head = {360.0f * Smooth(0.1f, 0.9f, t), 0.0f, 0.0f};
        p.armL = {0.0f, 0.0f, -50.0f * e};
        p.armR = {0.0f, 0.0f, 50.0f * e};
        p.bodyLift = 0.03f * e;
        break;
    case IdleAction::Stretch:
        p.armL = {0.0f, -10.0f * e, -165.0f * e};
        p.armR = {0.0f, -10.0f * e, 165.0f * e};
        p.body = {0.0f, 8.0f * e, 0.0f};
        p.head = {0.0f, -14.0f * e, 0.0f};
        p.bodySquash = 0.05f * e;
        break;
    case IdleAction::Twirl:
        p.body = {360.0f * Smooth(0.15f, 0.85f, t), 0.0f, 0.0f};
        p.armL = {0.0f, 0.0f, -80.0f * e};
        p.armR = {0.0f, 0.0f, 80.0f * e};
        p.bodyLift = 0.05f * e;
        break;
    }
    // Comes after the switch so that it overrides the arms of whichever action was chosen; GiftGuy
    // looks around without lifting a hand off the load.
    if (style.carries) p = CarryArms(p);
    return p;
}

// The idle action numbered 1..3 by the "Action" parameter: the customer's own, then two
// others, so a customer standing long at the window does not repeat one move.
RigStyle WithAction(RigStyle style, int action) {
    // Must equal the number of IdleAction values, or the wrap-around skips actions or yields an
    // invalid one.
    constexpr int kActions = 5;
    const int own = static_cast<int>(style.action);
    // Offsets 0, 1 and 3 give three different actions out of five. Twirl is 4, so 1 plays Twirl, 2
    // plays (4 + 1) % 5 = 0, Hop, and 3 plays (4 + 3) % 5 = 2, HeadSpin. Other numbers fall back
    // to the customer's own action.
    const int step = action == 2 ? 1 : action == 3 ? 3 : 0;
    style.action = static_cast<IdleAction>((own + step) % kActions);
    return style;
}

// Holding the bottle at the face: both forearms up in front (the hands' reach pulls them
// onto the bottle), a slow breath, leaning in a little.
RigPose StancePose(float t) {
    const float s = std::sin(kTau * t);
    RigPose p;
    p.bodyLift = 0.01f * s;
    p.bodySquash = 0.015f * s;
    p.body = {0.0f, 6.0f, 0.0f};
    p.head = {0.0f, 4.0f + 1.5f * s, 0.0f};
    p.armL = {0.0f, -55.0f, -10.0f};
    p.armR = {0.0f, -55.0f, 10.0f};
    p.elbowL = -40.0f;
    p.elbowR = -40.0f;
    return p;
}

// The photo: the right hand lifts the phone up to the side of the face and holds it there
// (the flash goes off at 1.0 s), then two happy hops with the head tilted, back at the end.
RigPose TakeShotPose(float t) {
    const float up = Smooth(0.0f, 0.2f, t) * (1.0f - Smooth(0.85f, 1.0f, t));
    const float joy = Smooth(0.38f, 0.45f, t) * (1.0f - Smooth(0.8f, 0.92f, t));
    const float hop = std::max(0.0f, std::sin(kTau * 2.0f * (t - 0.4f)));
    RigPose p = StancePose(0.0f) * (1.0f - up);
    p.armR = {-10.0f * up, -125.0f * up, 28.0f * up};
    p.elbowR = -55.0f * up;
    // Full stance angles, not scaled by up, so the left arm keeps its hold while the right one is
    // busy with the phone.
    p.armL = {0.0f, -55.0f, -10.0f};
    p.elbowL = -40.0f;
    p.head = {-8.0f * up, -6.0f * up, 12.0f * joy};
    p.body = {0.0f, -4.0f * joy, -5.0f * joy};
    p.bodyLift = 0.09f * hop * joy;
    p.bodySquash = 0.04f * (hop - 0.5f) * joy;
    return p;
}

// Feeling sick: doubling over with a heave at 0.6 s, the free hand on the belly, a queasy
// sway until she straightens up.
RigPose PukeShotPose(float t) {
    const float bend = Smooth(0.0f, 0.18f, t) * (1.0f - Smooth(0.82f, 1.0f, t));
    // A bell-shaped pulse centred on t = 0.21, which is 0.63 s into the 3 s clip, close to the
    // Puke event at 0.6 s. At its peak bend is already 1, so the body pitches 22 + 10 = 32
    // degrees. At 0.05 either side the pulse has dropped to about 0.37.
    const float heave = std::exp(-std::pow((t - 0.21f) / 0.05f, 2.0f));
    const float sway = std::sin(kTau * 2.5f * t) * bend;
    RigPose p = StancePose(0.0f) * (1.0f - bend);
    p.body = {5.0f * sway, 22.0f * bend + 10.0f * heave, 3.0f * sway};
    p.head = {0.0f, 14.0f * bend + 12.0f * heave, -6.0f * sway};
    p.armR = {0.0f, -38.0f * bend, 6.0f * bend};
    p.elbowR = -75.0f * bend;
    p.armL = {0.0f, -55.0f, -10.0f};
    p.elbowL = -40.0f;
    p.bodySquash = -0.04f * heave;
    return p;
}

// An animation event that calls one of the customer's CharacterEvents.
std::function<void(eng::Animator&)> CharacterEvent(void (HyperCasual::Glacimel::CharacterEvents::*fn)()) {
    // The component is looked up when the event fires, so it may be added after the controller is
    // built. It has to sit on the Animator's own object; without it the event does nothing.
    return [fn](eng::Animator& a) {
        if (auto* events = a.gameObject()->GetComponent<HyperCasual::Glacimel::CharacterEvents>()) (events->*fn)();
    };
}

// The phone comes out of her pocket for the photo and goes back after it.
std::function<void(eng::Animator&)> ShowPhone(bool on) {
    return [on](eng::Animator& a) {
        auto* targets = a.gameObject()->GetComponent<HyperCasual::Glacimel::CharacterTargets>();
        if (targets && targets->Phone()) targets->Phone()->SetActive(on);
    };
}

} // namespace

// Every RigPose field must be listed both here and in operator*. A field missing here would drop
// out of the blend, and one missing there would be added at full strength whatever the clip's
// weight.
RigPose& RigPose::operator+=(const RigPose& o) {
    bodyLift += o.bodyLift;
    bodySquash += o.bodySquash;
    body += o.body;
    head += o.head;
    armL += o.armL;
    armR += o.armR;
    elbowL += o.elbowL;
    elbowR += o.elbowR;
    legL += o.legL;
    legR += o.legR;
    return *this;
}

RigPose RigPose::operator*(float w) const {
    RigPose p = *this;
    p.bodyLift *= w;
    p.bodySquash *= w;
    p.body *= w;
    p.head *= w;
    p.armL *= w;
    p.armR *= w;
    p.elbowL *= w;
    p.elbowR *= w;
    p.legL *= w;
    p.legR *= w;
    return p;
}

// Call this while the joints stand in their authored pose. Once a clip has moved them, the pose of
// that moment would become the rest pose and later offsets would build on it.
void CustomerRig::CaptureRest() {
    // This order fixes the indices that Apply uses for rest_, so the two must change together. An
    // absent joint keeps the identity defaults and Apply skips it.
    const eng::Ref<eng::Transform>* joints[kJoints] = {&body, &head, &armL, &armR, &legL, &legR, &elbowL, &elbowR};
    for (int i = 0; i < kJoints; ++i)
        if (eng::Transform* t = joints[i]->get()) rest_[i] = {t->localPosition(), t->localRotation(), t->localScale()};
}

void CustomerRig::Add(const RigPose& pose, float weight) {
    // Besides saving work, this keeps weight_ above zero for the division below.
    if (weight <= 0.0f) return;
    const long long frame = eng::Time::frameCount();
    // The clips have no shared begin or end call, so a changed frame number marks the start of a
    // new blend. frame_ starts at -1, which makes the first add reset too.
    if (frame != frame_) {
        frame_ = frame;
        sum_ = RigPose{};
        weight_ = 0.0f;
    }
    sum_ += pose * weight;
    weight_ += weight;
    // Applied on every add, so the last one in the frame leaves the full mean. With Idle at weight
    // 0.75 and a leg angle of 0, and Walk at 0.25 and -32, the sum is -8 over a weight of 1 and
    // the leg shows -8 degrees.
    Apply(sum_ * (1.0f / weight_));
}

// Starts from the stored rest transforms and not from the current ones, so repeated calls in a
// frame replace each other and do not accumulate.
void CustomerRig::Apply(const RigPose& p) const {
    using Art::YawPitchRoll;
    if (body) {
        body->SetLocalPosition(rest_[0].position + eng::Vector3(0.0f, p.bodyLift, 0.0f));
        body->SetLocalRotation(rest_[0].rotation * YawPitchRoll(p.body));
        // Narrowing x and z by half the stretch roughly keeps the volume: a squash of 0.05 scales
        // y by 1.05 and x and z by 0.975, a product of about 0.998.
        body->SetLocalScale(rest_[0].scale * eng::Vector3(1.0f - p.bodySquash * 0.5f, 1.0f + p.bodySquash, 1.0f - p.bodySquash * 0.5f));
    }
    if (head) head->SetLocalRotation(rest_[1].rotation * YawPitchRoll(p.head));
    if (armL) armL->SetLocalRotation(rest_[2].rotation * YawPitchRoll(p.armL));
    if (armR) armR->SetLocalRotation(rest_[3].rotation * YawPitchRoll(p.armR));
    if (legL) legL->SetLocalRotation(rest_[4].rotation * YawPitchRoll({0.0f, p.legL, 0.0f}));
    if (legR) legR->SetLocalRotation(rest_[5].rotation * YawPitchRoll({0.0f, p.legR, 0.0f}));
    if (elbowL) elbowL->SetLocalRotation(rest_[6].rotation * YawPitchRoll({0.0f, p.elbowL, 0.0f}));
    if (elbowR) elbowR->SetLocalRotation(rest_[7].rotation * YawPitchRoll({0.0f, p.elbowR, 0.0f}));
}

void Spinner::Update() {
    // The rest rotation is read on the first update, so a rotation set after the component was
    // added still counts.
    if (!started_) {
        rest_ = transform()->localRotation();
        started_ = true;
    }
    // Wrapping keeps the angle small, so a long run does not lose float precision.
    angle_ = std::fmod(angle_ + degreesPerSecond * eng::Time::deltaTime(), 360.0f);
    transform()->SetLocalRotation(rest_ * Art::YawPitchRoll({angle_, 0.0f, 0.0f}));
}

void CustomerMotion::LateUpdate() {
    const eng::Vector3 now = transform()->position();
    const float dt = eng::Time::deltaTime();
    float speed = 0.0f;
    float targetYaw = 0.0f;
    // The first frame has no earlier position, and a zero dt would divide by zero; both leave the
    // speed at 0.
    if (hasLast_ && dt > 0.0f) {
        const eng::Vector3 velocity = (now - last_) / dt;
        speed = glm::length(eng::Vector3(velocity.x, 0.0f, velocity.z));
        if (speed > 0.05f) {
            // Measured in the root's space, and only the child model is turned, so the yaw applied
            // here does not feed back into the next measurement. Moving along local +z gives 0
            // degrees; moving straight towards +x gives 90, clamped to 55.
            const eng::Vector3 local = transform()->InverseTransformDirection(velocity);
            targetYaw = eng::Mathf::Clamp(glm::degrees(std::atan2(local.x, local.z)), -kMaxTurn, kMaxTurn);
        }
    }
    last_ = now;
    hasLast_ = true;
    // Exponential easing: quick to turn into a walk, a little slower to settle.
    const float k = 1.0f - std::exp(-(speed > 0.05f ? 14.0f : 7.0f) * dt);
    yaw_ += (targetYaw - yaw_) * k;
    // Full stride is reached at 2.5 units a second. When dt is 0, k is 0 as well, so stride and
    // yaw hold their values through a pause.
    stride += (eng::Mathf::Clamp01(speed / 2.5f) - stride) * k;
    if (model) model->SetLocalRotation(Art::YawPitchRoll({yaw_, 0.0f, 0.0f}));
}

std::shared_ptr<eng::AnimatorController> BuildController(eng::Ref<CustomerRig> rig, eng::Ref<CustomerMotion> motion,
                                                         const RigStyle& style) {
    auto c = std::make_shared<eng::AnimatorController>();
    c->AddParameter("Walk", eng::AnimatorParameterType::Bool);
    c->AddParameter("Wave", eng::AnimatorParameterType::Trigger);
    c->AddParameter("DoSomething", eng::AnimatorParameterType::Trigger);
    c->AddParameter("Action", eng::AnimatorParameterType::Int);

    auto state = [](std::string name, float length, bool loop, std::function<void(float, float)> fn) {
        eng::AnimatorState s;
        // Copied here because the name is moved into the clip two lines down; in the other order
        // the state would be left without a name.
        s.name = name;
        s.clip = eng::AnimationClip(length, loop, std::move(fn));
        s.clip.name = std::move(name);
        return s;
    };
    c->AddState(state("Idle", 2.4f, true, [rig, motion, style](float t, float w) {
        if (rig) rig->Add(IdlePose(t, style, motion ? motion->stride : 0.0f), w);
    }));
    c->AddState(state("Walk", style.walkCycle, true, [rig, style](float t, float w) {
        if (rig) rig->Add(WalkPose(t, style), w);
    }));
    c->AddState(state("Wave", 1.8f, false, [rig](float t, float w) {
        if (rig) rig->Add(WavePose(t), w);
    }));
    // The action is drawn on entering (RandomAction) and kept for the clip; the controller
    // belongs to this one customer, so the cell is not shared.
    auto action = std::make_shared<int>(1);
    eng::AnimatorState doSomething = state("DoSomething", 2.4f, false, [rig, style, action](float t, float w) {
        if (rig) rig->Add(ActionPose(t, WithAction(style, *action)), w);
    });
    auto randomAction = std::make_shared<HyperCasual::Gameplay::RandomAction>();
    // Matches the 1..3 that WithAction tells apart.
    randomAction->_maxAction = 3;
    HyperCasual::Gameplay::RandomAction::AttachTo(doSomething, randomAction);
    // Wraps the handler that AttachTo installed, so it must come after that call. The original
    // runs first because it draws the "Action" number that is then copied into the cell for the
    // clip to read.
    doSomething.onEnter = [pick = std::move(doSomething.onEnter), action](eng::Animator& a) {
        pick(a);
        *action = a.GetInteger("Action");
    };
    c->AddState(std::move(doSomething));

    using eng::AnimatorCondition;
    c->AddTransition("Idle", {.destination = "Walk", .conditions = {AnimatorCondition::If("Walk")}, .duration = 0.12f});
    c->AddTransition("Walk", {.destination = "Idle", .conditions = {AnimatorCondition::IfNot("Walk")}, .duration = 0.2f});
    c->AddAnyStateTransition({.destination = "Wave", .conditions = {AnimatorCondition::Trigger("Wave")}, .duration = 0.15f});
    c->AddTransition("Wave", {.destination = "Walk", .conditions = {AnimatorCondition::If("Walk")}, .hasExitTime = true,
                              .exitTime = 1.0f, .duration = 0.2f});
    // This exit has no condition, so it also fits when "Walk" is set; the conditional exit to Walk
    // is therefore listed before it.
    c->AddTransition("Wave", {.destination = "Idle", .hasExitTime = true, .exitTime = 1.0f, .duration = 0.25f});
    c->AddTransition("Idle", {.destination = "DoSomething", .conditions = {AnimatorCondition::Trigger("DoSomething")},
                              .duration = 0.2f});
    c->AddTransition("DoSomething", {.destination = "Idle", .hasExitTime = true, .exitTime = 1.0f, .duration = 0.25f});

    // The ending: the stance the ending poses at time 0, and the two reactions. Each
    // reaction plays once, so its Done fires exactly once.
    using HyperCasual::Glacimel::CharacterEvents;
    c->AddParameter("TakeShot", eng::AnimatorParameterType::Bool);
    c->AddParameter("PukeShot", eng::AnimatorParameterType::Bool);
    c->AddState(state("Squeeze_Stance", 2.4f, true, [rig](float t, float w) {
        if (rig) rig->Add(StancePose(t), w);
    }));
    eng::AnimatorState shot = state("TakeShot", 3.2f, false, [rig](float t, float w) {
        if (rig) rig->Add(TakeShotPose(t), w);
    });
    // Event times are in seconds, while the poses use a fraction of the clip. The flash at 1.0 s
    // is t = 0.31, after the arm is fully up at t = 0.2, and the phone goes at 2.75 s, just as the
    // arm starts down at t = 0.85. Changing the 3.2 s length shifts the poses but not the events.
    shot.clip.AddEvent(0.1f, ShowPhone(true));
    shot.clip.AddEvent(1.0f, CharacterEvent(&CharacterEvents::Flash));
    shot.clip.AddEvent(1.25f, CharacterEvent(&CharacterEvents::Heart));
    shot.clip.AddEvent(2.75f, ShowPhone(false));
    shot.clip.AddEvent(3.0f, CharacterEvent(&CharacterEvents::Done));
    c->AddState(std::move(shot));
    eng::AnimatorState sick = state("PukeShot", 3.0f, false, [rig](float t, float w) {
        if (rig) rig->Add(PukeShotPose(t), w);
    });
    sick.clip.AddEvent(0.6f, CharacterEvent(&CharacterEvents::Puke));
    sick.clip.AddEvent(2.8f, CharacterEvent(&CharacterEvents::Done));
    c->AddState(std::move(sick));
    // No transition in this controller leads into Squeeze_Stance, so it has to be entered by name.
    // The two reactions have no exits of their own.
    c->AddTransition("Squeeze_Stance", {.destination = "PukeShot", .conditions = {AnimatorCondition::If("PukeShot")}, .duration = 0.2f});
    c->AddTransition("Squeeze_Stance", {.destination = "TakeShot", .conditions = {AnimatorCondition::If("TakeShot")}, .duration = 0.2f});
    return c;
}

} // namespace Tessary::Content
