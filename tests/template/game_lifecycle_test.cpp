/*
 * Boots the shell game in a test world and checks what start, play, cancel and quit leave behind
 * in the stored data, the challenge counters and the recorded events. A boot runs over many
 * frames, so tests load a scene, step the engine until the game reports itself initialised and
 * only then play. Stored preferences outlive a relaunch while static game state is reset, which
 * lets one test act out several launches. The current customer's prefab and the skip flag are
 * shared state that decide whether a level is regular or special, so tests set them before
 * starting a level.
 */
#include <gtest/gtest.h>

#include "content/scenes.h"
#include "game/flow.h"
#include "support/game_world.h"
#include "template/save/save_data.h"

using namespace Tessary::HyperCasual;
using Tessary::HyperCasual::Glacimel::Flow;
using Tessary::HyperCasual::Glacimel::OrderManager;
using eng::PlayerPrefs;
using testing_support::GameWorld;

namespace {

// A bare shell game; a test can call its quit hook while the engine, the user system and
// analytics go on running (a real quit ends the frames at once).
struct ProbeGame : Game {
    using Game::OnApplicationQuit;
};

class Lifecycle : public GameWorld {
protected:
    // Loads the shell scene and runs until the boot has initialised the game.
    Flow* Boot() {
        // Scene 0 has to be registered before it can be loaded by its index.
        Tessary::Content::RegisterScenes();
        eng::SceneManager::LoadScene(0, eng::LoadSceneMode::Single);
        Flow* flow = eng::FindObjectOfType<Flow>();
        EXPECT_NE(flow, nullptr);
        // The limit makes a boot that hangs fail the test and not run forever.
        EXPECT_TRUE(eng::Engine::RunUntil([flow] { return flow->Inited(); }, 120));
        return flow;
    }
    // A later launch: the menu is up and the input pause has run out.
    Flow* BootToMenu() {
        // Written before the boot, since the boot itself has to find this to be a later launch.
        PlayerPrefs::SetInt("FirstRunFlag", 0);
        Flow* flow = Boot();
        eng::Engine::RunFrames(30);
        return flow;
    }
    // Acts out closing and reopening the app. Preferences are kept, but static state would survive
    // within one process and is therefore reset by hand. The recording fakes are put back before
    // the engine starts again, so no boot runs without them.
    void Relaunch() {
        eng::Engine::Shutdown();
        testing_support::ResetGameStatics();
        Tessary::Services::OutsideServices::UseRecordingFakes();
        eng::Engine::Init({});
    }
    int Counter(const char* key) { return Challenges::GetDataValue(key); }
};

} // namespace

TEST_F(Lifecycle, FirstLaunchRegistersStoresTheVersionAndInitialises) {
    Flow* flow = Boot();
    EXPECT_TRUE(flow->Inited());
    EXPECT_EQ(GameData::Version(), eng::Application::version());
    const std::string id = Tessary::UserSystem::User::CurrentUser().UserId;
    EXPECT_EQ(id.size(), 36u);
    auto starts = analytics().Named("GameStart");
    ASSERT_EQ(starts.size(), 1u);
    // The event carries the id twice, as its user and among its values. Both must match the
    // registered user, so registration has to come before this event is sent.
    EXPECT_EQ(starts[0]["user"], id);
    EXPECT_EQ(starts[0]["values"]["UserID"], id);
    EXPECT_TRUE(HasCrumb("AnalyticsManager:: Loaded / SessionStarted"));
    EXPECT_TRUE(AnalyticsManager::PriorityOnly) << "the shell keeps only priority events from here on";
    EXPECT_EQ(Currency::Coins(), 100);
    EXPECT_EQ(Currency::Gems(), 0);
    EXPECT_NE(eng::FindObjectOfType<Tessary::Analytics::Instance>(true), nullptr);
}

namespace {
// Notes the old version each time the hook runs, then lets the real hook do its work. The list is
// static because each launch creates a new object and the notes must outlast it.
class VersionSpy : public Flow {
public:
    static inline std::vector<std::string> seen;
    void OnVersionChange(const std::string& oldVersion) override {
        seen.push_back(oldVersion);
        Flow::OnVersionChange(oldVersion);
    }
};
} // namespace

TEST_F(Lifecycle, TheVersionHookRunsOnlyWhenTheStoredVersionDiffers) {
    // The list lives as long as the program, so notes from an earlier run of this test have to go.
    VersionSpy::seen.clear();
    auto launch = [this] {
        // Takes the place of the normal shell scene, so that the game being booted is the spy.
        eng::SceneManager::RegisterBuildScene(0, "Shell", [](eng::Scene) { eng::GameObject::Create("Flow")->AddComponent<VersionSpy>(); });
        eng::SceneManager::LoadScene(0);
        auto* f = eng::FindObjectOfType<VersionSpy>();
        ASSERT_TRUE(eng::Engine::RunUntil([f] { return f->Inited(); }, 120));
    };
    // Three launches give two notes. The first finds no stored version and reports "". The second
    // finds the version stored by the first and reports nothing. Before the third the stored value
    // is set to "0.0.1", which the hook then reports.
    launch();
    Relaunch();
    launch();
    PlayerPrefs::SetString("GameData::Version", "0.0.1");
    Relaunch();
    launch();
    EXPECT_EQ(VersionSpy::seen, (std::vector<std::string>{"", "0.0.1"}));
    EXPECT_EQ(GameData::Version(), eng::Application::version());
}

// Plays one win and one loss. Both count as games, but only the win raises the level, from 1 to 2;
// the loss leaves it there.
TEST_F(Lifecycle, RegularLevelsCountGamesWinsAndLosses) {
    Flow* flow = BootToMenu();
    flow->StartGame();
    EXPECT_TRUE(flow->InGame());
    flow->GameOver(true);
    EXPECT_FALSE(flow->InGame());
    EXPECT_EQ(GameData::Level(), 2);
    EXPECT_EQ(Counter("Games"), 1);
    EXPECT_EQ(Counter("Wins"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("AnalyticsLevel"), 2);

    flow->StartGame();
    flow->GameOver(false);
    EXPECT_EQ(GameData::Level(), 2);
    EXPECT_EQ(Counter("Games"), 2);
    EXPECT_EQ(Counter("Loses"), 1);
    EXPECT_EQ(publisher().Named("MissionFailed").size(), 1u);
    EXPECT_TRUE(HasCrumb("AnalyticsManager:: LevelFailed - MissionFailed"));
}

TEST_F(Lifecycle, SpecialLevelsRaiseTheirOwnCounterNotTheLevel) {
    Flow* flow = BootToMenu();
    OrderManager::Prefab = eng::PrefabRef("Special_Queen");
    // This flag is what makes the next level a special one; the customer's prefab supplies the
    // name for the events.
    flow->_skipThisLvlUp = true;
    flow->StartGame();
    auto started = publisher().Named("specialLevelStarted");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["targets"], 4);
    EXPECT_EQ(started[0]["values"]["specialLevelName"], "Special_Queen");
    EXPECT_EQ(started[0]["values"]["specialLevelID"], 1);
    EXPECT_TRUE(HasCrumb("Game:: StartGame: specialLevelStarted"));
    EXPECT_TRUE(publisher().Named("MissionStarted").empty());

    // The customer may change before the level ends: the name reported is the start's.
    OrderManager::Prefab = eng::PrefabRef("Special_Dragon");
    flow->GameOver(true);
    EXPECT_EQ(GameData::Level(), 1);
    // A special level moves this track from 1 to 2 in place of the player's level, which stays at
    // 1.
    EXPECT_EQ(Game::SpecialLevelIdTrack(), 2);
    EXPECT_EQ(Counter("Wins"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("AnalyticsLevel", 1), 1) << "a special win does not raise the analytics level";
    auto completed = publisher().Named("specialLevelCompleted");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0]["values"]["lastMissionID"], 0) << "stored 1, one less for a special customer";
    EXPECT_EQ(completed[0]["values"]["specialLevelName"], "Special_Queen");
    EXPECT_FALSE(flow->_skipThisLvlUp);

    // With analytics off the counter still rises and nothing is sent.
    Tessary::Analytics::AnalyticsHandler::SetIsOn(false);
    // The end of the last level cleared the flag, so it must be set again for another special
    // level. The track then goes from 2 to 3 even for a loss.
    flow->_skipThisLvlUp = true;
    flow->StartGame();
    flow->GameOver(false);
    EXPECT_EQ(Game::SpecialLevelIdTrack(), 3);
    EXPECT_TRUE(publisher().Named("specialLevelFailed").empty());
}

TEST_F(Lifecycle, CancellingASpecialLevelReportsNothingAndClearsTheFlag) {
    Flow* flow = BootToMenu();
    flow->_skipThisLvlUp = true;
    flow->StartGame();
    flow->GameCancel();
    EXPECT_FALSE(flow->_skipThisLvlUp);
    EXPECT_FALSE(flow->InGame());
    EXPECT_TRUE(analytics().Named("LevelCanceled").empty());

    // The flag was cleared by the first cancel, so this level is a regular one and its cancelling
    // is reported. That the list holds just one event confirms that the special level added none.
    flow->StartGame();
    flow->GameCancel();
    auto canceled = analytics().Named("LevelCanceled");
    ASSERT_EQ(canceled.size(), 1u);
    EXPECT_EQ(canceled[0]["values"]["Level"], 1);
    EXPECT_EQ(GameData::Level(), 1);
    EXPECT_EQ(Counter("Games"), 0) << "cancelling touches no challenge counter";
    EXPECT_EQ(Game::SpecialLevelIdTrack(), 1);
}

TEST_F(Lifecycle, SpecialEventParameters) {
    Flow* flow = BootToMenu();
    OrderManager::Prefab = eng::PrefabRef();
    EXPECT_FALSE(Game::IsBonus());
    EXPECT_EQ(flow->_GetVIP()["specialLevelName"], "");
    Game::SetSpecialLevelIdTrack(9);
    // The bonus parameters do not follow the track: with 9 stored they still give 2, while the
    // special customer below is reported with 9.
    EXPECT_EQ(flow->_GetBonus()["specialLevelID"], 2);
    // With this customer the game counts as a bonus, and _Get answers with the bonus name.
    OrderManager::Prefab = eng::PrefabRef("GiftGuy");
    EXPECT_TRUE(Game::IsBonus());
    EXPECT_EQ(flow->_Get()["specialLevelName"], "Bonus");
    OrderManager::Prefab = eng::PrefabRef("Special_Queen");
    EXPECT_EQ(flow->_Get()["specialLevelID"], 9);
}

TEST_F(Lifecycle, QuittingDuringTheBootNeverInitialises) {
    Tessary::Content::RegisterScenes();
    eng::SceneManager::LoadScene(0);
    Flow* flow = eng::FindObjectOfType<Flow>();
    // One step lets the boot begin but not finish. The 60 frames after the quit give it time to go
    // on if it wrongly would.
    eng::Engine::Step();
    eng::Application::Quit();
    eng::Engine::RunFrames(60);
    EXPECT_FALSE(flow->Inited());
    EXPECT_TRUE(HasCrumb("AnalyticsManager:: Quit / SessionEnded"));
}

// The game's own quit flag stops the boot wherever it stands, even if the services it
// waits on still answer: before the connection is ready nobody is registered, and while
// the boot waits for analytics nothing initialises or stores the version.
TEST_F(Lifecycle, AfterItsQuitTheGameTakesNoFurtherStepOfTheBoot) {
    struct Case {
        int framesBeforeQuit;
        bool registered; // a user exists by then
    };
    // The frame counts pick two points in the boot: after 1 frame nobody is registered, after 10
    // there is a user but the game is not initialised.
    for (const Case c : {Case{1, false}, Case{10, true}}) {
        SCOPED_TRACE(c.framesBeforeQuit);
        Relaunch();
        auto* game = eng::GameObject::Create("Game")->AddComponent<ProbeGame>();
        eng::Engine::RunFrames(c.framesBeforeQuit);
        // Checks that the quit really falls at the intended point. If the boot's timing changes,
        // this line fails and the frame counts need adjusting.
        EXPECT_EQ(Tessary::UserSystem::User::IsLoggedIn(), c.registered);
        game->OnApplicationQuit();
        eng::Engine::RunFrames(60);
        // Only the second case needs analytics to be ready; there it proves that the boot was
        // stopped by the game's flag and not by a service that never answered.
        EXPECT_TRUE(analytics().IsInitialized() || !c.registered) << "analytics itself went on";
        EXPECT_EQ(Tessary::UserSystem::User::IsLoggedIn(), c.registered);
        EXPECT_FALSE(game->Inited());
        EXPECT_EQ(GameData::Version(), "");
    }
}

// A second shell game (the shell built twice) removes itself at once; the first stays the
// game and boots once.
TEST_F(Lifecycle, ASecondGameRemovesItselfAndTheFirstBootsOnce) {
    auto* first = eng::GameObject::Create("Game")->AddComponent<ProbeGame>();
    // Held through a Ref because the object destroys itself: the Ref then compares equal to null,
    // where a plain pointer would dangle.
    eng::Ref<eng::GameObject> second(eng::GameObject::Create("Game (copy)"));
    second->AddComponent<ProbeGame>();
    EXPECT_EQ(Game::_instance(), first);
    ASSERT_TRUE(eng::Engine::RunUntil([first] { return first->Inited(); }, 120));
    // Leaves time for a second boot to show itself by another GameStart event.
    eng::Engine::RunFrames(30);
    EXPECT_TRUE(second == nullptr);
    EXPECT_EQ(Game::_instance(), first);
    EXPECT_EQ(analytics().Named("GameStart").size(), 1u);
}

TEST_F(Lifecycle, AnalyticsLevelReadsOneLessAroundSpecialCustomers) {
    PlayerPrefs::SetInt("AnalyticsLevel", 7);
    EXPECT_EQ(Flow::AnalyticsLevel(), 7);
    OrderManager::Prefab = eng::PrefabRef("Special_Queen");
    EXPECT_EQ(Flow::AnalyticsLevel(), 6);
    OrderManager::Clear();
    EXPECT_EQ(Flow::AnalyticsLevel(), 6) << "the remembered last customer is special";
    // An ordinary customer replaces the remembered special one, so the stored 7 is read unchanged
    // again.
    OrderManager::Prefab = eng::PrefabRef("Cowboy");
    EXPECT_EQ(Flow::AnalyticsLevel(), 7);
}
