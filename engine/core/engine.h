// The engine loop and object searches.
//
// Frame order: input → scene loads/unloads → fixed steps (FixedUpdate, then FixedStep
// hooks) → Start/Update → resumed
// routines (NextFrame, waits, tasks) → delayed calls (Invoke) → LateUpdate → AfterLateUpdate
// hooks (constraints, after animation) → render hooks
// → WaitForEndOfFrame resumes → deferred destruction → quit check.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"

namespace eng {

struct EngineConfig {
    bool fixedTime = true;             // advance by frameSeconds per frame (headless, tests)
    double frameSeconds = 1.0 / 60.0;
    uint64_t seed = 0;
};

// FixedStep hooks run after every fixed update pass, inside the fixed-step loop (the
// physics world steps there), so they may run several times a frame or not at all.
enum class FramePhase { AfterInput, PreRender, Render, EndOfFrame, AfterLateUpdate, FixedStep };

class Engine {
public:
    // Starts a fresh world. Calling Init again first shuts the previous one down.
    static void Init(const EngineConfig& config = {});
    // Destroys every object (OnDisable/OnDestroy run) and forgets all scenes.
    static void Shutdown();
    static bool initialized();

    static void SetInputSource(InputSource* source);
    static int AddPhaseHook(FramePhase phase, std::function<void()> hook);
    static void RemovePhaseHook(int id);

    // Runs one frame. Returns false once the application has quit.
    static bool Step();
    // Runs up to n frames; stops early on quit. Returns the frames run.
    static int RunFrames(int n);
    // Steps until pred() holds or maxFrames pass; answers whether it held.
    static bool RunUntil(const std::function<bool()>& pred, int maxFrames);
    static bool hasQuit();

    // Platform events.
    static void SendFocus(bool hasFocus);
    static void SendPause(bool paused);
    static void SendLowMemory();

    // For backends that measure real time themselves (the windowed loop).
    static void SetFrameDeltaOverride(double seconds);

    // Every live game object (in creation order), for searches.
    static const std::vector<GameObject*>& AllGameObjects();
};

// The first component of type T on an active object in any loaded scene.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (GameObject* go : Engine::AllGameObjects()) {
        if (go->IsDestroying()) continue;
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (T* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* go : Engine::AllGameObjects()) {
        if (go->IsDestroying()) continue;
        if (!includeInactive && !go->activeInHierarchy()) continue;
        for (T* t : go->GetComponents<T>()) out.push_back(t);
    }
    return out;
}

// Defers Awake/OnEnable of components created while it lives; the outermost one runs
// them, in creation order, when it ends. Scene builds and prefab instantiation use it.
class ActivationBatch {
public:
    ActivationBatch();
    ~ActivationBatch();
    ActivationBatch(const ActivationBatch&) = delete;
    ActivationBatch& operator=(const ActivationBatch&) = delete;
};

} // namespace eng
