// Component and Behaviour: what game code derives from.
//
// Lifecycle of a behaviour: Awake (at creation, or first activation), OnEnable,
// Start (before its first Update), FixedUpdate (0.02 s steps), Update, LateUpdate,
// OnDisable, OnDestroy; plus the application hooks OnApplicationFocus/Pause/Quit.
// Inside a scene build or a prefab instantiation, Awake/OnEnable run once the whole
// build has finished, so builders can configure components first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/coroutine.h"
#include "engine/core/object.h"

namespace eng {

class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // Components without an enabled switch count as enabled.
    virtual bool IsEnabled() const { return true; }

    template <class T>
    T* GetComponent() const;

protected:
    friend class GameObject;
    friend struct CoreAccess;
    GameObject* gameObject_ = nullptr;
    bool pendingActivation_ = false; // created inside an activation batch, not yet woken
    // Called once the component is attached (before Awake); transforms hook in here.
    virtual void OnAttached() {}
    // Called when the object's active-in-hierarchy state changes.
    virtual void OnHierarchyActiveChanged(bool /*active*/) {}
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool IsEnabled() const override { return enabled_; }
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Starts a routine hosted by this behaviour and runs it to its first suspension.
    CoroutineHandle StartCoroutine(Coroutine routine);
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();

    // Delayed calls by method name. A method must be bound before it can be invoked.
    void BindInvoke(const std::string& methodName, std::function<void()> method);
    void Invoke(const std::string& methodName, float seconds);
    void InvokeRepeating(const std::string& methodName, float seconds, float repeatRate);
    void CancelInvoke(const std::string& methodName);
    void CancelInvoke();
    bool IsInvoking(const std::string& methodName) const;

protected:
    friend struct CoreAccess;
    // The loop phases' own versions do nothing but note that fact, and the engine then
    // stops calling that phase: idle behaviours cost a frame nothing. An override must
    // not call them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { idlePhases_ |= PhaseBit(kFixedPhase); }
    virtual void Update() { idlePhases_ |= PhaseBit(kUpdatePhase); }
    virtual void LateUpdate() { idlePhases_ |= PhaseBit(kLatePhase); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    void OnHierarchyActiveChanged(bool active) override;

private:
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // OnEnable ran without a matching OnDisable
    int registryIndex_ = -1;     // slot in the engine's list of every behaviour
    // The engine's lists of behaviours still due a phase: Start, FixedUpdate, Update,
    // LateUpdate, each in creation order; a slot of -1 is off that list.
    enum Phase : uint8_t { kStartPhase, kFixedPhase, kUpdatePhase, kLatePhase, kPhaseCount };
    static constexpr uint8_t PhaseBit(Phase p) { return static_cast<uint8_t>(1u << p); }
    int phaseSlots_[kPhaseCount] = {-1, -1, -1, -1};
    uint8_t idlePhases_ = 0; // phases whose version here is the do-nothing one
    std::unordered_map<std::string, std::function<void()>> invokables_;
};

} // namespace eng
