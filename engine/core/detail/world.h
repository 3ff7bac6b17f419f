// Internal state of the running engine. No promise of stability.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/engine.h"

namespace eng::detail {

// Runs f; an exception goes to the log and the loop goes on, the way an engine treats
// script errors.
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogException(e.what());
    } catch (...) {
        Debug::LogException("unknown exception");
    }
}

struct SceneRecord {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    bool loaded = false;
    bool persistent = false;
};

struct PendingSceneOp {
    bool load = true;
    int buildIndex = -1;
    int handle = 0; // unload target
    LoadSceneMode mode = LoadSceneMode::Additive;
    std::shared_ptr<AsyncOperation> op;
};

struct InvokeEntry {
    Behaviour* target = nullptr;
    std::shared_ptr<bool> life;
    std::string method;
    double at = 0.0;
    double repeat = -1.0;
    bool cancelled = false;
};

struct TaskTimer {
    std::coroutine_handle<> handle;
    double at = 0.0;
};

// A queued destroy keeps the object's life flag: an unload or an earlier destroy may
// free the object before the destroy pass reaches it.
struct QueuedDestroy {
    Object* obj = nullptr;
    std::shared_ptr<bool> life;
};

struct DelayedDestroy {
    Object* obj = nullptr;
    std::shared_ptr<bool> life;
    double at = 0.0;
};

struct PhaseHook {
    int id = 0;
    FramePhase phase = FramePhase::Render;
    std::function<void()> fn;
};

struct World {
    EngineConfig config;
    bool running = false;

    // Objects: owned here; the pointer list is what searches walk.
    std::vector<std::unique_ptr<GameObject>> owned;
    std::vector<GameObject*> objects;
    std::vector<Behaviour*> behaviours; // update order = creation order; nullptr = removed
    size_t behaviourHoles = 0;
    // Per loop phase (Behaviour::Phase), the behaviours still due it, in creation order;
    // nullptr = removed. Most behaviours have no Update of their own and leave its list
    // after the first call.
    std::vector<Behaviour*> phaseLists[4];
    size_t phaseHoles[4] = {0, 0, 0, 0};
    std::vector<Behaviour*> scratch;    // reused each frame to iterate a stable snapshot
    std::vector<Component*> pendingActivation;
    int batchDepth = 0;
    std::vector<QueuedDestroy> destroyQueue;
    std::vector<QueuedDestroy> destroyBatch; // reused by the destroy pass
    std::vector<DelayedDestroy> delayedDestroys;

    // Routines and timers.
    std::vector<std::shared_ptr<RoutineState>> routines;
    std::vector<std::shared_ptr<RoutineState>> routineScratch;
    std::vector<TaskTimer> taskTimers;
    std::vector<TaskTimer> taskScratch;
    std::vector<InvokeEntry> invokes;

    // Scenes.
    std::vector<SceneRecord> scenes;
    int nextSceneHandle = 1;
    int activeScene = 0;
    int persistentScene = 0;
    int buildingScene = 0; // scene new objects go to while a builder runs
    std::deque<PendingSceneOp> sceneOps;

    // Time.
    long long frame = 0;
    double gameTime = 0.0;
    double unscaledTime = 0.0;
    double realTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDelta = 0.0f;
    float timeScale = 1.0f;
    double fixedAccumulator = 0.0;
    double frameDeltaOverride = -1.0;
    double realStart = 0.0;
    double lastRealFrame = 0.0;

    InputSource* input = nullptr;
    std::vector<InputEvent> inputEvents;
    std::vector<PhaseHook> hooks;
    int nextHookId = 1;

    bool quitRequested = false;
    bool quit = false;
    bool focused = true;
};

World& W();
bool HasWorld();

// Scene helpers shared by the core files.
SceneRecord* FindScene(int handle);
int CreationScene();
void RunBuilder(int buildIndex, int handle);
void DestroySceneObjects(int handle);

// Object lifecycle internals.
void Activate(Component* c);
void DestroyNow(Object* obj);
void StopRoutinesOf(Behaviour* b);
void RegisterBehaviour(Behaviour* b);
void ProcessSceneOps();

} // namespace eng::detail

namespace eng {
// The one friend of the object classes: the engine internals that touch their state.
struct CoreAccess {
    static void RegisterBehaviour(Behaviour* b);
    static void Activate(Component* c);
    static void TearDownComponent(Component* c);
    static void DestroyNow(Object* obj);
    static void CompactBehaviours();
    // Takes b off one phase's list (Behaviour::Phase).
    static void LeavePhase(Behaviour* b, int phase);
    static void InvokeMethod(Behaviour* b, const std::string& method);
    // Loop phases over the behaviours that exist when the phase starts.
    static void RunStarts();
    static void RunFixedUpdates();
    static void RunUpdates();
    static void RunLateUpdates();
    static void RunPhase(int phase, void (Behaviour::*method)());
    static void BroadcastFocus(bool hasFocus);
    static void BroadcastPause(bool paused);
    static void BroadcastQuit();
    static void SetScene(GameObject* go, int handle);
    static int SceneOf(const GameObject* go);
    static void PropagateActive(GameObject* go, bool active);
    static void RefreshActive(GameObject* go);
};
} // namespace eng
