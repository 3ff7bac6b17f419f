// The stencil stage under the real sequencer: when it shows and when it passes silently,
// the list order with the clear stencil first, previews, OK with and without a picture
// (the turn back, the final stencil on the glass, the timings), taps while leaving and
// bonus levels.
#include <gtest/gtest.h>

#include "game/order_manager.h"
#include "game/stages/stencil/stencil_textures.h"
#include "tests/game/stage_fixture.h"

namespace stage_testing {

namespace {

using Glacimel::StencilSelect;
using Glacimel::StencilTextures;

// The stages and the game manager come from StageWorld; the helpers here only read state, so a
// test may call them at any point of the sequence.
class StencilStageTest : public StageWorld {
protected:
    BottleItem* Bottle() const { return bottle->GetSelected(); }
    // Counts the completion events that name the stencil mini mission. Events of the same name
    // with another mission add 0, since the comparison yields 0 or 1 and is summed.
    int StencilReports() {
        int n = 0;
        for (const auto& e : publisher().Named("miniLevelCompleted")) n += e["values"]["miniMissionName"] == "Stencil";
        return n;
    }
};

TEST_F(StencilStageTest, WithOnlyTheClearStencilTheStagePassesQuietlyWithIt) {
    ToStencilStage(); // nothing owned but the clear stencil, which counts as owned
    EXPECT_EQ(gm->running(), GameManager::Stage::Freeze);
    // An assertion rather than an expectation, because the next check dereferences the pointer.
    ASSERT_NE(stencil->GetSelected(), nullptr);
    EXPECT_EQ(stencil->GetSelected()->Id, "stencil.clear");
    EXPECT_EQ(StencilReports(), 0) << "a quiet report";
    EXPECT_FALSE(static_cast<bool>(Bottle()->GetBottleStencil()));
}

TEST_F(StencilStageTest, ASkippedStencilIsOfferedForAVideoBesideTheClearOne) {
    // The preference has to be written before the stage is reached, since the entries are read
    // right after it.
    eng::PlayerPrefs::SetString("SkippedRewards", "stencil.dots");
    ToStencilStage();
    ASSERT_EQ(gm->running(), GameManager::Stage::Stencil);
    auto entries = stencil->Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0]->Id(), "stencil.clear");
    for (auto* e : entries)
        if (e->Id() == "stencil.dots") EXPECT_TRUE(e->HasVideo());
    EXPECT_TRUE(stencil->Turning());
    EXPECT_TRUE(Bottle()->_stencil->gameObject()->activeSelf());
}

TEST_F(StencilStageTest, TheClearEntryComesFirstAheadOfTheSpecialOnes) {
    // The static order fields are filled before the stage is reached, so that the list is built
    // for the dragon order.
    Glacimel::OrderManager::Prefab = eng::PrefabRef("Special_Dragon");
    Own("bottles.special.dragon");
    ToStencilStage();
    ASSERT_EQ(gm->running(), GameManager::Stage::Stencil);
    auto ids = Ids(stencil->Entries());
    // Guards the two index reads below; a shorter list would be read out of bounds.
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[0], "stencil.clear");
    EXPECT_EQ(ids[1], "stencil.special.dragon");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "stencil.special.queen"), 0) << "another special's stencil";
}

TEST_F(StencilStageTest, APictureOkTurnsBackOverItsTimeAndGoesOntoTheGlass) {
    // One owned stencil beside the clear one gives the player a choice, so the stage shows instead
    // of passing quietly.
    Own("stencil.star");
    ToStencilStage();
    ASSERT_EQ(gm->running(), GameManager::Stage::Stencil);
    eng::Engine::RunFrames(30); // slid in: OK shows
    ASSERT_TRUE(stencil->_okButton->gameObject()->activeSelf());
    // The quaternion is written w first, so (1, 0, 0, 0) is the identity, the upright pose the
    // bottle has to come back to.
    EXPECT_NE(Bottle()->Transform()->localRotation(), eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f)) << "turning";
    stencil->Select("stencil.star");
    const eng::TextureHandle star = StencilTextures::Get("tex.stencil.star");
    ASSERT_TRUE(static_cast<bool>(star));
    EXPECT_EQ(Bottle()->GetStencilTexture(), star);
    EXPECT_FLOAT_EQ(Bottle()->GetStencilAlpha(), 1.0f);
    TapOn(stencil->_okButton->transform(), 2);
    ASSERT_TRUE(stencil->Leaving());
    EXPECT_FALSE(stencil->Turning());
    EXPECT_TRUE(stencil->TurningBack());
    stencil->Select("stencil.clear"); // ignored while leaving
    EXPECT_EQ(stencil->GetSelected()->Id, "stencil.star");
    // The turn back takes 90 frames, 1.5 s at 60 frames a second. After 45 of them the transition
    // is about 5 of its final 10; the wide band from 3 to 7 leaves room for easing and for a frame
    // more or less.
    eng::Engine::RunFrames(45); // half-way back
    EXPECT_GT(Bottle()->GetStencilTransition(), 3.0f);
    EXPECT_LT(Bottle()->GetStencilTransition(), 7.0f);
    eng::Engine::RunFrames(45);
    // Compared exactly, so the turn has to land on the identity and not merely close to it.
    EXPECT_EQ(Bottle()->Transform()->localRotation(), eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Bottle()->GetStencilTransition(), 10.0f);
    EXPECT_EQ(gm->running(), GameManager::Stage::Stencil) << "0.5 s more";
    // 0.5 s is 30 frames; two spare ones absorb rounding and the hand-over to the next stage.
    eng::Engine::RunFrames(32);
    EXPECT_EQ(gm->running(), GameManager::Stage::Freeze);
    // The preview is read through GetStencilTexture, the finished glass through GetBottleStencil:
    // the picture has to move from one to the other by the end of the stage.
    EXPECT_EQ(Bottle()->GetBottleStencil(), star);
    EXPECT_EQ(StencilReports(), 1);
}

TEST_F(StencilStageTest, TheClearStencilOkEndsWithoutTurningBackAndLeavesTheGlassAlone) {
    Own("stencil.star");
    ToStencilStage();
    eng::Engine::RunFrames(30);
    // The star goes on first, so that the alpha of 0 below proves the clear choice takes a preview
    // off, not that none was ever shown.
    stencil->Select("stencil.star");
    stencil->Select("stencil.clear");
    EXPECT_FLOAT_EQ(Bottle()->GetStencilAlpha(), 0.0f) << "the preview is gone";
    stencil->InvokeNext();
    EXPECT_FALSE(stencil->TurningBack());
    // 46 frames are about 0.77 s, just short of the 0.8 s in all; the 4 frames after the next
    // check bring it to 50, about 0.83 s, and past the end.
    eng::Engine::RunFrames(18 + 28); // 0.3 s slide, then 0.5 s
    EXPECT_EQ(gm->running(), GameManager::Stage::Stencil);
    eng::Engine::RunFrames(4);
    EXPECT_EQ(gm->running(), GameManager::Stage::Freeze);
    EXPECT_FALSE(static_cast<bool>(Bottle()->GetBottleStencil()));
}

TEST_F(StencilStageTest, ABonusLevelPassesQuietlyAndHidesItsSlot) {
    Glacimel::OrderManager::Prefab = eng::PrefabRef("GiftGuy");
    Glacimel::OrderManager::Gift = "bottles.bonus.cow";
    // Two owned stencils rule out the other reason for a quiet pass, a lack of choice: here the
    // bonus level alone must cause it.
    Own("stencil.star");
    Own("stencil.heart");
    Own("syrup.strawberry");
    Build();
    gm->StartGame(); // the gift bottle, at once
    ASSERT_EQ(gm->running(), GameManager::Stage::Candies);
    // The stages before the stencil are finished by hand, in the sequencer's order.
    gm->FinishedCandies(true);
    gm->FinishedSyrup();
    eng::Engine::RunFrames(40);
    gm->FinishedShake();
    eng::Engine::RunFrames(2);
    EXPECT_NE(gm->running(), GameManager::Stage::Stencil);
    EXPECT_EQ(StencilReports(), 0);
    bar->None(4);
    stencil->Hide();
    EXPECT_FALSE(bar->slots[4]->gameObject()->activeSelf());
}

TEST_F(StencilStageTest, WithNothingSelectableTheAutoPathStillEndsTheStage) {
    // The table is replaced before the stage is reached, and its single row leaves out the clear
    // stencil that would otherwise be the fallback choice.
    UseTable("stencils.json", R"([{"Id": "stencil.star", "Icon": "icon.stencil.star", "Object": "tex.stencil.star"}])");
    ToStencilStage(); // the star is not owned: nothing to choose, not even a clear stencil
    EXPECT_EQ(gm->running(), GameManager::Stage::Freeze);
    EXPECT_EQ(stencil->GetSelected(), nullptr);
}

} // namespace

} // namespace stage_testing
