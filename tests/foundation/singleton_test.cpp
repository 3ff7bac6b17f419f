/*
 * Checks how singletons, managers and scene singletons are created, adopted, duplicated, destroyed
 * and refused while the application quits. Small probe classes derive from the templates, count
 * their set-ups or awakes and pass inner state out to the tests. Instances and quit flags are
 * static and outlast a test's world, so the fixture resets those of two probes before each test.
 * Destruction and timeouts take effect as frames run, so tests step the engine before checking
 * them.
 */
#include <gtest/gtest.h>

#include "foundation/standards/manager_base.h"
#include "support/game_world.h"

using namespace Tessary::Standards;
using testing_support::GameWorld;

namespace {

// Manager whose set-up can be held back, so one class serves both the ready path and the timeout
// path.
class ProbeManager : public Managers::ManagerBase<ProbeManager> {
public:
    static inline int setups = 0;
    static inline bool neverReady = false;
    // Reads _instance directly instead of calling Instance(), so asking never creates the manager;
    // with no instance the answer is false.
    static bool Ready() { return _instance && _instance->_wasInitialized(); }
    static eng::Task<void> Wait() { return SafeSingleton<ProbeManager>::Instance()->_WaitForReadyAsync(); }
    eng::Coroutine WaitForReady() { return _WaitForReady(); }
    // The routine is started on the manager itself. If readiness times out, f is not called.
    static void RunWhenReady(std::function<void()> f) {
        auto* i = SafeSingleton<ProbeManager>::Instance();
        i->_Coroutine(i->_RunWhenReady(std::move(f)));
    }
    // Clears what an earlier test or case left behind. It also sets neverReady back to false, so a
    // test that wants an unready manager must set the flag after calling this.
    static void Reset() {
        setups = 0;
        neverReady = false;
        _instance.reset();
        ManagerBase<ProbeManager>::_wantsToQuit = false;
    }

protected:
    std::string ManagerName() const override { return "Probe"; }
    // Counts before testing the flag, so a held-back set-up is counted too. Skipping the base
    // Setup is what leaves the manager unready and lets its waits run into the timeout.
    void Setup() override {
        ++setups;
        if (!neverReady) ManagerBase<ProbeManager>::Setup();
    }
};

class PlainSingleton : public Singleton::SafeSingleton<PlainSingleton> {
public:
    // A test that ends in a quit leaves _wantsToQuit set, and Instance() would then return null in
    // the next test; hence the flag is cleared along with the instance.
    static void Reset() {
        _instance.reset();
        _wantsToQuit = false;
    }

protected:
    std::string ObjectName() const override { return "Plain"; }
    bool hideFromScene() const override { return false; }
    bool isPersistent() const override { return false; }
};

struct ProbeSettings : Settings::SettingsBase<ProbeSettings> {
    int value = 7;
};

class SettingsProbe : public Managers::SettingsManager<SettingsProbe, ProbeSettings> {
public:
    // Passes on whatever settings() finds at this moment, which is null until the resource has
    // been registered.
    std::shared_ptr<ProbeSettings> Read() { return settings(); }

protected:
    std::string ManagerName() const override { return "SettingsProbe"; }
};

class ProbeScene : public Singleton::SceneSingleton<ProbeScene> {
public:
    // Shows whether a duplicate got as far as OnAwake: the count must stay at 1 after a second
    // component is added.
    static inline int awakes = 0;
    static eng::Scene OwnScene() { return _scene; }

protected:
    std::string SceneName() const override { return "ProbeScene"; }
    void OnAwake() override { ++awakes; }
};

class ProbeRegistered : public Singleton::Singleton<ProbeRegistered> {
public:
    static inline int awakes = 0;

protected:
    bool isPersistent() const override { return true; }
    void OnAwake() override { ++awakes; }
};

// Hosts a routine that awaits a manager's readiness wait and notes how it ended.
class WaitHost : public eng::Behaviour {
public:
    bool done = false;
    // Takes the host as a Ref parameter, which the coroutine keeps in its own frame, so a host
    // destroyed during the wait is noticed before the write. If the wait throws, the line after it
    // is skipped and done stays false.
    static eng::Coroutine Await(ProbeManager* manager, eng::Ref<WaitHost> host) {
        co_await manager->WaitForReady();
        if (host) host->done = true;
    }
};

class Singletons : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        ProbeManager::Reset();
        PlainSingleton::Reset();
    }
};

} // namespace

// The second Touch must find the first instance: one object in the world and one set-up. The
// object's name is the manager's name, "Probe", with "Tessary_" in front.
TEST_F(Singletons, TouchCreatesOneHiddenPersistentManagerWithSetupRun) {
    ProbeManager::Touch();
    ProbeManager::Touch();
    auto all = eng::FindObjectsOfType<ProbeManager>();
    ASSERT_EQ(all.size(), 1u);
    eng::GameObject* go = all[0]->gameObject();
    EXPECT_EQ(go->name(), "Tessary_Probe");
    EXPECT_EQ(go->hideFlags, eng::HideFlags::HideAndDontSave);
    EXPECT_EQ(go->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(ProbeManager::setups, 1);
    EXPECT_TRUE(ProbeManager::Ready());
}

// The component is added before anything asks for Instance(), so the lookup has to find it rather
// than create another.
TEST_F(Singletons, TouchAdoptsAnInstanceAlreadyInAScene) {
    eng::GameObject* authored = eng::GameObject::Create("Authored");
    auto* existing = authored->AddComponent<PlainSingleton>();
    EXPECT_EQ(PlainSingleton::Instance(), existing);
    EXPECT_EQ(authored->name(), "Authored") << "a found object keeps its name";
    EXPECT_EQ(eng::FindObjectsOfType<PlainSingleton>().size(), 1u);
}

TEST_F(Singletons, ADuplicateDestroysItselfAndTheFirstStays) {
    auto* first = PlainSingleton::Instance();
    eng::GameObject* dup = eng::GameObject::Create("dup");
    dup->AddComponent<PlainSingleton>();
    // A Ref compares equal to null once its object is destroyed; a raw pointer could not show
    // that.
    eng::Ref<eng::GameObject> dupRef(dup);
    eng::Engine::Step();
    EXPECT_TRUE(dupRef == nullptr);
    EXPECT_EQ(PlainSingleton::Instance(), first);
}

TEST_F(Singletons, DestroyThenTouchMakesAFreshOneButNotWhileQuitting) {
    eng::Ref<PlainSingleton> first(PlainSingleton::Instance());
    PlainSingleton::Destroy();
    eng::Engine::Step();
    EXPECT_TRUE(first == nullptr);
    PlainSingleton* second = PlainSingleton::Instance();
    ASSERT_NE(second, nullptr);

    eng::Application::Quit(); // the instance answers the may-quit query: quitting from now on
    eng::Engine::Step();
    EXPECT_EQ(PlainSingleton::Instance(), nullptr);
    eng::Ref<PlainSingleton> kept(second);
    PlainSingleton::Destroy();
    // While quitting, Destroy leaves the existing instance alone, even though Instance() already
    // returns null.
    EXPECT_FALSE(kept->IsDestroying());
}

// Contrast with PlainSingleton, whose Instance() is null after the same two calls: a manager stays
// reachable during the quit.
TEST_F(Singletons, ManagersKeepAnsweringDuringQuit) {
    ProbeManager::Touch();
    eng::Application::Quit();
    eng::Engine::Step();
    EXPECT_NE(ProbeManager::SafeSingleton<ProbeManager>::Instance(), nullptr);
}

TEST_F(Singletons, WaitForReadyCompletesAtOnceWhenReadyAndTimesOutOtherwise) {
    ProbeManager::Touch();
    auto ready = ProbeManager::Wait();
    EXPECT_TRUE(ready.IsCompleted());

    // Starts over with an empty world. neverReady has to be set between Reset, which clears it,
    // and Touch, which runs Setup as it creates the manager.
    ProbeManager::Reset();
    eng::Engine::Shutdown();
    eng::Engine::Init({});
    ProbeManager::neverReady = true;
    ProbeManager::Touch();
    auto waiting = ProbeManager::Wait();
    bool ran = false;
    ProbeManager::RunWhenReady([&] { ran = true; });
    // At 60 frames a second, 540 frames are 9 s, just short of the ten-second limit; the 120
    // frames below bring the total to 11 s, past it.
    eng::Engine::RunFrames(9 * 60);
    EXPECT_FALSE(waiting.IsCompleted());
    eng::Engine::RunFrames(2 * 60);
    ASSERT_TRUE(waiting.IsFaulted());
    try {
        waiting.Result();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Init Timeout");
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Logged("Log: Init Timeout"));
}

// A failed lookup must not be remembered: the same manager first reads null, then finds the
// settings registered afterwards.
TEST_F(Singletons, SettingsAreLookedUpAgainUntilTheyExist) {
    SettingsProbe::Touch();
    auto* m = SettingsProbe::SafeSingleton<SettingsProbe>::Instance();
    EXPECT_EQ(m->Read(), nullptr);
    EXPECT_FALSE(ProbeSettings::Exists());
    eng::Resources::Register("ProbeSettings", std::make_shared<ProbeSettings>());
    ASSERT_NE(m->Read(), nullptr);
    EXPECT_EQ(m->Read()->value, 7);
    EXPECT_TRUE(ProbeSettings::Exists());
    eng::Resources::Clear();
}

TEST_F(Singletons, TheReadinessRoutineEndsAtOnceWhenReadyAndFailsWithInitTimeoutAfterTenSeconds) {
    struct Case {
        bool neverReady;
        int framesAfterNine; // run after 9 s of game time
        bool done;
        bool timedOut;
    };
    // The ready case runs no frames at all, so its wait must finish inside StartCoroutine. The
    // other two stop at 540 and 660 frames, either side of the 600 that make ten seconds.
    for (const Case c : {Case{false, 0, true, false}, Case{true, 0, false, false}, Case{true, 2 * 60, false, true}}) {
        SCOPED_TRACE(c.neverReady ? "never ready" : "ready");
        ProbeManager::Reset();
        eng::Engine::Shutdown();
        eng::Engine::Init({});
        // Each case looks for the timeout message, so lines logged by the case before must be
        // gone.
        log.clear();
        ProbeManager::neverReady = c.neverReady;
        ProbeManager::Touch();
        auto* host = eng::GameObject::Create("Host")->AddComponent<WaitHost>();
        host->StartCoroutine(WaitHost::Await(ProbeManager::SafeSingleton<ProbeManager>::Instance(), eng::Ref<WaitHost>(host)));
        if (c.neverReady) eng::Engine::RunFrames(9 * 60 + c.framesAfterNine);
        EXPECT_EQ(host->done, c.done);
        EXPECT_EQ(Logged("Exception: Init Timeout"), c.timedOut);
    }
}

TEST_F(Singletons, ASceneSingletonLivesInARunTimeSceneOfItsOwnThatItsDestroyUnloads) {
    ProbeScene* first = ProbeScene::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ProbeScene::Instance(), first);
    EXPECT_EQ(ProbeScene::awakes, 1);
    eng::Scene own = ProbeScene::OwnScene();
    EXPECT_TRUE(own.IsValid());
    EXPECT_EQ(own.name(), "ProbeScene");
    EXPECT_EQ(first->gameObject()->scene().name(), "ProbeScene");

    eng::Ref<eng::GameObject> dup(eng::GameObject::Create("dup"));
    dup->AddComponent<ProbeScene>();
    eng::Engine::Step();
    EXPECT_TRUE(dup == nullptr) << "a duplicate removes itself";
    EXPECT_EQ(ProbeScene::Instance(), first);
    EXPECT_EQ(ProbeScene::awakes, 1);

    eng::Ref<ProbeScene> gone(first);
    ProbeScene::Destroy();
    // Gives both the object's destruction and the unloading of its scene time to finish.
    eng::Engine::RunFrames(3);
    EXPECT_TRUE(gone == nullptr);
    EXPECT_FALSE(eng::SceneManager::GetSceneByName("ProbeScene").IsValid()) << "its scene went with it";
    ProbeScene* fresh = ProbeScene::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->gameObject()->scene().name(), "ProbeScene");

    eng::Application::Quit();
    eng::Engine::Step();
    EXPECT_EQ(ProbeScene::Instance(), nullptr) << "nothing answers while quitting";
}

TEST_F(Singletons, AnAuthoredSceneSingletonIsAdoptedInItsSceneAndDestroyedAlone) {
    eng::GameObject* authored = eng::GameObject::Create("Authored");
    eng::Ref<ProbeScene> adopted(authored->AddComponent<ProbeScene>());
    // Counted after the component is added but before Instance() is called, so a scene made by the
    // lookup would show up as a difference.
    const int scenes = eng::SceneManager::sceneCount();
    EXPECT_EQ(ProbeScene::Instance(), adopted.get());
    EXPECT_EQ(eng::SceneManager::sceneCount(), scenes) << "no scene of its own";
    ProbeScene::Destroy();
    eng::Engine::Step();
    EXPECT_TRUE(adopted == nullptr);
    EXPECT_EQ(eng::SceneManager::sceneCount(), scenes);
}

// Unlike the other kinds, this one exists only once a component has been added: asking first
// yields null and leaves no object behind.
TEST_F(Singletons, ARegisteredSingletonIsNeverMadeOnDemandAndADuplicateRemovesItself) {
    EXPECT_EQ(ProbeRegistered::Instance(), nullptr);
    EXPECT_TRUE(eng::FindObjectsOfType<ProbeRegistered>().empty());
    auto* first = eng::GameObject::Create("First")->AddComponent<ProbeRegistered>();
    EXPECT_EQ(ProbeRegistered::Instance(), first);
    EXPECT_EQ(first->gameObject()->scene().name(), "DontDestroyOnLoad");
    eng::Ref<eng::GameObject> dup(eng::GameObject::Create("Second"));
    dup->AddComponent<ProbeRegistered>();
    eng::Engine::Step();
    EXPECT_TRUE(dup == nullptr);
    EXPECT_EQ(ProbeRegistered::Instance(), first);
    EXPECT_EQ(ProbeRegistered::awakes, 1);
}
