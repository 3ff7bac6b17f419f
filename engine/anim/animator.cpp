// Animator runtime: binding, parameters, the per-layer step, events and sampling.
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace eng {

namespace {

// Passes of a looping clip looked at in one advance; a frame longer than this many loops
// fires each event at most this many times.
constexpr int kMaxPassesPerStep = 16;

// A zero or negative length becomes 1 s here, so code that divides by the result to get normalized
// time cannot divide by zero.
double ClipLength(const AnimationClip& clip) {
    return clip.length > 0.0f ? clip.length : 1.0;
}

// Says whether a condition mode can ever be true for a parameter type. SetController uses it only
// to log; at run time ConditionsHold gives false for the same mismatches, so a transition with one
// does not fire.
bool ModeFits(AnimatorParameterType type, AnimatorConditionMode mode) {
    switch (type) {
    case AnimatorParameterType::Bool:
        return mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
    case AnimatorParameterType::Trigger:
        return mode == AnimatorConditionMode::If;
    case AnimatorParameterType::Int:
    case AnimatorParameterType::Float:
        return mode != AnimatorConditionMode::If && mode != AnimatorConditionMode::IfNot;
    }
    return false;
}

// Returns the first match, so when two states share an id the later one cannot be reached by name
// or id.
int FindStateIndex(const std::vector<int>& hashes, int hash) {
    for (size_t i = 0; i < hashes.size(); ++i)
        if (hashes[i] == hash)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// ---------------------------------------------------------------- binding

void Animator::SetController(AnimatorController controller) {
    // Wraps the data in a shared pointer of its own and binds through the overload below.
    SetController(std::make_shared<const AnimatorController>(std::move(controller)));
}

// Builds the bound form of the controller: parameter values and, per layer, name ids and
// destinations resolved to indices. Problems are logged but nothing is dropped, so the bound
// vectors stay parallel to the controller's own and one index serves both. A null controller
// leaves the animator unbound, with no parameters or layers.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Raised before anything is torn down: a StepLayer or Play further up the call stack compares
    // this number after its callback and returns without using the old indices.
    ++serial_;
    const std::string owner = gameObject() ? gameObject()->name() : std::string("?");
    // The old controller may own the callback that is running now; let it die afterwards.
    std::shared_ptr<const AnimatorController> previous = std::move(controller_);
    controller_ = std::move(controller);
    params_.clear();
    layers_.clear();
    // A new binding may report the same ids again.
    warned_.clear();
    if (!controller_)
        return;
    const AnimatorController& c = *controller_;

    // Parameters are bound before layers because checkTransition looks them up in params_. A
    // duplicate is still added, which keeps params_ index for index with c.parameters() as
    // ResetRun needs; lookups by id then find the first one.
    for (const AnimatorParameter& p : c.parameters()) {
        for (const ParamValue& other : params_)
            if (other.hash == p.nameHash)
                Debug::LogError(
                    fmt::format("Animator '{}': parameter '{}' shares its id with another", owner, p.name));
        params_.push_back(ParamValue{p.nameHash, p.type, 0.0f, 0, false});
    }

    // Only logs. Broken transitions stay in the data and are passed over at run time:
    // PickTransition skips a destination of -1, and ConditionsHold fails on a missing parameter.
    auto checkTransition = [&](const AnimatorTransition& t, std::string_view from, int dest) {
        if (dest < 0)
            Debug::LogError(fmt::format("Animator '{}': transition from '{}' to missing state '{}'", owner,
                                        from, t.destination));
        if (!t.hasExitTime && t.conditions.empty())
            Debug::LogWarning(fmt::format(
                "Animator '{}': transition '{}' → '{}' has no condition and no exit time; it never fires",
                owner, from, t.destination));
        for (const AnimatorCondition& cond : t.conditions) {
            const ParamValue* p = FindParam(cond.parameter);
            if (!p)
                Debug::LogError(
                    fmt::format("Animator '{}': transition '{}' → '{}' tests a missing parameter (id {})",
                                owner, from, t.destination, cond.parameter));
            else if (!ModeFits(p->type, cond.mode))
                Debug::LogError(fmt::format("Animator '{}': transition '{}' → '{}' tests a parameter with a "
                                            "condition of the wrong kind",
                                            owner, from, t.destination));
        }
    };

    layers_.resize(c.layers().size());
    for (size_t li = 0; li < c.layers().size(); ++li) {
        const AnimatorLayer& def = c.layers()[li];
        LayerRun& run = layers_[li];
        for (const AnimatorState& s : def.states) {
            const int hash = AnimatorHash(s.name);
            if (FindStateIndex(run.stateHash, hash) >= 0)
                Debug::LogError(fmt::format("Animator '{}': layer '{}' has two states named '{}'", owner,
                                            def.name, s.name));
            // Pushed even for a duplicate name, so that position i here is still state i of the
            // layer.
            run.stateHash.push_back(hash);
            run.stateFullHash.push_back(AnimatorHash(def.name + "." + s.name));
            for (const AnimationEvent& e : s.clip.events)
                if (e.time < 0.0f || e.time > ClipLength(s.clip))
                    Debug::LogWarning(fmt::format(
                        "Animator '{}': event at {} s lies outside state '{}' ({} s); it never fires", owner,
                        e.time, s.name, ClipLength(s.clip)));
        }
        // The fallback is the first state, and it also stands when the named default is not found.
        // An empty layer gets -1, which StepLayer treats as nothing to run.
        run.defaultState = def.states.empty() ? -1 : 0;
        if (!def.defaultState.empty()) {
            const int d = FindStateIndex(run.stateHash, AnimatorHash(def.defaultState));
            if (d < 0)
                Debug::LogError(fmt::format("Animator '{}': default state '{}' is not in layer '{}'", owner,
                                            def.defaultState, def.name));
            else
                run.defaultState = d;
        }
        // Destinations are resolved in a second pass, once all state ids of the layer are known,
        // so a transition may name a state that was added after its source.
        run.transitionDest.resize(def.states.size());
        for (size_t si = 0; si < def.states.size(); ++si) {
            for (const AnimatorTransition& t : def.states[si].transitions) {
                const int dest = FindStateIndex(run.stateHash, AnimatorHash(t.destination));
                run.transitionDest[si].push_back(dest);
                checkTransition(t, def.states[si].name, dest);
            }
        }
        for (const AnimatorTransition& t : def.anyStateTransitions) {
            const int dest = FindStateIndex(run.stateHash, AnimatorHash(t.destination));
            run.anyDest.push_back(dest);
            checkTransition(t, "Any State", dest);
        }
    }
    ResetRun();
}

// Sets parameters and layers to their starting values without calling any callback. It leaves
// serial_ alone, so callers that can run inside a callback raise it themselves first.
void Animator::ResetRun() {
    if (!controller_)
        return;
    const auto& defs = controller_->parameters();
    for (size_t i = 0; i < params_.size(); ++i) {
        ParamValue& p = params_[i];
        // One float default fills all three value fields, and the parameter's type decides which
        // is read. A default of 2.6 gives f = 2.6, i = 3 and b = true.
        const float d = defs[i].defaultValue;
        p.f = d;
        p.i = static_cast<int>(std::lround(d));
        p.b = d != 0.0f;
        if (p.type == AnimatorParameterType::Trigger)
            p.b = false; // triggers always start clear
    }
    for (size_t li = 0; li < layers_.size(); ++li) {
        LayerRun& run = layers_[li];
        run.weight = controller_->layers()[li].defaultWeight;
        run.state = run.defaultState;
        run.time = 0.0;
        run.fresh = true;
        // The default state's onEnter is postponed to the next StepLayer, so binding a controller
        // runs no user code. An empty layer has nothing to enter.
        run.pendingEnter = run.state >= 0;
        run.next = -1;
        run.nextTime = 0.0;
        run.nextFresh = true;
        run.fadeElapsed = 0.0;
        run.fadeDuration = 0.0;
    }
}

// Raising the serial first makes a step that is running on this animator stop after the current
// callback instead of going on with times that were just reset.
void Animator::Rebind() {
    ++serial_;
    ResetRun();
}

// With keepStateOnDisable set, parameters, times and a running cross-fade stay as they are and
// continue from there once updates resume.
void Animator::OnDisable() {
    if (!keepStateOnDisable)
        Rebind();
}

// ---------------------------------------------------------------- parameters

bool Animator::FirstWarning(int id) const {
    // The list is shared by parameter ids, state ids from Play, and 0 for a missing controller.
    // One id is therefore reported once in total, whichever call met it first: after a failed
    // SetBool, a failed SetFloat on the same id is silent.
    if (std::find(warned_.begin(), warned_.end(), id) != warned_.end())
        return false;
    warned_.push_back(id);
    return true;
}

const Animator::ParamValue* Animator::FindParam(int id) const {
    for (const ParamValue& p : params_)
        if (p.hash == id)
            return &p;
    return nullptr;
}

// Lookup for the setters: returns the parameter only if its type matches exactly, otherwise logs
// once and returns nullptr so that the caller writes nothing. op is the caller's name for the log
// text.
Animator::ParamValue* Animator::FindParam(int id, AnimatorParameterType type, const char* op) {
    const std::string_view owner =
        gameObject() ? std::string_view(gameObject()->name()) : std::string_view("?");
    if (!controller_) {
        if (FirstWarning(0))
            Debug::LogWarning(fmt::format("Animator '{}': {} without a controller", owner, op));
        return nullptr;
    }
    for (ParamValue& p : params_) {
        if (p.hash != id)
            continue;
        if (p.type == type)
            return &p;
        if (FirstWarning(id))
            Debug::LogWarning(
                fmt::format("Animator '{}': {} on a parameter of another type (id {})", owner, op, id));
        return nullptr;
    }
    if (FirstWarning(id))
        Debug::LogWarning(fmt::format("Animator '{}': {}: no parameter with id {}", owner, op, id));
    return nullptr;
}

void Animator::SetBool(int id, bool value) {
    if (ParamValue* p = FindParam(id, AnimatorParameterType::Bool, "SetBool"))
        p->b = value;
}

bool Animator::GetBool(int id) const {
    const ParamValue* p = FindParam(id);
    // Triggers can be read here without being consumed; a transition or ResetTrigger clears them.
    if (p && (p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger))
        return p->b;
    if (FirstWarning(id))
        Debug::LogWarning(fmt::format("Animator: GetBool: no bool parameter with id {}", id));
    return false;
}

void Animator::SetInteger(int id, int value) {
    if (ParamValue* p = FindParam(id, AnimatorParameterType::Int, "SetInteger"))
        p->i = value;
}

int Animator::GetInteger(int id) const {
    const ParamValue* p = FindParam(id);
    if (p && p->type == AnimatorParameterType::Int)
        return p->i;
    if (FirstWarning(id))
        Debug::LogWarning(fmt::format("Animator: GetInteger: no int parameter with id {}", id));
    return 0;
}

void Animator::SetFloat(int id, float value) {
    if (ParamValue* p = FindParam(id, AnimatorParameterType::Float, "SetFloat"))
        p->f = value;
}

float Animator::GetFloat(int id) const {
    const ParamValue* p = FindParam(id);
    if (p && p->type == AnimatorParameterType::Float)
        return p->f;
    if (FirstWarning(id))
        Debug::LogWarning(fmt::format("Animator: GetFloat: no float parameter with id {}", id));
    return 0.0f;
}

void Animator::SetTrigger(int id) {
    // Only the flag is stored. Transitions look at it in a later StepLayer, or in the current one
    // if an event callback set it before the transition check.
    if (ParamValue* p = FindParam(id, AnimatorParameterType::Trigger, "SetTrigger"))
        p->b = true;
}

void Animator::ResetTrigger(int id) {
    if (ParamValue* p = FindParam(id, AnimatorParameterType::Trigger, "ResetTrigger"))
        p->b = false;
}

bool Animator::HasParameter(int id) const {
    return FindParam(id) != nullptr;
}

// ---------------------------------------------------------------- layers and queries

int Animator::GetLayerIndex(std::string_view name) const {
    if (!controller_)
        return -1;
    const auto& layers = controller_->layers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == name)
            return static_cast<int>(i);
    return -1;
}

std::string_view Animator::GetLayerName(int layer) const {
    // layerCount() is 0 without a controller, so the range check also covers a null controller_.
    if (layer < 0 || layer >= layerCount())
        return {};
    return controller_->layers()[static_cast<size_t>(layer)].name;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount())
        return 0.0f;
    return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= layerCount())
        return;
    // The weight is stored as given, without clamping, and lasts until ResetRun puts the layer's
    // default back.
    layers_[static_cast<size_t>(layer)].weight = weight;
}

// Builds the snapshot for the current state or the cross-fade destination. A state of -1 gives the
// default info, which is how GetNextStateInfo reports that no fade is running. The layer index
// must already be checked by the caller.
AnimatorStateInfo Animator::Info(int layer, int state, double time) const {
    AnimatorStateInfo info;
    if (state < 0)
        return info;
    const LayerRun& run = layers_[static_cast<size_t>(layer)];
    const AnimatorState& s =
        controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    info.nameHash = run.stateHash[static_cast<size_t>(state)];
    info.fullPathHash = run.stateFullHash[static_cast<size_t>(state)];
    info.normalizedTime = static_cast<float>(time);
    info.length = static_cast<float>(ClipLength(s.clip));
    info.speed = s.speed;
    info.loop = s.clip.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount())
        return {};
    const LayerRun& run = layers_[static_cast<size_t>(layer)];
    return Info(layer, run.state, run.time);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount())
        return {};
    const LayerRun& run = layers_[static_cast<size_t>(layer)];
    return Info(layer, run.next, run.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].next >= 0;
}

bool Animator::HasState(int layer, int stateNameHash) const {
    if (layer < 0 || layer >= layerCount())
        return false;
    return FindStateIndex(layers_[static_cast<size_t>(layer)].stateHash, stateNameHash) >= 0;
}

// ---------------------------------------------------------------- playback

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
    if (!controller_) {
        if (FirstWarning(0))
            Debug::LogWarning("Animator: Play without a controller");
        return;
    }
    int li = -1;
    int si = -1;
    // A negative layer searches all layers in order and stops at the first that holds the state;
    // otherwise only the given layer is looked at.
    for (int l = 0; l < layerCount(); ++l) {
        if (layer >= 0 && l != layer)
            continue;
        si = FindStateIndex(layers_[static_cast<size_t>(l)].stateHash, stateNameHash);
        if (si >= 0) {
            li = l;
            break;
        }
    }
    if (li < 0) {
        if (FirstWarning(stateNameHash))
            Debug::LogWarning(fmt::format("Animator '{}': Play: no state with id {} in layer {}",
                                          gameObject() ? gameObject()->name() : std::string("?"),
                                          stateNameHash, layer));
        return;
    }
    LayerRun& run = layers_[static_cast<size_t>(li)];
    // kKeepTime is negative infinity. It leaves the layer untouched only if the state is current
    // and no cross-fade runs; during a fade, even a Play of the source state ends the fade and
    // restarts that state at 0.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f) {
        if (run.state == si && run.next < 0)
            return;
        normalizedTime = 0.0f;
    }
    // Positive infinity and NaN are no usable start, and would spoil the time arithmetic of later
    // steps.
    if (!std::isfinite(normalizedTime))
        normalizedTime = 0.0f;

    // An exit callback may bind another controller. This reference keeps the old one, and with it
    // def and the callback being run, alive until Play returns.
    const std::shared_ptr<const AnimatorController> keep = controller_;
    const AnimatorLayer& def = keep->layers()[static_cast<size_t>(li)];
    const int oldState = run.state;
    const int oldNext = run.next;
    // While the enter is still pending, the default state's onEnter has not run. Its onExit is
    // then skipped too, so enter and exit calls stay paired.
    const bool entered = !run.pendingEnter;
    // Switch first, so that exit callbacks already see where the layer goes.
    run.state = si;
    run.time = normalizedTime;
    // Lets an event placed exactly at the start time fire in the next advance.
    run.fresh = true;
    run.pendingEnter = false;
    run.next = -1;
    run.fadeElapsed = 0.0;
    run.fadeDuration = 0.0;
    // The new number does two jobs: it stops an outer StepLayer whose callback called Play, and it
    // lets this call notice when one of its own callbacks changes course again.
    const uint64_t serial = ++serial_;
    // Order is old state's exit, fade destination's exit, new state's enter. The destination is
    // owed an exit because its onEnter ran when the fade began. If a callback calls Play, Rebind
    // or SetController, the remaining calls are dropped, as that newer change has taken over.
    if (entered && oldState >= 0 && !CallState(def.states[static_cast<size_t>(oldState)].onExit, serial))
        return;
    if (entered && oldNext >= 0 && !CallState(def.states[static_cast<size_t>(oldNext)].onExit, serial))
        return;
    CallState(def.states[static_cast<size_t>(si)].onEnter, serial);
}

void Animator::LateUpdate() {
    if (!controller_)
        return;
    Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

// Steps the layers in order with seconds already scaled by speed; a negative speed plays
// backwards. stepping_ turns a nested call from a callback into a no-op, so a layer is not
// advanced twice within one step.
void Animator::Advance(float deltaSeconds) {
    if (stepping_ || !controller_)
        return;
    const std::shared_ptr<const AnimatorController> keep = controller_; // callbacks may swap it
    stepping_ = true;
    const double dt = static_cast<double>(deltaSeconds) * static_cast<double>(speed);
    // A swapped controller ends the whole update, since layers_ then belongs to the new one. Play
    // or Rebind in a callback ends only the current layer's step; the following layers still run,
    // each taking a new serial.
    for (size_t i = 0; i < layers_.size() && controller_ == keep; ++i)
        StepLayer(i, dt);
    stepping_ = false;
}

// Runs the callback if there is one. False means that Play, Rebind or SetController ran meanwhile,
// and the caller must return at once because its indices and pointers may be stale.
bool Animator::CallState(const std::function<void(Animator&)>& fn, uint64_t serial) {
    if (fn)
        fn(*this);
    return serial == serial_;
}

namespace {

// Converts seconds to normalized time: 0.1 s at state speed 2 on a 0.5 s clip adds 0.4. A clip
// that does not loop stops at 0 when played backwards but has no upper limit, so exit times above
// 1 can still be reached.
double AdvanceTime(const AnimatorState& s, double time, double dt) {
    const double t = time + dt * static_cast<double>(s.speed) / ClipLength(s.clip);
    return (!s.clip.loop && t < 0.0) ? 0.0 : t;
}

} // namespace

// Index arithmetic below: the layer's vectors are re-read after every callback check, and a
// check that fails returns before touching them (a callback may have rebuilt them).
void Animator::StepLayer(size_t index, double dt) {
    const AnimatorLayer& def = controller_->layers()[index];
    const uint64_t serial = serial_;
    if (layers_[index].state < 0)
        return;

    if (layers_[index].pendingEnter) {
        // Cleared before the call, so that a Play made inside onEnter counts this state as entered
        // and calls its onExit.
        layers_[index].pendingEnter = false;
        if (!CallState(def.states[static_cast<size_t>(layers_[index].state)].onEnter, serial))
            return;
    }

    LayerRun* run = &layers_[index];
    const AnimatorState& cur = def.states[static_cast<size_t>(run->state)];
    // The interval from this value to the new time drives both the events and the exit-time test
    // below.
    const double from = run->time;
    run->time = AdvanceTime(cur, from, dt);
    const bool fresh = run->fresh;
    run->fresh = false;
    // The new time is stored before events fire, so callbacks read it through GetCurrentStateInfo.
    // Parameters they set do not change the serial, and count in the transition check of this same
    // step.
    if (!FireEvents(cur, from, run->time, fresh, serial))
        return;
    run = &layers_[index];

    if (run->next >= 0) {
        const AnimatorState& nx = def.states[static_cast<size_t>(run->next)];
        const double nextFrom = run->nextTime;
        run->nextTime = AdvanceTime(nx, nextFrom, dt);
        const bool nextFresh = run->nextFresh;
        run->nextFresh = false;
        if (!FireEvents(nx, nextFrom, run->nextTime, nextFresh, serial))
            return;
        run = &layers_[index];
        // The fade counts seconds scaled by the animator's speed but not by the states' speeds.
        // The absolute value lets it finish when playing backwards too.
        run->fadeElapsed += std::abs(dt);
        if (run->fadeElapsed >= run->fadeDuration) {
            const int source = run->state;
            // The destination takes over with the time it has already reached, and its start
            // events were handled during the fade, so fresh stays false. The next transition is
            // looked for in the following step at the earliest.
            run->state = run->next;
            run->time = run->nextTime;
            run->next = -1;
            run->fadeElapsed = 0.0;
            run->fadeDuration = 0.0;
            if (!CallState(def.states[static_cast<size_t>(source)].onExit, serial))
                return;
            run = &layers_[index];
        }
    } else {
        const AnimatorTransition* picked = nullptr;
        const int dest = PickTransition(*run, def, from, run->time, &picked);
        if (dest >= 0) {
            // Consumes the triggers the chosen transition tests; bools and numbers keep their
            // values, and triggers of transitions that were not chosen stay set.
            for (const AnimatorCondition& c : picked->conditions)
                for (ParamValue& p : params_)
                    if (p.hash == c.parameter && p.type == AnimatorParameterType::Trigger)
                        p.b = false;
            // Without fixedDuration the length is a fraction of the source clip: 0.25 of a 2 s
            // clip is 0.5 s. The state's speed does not enter into it.
            const double seconds =
                picked->fixedDuration ? picked->duration : picked->duration * ClipLength(cur.clip);
            const int source = run->state;
            if (seconds <= 0.0) {
                // A cut switches before the callbacks run, so both onExit and onEnter see the
                // destination as current. It is sampled at the offset in this step and starts to
                // advance in the next one.
                run->state = dest;
                run->time = picked->offset;
                run->fresh = true;
                if (!CallState(def.states[static_cast<size_t>(source)].onExit, serial))
                    return;
                if (!CallState(def.states[static_cast<size_t>(dest)].onEnter, serial))
                    return;
            } else {
                // The source stays current for the length of the fade and gets its onExit only at
                // the end. In this first step the elapsed time is 0, so the source is sampled with
                // the full layer weight and the destination with 0.
                run->next = dest;
                run->nextTime = picked->offset;
                run->nextFresh = true;
                run->fadeElapsed = 0.0;
                run->fadeDuration = seconds;
                if (!CallState(def.states[static_cast<size_t>(dest)].onEnter, serial))
                    return;
            }
            run = &layers_[index];
        }
    }

    const float weight = run->weight;
    // A layer without weight skips only the sampling; its time, events and transitions have
    // already run.
    if (weight <= 0.0f)
        return;
    if (run->next >= 0) {
        // fadeDuration is above 0 whenever next is set, because a transition of 0 s or less is
        // handled as a cut. After 0.1 s of a 0.4 s fade f is 0.25, so a layer weight of 0.8 gives
        // the source 0.6 and the destination 0.2.
        const float f = static_cast<float>(std::clamp(run->fadeElapsed / run->fadeDuration, 0.0, 1.0));
        // Copied because a sample function is user code and may change the layer through a
        // captured animator; run is not read again after the first sample.
        const int next = run->next;
        const double nextTime = run->nextTime;
        Sample(def.states[static_cast<size_t>(run->state)], run->time, weight * (1.0f - f));
        if (serial != serial_)
            return;
        Sample(def.states[static_cast<size_t>(next)], nextTime, weight * f);
    } else {
        Sample(def.states[static_cast<size_t>(run->state)], run->time, weight);
    }
}

bool Animator::Crossed(double from, double to, float exitTime) const {
    // Exit times are met only while time moves forward. A paused or backward step crosses none.
    if (!(to > from))
        return false;
    const double e = std::max(0.0, static_cast<double>(exitTime));
    if (e < 1.0) {
        // The points e, e + 1, e + 2 ...: the highest one not after `to` must lie after `from`.
        const double k = std::floor(to - e);
        // With e = 0.25, a step from 0.9 to 1.3 gives k = floor(1.05) = 1, and the point 1.25 lies
        // after 0.9, so it was crossed. A step from 0.3 to 0.9 gives k = 0, and 0.25 is not after
        // 0.3.
        return k >= 0.0 && e + k > from;
    }
    return from < e && e <= to;
}

// All conditions must hold; an empty list holds, which lets a transition with only an exit time
// fire.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const ParamValue* p = FindParam(c.parameter);
        if (!p)
            return false;
        bool ok = false;
        switch (p->type) {
        case AnimatorParameterType::Bool:
            ok = c.mode == AnimatorConditionMode::If ? p->b
                                                     : (c.mode == AnimatorConditionMode::IfNot && !p->b);
            break;
        case AnimatorParameterType::Trigger:
            ok = c.mode == AnimatorConditionMode::If && p->b;
            break;
        case AnimatorParameterType::Int: {
            // Equality uses the rounded threshold, while Greater and Less use it as given. With
            // 2.6, Equals is true for 3, Greater is true from 3 up, and Less is true for 2.
            const int threshold = static_cast<int>(std::lround(c.threshold));
            switch (c.mode) {
            case AnimatorConditionMode::Greater:
                ok = static_cast<float>(p->i) > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = static_cast<float>(p->i) < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = p->i == threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = p->i != threshold;
                break;
            default:
                ok = false;
            }
            break;
        }
        case AnimatorParameterType::Float:
            switch (c.mode) {
            case AnimatorConditionMode::Greater:
                ok = p->f > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = p->f < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = p->f == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = p->f != c.threshold;
                break;
            default:
                ok = false;
            }
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Returns the destination index and sets *picked, or returns -1 and leaves *picked alone. from and
// to are the current state's time before and after this step, also for the exit times of any-state
// transitions. run.state must be a valid index.
int Animator::PickTransition(const LayerRun& run, const AnimatorLayer& layer, double from, double to,
                             const AnimatorTransition** picked) const {
    auto eligible = [&](const AnimatorTransition& t) {
        if (!t.hasExitTime && t.conditions.empty())
            return false;
        if (t.hasExitTime && !Crossed(from, to, t.exitTime))
            return false;
        return ConditionsHold(t);
    };
    for (size_t i = 0; i < layer.anyStateTransitions.size(); ++i) {
        const int dest = run.anyDest[i];
        const AnimatorTransition& t = layer.anyStateTransitions[i];
        // Without canTransitionToSelf, an any-state transition whose condition stays true would
        // otherwise restart its own destination again and again.
        if (dest < 0 || (dest == run.state && !t.canTransitionToSelf))
            continue;
        if (eligible(t)) {
            *picked = &t;
            return dest;
        }
    }
    const auto& own = layer.states[static_cast<size_t>(run.state)].transitions;
    const auto& dests = run.transitionDest[static_cast<size_t>(run.state)];
    for (size_t i = 0; i < own.size(); ++i) {
        if (dests[i] >= 0 && eligible(own[i])) {
            *picked = &own[i];
            return dests[i];
        }
    }
    return -1;
}

// Fires the events whose points lie between from and to, leaving out from itself unless fresh is
// set, so two adjoining steps do not fire the same point twice. Returns false as soon as a
// callback changes course.
bool Animator::FireEvents(const AnimatorState& state, double from, double to, bool fresh, uint64_t serial) {
    const auto& events = state.clip.events;
    // A fresh state is checked even when time stands still, so its start event fires at speed 0
    // too.
    if (events.empty() || (to == from && !fresh))
        return true;
    const double length = ClipLength(state.clip);
    const bool loop = state.clip.loop;
    auto fire = [&](const AnimationEvent& e) {
        if (e.callback)
            e.callback(*this);
        return serial == serial_;
    };
    auto valid = [&](const AnimationEvent& e) { return e.time >= 0.0f && e.time <= length; };

    // The search starts one pass early because an event at the very end of pass k has the same
    // position as the start of pass k + 1: a fresh start at 2.0 must find the end event of pass 1.
    // If the step spans too many passes, the earliest are dropped.
    if (to >= from) {
        // Pass k puts event e at e.time/length + k; looping clips have passes 0, 1, 2 ...
        long long first = loop ? std::max(0LL, static_cast<long long>(std::floor(from)) - 1) : 0;
        const long long last = loop ? static_cast<long long>(std::floor(to)) : 0;
        first = std::max(first, last - kMaxPassesPerStep);
        for (long long k = first; k <= last; ++k) {
            for (const AnimationEvent& e : events) {
                if (!valid(e))
                    continue;
                // On a looping 2 s clip an event at 0.5 s sits at 0.25, 1.25, 2.25 and so on. A
                // step from 0.9 to 1.3 fires it once, with k = 1.
                const double p = e.time / length + static_cast<double>(k);
                if ((fresh ? p >= from : p > from) && p <= to && !fire(e))
                    return false;
            }
        }
        return true;
    }
    // Playing backwards: the same points, met in reverse order.
    const long long first = loop ? static_cast<long long>(std::floor(from)) : 0;
    // Goes one pass below the end of the step for the same reason: the end event of that pass sits
    // exactly on the pass boundary. Here the cap keeps the passes met first.
    long long last = loop ? std::max(0LL, static_cast<long long>(std::floor(to)) - 1) : 0;
    last = std::max(last, first - kMaxPassesPerStep);
    for (long long k = first; k >= last; --k) {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (!valid(*it))
                continue;
            const double p = it->time / length + static_cast<double>(k);
            if ((fresh ? p <= from : p < from) && p >= to && !fire(*it))
                return false;
        }
    }
    return true;
}

void Animator::Sample(const AnimatorState& state, double time, float weight) const {
    if (!state.clip.sample)
        return;
    // Looping time wraps into 0 to 1, also below zero: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    // Other clips hold their first or last pose outside that range.
    const double t = state.clip.loop ? time - std::floor(time) : std::clamp(time, 0.0, 1.0);
    state.clip.sample(static_cast<float>(t), weight);
}

} // namespace eng
