// The engine loop: phases, routines, task timers, delayed calls, time.
#include <algorithm>
#include <chrono>
#include <exception>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/detail/world.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace eng {

namespace {

// Holds the engine's whole loop state. detail::W() creates it on demand, Engine::Init replaces it
// and Engine::Shutdown empties it, so code that must not bring a world to life asks HasWorld
// first.
std::unique_ptr<detail::World> gWorld;
// True while Step runs the fixed updates and FixedStep hooks; during that stretch Time::deltaTime
// answers the fixed step.
bool gInFixed = false;

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

using detail::Guarded;

// Counts nested RunHooks calls. Blanked hooks are erased once it is back at 0, because erasing
// earlier would shift indices an outer run still uses.
int gHookDepth = 0;

void RunHooks(FramePhase phase) {
    auto& w = detail::W();
    ++gHookDepth;
    // Hooks added during the run wait for the next frame; removed ones are blanked, not
    // erased, so the indices stay valid until the run ends.
    const size_t n = w.hooks.size();
    for (size_t i = 0; i < n && i < w.hooks.size(); ++i) {
        if (w.hooks[i].phase != phase || !w.hooks[i].fn) continue;
        // The copy keeps the callable alive while it runs: the hook may remove itself, which
        // blanks the stored function, or add hooks, which can reallocate the vector.
        auto fn = w.hooks[i].fn;
        Guarded(fn);
    }
    if (--gHookDepth == 0)
        std::erase_if(w.hooks, [](const detail::PhaseHook& h) { return !h.fn; });
}

// The root handle is taken out before destroy(), so a second call, or one made by a destructor in
// that frame, finds nothing left to destroy. Callers must not use it on a routine that is being
// resumed, whose frame is still executing.
void FinishRoutine(detail::RoutineState& s) {
    if (s.root) {
        auto root = std::exchange(s.root, {});
        s.leaf = {};
        root.destroy();
    }
    s.done = true;
}

// Decides whether the ordinary pass may resume a routine. A missing predicate ends While at once
// but leaves Until waiting; EndOfFrame answers false because the second pass handles it without
// asking here.
bool WaitSatisfied(const detail::RoutineState& s, const detail::World& w) {
    using detail::WaitKind;
    if (w.frame <= s.frame) return false; // never resume in the frame the wait began
    switch (s.wait) {
    case WaitKind::None:
    case WaitKind::NextFrame: return true;
    case WaitKind::Seconds: return w.gameTime >= s.until;
    case WaitKind::Realtime: return w.realTime >= s.until;
    case WaitKind::Until: return s.pred && s.pred();
    case WaitKind::While: return !s.pred || !s.pred();
    case WaitKind::Async: return !s.async || s.async->isDone;
    case WaitKind::EndOfFrame:
    case WaitKind::Done: return false;
    }
    return false;
}

bool HostUsable(const detail::RoutineState& s) {
    // The life flag is tested before host is touched, since the pointer may outlast the behaviour
    // it points to.
    if (!s.hostLife || !*s.hostLife) return false;
    return s.host->gameObject() && s.host->gameObject()->activeInHierarchy() && !s.host->IsDestroying();
}

void ResumeRoutine(detail::RoutineState& s) {
    // The old wait is cleared before the resume because the routine sets its next wait while it
    // runs; clearing afterwards would wipe that out.
    s.wait = detail::WaitKind::None;
    s.pred = nullptr;
    s.async.reset();
    auto leaf = s.leaf;
    // While this is set, StopCoroutine and StopRoutinesOf just flag the routine; its frame is
    // destroyed below, once resume() has returned.
    s.resuming = true;
    leaf.resume();
    s.resuming = false;
    if (s.done || s.stopped) FinishRoutine(s);
}

// Step calls this twice a frame: with false for ordinary waits and, after the render hooks, with
// true for EndOfFrame waits. It walks a copy of the list, so routines may be started or stopped
// meanwhile; one started during the pass is not visited by it.
void RunRoutines(bool endOfFrame) {
    auto& w = detail::W();
    w.routineScratch.assign(w.routines.begin(), w.routines.end());
    for (auto& sp : w.routineScratch) {
        detail::RoutineState& s = *sp;
        if (s.done || s.stopped) continue;
        // An inactive or destroyed host ends the routine for good instead of pausing it. Either
        // pass can do so, whatever the routine waits for.
        if (!HostUsable(s)) {
            s.stopped = true;
            FinishRoutine(s);
            continue;
        }
        const bool isEnd = s.wait == detail::WaitKind::EndOfFrame;
        if (endOfFrame != isEnd) continue;
        // The end pass skips the frame test: a routine that began waiting for EndOfFrame during
        // Update of frame 12 resumes at the end of frame 12.
        if (endOfFrame ? true : WaitSatisfied(s, w)) ResumeRoutine(s);
    }
    w.routineScratch.clear();
    std::erase_if(w.routines, [](const auto& s) { return s->done || s->stopped; });
}

// Due times are compared with real time, so the time scale does not slow tasks. A timer scheduled
// by a resumed task waits for the next frame even if it is already due.
void RunTaskTimers() {
    auto& w = detail::W();
    if (w.taskTimers.empty()) return;
    w.taskScratch.clear();
    // Take the due ones out first: resuming may schedule new timers.
    for (auto it = w.taskTimers.begin(); it != w.taskTimers.end();) {
        if (w.realTime >= it->at) {
            w.taskScratch.push_back(*it);
            it = w.taskTimers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& t : w.taskScratch) t.handle.resume();
    w.taskScratch.clear();
}

void RunInvokes() {
    auto& w = detail::W();
    const size_t n = w.invokes.size();
    for (size_t i = 0; i < n; ++i) {
        // Index access: a call may append new entries and reallocate.
        if (w.invokes[i].cancelled || !*w.invokes[i].life) {
            w.invokes[i].cancelled = true;
            continue;
        }
        if (w.gameTime < w.invokes[i].at) continue;
        Behaviour* target = w.invokes[i].target;
        std::string method = w.invokes[i].method;
        if (w.invokes[i].repeat > 0.0) {
            // Counted from the last due time, not from now, so the rhythm does not drift. With at
            // 1.0, repeat 0.5 and game time 2.2, one call runs now and at becomes 1.5; missed
            // calls follow one per frame.
            w.invokes[i].at += w.invokes[i].repeat;
        } else {
            w.invokes[i].cancelled = true;
        }
        if (target->IsDestroying()) continue;
        CoreAccess::InvokeMethod(target, method);
    }
    std::erase_if(w.invokes, [](const detail::InvokeEntry& e) { return e.cancelled; });
}

// Due delayed destroys go first, so whatever Object::Destroy adds to destroyQueue here is still
// drained in this call.
void ProcessDestroys() {
    auto& w = detail::W();
    for (auto& d : w.delayedDestroys) {
        if (d.obj && *d.life && w.gameTime >= d.at) {
            Object::Destroy(d.obj);
            d.obj = nullptr;
        }
    }
    std::erase_if(w.delayedDestroys, [](const detail::DelayedDestroy& d) { return !d.obj || !*d.life; });
    // Destroying may queue more (OnDestroy that destroys others): drain until empty.
    // An entry whose object is already gone is dropped unread.
    while (!w.destroyQueue.empty()) {
        w.destroyBatch.clear();
        w.destroyBatch.swap(w.destroyQueue);
        for (auto& d : w.destroyBatch)
            if (*d.life) detail::DestroyNow(d.obj);
    }
    w.destroyBatch.clear();
}

// Takes the delta from a one-frame override, the configured frame length or the steady clock. The
// first two advance real time by that same delta, so it does not depend on the machine's speed.
void AdvanceTime() {
    auto& w = detail::W();
    double dt = 0.0;
    if (w.frameDeltaOverride >= 0.0) {
        dt = w.frameDeltaOverride;
        w.frameDeltaOverride = -1.0;
        w.realTime += dt;
    } else if (w.config.fixedTime) {
        dt = w.config.frameSeconds;
        w.realTime += dt;
    } else {
        const double now = SteadySeconds();
        // A stall of 0.8 s gives a delta of 0.1 s, though realTime below still takes in the whole
        // 0.8 s.
        dt = std::clamp(now - w.lastRealFrame, 0.0, 0.1);
        w.lastRealFrame = now;
        w.realTime = now - w.realStart;
    }
    if (w.frame == 0) dt = std::min(dt, w.config.frameSeconds);
    w.unscaledDelta = static_cast<float>(dt);
    w.deltaTime = static_cast<float>(dt * w.timeScale);
    w.unscaledTime += dt;
    w.gameTime += w.deltaTime;
}

} // namespace

namespace detail {

World& W() {
    if (!gWorld) gWorld = std::make_unique<World>();
    return *gWorld;
}
bool HasWorld() { return gWorld != nullptr; }

long long CurrentFrame() { return W().frame; }
double GameTime() { return W().gameTime; }
double RealTime() { return W().realTime; }

void SetWait(RoutineState* s, WaitKind kind) {
    if (!s) return;
    s->wait = kind;
    // The stamp makes WaitSatisfied refuse the current frame: an ordinary wait set in frame 7 can
    // end in frame 8 at the earliest.
    s->frame = W().frame;
}

void ScheduleTaskResume(std::coroutine_handle<> h, double at) { W().taskTimers.push_back({h, at}); }

void StopRoutinesOf(Behaviour* b) {
    if (!HasWorld()) return;
    for (auto& s : W().routines) {
        if (s->host == b && !s->done && !s->stopped) {
            s->stopped = true;
            // A routine may stop its own host while running: destroy its frame afterwards.
            if (!s->resuming) FinishRoutine(*s);
        }
    }
}

} // namespace detail

// The bare throw rethrows the active exception to sort it by type. Once stopped is set, whoever
// resumed the routine calls FinishRoutine, which destroys it from its root.
void Coroutine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogException(e.what());
    } catch (...) {
        Debug::LogException("unknown exception in routine");
    }
    if (state) state->stopped = true;
    continuation = {}; // the chain ends here
}

// ---------------------------------------------------------------- Behaviour routines

CoroutineHandle Behaviour::StartCoroutine(Coroutine routine) {
    auto h = routine.Release();
    if (!h) return {};
    // A disabled behaviour on an active game object may still start routines, which matches
    // HostUsable: it looks at the object, not at the enabled state.
    if (!isActiveAndEnabled() && !(gameObject() && gameObject()->activeInHierarchy())) {
        Debug::LogError("Coroutine couldn't be started because the the game object '" + name() + "' is inactive!");
        h.destroy();
        return {};
    }
    auto& w = detail::W();
    auto s = std::make_shared<detail::RoutineState>();
    s->host = this;
    s->hostLife = lifeFlag();
    s->root = h;
    s->leaf = h;
    s->frame = w.frame;
    h.promise().state = s.get();
    // Listed before the first resume, so StopAllCoroutines called from inside the first segment
    // finds the routine.
    w.routines.push_back(s);
    // The first segment runs now, inside this call.
    s->resuming = true;
    h.resume();
    s->resuming = false;
    if (s->done || s->stopped) FinishRoutine(*s);
    return CoroutineHandle(s);
}

// Handles that have expired, belong to another behaviour or are done are ignored. A routine that
// stops itself is flagged here and destroyed after control returns to its resumer.
void Behaviour::StopCoroutine(const CoroutineHandle& handle) {
    auto s = handle.lock();
    if (!s || s->host != this || s->done) return;
    s->stopped = true;
    if (!s->resuming) FinishRoutine(*s);
}

void Behaviour::StopAllCoroutines() { detail::StopRoutinesOf(this); }

// ---------------------------------------------------------------- CoreAccess loop phases

void CoreAccess::InvokeMethod(Behaviour* b, const std::string& method) {
    auto it = b->invokables_.find(method);
    if (it == b->invokables_.end()) return;
    auto fn = it->second;
    Guarded(fn);
}

// Closes the null slots in place, keeping the order, and writes new positions back: in [A, null,
// B], B moves from slot 2 to 1 and its stored index follows. Step does this at the end of the
// frame, since the phase loops walk the same lists by index.
void CoreAccess::CompactBehaviours() {
    auto& w = detail::W();
    if (w.behaviourHoles > 0) {
        auto& v = w.behaviours;
        size_t out = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i]) continue;
            v[i]->registryIndex_ = static_cast<int>(out);
            v[out++] = v[i];
        }
        v.resize(out);
        w.behaviourHoles = 0;
    }
    for (int p = 0; p < Behaviour::kPhaseCount; ++p) {
        if (w.phaseHoles[p] == 0) continue;
        auto& v = w.phaseLists[p];
        size_t out = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i]) continue;
            v[i]->phaseSlots_[p] = static_cast<int>(out);
            v[out++] = v[i];
        }
        v.resize(out);
        w.phaseHoles[p] = 0;
    }
}

void CoreAccess::RunStarts() {
    auto& w = detail::W();
    auto& list = w.phaseLists[Behaviour::kStartPhase];
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (!b || b->started_ || !b->awoken_ || !b->isActiveAndEnabled()) continue;
        // Marked before the call, so a Start that fails is not tried again next frame. RunPhase
        // now counts the behaviour as started, so its first updates can come in this same frame.
        b->started_ = true;
        LeavePhase(b, Behaviour::kStartPhase);
        Guarded([&] { b->Start(); });
    }
}

// Over the behaviours on the phase's list when it starts. One whose call turns out to be
// the do-nothing base version leaves the list; the slot check comes first because the
// call may have destroyed the behaviour.
void CoreAccess::RunPhase(int phase, void (Behaviour::*method)()) {
    auto& w = detail::W();
    auto& list = w.phaseLists[phase];
    const size_t n = list.size();
    const uint8_t bit = Behaviour::PhaseBit(static_cast<Behaviour::Phase>(phase));
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (!b || !b->started_ || !b->isActiveAndEnabled()) continue;
        Guarded([&] { (b->*method)(); });
        if (list[i] == b && (b->idlePhases_ & bit)) LeavePhase(b, phase);
    }
}

void CoreAccess::RunFixedUpdates() { RunPhase(Behaviour::kFixedPhase, &Behaviour::FixedUpdate); }
void CoreAccess::RunUpdates() { RunPhase(Behaviour::kUpdatePhase, &Behaviour::Update); }
void CoreAccess::RunLateUpdates() { RunPhase(Behaviour::kLatePhase, &Behaviour::LateUpdate); }

// The slot is read anew at each index, so a behaviour whose slot an earlier handler emptied is
// skipped; one added meanwhile is not told.
void CoreAccess::BroadcastFocus(bool hasFocus) {
    auto& w = detail::W();
    const size_t n = w.behaviours.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = w.behaviours[i]; b && b->isActiveAndEnabled()) Guarded([&] { b->OnApplicationFocus(hasFocus); });
}
void CoreAccess::BroadcastPause(bool paused) {
    auto& w = detail::W();
    const size_t n = w.behaviours.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = w.behaviours[i]; b && b->isActiveAndEnabled()) Guarded([&] { b->OnApplicationPause(paused); });
}
void CoreAccess::BroadcastQuit() {
    auto& w = detail::W();
    const size_t n = w.behaviours.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = w.behaviours[i]; b && b->isActiveAndEnabled()) Guarded([&] { b->OnApplicationQuit(); });
}

// ---------------------------------------------------------------- ActivationBatch

ActivationBatch::ActivationBatch() { ++detail::W().batchDepth; }
// The outermost batch does the activating: with two nested, the inner one takes the depth from 2
// to 1 and returns, the outer one reaches 0.
ActivationBatch::~ActivationBatch() {
    auto& w = detail::W();
    if (--w.batchDepth > 0) return;
    // Awake/OnEnable may create more components; those activate at once (depth is 0).
    std::vector<Component*> pending;
    pending.swap(w.pendingActivation);
    // Collected before any activation, because one component's Awake can destroy another that is
    // still pending; the shared flag can be read after its owner is gone.
    std::vector<std::shared_ptr<bool>> lives;
    lives.reserve(pending.size());
    for (Component* c : pending) lives.push_back(c->lifeFlag());
    for (size_t i = 0; i < pending.size(); ++i)
        if (*lives[i]) detail::Activate(pending[i]);
}

// ---------------------------------------------------------------- Engine

void Engine::Init(const EngineConfig& config) {
    if (gWorld) Shutdown();
    gWorld = std::make_unique<detail::World>();
    auto& w = *gWorld;
    w.config = config;
    w.running = true;
    w.realStart = SteadySeconds();
    w.lastRealFrame = w.realStart;
    Debug::SetMainThread();
    Random::InitState(config.seed);
    // Input state lives in statics outside the World, so a new world alone would not clear it.
    Input::Reset();
}

// Objects go first, while gWorld still stands for code their destruction calls; then routines and
// task timers, the world itself, and last the static events.
void Engine::Shutdown() {
    if (!gWorld) return;
    auto& w = *gWorld;
    // Roots first, newest last: each DestroyNow takes its subtree.
    while (!w.objects.empty()) {
        GameObject* go = w.objects.back();
        Transform* root = go->transform() ? go->transform()->root() : nullptr;
        detail::DestroyNow(root ? static_cast<Object*>(root->gameObject()) : go);
    }
    for (auto& s : w.routines) FinishRoutine(*s);
    w.routines.clear();
    // Task frames still waiting on timers are destroyed with the world.
    for (auto& t : w.taskTimers) t.handle.destroy();
    w.taskTimers.clear();
    gWorld.reset();
    // Subscribers belong to the world that ends here.
    SceneManager::sceneLoaded.Clear();
    SceneManager::sceneUnloaded.Clear();
    SceneManager::activeSceneChanged.Clear();
    Application::wantsToQuit.Clear();
    Application::quitting.Clear();
    Application::focusChanged.Clear();
    Application::lowMemory.Clear();
}

bool Engine::initialized() { return gWorld && gWorld->running; }

void Engine::SetInputSource(InputSource* source) { detail::W().input = source; }

int Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    auto& w = detail::W();
    int id = w.nextHookId++;
    w.hooks.push_back({id, phase, std::move(hook)});
    return id;
}

void Engine::RemovePhaseHook(int id) {
    auto& hooks = detail::W().hooks;
    for (auto& h : hooks)
        if (h.id == id) h.fn = nullptr;
    if (gHookDepth == 0) std::erase_if(hooks, [](const detail::PhaseHook& h) { return !h.fn; });
}

// Runs one frame and answers whether the engine goes on. The frame number rises before anything
// else, so waits stamped in the previous frame become eligible now.
bool Engine::Step() {
    auto& w = detail::W();
    if (w.quit) return false;
    ++w.frame;
    AdvanceTime();

    // Input.
    w.inputEvents.clear();
    if (w.input) w.input->Poll(w.inputEvents);
    Input::BeginFrame(w.inputEvents, static_cast<float>(w.unscaledDelta));
    RunHooks(FramePhase::AfterInput);

    detail::ProcessSceneOps();

    CoreAccess::RunStarts();

    // Fixed steps at 0.02 s of game time, at most a few per frame so a slow frame
    // cannot snowball.
    w.fixedAccumulator += w.deltaTime;
    int steps = 0;
    while (w.fixedAccumulator >= Time::fixedDeltaTime() && steps < 5) {
        gInFixed = true;
        CoreAccess::RunFixedUpdates();
        RunHooks(FramePhase::FixedStep);
        gInFixed = false;
        w.fixedAccumulator -= Time::fixedDeltaTime();
        ++steps;
    }
    // Drops the backlog of a capped frame: with 0.2 s gathered, five steps use 0.1 and the other
    // 0.1 is discarded.
    if (steps == 5) w.fixedAccumulator = 0.0;

    CoreAccess::RunUpdates();
    RunRoutines(false);
    RunTaskTimers();
    RunInvokes();
    CoreAccess::RunLateUpdates();
    RunHooks(FramePhase::AfterLateUpdate);
    RunHooks(FramePhase::PreRender);
    RunHooks(FramePhase::Render);
    RunRoutines(true);
    RunHooks(FramePhase::EndOfFrame);
    // Queued destroys wait until the phases and hooks are through; compaction then closes the
    // slots left empty.
    ProcessDestroys();
    CoreAccess::CompactBehaviours();

    if (w.quitRequested) {
        bool allow = true;
        // A subscriber vetoes by setting allow to false. The request is cleared either way, so a
        // vetoed quit has to be asked for again.
        Application::wantsToQuit.Invoke(allow);
        if (allow) {
            CoreAccess::BroadcastQuit();
            Application::quitting.Invoke();
            w.quit = true;
        }
        w.quitRequested = false;
    }
    return !w.quit;
}

// The frame in which a quit is accepted runs in full but is not counted, as Step answers false.
int Engine::RunFrames(int n) {
    int ran = 0;
    while (ran < n && Step()) ++ran;
    return ran;
}

// The predicate is tested before each frame and once after the last: maxFrames 3 means at most
// three frames and four tests, 0 a single test.
bool Engine::RunUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        if (!Step()) return pred();
    }
    return pred();
}

bool Engine::hasQuit() { return detail::HasWorld() && detail::W().quit; }

void Engine::SendFocus(bool hasFocus) {
    detail::W().focused = hasFocus;
    CoreAccess::BroadcastFocus(hasFocus);
    Application::focusChanged.Invoke(hasFocus);
}
void Engine::SendPause(bool paused) { CoreAccess::BroadcastPause(paused); }
void Engine::SendLowMemory() { Application::lowMemory.Invoke(); }
// Applies to the next Step alone, since AdvanceTime resets it; 0 is a valid delta, a negative
// value means no override.
void Engine::SetFrameDeltaOverride(double seconds) { detail::W().frameDeltaOverride = seconds; }

const std::vector<GameObject*>& Engine::AllGameObjects() { return detail::W().objects; }

// ---------------------------------------------------------------- Time

float Time::deltaTime() { return gInFixed ? fixedDeltaTime() : detail::W().deltaTime; }
float Time::unscaledDeltaTime() { return detail::W().unscaledDelta; }
float Time::time() { return static_cast<float>(detail::W().gameTime); }
float Time::unscaledTime() { return static_cast<float>(detail::W().unscaledTime); }
double Time::realtimeSinceStartup() { return detail::W().realTime; }
long long Time::frameCount() { return detail::W().frame; }
float Time::timeScale() { return detail::W().timeScale; }
// Negative scales become 0, so game time can stand still but not run backwards.
void Time::SetTimeScale(float scale) { detail::W().timeScale = std::max(0.0f, scale); }
float Time::fixedDeltaTime() { return 0.02f; }

} // namespace eng
