// Singleton bases: one engine-hosted component per type, found or created on first use.
//
// Index
//   SafeSingleton<T>   found or created by Instance/Touch under a per-type re-entrant lock;
//                      hidden and persistent as the subclass says; absent while quitting
//   SceneSingleton<T>  the same, but a created instance lives in a run-time scene of its own
//   Singleton<T>       a plain registration: no creation on demand, no lock
#pragma once

#include <mutex>
#include <utility>
#include <string>

#include "engine/core/core.h"
#include "foundation/standards/type_name.h"

namespace Tessary::Standards::Singleton {

namespace detail {
// Adopts an active T found in a loaded scene, else creates an object named after the type
// with a T on it (the component's creation step runs inside). Answers the instance and
// whether it was made here.
template <class T>
std::pair<T*, bool> FindOrCreate() {
    if (T* found = eng::FindObjectOfType<T>()) return {found, false};
    eng::GameObject* go = eng::GameObject::Create(ShortTypeName<T>());
    return {go->AddComponent<T>(), true};
}
} // namespace detail

template <class T>
class SafeSingleton : public eng::Behaviour {
public:
    // The one live instance; absent (nullptr) once the application has asked to quit.
    static T* Instance() {
        if (_wantsToQuit) return nullptr;
        std::lock_guard<std::recursive_mutex> lock(_lock);
        Touch();
        return _instance.get();
    }

    // Makes sure an instance exists: adopts one found in a loaded scene, else creates one.
    static void Touch() {
        if (_instance) return;
        if (_wantsToQuit) return;
        auto [instance, created] = detail::FindOrCreate<T>();
        _instance = instance;
        // A found object keeps its name; a created one takes the instance's.
        if (created) instance->gameObject()->SetName(static_cast<SafeSingleton<T>*>(instance)->ObjectName());
    }

    // Destroys the instance's object; the next Touch creates a fresh one.
    static void Destroy() {
        if (!_instance || _wantsToQuit) return;
        eng::Object::Destroy(_instance->gameObject());
    }

protected:
    virtual std::string ObjectName() const = 0;
    virtual bool hideFromScene() const = 0;
    virtual bool isPersistent() const = 0;
    virtual void OnAwake() {}

    // Creation step.
    void Awake() override {
        T* inst = Instance();
        if (inst && inst != static_cast<T*>(this)) {
            eng::Object::Destroy(gameObject());
            return;
        }
        if (hideFromScene()) gameObject()->hideFlags = eng::HideFlags::HideAndDontSave;
        _instance = static_cast<T*>(this);
        if (isPersistent()) eng::Object::DontDestroyOnLoad(gameObject());
        OnAwake();
    }

    void OnEnable() override {
        quitSubscription_ = eng::Application::wantsToQuit.Add([this](bool& allow) { allow = _ApplicationWantsToQuit() && allow; });
    }
    void OnDisable() override {
        eng::Application::wantsToQuit.Remove(quitSubscription_);
        quitSubscription_ = 0;
    }

    // Answers the engine's may-quit query; managers record the quit in their own flag.
    virtual bool _ApplicationWantsToQuit() {
        _wantsToQuit = true;
        return true;
    }

    static inline eng::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    static inline bool _wantsToQuit = false;

private:
    int quitSubscription_ = 0;
};

template <class T>
class SceneSingleton : public eng::Behaviour {
public:
    static T* Instance() {
        if (_wantsToQuit) return nullptr;
        std::lock_guard<std::recursive_mutex> lock(_lock);
        Touch();
        return _instance.get();
    }

    static void Touch() {
        if (_instance) return;
        if (_wantsToQuit) return;
        auto [instance, created] = detail::FindOrCreate<T>();
        _instance = instance;
        if (!created) return;
        // A created instance lives in a run-time scene of its own.
        _scene = eng::SceneManager::CreateScene(static_cast<SceneSingleton<T>*>(instance)->SceneName());
        eng::SceneManager::MoveGameObjectToScene(instance->gameObject(), _scene);
    }

    // Unloads the instance's own scene when it has one (taking the object with it),
    // otherwise destroys the object. Runs during quit too.
    static void Destroy() {
        if (_scene.IsValid()) {
            eng::SceneManager::UnloadSceneAsync(_scene);
        } else if (_instance) {
            eng::Object::Destroy(_instance->gameObject());
        }
    }

protected:
    virtual std::string SceneName() const = 0;
    virtual void OnAwake() {}
    eng::Scene GetManagerScene() const { return _scene; }

    void Awake() override {
        T* own = gameObject()->template GetComponent<T>();
        if (own && _instance.get() == own) {
            OnAwake();
        } else if (own && !_instance) {
            _instance = own;
            OnAwake();
        } else {
            eng::Object::Destroy(gameObject());
        }
    }
    void OnDestroy() override {
        if (_instance.get() == static_cast<T*>(this)) _instance.reset();
    }
    void OnEnable() override {
        quitSubscription_ = eng::Application::wantsToQuit.Add([](bool& allow) {
            _wantsToQuit = true;
            (void)allow;
        });
    }
    void OnDisable() override { eng::Application::wantsToQuit.Remove(quitSubscription_); }

    static inline eng::Ref<T> _instance;
    static inline eng::Scene _scene;
    static inline std::recursive_mutex _lock;
    static inline bool _wantsToQuit = false;

private:
    int quitSubscription_ = 0;
};

template <class T>
class Singleton : public eng::Behaviour {
public:
    static T* Instance() { return _instanceRef.get(); }

protected:
    virtual bool isPersistent() const = 0;
    virtual void OnAwake() {}

    void Awake() override {
        T* inst = Instance();
        if (inst && inst != static_cast<T*>(this)) {
            eng::Object::Destroy(gameObject());
            return;
        }
        _instanceRef = static_cast<T*>(this);
        if (isPersistent()) eng::Object::DontDestroyOnLoad(gameObject());
        OnAwake();
    }

private:
    static inline eng::Ref<T> _instanceRef;
};

} // namespace Tessary::Standards::Singleton
