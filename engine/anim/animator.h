// Animator: a state machine of clips driven by named parameters.
//
// An AnimatorController (plain data, shareable) holds parameters and layers; each layer
// holds states, each state plays one AnimationClip, a C++ function of normalized time.
// An Animator component binds a controller and runs it once per frame in LateUpdate, so
// parameters set in Update, routines and delayed calls act in the same frame, and the
// clips sample before the frame renders. It advances by Time::deltaTime() × speed
// (unscaled time with AnimatorUpdateMode::UnscaledTime).
//
// Per layer and frame: advance the state's time → fire the animation events crossed →
// finish a cross-fade that has run its length, or else look for a transition (any-state
// transitions first, then the state's own, in the order added; the first whose conditions
// all hold wins and consumes the triggers it tests) → sample the clips.
//
// Cross-fades: both states advance and both clips are sampled, the source with weight
// (1 − f) and the destination with f, f going 0 → 1 over the duration. A clip given as
// void(float) ignores the weight, so with such clips the destination's writes win every
// frame and the fade reads as a cut; give void(float, float) to blend. No new transition
// starts while a cross-fade runs (no interruption). Layers run in order and their clips get
// the layer weight, so a later layer's writes override an earlier one's.
//
// Callbacks (state enter/exit, animation events) may call back into the animator: Play,
// Rebind, SetController or SetEnabled(false) there end that layer's work for the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace eng {

class Animator;

// The 32-bit id of a parameter or state name (CRC-32, as a signed int). Stable across
// runs, so ids can live in static fields: `static const int Key_Open = AnimatorHash("Open");`
constexpr int AnimatorHash(std::string_view name) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : name) {
        crc ^= static_cast<uint8_t>(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return static_cast<int>(~crc);
}

// ---------------------------------------------------------------- clips

// A callback at a clip time. It fires once each time playback crosses that time (every
// pass of a looping clip; once for a clip that does not loop), including a time equal to
// where the state started.
struct AnimationEvent {
    float time = 0.0f; // seconds into the clip, 0..length
    std::function<void(Animator&)> callback;
};

// A motion: a function of normalized time (0..1 over `length` seconds), looping or held at
// its end. Without a sample function it is an empty motion that only keeps time.
struct AnimationClip {
    AnimationClip() = default;
    // Sample function without weight (applies fully; see cross-fades above).
    AnimationClip(float lengthSeconds, bool loops, std::function<void(float normalizedTime)> fn);
    // Sample function taking its blend weight (layer weight × cross-fade weight).
    AnimationClip(float lengthSeconds, bool loops,
                  std::function<void(float normalizedTime, float weight)> fn);

    // Adds an event at `seconds` into the clip; events are kept in time order.
    AnimationClip& AddEvent(float seconds, std::function<void()> callback);
    AnimationClip& AddEvent(float seconds, std::function<void(Animator&)> callback);

    std::string name;
    float length = 1.0f; // seconds, > 0 (a non-positive length plays as 1 s)
    bool loop = false;
    std::function<void(float normalizedTime, float weight)> sample;
    std::vector<AnimationEvent> events;
};

// ---------------------------------------------------------------- controller data

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// A parameter and its default (bools and triggers: non-zero is true).
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0.0f;
    int nameHash = 0; // AnimatorHash(name), filled by AddParameter
};

// If: bool true / trigger set. IfNot: bool false. Greater/Less: int or float against the
// threshold. Equals/NotEqual: int against the threshold (as an int), or float exactly.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// One test of a parameter, by id. Build with the helpers: AnimatorCondition::If("Walk").
struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int parameter = 0; // parameter id
    float threshold = 0.0f;

    static AnimatorCondition If(std::string_view parameter) {
        return {AnimatorConditionMode::If, AnimatorHash(parameter), 0.0f};
    }
    static AnimatorCondition IfNot(std::string_view parameter) {
        return {AnimatorConditionMode::IfNot, AnimatorHash(parameter), 0.0f};
    }
    // A trigger condition reads the same as If; the transition consumes the trigger.
    static AnimatorCondition Trigger(std::string_view parameter) { return If(parameter); }
    static AnimatorCondition Greater(std::string_view parameter, float v) {
        return {AnimatorConditionMode::Greater, AnimatorHash(parameter), v};
    }
    static AnimatorCondition Less(std::string_view parameter, float v) {
        return {AnimatorConditionMode::Less, AnimatorHash(parameter), v};
    }
    static AnimatorCondition Equals(std::string_view parameter, float v) {
        return {AnimatorConditionMode::Equals, AnimatorHash(parameter), v};
    }
    static AnimatorCondition NotEqual(std::string_view parameter, float v) {
        return {AnimatorConditionMode::NotEqual, AnimatorHash(parameter), v};
    }
};

// A move to another state of the same layer. With conditions and no exit time it fires on
// the first frame they all hold; with an exit time it fires only in a frame whose advance
// crosses that normalized time (below 1: once per loop at that fraction; 1 or more: once, at
// that absolute time), and only if the conditions hold then. Needs a condition or an exit
// time; one with neither never fires.
struct AnimatorTransition {
    std::string destination;                   // state name in the same layer
    std::vector<AnimatorCondition> conditions; // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;            // normalized time of the source state
    float duration = 0.0f;            // cross-fade length; 0 is a cut
    bool fixedDuration = true;        // duration in seconds (else a fraction of the source's length)
    float offset = 0.0f;              // normalized time the destination starts at
    bool canTransitionToSelf = false; // any-state only: may restart the current state
};

// A state: a clip, a speed multiplier, optional enter/exit callbacks, its transitions.
// onEnter runs when the state becomes current (the start of a transition into it, Play, or
// the first update after Rebind); onExit when it is left (the end of a transition out of it,
// or Play of another state). Rebind and SetController leave without onExit.
struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1.0f;
    std::function<void(Animator&)> onEnter;
    std::function<void(Animator&)> onExit;
    std::vector<AnimatorTransition> transitions;
};

// A layer: its own current state and time. weight is handed to its clips.
struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.0f;
    std::string defaultState; // empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
};

// The state machine as data. Build it, then hand it to Animator::SetController; the
// animator checks names then and logs what does not resolve. Shared by several animators
// when its callbacks use only the Animator& they receive.
class AnimatorController {
public:
    // Adds a parameter (a name already present is replaced). Returns its index.
    int AddParameter(std::string name, AnimatorParameterType type, float defaultValue = 0.0f);
    // Adds a layer. Layer 0 ("Base Layer") is created by the first AddState if absent.
    int AddLayer(std::string name, float defaultWeight = 1.0f);
    // Adds a state to a layer (the first state added is the default unless set). Returns its index.
    int AddState(AnimatorState state, int layer = 0);
    void SetDefaultState(std::string name, int layer = 0);
    // Adds a transition leaving `from` (a state added before). False if there is no such state.
    bool AddTransition(std::string_view from, AnimatorTransition transition, int layer = 0);
    // Adds a transition that may leave any state of the layer.
    void AddAnyStateTransition(AnimatorTransition transition, int layer = 0);

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& layers() const { return layers_; }

private:
    AnimatorLayer& LayerAt(int layer);
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_;
};

// ---------------------------------------------------------------- runtime

// A snapshot of one layer's state.
struct AnimatorStateInfo {
    int nameHash = 0;            // id of the state's name (0: no state)
    int fullPathHash = 0;        // id of "LayerName.StateName"
    float normalizedTime = 0.0f; // integer part counts completed passes; keeps growing past 1
    float length = 0.0f;         // clip length, seconds
    float speed = 1.0f;          // the state's speed multiplier
    bool loop = false;
    // True for the state's short name or "LayerName.StateName".
    bool IsName(std::string_view name) const;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
public:
    // Play's default time: keep playing a state that is already current, else start at 0.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    static constexpr int StringToHash(std::string_view name) { return AnimatorHash(name); }

    // Binds a controller: parameters take their defaults, layers go to their default states
    // (entered at the next update). Names that do not resolve are logged once, here.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    void SetController(AnimatorController controller);
    const AnimatorController* controller() const { return controller_.get(); }

    float speed = 1.0f; // multiplies the frame time; 0 freezes (Play still moves the time)
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // False: disabling the component (or its object) rebinds it, as a fresh animator.
    bool keepStateOnDisable = false;

    // Parameters, by name or id. A missing name or a type mismatch is logged once per
    // animator and ignored (getters then read 0/false). GetBool also reads a trigger.
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int id) const;
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;
    // A trigger stays set until a transition testing it fires, or ResetTrigger.
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    bool HasParameter(int id) const;
    int parameterCount() const { return static_cast<int>(params_.size()); }

    // Layers.
    int layerCount() const { return static_cast<int>(layers_.size()); }
    int GetLayerIndex(std::string_view name) const; // -1 if absent
    std::string_view GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Makes a state current now (the state info reads it at once; its clip samples at the
    // next update). layer −1: the first layer holding the state. normalizedTime: where to
    // start; kKeepTime leaves a current state alone. Otherwise the active state(s) exit
    // (ending any cross-fade) and the state enters, even when it was already current.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime) {
        Play(StringToHash(stateName), layer, normalizedTime);
    }
    void Play(int stateNameHash, int layer = -1, float normalizedTime = kKeepTime);
    // Back to the start: parameters and layer weights to their defaults, every layer to its
    // default state at time 0 (entered at the next update). Calls no onExit.
    void Rebind();
    // Runs one update now, as the frame does, with deltaSeconds × speed. Does nothing when
    // called from inside one of this animator's callbacks.
    void Advance(float deltaSeconds);

    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    // The destination during a cross-fade; an empty info (nameHash 0) otherwise.
    AnimatorStateInfo GetNextStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int stateNameHash) const;

protected:
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct ParamValue {
        int hash = 0;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float f = 0.0f;
        int i = 0;
        bool b = false; // bool and trigger
    };
    // Bound form of a layer: resolved indices and ids, plus its running state.
    struct LayerRun {
        std::vector<int> stateHash;
        std::vector<int> stateFullHash;
        std::vector<std::vector<int>> transitionDest; // per state, per transition: state index or -1
        std::vector<int> anyDest;
        int defaultState = -1;
        float weight = 1.0f;
        int state = -1;
        double time = 0.0; // normalized
        bool fresh = true; // the next advance includes `time` itself (events at the start)
        bool pendingEnter = false;
        int next = -1; // cross-fade destination
        double nextTime = 0.0;
        bool nextFresh = true;
        double fadeElapsed = 0.0; // seconds
        double fadeDuration = 0.0;
    };

    ParamValue* FindParam(int id, AnimatorParameterType type, const char* op);
    const ParamValue* FindParam(int id) const;
    // True the first time a problem with `id` comes up, so each is logged once.
    bool FirstWarning(int id) const;
    void ResetRun();
    void StepLayer(size_t index, double dt);
    bool CallState(const std::function<void(Animator&)>& fn, uint64_t serial);
    bool FireEvents(const AnimatorState& state, double from, double to, bool fresh, uint64_t serial);
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool Crossed(double from, double to, float exitTime) const;
    int PickTransition(const LayerRun& run, const AnimatorLayer& layer, double from, double to,
                       const AnimatorTransition** picked) const;
    void Sample(const AnimatorState& state, double time, float weight) const;
    AnimatorStateInfo Info(int layer, int state, double time) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<ParamValue> params_;
    std::vector<LayerRun> layers_;
    mutable std::vector<int> warned_; // ids already reported, to log each problem once
    uint64_t serial_ = 0;             // bumped by Play/Rebind/SetController: callbacks that change course
    bool stepping_ = false;
};

} // namespace eng
