/*
 * Drives the engine's frame loop by hand and checks object lifecycle, activation, routines, tasks,
 * scenes, prefabs, transforms, quitting and phase order, along with JSON, date and random helpers
 * that need no running engine. Tests on the EngineTest fixture build objects, advance with
 * Engine::Step or RunFrames, then compare state. Helper behaviours append "tag:event" strings
 * through the global gLog to the fixture's log, so call order can be compared as a list. Time is
 * counted in frames of 1/60 s unless a test overrides the delta, so changing a frame count changes
 * the time a test waits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"

using namespace eng;

namespace {

// Points at the running fixture's log without owning it, and is null between tests.
std::vector<std::string>* gLog = nullptr;

// Logs its lifecycle calls with the tag it has at that moment. A tag set after AddComponent comes
// too late for an Awake that ran inside it, which is why several tests expect ":Awake" with
// nothing in front. Update is counted, not logged, so the number of frames doesn't disturb the
// expected list.
class Probe : public Behaviour {
public:
    std::string tag;
    int updates = 0;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { ++updates; }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        if (gLog) gLog->push_back(tag + ":" + what);
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        gLog = &log;
    }
    void TearDown() override {
        // Shutdown comes while gLog still points at the log, so callbacks it triggers have a live
        // vector to write to. The pointer is cleared afterwards, before the fixture and its log go
        // away. The build scene table is static, so it is emptied here to keep one test's scenes
        // out of the next.
        Engine::Shutdown();
        SceneManager::ClearBuildScenes();
        gLog = nullptr;
    }
    std::vector<std::string> log;
};

} // namespace

TEST_F(EngineTest, LifecycleRunsInOrderAndDestroyIsDeferred) {
    GameObject* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>();
    EXPECT_EQ(log, (std::vector<std::string>{":Awake", ":OnEnable"})); // Awake runs inside AddComponent
    // The raw pointer would dangle once the object is freed. The Ref compares equal to null from
    // then on, so it can be asked after the destroy.
    Ref<Probe> ref(p);
    // The first step runs Start and then the first Update, both in the same frame.
    Engine::Step();
    EXPECT_EQ(log.back(), ":Start");
    EXPECT_EQ(p->updates, 1);
    Object::Destroy(go);
    EXPECT_TRUE(ref != nullptr) << "destroy waits for the end of the frame";
    Engine::Step();
    EXPECT_TRUE(ref == nullptr);
    // Disabling comes before destroying, so the last two entries are checked as a pair.
    EXPECT_EQ(log[log.size() - 2], ":OnDisable");
    EXPECT_EQ(log.back(), ":OnDestroy");
}

TEST_F(EngineTest, InactiveObjectsWakeOnActivationAndDisableOnDeactivation) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent->transform());
    // The child is active itself but sits under an inactive parent, so even Awake is held back
    // until the parent is activated.
    auto* p = child->AddComponent<Probe>();
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{":Awake", ":OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(log.back(), ":OnDisable");
    // The probe was active only between two steps, so it has no update to count. By default a
    // search skips inactive objects; passing true includes them.
    Engine::Step();
    EXPECT_EQ(p->updates, 0);
    EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Probe>(true), p);
}

// The hierarchy's active state is kept per object: every way it can change must reach
// the whole subtree, and handlers must already see the new state below them.
TEST_F(EngineTest, ActiveInHierarchyFollowsSetActiveAndReparentingDownTheSubtree) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", root->transform());
    GameObject* leaf = GameObject::Create("leaf", mid->transform());
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);

    root->SetActive(false);
    EXPECT_FALSE(leaf->activeInHierarchy());
    mid->SetActive(false);
    // Turning the root on must not wake the leaf, because mid is still off. The leaf's own flag
    // was not touched in any of these steps.
    root->SetActive(true);
    EXPECT_FALSE(leaf->activeInHierarchy()) << "still under an inactive parent";
    mid->SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());

    // Moving under an inactive parent changes the state in the hierarchy while mid's own flag
    // stays true. That flag is what lets the subtree come back when it is detached.
    mid->transform()->SetParent(off->transform(), false);
    EXPECT_FALSE(mid->activeInHierarchy());
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_TRUE(mid->activeSelf());
    mid->transform()->SetParent(nullptr, false);
    EXPECT_TRUE(leaf->activeInHierarchy());

    // A behaviour woken by the activation reads its children's state.
    struct Reader : Behaviour {
        GameObject* watched = nullptr;
        bool seen = false;
        void OnEnable() override { seen = watched->activeInHierarchy(); }
    };
    leaf->transform()->SetParent(off->transform(), false);
    auto* reader = off->AddComponent<Reader>();
    // Setting this after AddComponent is early enough because `off` is inactive, so OnEnable has
    // not run. On an active object OnEnable would read a null pointer.
    reader->watched = leaf;
    off->SetActive(true);
    // The reader is on the parent and watches a child, so the flags of the whole subtree have to
    // be updated before the first handler is called.
    EXPECT_TRUE(reader->seen);
}

TEST_F(EngineTest, ActivationBatchDefersAwakeUntilTheBuildEnds) {
    Probe* p = nullptr;
    {
        ActivationBatch batch;
        // The object is active, yet Awake waits for the batch to leave its scope. That gives the
        // next line time to set the tag, and the first log entry then carries it.
        p = GameObject::Create("x")->AddComponent<Probe>();
        p->tag = "configured";
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log.front(), "configured:Awake");
}

namespace {
class Routines : public Behaviour {
public:
    std::vector<std::string> steps;
    Coroutine Child() {
        steps.push_back("child-begin");
        co_await NextFrame{};
        steps.push_back("child-end");
    }
    Coroutine Main() {
        steps.push_back("begin");
        co_await Child();
        steps.push_back("after-child");
        co_await WaitForSeconds{0.5f};
        steps.push_back("after-wait");
    }
    // Has no end of its own, so it runs until its host stops it.
    Coroutine Forever() {
        for (;;) {
            steps.push_back("tick");
            co_await NextFrame{};
        }
    }
};
} // namespace

TEST_F(EngineTest, RoutinesNestAndWaitGameTime) {
    auto* r = GameObject::Create("r")->AddComponent<Routines>();
    r->StartCoroutine(r->Main());
    EXPECT_EQ(r->steps, (std::vector<std::string>{"begin", "child-begin"})); // first segment runs at once
    // One step finishes the child and carries on in the parent within the same frame, up to the
    // parent's next wait. Resuming the parent a frame later would leave "child-end" as the last
    // entry.
    Engine::Step();
    EXPECT_EQ(r->steps.back(), "after-child");
    Engine::RunFrames(29); // 0.483 s
    EXPECT_EQ(r->steps.back(), "after-child");
    // 31 frames make about 0.517 s, just past the 0.5 s wait. The exact boundary at frame 30 is
    // left unchecked.
    Engine::RunFrames(2);
    EXPECT_EQ(r->steps.back(), "after-wait");
}

TEST_F(EngineTest, RoutineStopsWithItsHost) {
    GameObject* go = GameObject::Create("r");
    auto* r = go->AddComponent<Routines>();
    r->StartCoroutine(r->Forever());
    Engine::RunFrames(3);
    size_t ticks = r->steps.size();
    go->SetActive(false);
    Engine::RunFrames(3);
    EXPECT_EQ(r->steps.size(), ticks);
    go->SetActive(true);
    Engine::RunFrames(2);
    EXPECT_EQ(r->steps.size(), ticks) << "deactivation stops the routine for good";
    // The host is active again and takes a new routine, which is left waiting when the object is
    // destroyed. Nothing is compared afterwards, since `r` may no longer be read; the frames just
    // have to run through.
    r->StartCoroutine(r->Forever());
    Object::Destroy(go);
    Engine::RunFrames(3); // must not resume on a dead host
}

namespace {
Task<int> Slow(int value, int ms) {
    co_await Delay{ms};
    co_return value * 2;
}
Task<int> Failing() {
    co_await Delay{10};
    throw TimeoutError("Init Timeout");
}
// Awaits one after the other, so the delays add up to 200 ms and the value doubles twice: 2, 4, 8.
Task<int> Chain() {
    int a = co_await Slow(2, 100);
    int b = co_await Slow(a, 100);
    co_return b;
}
} // namespace

TEST_F(EngineTest, TasksResumeAfterRealTimeDelaysOnTheVirtualClock) {
    Task<int> t = Chain();
    EXPECT_FALSE(t.IsCompleted());
    // Six frames cover the first delay at most. The eight after them bring the total to about 233
    // ms, past both.
    Engine::RunFrames(6); // 100 ms
    EXPECT_FALSE(t.IsCompleted());
    Engine::RunFrames(8);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), 8);

    Task<int> f = Failing();
    // The 10 ms delay is shorter than one frame. The exception stays in the task, so the loop
    // keeps running, and it comes out when Result is asked for.
    Engine::RunFrames(2);
    ASSERT_TRUE(f.IsFaulted());
    EXPECT_THROW(f.Result(), TimeoutError);
}

namespace {
// Binds the name to a callable in Awake, which has already run when AddComponent returns, so the
// test can call Invoke right away.
class Invoker : public Behaviour {
public:
    int calls = 0;
    void Awake() override { BindInvoke("Ping", [this] { ++calls; }); }
};
} // namespace

TEST_F(EngineTest, InvokeByNameAfterDelayAndCancel) {
    auto* b = GameObject::Create("i")->AddComponent<Invoker>();
    b->Invoke("Ping", 0.1f);
    EXPECT_TRUE(b->IsInvoking("Ping"));
    // Five frames are 83 ms, short of the 0.1 s delay; two more make 117 ms.
    Engine::RunFrames(5);
    EXPECT_EQ(b->calls, 0);
    Engine::RunFrames(2);
    EXPECT_EQ(b->calls, 1);
    b->Invoke("Ping", 0.1f);
    b->CancelInvoke("Ping");
    // Ten frames, about 167 ms, outlast the delay, so a call that had survived the cancel would
    // show up in the count.
    Engine::RunFrames(10);
    EXPECT_EQ(b->calls, 1);
}

TEST_F(EngineTest, ScenesLoadAndUnloadAdditivelyWithEvents) {
    // The function is kept under its build index and run when the scene is loaded, so registering
    // creates no objects.
    SceneManager::RegisterBuildScene(0, "Shell", [](Scene) { GameObject::Create("shell")->AddComponent<Probe>()->tag = "shell"; });
    SceneManager::RegisterBuildScene(1, "Level", [](Scene) { GameObject::Create("level")->AddComponent<Probe>()->tag = "level"; });
    std::vector<std::string> events;
    SceneManager::sceneLoaded.Add([&](Scene s, LoadSceneMode m) { events.push_back("loaded " + s.name() + " " + std::string(LoadSceneModeName(m))); });
    SceneManager::sceneUnloaded.Add([&](Scene s) { events.push_back("unloaded " + s.name()); });

    // The plain load finishes inside the call and makes the scene active at once. The async one
    // below is done only after the next step.
    Scene shell = SceneManager::LoadScene(0);
    EXPECT_EQ(SceneManager::GetActiveScene(), shell);
    auto op = SceneManager::LoadSceneAsync(1, LoadSceneMode::Additive);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    Engine::Step();
    EXPECT_TRUE(op->isDone);
    Scene level = SceneManager::GetSceneByBuildIndex(1);
    ASSERT_TRUE(level.IsValid());
    EXPECT_EQ(level.GetRootGameObjects().size(), 1u);
    EXPECT_EQ(SceneManager::GetActiveScene(), shell) << "additive loads do not change the active scene";

    // The level's probe is taken from the end of the list, the shell's having been made first. The
    // Ref shows later that unloading the scene freed its objects.
    Ref<Probe> levelProbe = FindObjectsOfType<Probe>().back();
    auto un = SceneManager::UnloadSceneAsync(1);
    Engine::Step();
    EXPECT_TRUE(un->isDone);
    EXPECT_TRUE(levelProbe == nullptr);
    EXPECT_FALSE(level.IsValid());
    EXPECT_EQ(events, (std::vector<std::string>{"loaded Shell Single", "loaded Level Additive", "unloaded Level"}));
    // The scene is no longer loaded, so there is nothing to unload and no operation comes back.
    EXPECT_EQ(SceneManager::UnloadSceneAsync(1), nullptr);
}

namespace {
// Destroys another object of its scene while the scene unloads, the way a stage's
// tear-down destroys its props.
class DestroysOnTearDown : public Behaviour {
public:
    // Held as a Ref, as game code must: a raw pointer to an object the test already freed
    // would be the test's own use after free, not the engine's.
    Ref<GameObject> other;

protected:
    // `other` may already be gone, depending on the order of the tear-down. If it is still there,
    // this queues a destroy for an object that the same unload is about to free.
    void OnDestroy() override {
        if (other) Object::Destroy(other.get());
    }
};

// Creates objects in its next Update: after the frame's unload freed memory and before
// the destroy pass, so freed memory is handed to live objects.
class Spawner : public Behaviour {
public:
    // How many objects the next Update makes. It counts down to 0, so one request gives one batch.
    int count = 0;
    std::vector<Ref<GameObject>> made;

protected:
    void Update() override {
        for (; count > 0; --count) made.emplace_back(GameObject::Create("fresh"));
    }
};
} // namespace

TEST_F(EngineTest, DestroyOfAnObjectFreedFirstIsDropped) {
    SceneManager::RegisterBuildScene(0, "Shell", [](Scene) {});
    SceneManager::RegisterBuildScene(1, "Level", [](Scene) {
        // `a` refers to `b`, and `b` has a child, so the cases can reach an object through a
        // sibling's tear-down, directly, or through its parent.
        GameObject* a = GameObject::Create("a");
        GameObject* b = GameObject::Create("b");
        GameObject::Create("child", b->transform());
        a->AddComponent<DestroysOnTearDown>()->other = b;
    });
    SceneManager::LoadScene(0);
    auto* spawner = GameObject::Create("spawner")->AddComponent<Spawner>();
    // Loads the level afresh for each case and finds its objects by name. The step is needed
    // because the async load has not built them when the call returns.
    auto load = [] {
        SceneManager::LoadSceneAsync(1, LoadSceneMode::Additive);
        Engine::Step();
        auto named = [](const char* n) -> GameObject* {
            for (GameObject* go : Engine::AllGameObjects())
                if (go->name() == n) return go;
            return nullptr;
        };
        return std::pair{named("b"), named("child")};
    };
    // Each case queues work for objects of the level in one frame; the unload or an
    // earlier destroy frees them before the destroy pass runs.
    const std::vector<std::pair<std::string, std::function<void(GameObject*, GameObject*)>>> cases = {
        {"destroy, then unload", [](GameObject* b, GameObject*) { Object::Destroy(b); SceneManager::UnloadSceneAsync(1); }},
        {"unload, then destroy", [](GameObject* b, GameObject*) { SceneManager::UnloadSceneAsync(1); Object::Destroy(b); }},
        {"child queued, parent freed", [](GameObject* b, GameObject* child) { Object::Destroy(child); Object::DestroyImmediate(b); SceneManager::UnloadSceneAsync(1); }},
        {"destroy queued by a tear-down", [](GameObject*, GameObject*) { SceneManager::UnloadSceneAsync(1); }},
    };
    for (const auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        auto [b, child] = load();
        ASSERT_TRUE(b && child);
        // Taken before the case acts, since the raw pointers may dangle afterwards.
        Ref<GameObject> rb(b), rc(child);
        act(b, child);
        // Earlier batches are dropped from the list, so only this case's objects are checked. Four
        // new ones outnumber the three objects of the level, which gives the allocator good reason
        // to reuse the freed memory.
        spawner->made.clear();
        spawner->count = 4;
        Engine::RunFrames(2);
        for (const auto& fresh : spawner->made) EXPECT_TRUE(fresh != nullptr) << "a live object was destroyed in a freed one's place";
        EXPECT_TRUE(rb == nullptr);
        EXPECT_TRUE(rc == nullptr);
        // The level must be gone here also for the next case, which loads it again.
        EXPECT_FALSE(SceneManager::GetSceneByBuildIndex(1).IsValid());
    }
    EXPECT_TRUE(Engine::Step()) << "the loop goes on";
}

namespace {
// Reads the scene's validity in the first line after the await, so `loaded` turns true only if the
// scene is already there when the routine resumes.
class SceneWaiter : public Behaviour {
public:
    bool loaded = false;
    Coroutine LoadLevel() {
        co_await SceneManager::LoadSceneAsync(1, LoadSceneMode::Additive);
        loaded = SceneManager::GetSceneByBuildIndex(1).IsValid();
    }
};
} // namespace

TEST_F(EngineTest, RoutinesAwaitSceneLoadsAndObjectsSurviveInThePersistentScene) {
    SceneManager::RegisterBuildScene(0, "Shell", [](Scene) {});
    SceneManager::RegisterBuildScene(1, "Level", [](Scene) {});
    SceneManager::LoadScene(0);
    GameObject* keeper = GameObject::Create("keeper");
    // Moves the object out of the Shell scene, so neither it nor the routine it hosts depends on
    // that scene staying loaded. The Single load further down replaces the open scenes and must
    // leave it alive.
    Object::DontDestroyOnLoad(keeper);
    auto* w = keeper->AddComponent<SceneWaiter>();
    w->StartCoroutine(w->LoadLevel());
    Engine::RunFrames(2);
    EXPECT_TRUE(w->loaded);
    SceneManager::LoadScene(1, LoadSceneMode::Single);
    EXPECT_TRUE(keeper->IsAlive());
    EXPECT_EQ(keeper->scene().name(), "DontDestroyOnLoad");
}

TEST_F(EngineTest, PrefabInstancesAreCopiedFromTheirFactory) {
    // The factory sets the tag after AddComponent, yet the log begins with "made:Awake".
    // Instantiate therefore holds Awake back until the factory has finished.
    Prefabs::Register("probe", [](Transform* parent) {
        GameObject* go = GameObject::Create("probe", parent);
        go->AddComponent<Probe>()->tag = "made";
        return go;
    });
    GameObject* a = Prefabs::Instantiate("probe");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(log.front(), "made:Awake");
    GameObject* b = Instantiate(a);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->GetComponent<Probe>(), a->GetComponent<Probe>());
    EXPECT_EQ(Prefabs::Instantiate("nope"), nullptr);
    GameObject* plain = GameObject::Create("plain");
    // A copy is made through the factory an object came from. This one was created by hand and has
    // none, so the result is null, as it is for an unknown name.
    EXPECT_EQ(Instantiate(plain), nullptr);
    // The fixture's TearDown doesn't empty the prefab table, so the test does it.
    Prefabs::Clear();
}

TEST_F(EngineTest, TransformsComposeAndKeepWorldPoseOnReparent) {
    GameObject* p = GameObject::Create("p");
    GameObject* c = GameObject::Create("c", p->transform());
    p->transform()->SetLocalPosition({1.0f, 0.0f, 0.0f});
    p->transform()->SetLocalScale(Vector3(2.0f));
    c->transform()->SetLocalPosition({1.0f, 0.0f, 0.0f});
    // The parent's scale applies to the child's offset: 1 + 2 · 1 = 3.
    EXPECT_NEAR(c->transform()->position().x, 3.0f, 1e-5f);
    // Keeping the world pose moves the parent's part into the child: its local x goes from 1 to 3
    // and its local scale from 1 to 2.
    c->transform()->SetParent(nullptr, true);
    EXPECT_NEAR(c->transform()->position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(c->transform()->localScale().x, 2.0f, 1e-5f);
    EXPECT_EQ(p->transform()->Find("c"), nullptr);
}

TEST_F(EngineTest, QuitAsksTheHandlersFirst) {
    bool allow = false;
    int quitting = 0;
    // Each handler gets the same flag by reference. Combining it with `ok` keeps a refusal made by
    // an earlier handler, where a plain assignment would overwrite it.
    int a = Application::wantsToQuit.Add([&](bool& ok) { ok = ok && allow; });
    int b = Application::quitting.Add([&] { ++quitting; });
    Application::Quit();
    // The refused request leaves the loop running. The accepted one makes Step return false, and
    // `quitting` has fired once over both requests.
    EXPECT_TRUE(Engine::Step());
    allow = true;
    Application::Quit();
    EXPECT_FALSE(Engine::Step());
    EXPECT_EQ(quitting, 1);
    // Both events are static and the handlers hold references to locals, so they have to be
    // removed before the test returns.
    Application::wantsToQuit.Remove(a);
    Application::quitting.Remove(b);
}

namespace {
struct Record {
    int level = 3;
    std::string name = "none";
    std::vector<int> items;
};
// Lists the members that are written and read, each under its own name. The JSON below has its
// keys in alphabetical order, not in the order given here.
ENG_SERIALIZABLE(Record, level, name, items)
} // namespace

// A missing field keeps the member's default and an unknown one is ignored, but broken text or a
// wrong type throws. The check for huge fractional numbers covers unknown fields too, as the
// nested "x" case shows.
TEST(JsonUtility, MapsFieldsByNameAndKeepsDefaults) {
    Record r;
    r.items = {1, 2};
    EXPECT_EQ(JsonUtility::ToJson(r), R"({"items":[1,2],"level":3,"name":"none"})");
    Record back = JsonUtility::FromJson<Record>(R"({"name":"x","unknown":5})");
    EXPECT_EQ(back.name, "x");
    EXPECT_EQ(back.level, 3);
    EXPECT_THROW(JsonUtility::FromJson<Record>("{not json"), JsonError);
    EXPECT_THROW(JsonUtility::FromJson<Record>(R"({"level":"text"})"), JsonError);
    // Outside text: a fractional number no integer member can hold is refused, never cast.
    for (const char* huge : {R"({"level":1e300})", R"({"level":-3e9})", R"({"items":[1, 2.5e10]})", R"({"x":{"y":[1e19]}})"})
        EXPECT_THROW(JsonUtility::FromJson<Record>(huge), JsonError) << huge;
    // The largest int is still accepted when written with a fraction. In the next check the
    // fraction is cut towards zero, so −7.9 gives −7 and not −8.
    EXPECT_EQ(JsonUtility::FromJson<Record>(R"({"level":2147483647.0})").level, 2147483647);
    EXPECT_EQ(JsonUtility::FromJson<Record>(R"({"level":-7.9})").level, -7);
}

TEST(DateTime, FormatsAndParsesThePatternsTheGameUses) {
    // The last two values are the milliseconds and the 100 ns units below them, so 42 and 1234
    // print as .0421234 with seven digits and as .042 with three.
    DateTime d{2026, 12, 23, 13, 5, 9, 42, 1234};
    EXPECT_EQ(d.Format("yyyy-MM-dd_HH:mm:ss"), "2026-12-23_13:05:09");
    EXPECT_EQ(d.Format("hh:mm:ss.fff tt"), "01:05:09.042 PM");
    EXPECT_EQ(d.Format("yyyy-MM-dd HH:mm:ss.fffffff"), "2026-12-23 13:05:09.0421234");
    auto p = DateTime::ParseExact("2026-12-23 13:05:09.0421234", "yyyy-MM-dd HH:mm:ss.fffffff");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, d);
    // Parsing is strict: a month out of range, text left over after the pattern and an empty
    // string all give no value.
    EXPECT_FALSE(DateTime::ParseExact("2026-13-01_00:00:00", "yyyy-MM-dd_HH:mm:ss"));
    EXPECT_FALSE(DateTime::ParseExact("2026-12-01_00:00:00x", "yyyy-MM-dd_HH:mm:ss"));
    EXPECT_FALSE(DateTime::ParseExact("", "yyyy-MM-dd_HH:mm:ss"));
    // Hour 0 prints as 12 on the twelve-hour clock.
    EXPECT_EQ(DateTime{}.Format("hh tt"), "12 AM");
}

TEST(RandomTest, SameSeedSameSequence) {
    Random::InitState(7);
    std::vector<int> a;
    for (int i = 0; i < 5; ++i) a.push_back(Random::Range(0, 1000));
    Random::InitState(7);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Range(0, 1000), a[static_cast<size_t>(i)]);
    // An empty range gives its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST_F(EngineTest, PhaseHooksMayRemoveThemselvesAndOthersWhileRunning) {
    int a = 0, b = 0, c = 0;
    // The ids are known only after AddPhaseHook returns, so they are declared first and captured
    // by reference. By the time the hook runs they are filled in.
    int idB = 0, idA = 0;
    idA = Engine::AddPhaseHook(FramePhase::Render, [&] {
        ++a;
        Engine::RemovePhaseHook(idA);
        Engine::RemovePhaseHook(idB);
    });
    idB = Engine::AddPhaseHook(FramePhase::Render, [&] { ++b; });
    Engine::AddPhaseHook(FramePhase::Render, [&] { ++c; });
    Engine::RunFrames(3);
    // In the first frame the first hook removes itself and the second one before the second's
    // turn, so `b` stays 0. The third must not be skipped when the entries ahead of it go, hence
    // one run in each of the 3 frames.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 3);
}

namespace {

// Notes each loop phase it runs; `victim` is destroyed at once from its Update.
class PhaseNoter : public Behaviour {
public:
    std::string tag;
    Ref<GameObject> victim;

protected:
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("Fixed"); }
    void Update() override {
        Note("Update");
        // Frees another behaviour's object while the engine is walking through the Update phase.
        // The Ref is null afterwards, so later frames skip this.
        if (victim) Object::DestroyImmediate(victim.get());
    }
    void Note(const char* phase) {
        if (gLog) gLog->push_back(tag + ":" + phase);
    }
};

// Only a LateUpdate: its Update and FixedUpdate are the engine's own.
class LateOnly : public Behaviour {
public:
    std::string tag;

protected:
    void LateUpdate() override {
        if (gLog) gLog->push_back(tag + ":Late");
    }
};

// Inherits its Update from PhaseNoter: still an updating behaviour.
class InheritedNoter : public PhaseNoter {};

} // namespace

TEST_F(EngineTest, PhasesKeepCreationOrderWhileIdleBehavioursLeaveThem) {
    // A generic lambda, because the behaviours share no base that holds the tag.
    auto make = [](auto* component, const char* tag) {
        component->tag = tag;
        return component;
    };
    auto* a = make(GameObject::Create("a")->AddComponent<PhaseNoter>(), "a");
    make(GameObject::Create("b")->AddComponent<LateOnly>(), "b");
    GameObject* sleeper = GameObject::Create("c");
    sleeper->SetActive(false);
    // Created third but asleep, so it is missing from the first two frames. Its place in the order
    // still comes from its creation.
    make(sleeper->AddComponent<InheritedNoter>(), "c");
    GameObject* doomed = GameObject::Create("d");
    make(doomed->AddComponent<PhaseNoter>(), "d");
    a->victim = doomed;
    auto* e = make(GameObject::Create("e")->AddComponent<PhaseNoter>(), "e");

    // Runs one frame and returns a copy of just that frame's entries. The log is cleared first, so
    // each expected list stands alone.
    auto frame = [&] {
        log.clear();
        Engine::SetFrameDeltaOverride(0.021); // one fixed step a frame
        Engine::Step();
        return log;
    };
    using Log = std::vector<std::string>;
    // d is destroyed by a's Update before its own turn in that phase.
    EXPECT_EQ(frame(), (Log{"a:Start", "d:Start", "e:Start", "a:Fixed", "d:Fixed", "e:Fixed", "a:Update", "e:Update", "b:Late"}));
    // No Start appears a second time, and d is gone from every phase.
    EXPECT_EQ(frame(), (Log{"a:Fixed", "e:Fixed", "a:Update", "e:Update", "b:Late"}));
    // Woken late, c starts once and takes its place between a and e; off and on again,
    // e still updates.
    sleeper->SetActive(true);
    // Disabled between frames, so e is missing from both the fixed and the normal update of the
    // next one.
    e->SetEnabled(false);
    EXPECT_EQ(frame(), (Log{"c:Start", "a:Fixed", "c:Fixed", "a:Update", "c:Update", "b:Late"}));
    e->SetEnabled(true);
    auto* f = make(GameObject::Create("f")->AddComponent<LateOnly>(), "f");
    // e returns to its old place after c, not to the end, and without a second Start. f was
    // created last and so runs last in its phase.
    EXPECT_EQ(frame(), (Log{"a:Fixed", "c:Fixed", "e:Fixed", "a:Update", "c:Update", "e:Update", "b:Late", "f:Late"}));
    Object::DestroyImmediate(f->gameObject());
    EXPECT_EQ(frame(), (Log{"a:Fixed", "c:Fixed", "e:Fixed", "a:Update", "c:Update", "e:Update", "b:Late"}));
}
