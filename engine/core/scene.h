// Scenes: build indices 0..N built by registered C++ builders, loaded and unloaded
// additively and asynchronously; an active scene; the persistent scene; scenes made at
// run time. Scene is a small value handle that reads as invalid once unloaded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/event.h"

namespace eng {

class GameObject;

enum class LoadSceneMode { Single, Additive };
std::string_view LoadSceneModeName(LoadSceneMode mode);

class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : handle_(handle) {}
    int handle() const { return handle_; }
    bool IsValid() const;
    bool isLoaded() const;
    std::string name() const;
    int buildIndex() const;  // -1 for run-time and persistent scenes
    std::vector<GameObject*> GetRootGameObjects() const;
    bool operator==(const Scene&) const = default;

private:
    int handle_ = 0;
};

// Awaitable progress of a scene load or unload; done when the work has finished.
class AsyncOperation {
public:
    bool isDone = false;
    float progress = 0.0f;
    // Runs once when done (at once if already done).
    void OnCompleted(std::function<void()> fn);
    void Complete();

    // co_await on a shared_ptr<AsyncOperation> is provided below.
private:
    std::vector<std::function<void()>> completed_;
};

using SceneBuilder = std::function<void(Scene scene)>;

class SceneManager {
public:
    // Registers the builder for a build index. The builder creates the scene's objects.
    static void RegisterBuildScene(int buildIndex, std::string name, SceneBuilder builder);
    static void ClearBuildScenes();
    static int sceneCountInBuildSettings();

    // Loads now (the builder runs inside this call). Used for the first scene.
    static Scene LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at the start of the next frame; done once the builder has run and every
    // object has woken. A scene already loaded is loaded again as a second copy.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Additive);
    // Unloads at the start of the next frame: every object in it is destroyed.
    // Returns nullptr when no such scene is loaded.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);
    // An empty scene made at run time.
    static Scene CreateScene(std::string name);
    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByBuildIndex(int buildIndex);
    static Scene GetSceneByName(std::string_view name);
    static int sceneCount();
    static Scene GetSceneAt(int index);
    static void MoveGameObjectToScene(GameObject* go, Scene scene);
    // The don't-destroy-on-load scene (made on first use).
    static Scene PersistentScene();

    static Event<void(Scene, LoadSceneMode)> sceneLoaded;
    static Event<void(Scene)> sceneUnloaded;
    static Event<void(Scene, Scene)> activeSceneChanged;
};

namespace detail {
struct AsyncOpAwaiter {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return !op || op->isDone; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h);
    void await_resume() const noexcept {}
};
} // namespace detail

inline detail::AsyncOpAwaiter operator co_await(std::shared_ptr<AsyncOperation> op) { return {std::move(op)}; }

} // namespace eng

namespace eng::detail {
template <class P>
void AsyncOpAwaiter::await_suspend(std::coroutine_handle<P> h) {
    if constexpr (std::is_base_of_v<RoutinePromiseBase, P>) {
        SetWait(h.promise().state, WaitKind::Async);
        if (h.promise().state) h.promise().state->async = op;
    } else {
        op->OnCompleted([h] { h.resume(); });
    }
}
} // namespace eng::detail
