// The stage sequencer over whole levels: which interstitials it asks for, the mini-level
// numbering, and the breadcrumbs, on the kinds of level and with quiet finishes.
#include <string>
#include <vector>

#include "sequencer_fixture.h"

using namespace sequencer_testing;
using Strings = std::vector<std::string>;

namespace {
// Drives a game manager through complete levels on the fixture's fake stages and compares what
// reached the recorders: the interstitial locations, the mini-level events, the breadcrumbs and
// the number handed to the squeeze. A test that needs a level other than the fixture's 3, or a
// bonus order, sets it before Build, which wakes the sequencer and runs a frame. The stages are
// then reported done in order, by PlayLevel or by hand. The expected numbers share one rule: the
// mini-level number goes up by one with each completed report, so a stage that continues without
// one leaves its number to the next.
class SequencerLevels : public SequencerWorld {};
} // namespace

TEST_F(SequencerLevels, ARegularLevelAboveOneAsksForFiveInterstitialsAndNumbersTheStagesOneToSeven) {
    Build();
    PlayLevel();
    EXPECT_EQ(Interstitials(), (Strings{"midLevel:after-bottles", "midLevel:after-candies", "midLevel:after-syrup",
                                        "midLevel:after-shake", "midLevel:after-stencil"}))
        << "none after the freeze";
    // The list ends at a start because FakeSqueeze never reports back.
    EXPECT_EQ(MiniEvents(), (Strings{"started Bottles 1", "completed Bottles 1", "started Candies 2", "completed Candies 2",
                                     "started Syrup 3", "completed Syrup 3", "started Shake 4", "completed Shake 4",
                                     "started Stencil 5", "completed Stencil 5", "started Freeze 6", "completed Freeze 6",
                                     "started Squeeze 7"}));
    // The squeeze gets the count of completed reports, one less than the number it was started
    // with: six stages completed, so 6 here beside "started Squeeze 7".
    EXPECT_EQ(squeeze->miniId, 6) << "the squeeze completes mini level 7 itself";
    for (const auto& r : publisher().Named("miniLevelStarted")) EXPECT_EQ(r["values"]["missionID"], 3);

    EXPECT_EQ(stages.entries.front(), "Hide Bottle") << "every stage is hidden before the first shows";
    Strings shown;
    // rfind with position 0 can match only at the start, so this is a prefix test; substr(5) then
    // drops "Show " and leaves the stage's name.
    for (const auto& e : stages.entries)
        if (e.rfind("Show ", 0) == 0) shown.push_back(e.substr(5));
    EXPECT_EQ(shown, (Strings{"Bottle", "Candies", "Syrup", "Shake", "Stencil", "Freeze", "Squeeze"}));
    // Each stage is hidden after it finished, before the next one shows.
    for (const char* s : {"Bottle", "Candies", "Syrup", "Shake", "Stencil", "Freeze"})
        EXPECT_EQ(stages.Count(std::string("Hide ") + s), 3) << s << ": Start, StartGame, and after finishing";
}

TEST_F(SequencerLevels, EveryMiniEventLeavesABreadcrumbNamingItsOperation) {
    Build();
    PlayLevel();
    // Seven starts and six completions. A completion carries the name of the report that caused
    // it; the starts after the first carry the name of the step that follows the interstitial.
    const Strings expected = {
        "GameManager:: StartGame: miniLevelStarted",
        "GameManager:: FinishedBottle: miniLevelCompleted",
        "GameManager:: FinishedBottleAfterAds: miniLevelStarted",
        "GameManager:: FinishedCandies: miniLevelCompleted",
        "GameManager:: FinishedCandiesAfterAd: miniLevelStarted",
        "GameManager:: FinishedSyrup: miniLevelCompleted",
        "GameManager:: FinishedSyrupAfterAd: miniLevelStarted",
        "GameManager:: FinishedShake: miniLevelCompleted",
        "GameManager:: FinishedShakeAfterAd: miniLevelStarted",
        "GameManager:: FinishedStencil: miniLevelCompleted",
        "GameManager:: FinishedStencilAfterAd: miniLevelStarted",
        "GameManager:: FinishedFreeze: miniLevelCompleted",
        "GameManager:: FinishedFreezeAfterAd: miniLevelStarted",
    };
    Strings ours;
    std::vector<sdk::Attributes> values;
    for (const auto& b : crash().Breadcrumbs()) {
        // The comparison begins at the marker, whatever the message has before it. Attributes are
        // collected in the same pass, which keeps values[i] beside ours[i].
        const auto at = b.message.find("GameManager:: ");
        if (at == std::string::npos) continue;
        ours.push_back(b.message.substr(at));
        values.push_back(b.attributes);
    }
    EXPECT_EQ(ours, expected);
    // An ASSERT, because the indexes 2 and 12 below would read past the end of a shorter list.
    ASSERT_EQ(values.size(), expected.size());
    EXPECT_EQ(values[2], (sdk::Attributes{{"missionID", "3"}, {"miniMissionID", "2"}, {"miniMissionName", "Candies"}}));
    EXPECT_EQ(values[12].at("miniMissionID"), "7");
    EXPECT_TRUE(Logged("#### GameManager:: FinishedBottle ShowInterstitial location: midLevel"));
    EXPECT_TRUE(Logged("#### GameManager:: FinishedBottle FinishedStencil location: midLevel"));
}

TEST_F(SequencerLevels, LevelOneSkipsTheCandyInterstitialKeepsTheHintOffAndShowsTheTutorial) {
    // Has to come before Build: SetUp has already stored level 3, and the sequencer runs its first
    // frame inside Build.
    SetLevel(1);
    Build();
    EXPECT_TRUE(tutorial->activeSelf());
    gm->StartGame();
    EXPECT_EQ(hint->alpha, 0.0f) << "the hint goes off at the start of level 1";
    hint->alpha = 1.0f; // as if something had switched it on again
    gm->FinishedBottle();
    EXPECT_EQ(hint->alpha, 0.0f);
    // False asks for a normal finish, yet on level 1 the candies still go on without an
    // interstitial or a completed event, which is why the syrup reuses number 2.
    gm->FinishedCandies(false);
    Wait();
    gm->FinishedSyrup();
    EXPECT_FALSE(tutorial->activeSelf()) << "the note makes way for the title due in its place";
    Wait();
    EXPECT_FALSE(tutorial->activeSelf()) << "and stays away while the title is open";
    gm->HideTitle(); // the first shake
    // Wait turns seconds into frames at 60 a second: 0.1 gives 6 frames, when the note must still
    // be away, and the further 0.3 gives 18, so it must be back by frame 24.
    Wait(0.1f);
    EXPECT_FALSE(tutorial->activeSelf()) << "not over the banner still sliding away";
    Wait(0.3f);
    EXPECT_TRUE(tutorial->activeSelf()) << "back once the banner has gone";
    gm->FinishedShake();
    EXPECT_TRUE(tutorial->activeSelf()) << "the note stays while the bottle is still being made like the order";
    gm->FinishedStencil(false);
    EXPECT_FALSE(tutorial->activeSelf()) << "the note does not hang over the freezer";
    Wait();
    gm->MarkFinishFreeze();
    gm->FinishedFreeze();
    EXPECT_EQ(Interstitials(),
              (Strings{"midLevel:after-bottles", "midLevel:after-syrup", "midLevel:after-shake", "midLevel:after-stencil"}));
    EXPECT_EQ(MiniEvents(), (Strings{"started Bottles 1", "completed Bottles 1", "started Candies 2", "started Syrup 2",
                                     "completed Syrup 2", "started Shake 3", "completed Shake 3", "started Stencil 4",
                                     "completed Stencil 4", "started Freeze 5", "completed Freeze 5", "started Squeeze 6"}))
        << "the candies continue at once: no completed event, and the later numbers are one lower";
    EXPECT_EQ(squeeze->miniId, 5);
}

// Level 2 is the first with the whole routine: no tutorial, the candies' interstitial.
TEST_F(SequencerLevels, LevelTwoHidesTheTutorialAndAsksForEveryInterstitial) {
    SetLevel(2);
    Build();
    EXPECT_FALSE(tutorial->activeSelf());
    PlayLevel();
    EXPECT_EQ(Interstitials(), (Strings{"midLevel:after-bottles", "midLevel:after-candies", "midLevel:after-syrup",
                                        "midLevel:after-shake", "midLevel:after-stencil"}));
}

TEST_F(SequencerLevels, ABonusLevelSkipsTheFirstTwoInterstitialsAndHandsTheSqueezeToTheBonusCamera) {
    // The order prefab alone makes this a bonus level; the level number stays at the fixture's 3.
    MakeBonus();
    Build();
    PlayLevel();
    EXPECT_EQ(Interstitials(), (Strings{"midLevel:after-syrup", "midLevel:after-shake", "midLevel:after-stencil"}));
    // Bottles and candies continue without a completed event, so the first three starts all carry
    // 1 and the number first moves after the syrup. Four completions later the squeeze starts as
    // 5.
    EXPECT_EQ(MiniEvents(), (Strings{"started Bottles 1", "started Candies 1", "started Syrup 1", "completed Syrup 1",
                                     "started Shake 2", "completed Shake 2", "started Stencil 3", "completed Stencil 3",
                                     "started Freeze 4", "completed Freeze 4", "started Squeeze 5"}));
    EXPECT_EQ(bonusCam->priority(), 10);
    EXPECT_EQ(freezeCam->priority(), -1);
    EXPECT_EQ(hint->alpha, 0.0f);
}

TEST_F(SequencerLevels, QuietFinishesNeitherReportNorAskForAnInterstitial) {
    struct Case {
        bool quietCandies, quietStencil;
        Strings interstitials;
        int squeezeMiniId;
    };
    // The last number is the count of completed reports: six stages come before the squeeze, one
    // quiet finish leaves 5 and two leave 4.
    const Case cases[] = {
        {true, false, {"midLevel:after-bottles", "midLevel:after-syrup", "midLevel:after-shake", "midLevel:after-stencil"}, 5},
        {false, true, {"midLevel:after-bottles", "midLevel:after-candies", "midLevel:after-syrup", "midLevel:after-shake"}, 5},
        {true, true, {"midLevel:after-bottles", "midLevel:after-syrup", "midLevel:after-shake"}, 4},
    };
    for (const Case& c : cases) {
        // Each case needs empty recorders and a new world: the lists are compared whole, so
        // records carried over from the case before would fail the next one.
        Tessary::Services::OutsideServices::UseRecordingFakes();
        eng::Engine::Shutdown();
        eng::Engine::Init({});
        Build();
        PlayLevel(c.quietCandies, c.quietStencil);
        EXPECT_EQ(Interstitials(), c.interstitials) << c.quietCandies << c.quietStencil;
        EXPECT_EQ(squeeze->miniId, c.squeezeMiniId) << c.quietCandies << c.quietStencil;
        EXPECT_EQ(publisher().Named("miniLevelStarted").size(), 7u) << "every stage still starts";
    }
}

TEST_F(SequencerLevels, TheOneArgumentFreeFinishesAreQuiet) {
    Build();
    gm->StartGame();
    gm->FinishedBottle();
    gm->FinishedCandies();
    Wait();
    gm->FinishedSyrup();
    Wait();
    gm->FinishedShake();
    gm->FinishedStencil();
    EXPECT_EQ(Interstitials(), (Strings{"midLevel:after-bottles", "midLevel:after-syrup", "midLevel:after-shake"}));
    EXPECT_TRUE(publisher().Named("miniLevelCompleted").size() == 3u) << "Bottles, Syrup, Shake";
    // No Wait follows FinishedStencil, so the freeze has to be running as soon as that call
    // returns, ahead of its delayed title.
    EXPECT_EQ(gm->running(), GameManager::Stage::Freeze);
}

TEST_F(SequencerLevels, WithAnalyticsOffNoMiniEventOrBreadcrumbIsSentButTheCountStillRuns) {
    Build();
    // Comes before StartGame, which would otherwise send the first started event.
    Tessary::Analytics::AnalyticsHandler::SetIsOn(false);
    PlayLevel();
    EXPECT_TRUE(MiniEvents().empty());
    for (const auto& c : Crumbs()) EXPECT_EQ(c.find("GameManager::"), std::string::npos) << c;
    EXPECT_EQ(squeeze->miniId, 6);
    EXPECT_EQ(Interstitials().size(), 5u) << "the interstitials do not depend on analytics";
}
