// Managers: hidden, persistent singletons that can be awaited until their set-up ran.
//
// Index
//   ManagerBase<T>          "Tessary_" + ManagerName; Setup at creation; readiness waits
//   SettingsManager<T, TU>  a manager that reads its settings asset TU on demand
//   SettingsBase<T>         settings assets found by the short type name of T
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/core/resources.h"
#include "foundation/standards/singleton.h"

namespace Tessary::Standards::Settings {

template <class T>
class SettingsBase {
public:
    virtual ~SettingsBase() = default;

    // The resource named like the class; nullptr when there is none.
    static std::shared_ptr<T> Get() { return eng::Resources::Load<T>(ShortTypeName<T>()); }
    static bool Get(std::shared_ptr<T>& output) {
        output = Get();
        return output != nullptr;
    }
    // Whether the asset exists.
    static bool Exists() { return Get() != nullptr; }
};

} // namespace Tessary::Standards::Settings

namespace Tessary::Standards::Managers {

template <class T>
class ManagerBase : public Singleton::SafeSingleton<T> {
    using Base = Singleton::SafeSingleton<T>;

public:
    static constexpr const char* _OBJECT_PREFIX = "Tessary_";

protected:
    bool _wasInitialized() const { return wasInitialized_; }
    // The manager's own quit flag; SafeSingleton's stays false so Instance keeps answering.
    static inline bool _wantsToQuit = false;

    std::string ObjectName() const override { return std::string(_OBJECT_PREFIX) + ManagerName(); }
    virtual std::string ManagerName() const = 0;
    virtual float InitTimeout() const { return 10.0f; }
    bool isPersistent() const override { return true; }
    bool hideFromScene() const override { return true; }
    void OnAwake() final { Setup(); }
    virtual void Setup() { wasInitialized_ = true; }
    virtual void Cleanup() { wasInitialized_ = false; }

    bool _ApplicationWantsToQuit() override {
        _wantsToQuit = true;
        return true;
    }

    // Starts a routine hosted by the manager instance.
    eng::CoroutineHandle _Coroutine(eng::Coroutine routine) {
        T* host = Base::Instance();
        if (!host) return {};
        return static_cast<eng::Behaviour*>(host)->StartCoroutine(std::move(routine));
    }

    // Ends once initialised; fails with "Init Timeout" after InitTimeout seconds of game time.
    eng::Coroutine _WaitForReady() { return WaitForReadyRoutine(eng::Ref<ManagerBase>(this), InitTimeout()); }

    // The same with real-time delays of 100 ms; faults with "Init Timeout".
    eng::Task<void> _WaitForReadyAsync() { return WaitForReadyTask(eng::Ref<ManagerBase>(this), InitTimeout()); }

    // Invokes action once initialised; logs "Init Timeout" and drops it after the timeout.
    eng::Coroutine _RunWhenReady(std::function<void()> action) {
        return RunWhenReadyRoutine(eng::Ref<ManagerBase>(this), InitTimeout(), std::move(action));
    }

    // What managers expose as their static readiness test: false while quitting, else
    // whether the instance has run its set-up.
    static bool ReadyForClients() {
        if (_wantsToQuit) return false;
        T* inst = Base::_instance.get();
        return inst && static_cast<ManagerBase*>(inst)->wasInitialized_;
    }
    // Their static wait: done at once while quitting, else the instance's 100 ms-step wait.
    static eng::Task<void> WaitForClients() {
        if (_wantsToQuit) co_return;
        T* inst = Base::Instance();
        if (!inst) co_return;
        co_await static_cast<ManagerBase*>(inst)->_WaitForReadyAsync();
    }

private:
    static bool Ready(const eng::Ref<ManagerBase>& self) { return self && self->wasInitialized_; }

    static eng::Coroutine WaitForReadyRoutine(eng::Ref<ManagerBase> self, float remaining) {
        while (!Ready(self) && remaining > 0.0f) {
            remaining -= 0.1f;
            co_await eng::WaitForSeconds{0.1f};
        }
        if (!Ready(self)) throw eng::TimeoutError("Init Timeout");
    }

    static eng::Task<void> WaitForReadyTask(eng::Ref<ManagerBase> self, float remaining) {
        while (!Ready(self) && remaining > 0.0f) {
            remaining -= 0.1f;
            co_await eng::Delay{100};
        }
        if (!Ready(self)) throw eng::TimeoutError("Init Timeout");
    }

    static eng::Coroutine RunWhenReadyRoutine(eng::Ref<ManagerBase> self, float remaining, std::function<void()> action) {
        while (!Ready(self) && remaining > 0.0f) {
            remaining -= eng::Time::deltaTime();
            co_await eng::WaitForEndOfFrame{};
        }
        if (Ready(self)) {
            action();
        } else {
            eng::Debug::Log("Init Timeout");
        }
    }

    bool wasInitialized_ = false;
};

template <class T, class TU>
class SettingsManager : public ManagerBase<T> {
protected:
    // Loads the settings asset on first use; a missing asset is looked up again next time.
    std::shared_ptr<TU> settings() {
        if (!_settings) _settings = Settings::SettingsBase<TU>::Get();
        return _settings;
    }
    std::shared_ptr<TU> _settings;
};

} // namespace Tessary::Standards::Managers
