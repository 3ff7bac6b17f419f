// Leaving a level through back → "Leave Game" → OK, at every stage of the level: the
// shell comes back to the menu and the next level still plays.
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "game/game_manager.h"
#include "game/order_manager.h"
#include "game/stages/bottle/bottle_select.h"
#include "support/shell_world.h"
#include "template/ui/confirm_ui.h"

using namespace Tessary::HyperCasual;
using Glacimel::GameManager;
using Glacimel::OrderManager;
using Stage = GameManager::Stage;
using eng::PlayerPrefs;
using testing_support::ShellWorld;

namespace {
// Nothing is launched by the fixture itself. A test sets its preferences, calls Launch, gets into
// the stages with StartLevel and, where it needs a later stage, steps there with Finish.
class LeaveLevel : public ShellWorld {
protected:
    // The preferences go in after the base set-up and before any Launch, so a test can still
    // change them: the bonus test moves the level to 8, the first-level test deletes FirstRunFlag.
    void SetUp() override {
        ShellWorld::SetUp();
        PlayerPrefs::SetInt("FirstRunFlag", 0);
        PlayerPrefs::SetInt("GameData::Level", 2); // a regular customer
        PlayerPrefs::SetInt("FirstTimeEverRateUs", 1);
        PlayerPrefs::SetInt("FirstTimeEverTruck", 1);
        PlayerPrefs::SetInt("FirstTimeEver", 1);
    }
    // Looked up afresh on each call, since the tests leave levels and start new ones. The result
    // can be null, which is why StartLevel tests it before asking for running().
    GameManager* Sequencer() { return eng::FindObjectOfType<GameManager>(); }
    // Reports the running stage finished, the way its controller would.
    void Finish(GameManager* gm) {
        // Squeeze and None fall to the default and report nothing, so Squeeze is the furthest
        // stage these reports can lead to. Freeze takes two calls, the mark before the finish.
        switch (gm->running()) {
        case Stage::Bottle:
            // The later stages need a bottle: choose one as a player would first.
            if (auto* bottles = eng::FindObjectOfType<Glacimel::BottleSelect>(); bottles && !bottles->GetSelected())
                bottles->Select(bottles->Candidates().front());
            gm->FinishedBottle();
            break;
        case Stage::Candies: gm->FinishedCandies(false); break;
        case Stage::Syrup: gm->FinishedSyrup(); break;
        case Stage::Shake: gm->FinishedShake(); break;
        case Stage::Stencil: gm->FinishedStencil(false); break;
        case Stage::Freeze: gm->MarkFinishFreeze(); gm->FinishedFreeze(); break;
        default: break;
        }
    }
    bool StartLevel() {
        // The customer decides which play button the menu shows. The first tap that succeeds ends
        // the loop, so one call starts one level.
        for (const char* play : {"Play", "PlayVip", "PlayBonus"})
            if (Tap(play, 10)) break;
        // InGame() alone is too early: the sequencer must exist and have left Stage::None before a
        // test may compare stages.
        return eng::Engine::RunUntil([this] { return flow->InGame() && Sequencer() && Sequencer()->running() != Stage::None; }, 300);
    }
};
} // namespace

TEST_F(LeaveLevel, LeavingAtEveryStageReturnsToTheMenu) {
    Launch();
    // Each pass starts a new level and walks it from the beginning, so a leave that spoils the
    // next level shows up in the following pass.
    for (Stage target : {Stage::Bottle, Stage::Candies, Stage::Syrup, Stage::Shake, Stage::Stencil, Stage::Freeze, Stage::Squeeze}) {
        SCOPED_TRACE(static_cast<int>(target));
        ASSERT_TRUE(StartLevel());
        // The wait is for the target, not for the next stage. Heading for Syrup, finishing Bottle
        // leads to Candies, the wait runs out its 200 frames, and the next turn finishes Candies.
        // The guard of 10 leaves room beyond the six reports that Squeeze needs.
        for (int guard = 0; guard < 10 && Sequencer()->running() != target; ++guard) {
            Finish(Sequencer());
            eng::Engine::RunUntil([&] { return Sequencer()->running() == target; }, 200);
        }
        // The loop above also ends quietly when its guard runs out; this is where a stage that was
        // not reached fails.
        ASSERT_EQ(Sequencer()->running(), target);
        PressBack();
        auto* confirm = flow->GetConfirmUIRef();
        ASSERT_TRUE(confirm && confirm->IsOpen());
        EXPECT_EQ(confirm->_content->text(), "Are you sure you want to leave the session?");
        ASSERT_TRUE(Tap("OK", 60));
        EXPECT_FALSE(flow->InGame());
        EXPECT_TRUE(flow->_mainMenu->activeInHierarchy());
        EXPECT_FALSE(Logged("Exception")) << "a leave runs clean";
    }
    int cancels = 0;
    // rfind with position 0 matches only at the start of the crumb, and the comparison adds 0 or
    // 1.
    for (const auto& c : Crumbs()) cancels += c.rfind("AnalyticsManager:: LevelCanceled", 0) == 0;
    // One cancel for each of the seven targets in the list above; a stage added there changes this
    // number.
    EXPECT_EQ(cancels, 7);
    ASSERT_TRUE(StartLevel()) << "a level still plays after the leaves";
}

TEST_F(LeaveLevel, ABonusLevelLeftStartsAgainWithoutTheIntro) {
    PlayerPrefs::SetInt("GameData::Level", 8); // the gift customer's position
    Launch();
    ASSERT_TRUE(FindButton("PlayBonus"));
    ASSERT_TRUE(StartLevel());
    PressBack();
    ASSERT_TRUE(Tap("OK", 90));
    ASSERT_FALSE(flow->InGame());
    EXPECT_TRUE(flow->IsHeadless) << "a gift customer already chosen: the gameplay scene directly";
    EXPECT_FALSE(eng::SceneManager::GetSceneByBuildIndex(1).IsValid());
    EXPECT_TRUE(FindButton("PlayBonus"));
    EXPECT_FALSE(FindButton("Play")) << "only the bonus controls";
    EXPECT_FALSE(FindButton("PlayVip"));
    EXPECT_FALSE(FindButton("SkipVip"));
    ASSERT_TRUE(StartLevel()) << "OPEN GIFT leads into the stages";
    // StartLevel returns at the first running stage it sees, so Syrup here means neither Bottle
    // nor Candies was seen running before it.
    EXPECT_EQ(Sequencer()->running(), Stage::Syrup) << "the gift's own bottle is taken at once, the candies skipped";
    EXPECT_FALSE(OrderManager::Gift.empty());
}

// The very first level starts without the intro; left, it brings the player to a menu
// whose customer says what she wants, like every later one.
TEST_F(LeaveLevel, LeavingTheFirstLevelShowsACustomerWithAnOrder) {
    // Undoes the value written in SetUp, so that the launch counts as a first run.
    PlayerPrefs::DeleteKey("FirstRunFlag");
    PlayerPrefs::SetInt("GameData::Level", 1);
    Launch();
    // The same wait as in StartLevel but without a tap, because this level begins by itself.
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return flow->InGame() && Sequencer() && Sequencer()->running() != Stage::None; }, 300));
    PressBack();
    ASSERT_TRUE(Tap("OK", 60));
    ASSERT_FALSE(flow->InGame());
    eng::Engine::RunFrames(120);
    ASSERT_TRUE(Showing("OrderCard"));
    int cells = 0;
    for (eng::GameObject* go : eng::Engine::AllGameObjects())
        cells += go->activeInHierarchy() && (go->name().rfind("CandyCell", 0) == 0 || go->name().rfind("SyrupCell", 0) == 0);
    EXPECT_GT(cells, 0) << "the bubble names the order";
    ASSERT_TRUE(StartLevel()) << "and the level plays from there";
}
