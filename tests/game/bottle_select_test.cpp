// The bottle stage under the real sequencer: the choice-list order, the candidates of
// level 1, bonus and special levels, the auto path, videos for skipped bottles, taps
// replacing the bottle, OK and the slide out.
#include <gtest/gtest.h>

#include "game/bottle/liquid_buffer.h"
#include "game/order_manager.h"
#include "game/stages/common/choice_order.h"
#include "tests/game/stage_fixture.h"

namespace stage_testing {

namespace {

using Glacimel::ChoiceGroups;
using Glacimel::OrderChoices;

TEST(ChoiceOrder, InterleavesOwnedVideoLockedThenSpecialsAndTheFirstInFront) {
    ChoiceGroups<char> g{.owned = {'A', 'B', 'C'}, .video = {'D'}, .locked = {'E', 'F'}, .special = {}};
    EXPECT_EQ(OrderChoices(g), (std::vector<char>{'A', 'D', 'E', 'B', 'F', 'C'}));
    // Specials go to the front one by one: the last one ends up first.
    g.special = {'S', 'T'};
    EXPECT_EQ(OrderChoices(g), (std::vector<char>{'T', 'S', 'A', 'D', 'E', 'B', 'F', 'C'}));
    // An entry asked first goes ahead of the specials, from wherever it was.
    EXPECT_EQ(OrderChoices(g, std::optional<char>('B')), (std::vector<char>{'B', 'T', 'S', 'A', 'D', 'E', 'F', 'C'}));
    EXPECT_TRUE(OrderChoices(ChoiceGroups<char>{}).empty());
}

class BottleStageTest : public StageWorld {};

TEST_F(BottleStageTest, TheWorkbenchRendersTheLiquidPlaneTheBottlesRippleWith) {
    Build();
    auto* plane = eng::FindObjectOfType<Glacimel::LiquidBuffer>();
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(r().IsValid(plane->liquidPlaneMat));
    EXPECT_TRUE(r().IsValid(plane->liquidRT));
}

TEST_F(BottleStageTest, LevelOneWithOneOwnedCandidateChoosesItAndFinishesAtOnce) {
    SetLevel(1);
    Own("bottles.classic1");
    Own("bottles.round"); // owned but without a "1": not a level-1 candidate
    Build();
    EXPECT_EQ(bottle->Candidates(), (std::vector<std::string>{"bottles.classic1"}));
    gm->StartGame();
    EXPECT_EQ(gm->running(), GameManager::Stage::Candies); // FinishedBottle came from inside Show
    ASSERT_NE(bottle->GetSelected(), nullptr);
    EXPECT_EQ(bottle->GetSelected()->gameObject()->name(), "bottles.classic1");
    EXPECT_FALSE(bar->slots[0]->gameObject()->activeSelf());
    EXPECT_EQ(stages.Count("Show Candies"), 1);
}

TEST_F(BottleStageTest, TheListOrdersOwnedVideoAndLockedAndBadgesThem) {
    Own("bottles.classic1");
    Own("bottles.round");
    // frost costs gems: locked by its price, but skipped on the reward track: a video.
    eng::PlayerPrefs::SetString("SkippedRewards", ",bottles.frost,");
    Build();
    gm->StartGame();
    ASSERT_EQ(gm->running(), GameManager::Stage::Bottle);
    // Owned: classic1, round. Video: tall (coins 120), star (unlock −1), chubby (coins
    // 260), frost (skipped). Locked: heart, slim (unlock 0). Specials left out.
    EXPECT_EQ(Ids(bottle->Entries()), (std::vector<std::string>{"bottles.classic1", "bottles.tall", "bottles.heart",
                                                                 "bottles.round", "bottles.star", "bottles.slim",
                                                                 "bottles.chubby", "bottles.frost"}));
    for (auto* e : bottle->Entries()) {
        const std::string& id = e->Id();
        const bool locked = id == "bottles.heart" || id == "bottles.slim";
        const bool video = id == "bottles.tall" || id == "bottles.star" || id == "bottles.chubby" || id == "bottles.frost";
        EXPECT_EQ(e->Locked(), locked) << id;
        EXPECT_EQ(e->HasVideo(), video) << id;
    }
}

TEST_F(BottleStageTest, TapsPlaceAndReplaceTheBottleAndOkSlidesOutThenFinishes) {
    Own("bottles.classic1");
    Own("bottles.round");
    Build();
    gm->StartGame();
    eng::Engine::RunFrames(90); // a second off-screen, then the slide in
    ASSERT_FALSE(bottle->_okButton->gameObject()->activeSelf());
    bottle->InvokeNext(); // OK before any bottle: nothing
    EXPECT_FALSE(bottle->Leaving());

    auto entries = bottle->Entries();
    TapOn(entries[0]->transform()); // classic1
    BottleItem* first = bottle->GetSelected();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(bottle->_okButton->gameObject()->activeSelf());
    EXPECT_FALSE(first->_cap->activeSelf()); // placed without its cap
    bottle->Select("bottles.round");
    eng::Engine::RunFrames(1);
    EXPECT_EQ(bottle->GetSelected()->gameObject()->name(), "bottles.round");
    EXPECT_EQ(eng::FindObjectsOfType<BottleItem>().size(), 1u); // the first one is gone
    EXPECT_TRUE(bottle->_okButton->gameObject()->activeSelf());
    bottle->Select("bottles.nothing"); // unknown ids change nothing
    EXPECT_EQ(bottle->GetSelected()->gameObject()->name(), "bottles.round");

    TapOn(bottle->_okButton->transform(), 2);
    EXPECT_TRUE(bottle->Leaving());
    bottle->Select("bottles.classic1"); // ignored while leaving
    EXPECT_EQ(bottle->GetSelected()->gameObject()->name(), "bottles.round");
    eng::Engine::RunFrames(18); // the 0.3 s slide
    EXPECT_TRUE(bottle->Done());
    EXPECT_EQ(gm->running(), GameManager::Stage::Bottle);
    eng::Engine::RunFrames(32); // then 0.5 s
    EXPECT_EQ(gm->running(), GameManager::Stage::Candies);
    EXPECT_NE(bottle->GetSelected(), nullptr); // the bottle stays for the next stages
}

TEST_F(BottleStageTest, ALockedEntryOnlyShowsTheNotice) {
    Own("bottles.classic1");
    Own("bottles.round");
    Build();
    gm->StartGame();
    eng::Engine::RunFrames(90);
    for (auto* e : bottle->Entries())
        if (e->Locked()) {
            e->Click();
            break;
        }
    EXPECT_EQ(bottle->GetSelected(), nullptr);
}

TEST_F(BottleStageTest, ABonusLevelTakesTheGiftBottleSilently) {
    Glacimel::OrderManager::Prefab = eng::PrefabRef("GiftGuy");
    Glacimel::OrderManager::Gift = "bottles.bonus.skull";
    Own("bottles.classic1");
    Own("bottles.round");
    Build();
    EXPECT_EQ(bottle->Candidates(), (std::vector<std::string>{"bottles.bonus.skull"}));
    gm->StartGame();
    EXPECT_NE(gm->running(), GameManager::Stage::Bottle);
    ASSERT_NE(bottle->GetSelected(), nullptr);
    EXPECT_TRUE(bottle->GetSelected()->_isBonus());
    bar->None(0);
    bottle->Hide(); // hidden again when the stage is hidden
    EXPECT_FALSE(bar->slots[0]->gameObject()->activeSelf());
}

TEST_F(BottleStageTest, ASpecialLevelOffersOnlyItsOwnSpecialBottle) {
    Glacimel::OrderManager::Prefab = eng::PrefabRef("Special_Queen");
    Own("bottles.classic1");
    Build();
    // Only the queen's bottle matches the special name: the one candidate, taken silently.
    EXPECT_EQ(bottle->Candidates(), (std::vector<std::string>{"bottles.special.queen"}));
    gm->StartGame();
    EXPECT_EQ(bottle->GetSelected()->gameObject()->name(), "bottles.special.queen");
}

TEST_F(BottleStageTest, WithNoCandidateAtAllTheFirstBottleIsTakenAndLogged) {
    SetLevel(1); // nothing owned at all: no candidate of any rule
    Build();
    EXPECT_EQ(bottle->Candidates(), (std::vector<std::string>{"bottles.classic1"}));
    EXPECT_TRUE(Logged("no bottle to offer"));
    gm->StartGame();
    EXPECT_NE(bottle->GetSelected(), nullptr);
    EXPECT_EQ(gm->running(), GameManager::Stage::Candies);
}

} // namespace

} // namespace stage_testing
