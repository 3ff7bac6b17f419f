// The syrup stage under the real sequencer: the list with its locked entries, pouring by
// holding (tilt, stream, the trigger at the mouth raising bands), the 90 % rule, full
// inside Touch, old-colour particles after a switch, presses over the list, the halved
// fill with one syrup and an empty table.
#include <gtest/gtest.h>

#include "engine/input/gamepad.h"
#include "tests/engine/particles_alloc.h"
#include "tests/game/stage_fixture.h"

namespace stage_testing {

namespace {

using Glacimel::SyrupDrop;

class SyrupStageTest : public StageWorld {
protected:
    void ToSyrup() { ToSyrupStage(); }
    BottleItem* Bottle() const { return bottle->GetSelected(); }
    // A point over the 3D scene, away from every interface element.
    static eng::Vector2 Scene() { return {150.0f, 560.0f}; }

};

TEST_F(SyrupStageTest, ShowListsEverySyrupWithTheLockedOnesLastAndChoosesOne) {
    ToSyrup();
    auto ids = Ids(syrup->Entries());
    ASSERT_EQ(ids.size(), 7u);
    // Owned in table order first, then the locked ones in table order.
    EXPECT_EQ(ids[0], "syrup.strawberry");
    EXPECT_EQ(ids[1], "syrup.blueberry");
    EXPECT_EQ(ids[2], "syrup.lemon");
    for (auto* e : syrup->Entries()) EXPECT_EQ(e->Locked(), e->Id() != "syrup.strawberry" && e->Id() != "syrup.blueberry");
    EXPECT_FALSE(syrup->SelectedId().empty());
    EXPECT_EQ(syrup->Full(), 1000);
    EXPECT_FLOAT_EQ(Bottle()->GetLiquidLevel(), 0.0f);
}

TEST_F(SyrupStageTest, TappingACardHalfUnderTheEdgeScrollsItIntoView) {
    Own("syrup.lemon");
    ToSyrup();
    eng::Engine::RunFrames(60); // the strip measures and settles on the first card
    auto* view = eng::ui::RectTransform::Of(syrup->_scrollRectSnap->transform()->Find("Viewport"));
    ASSERT_NE(view, nullptr);
    const eng::Rect shown = view->worldRect();
    Glacimel::SyrupUIItem* cut = nullptr;
    for (auto* e : syrup->Entries()) {
        const eng::Rect r = eng::ui::RectTransform::Of(e->transform())->worldRect();
        if (r.x < shown.xMax() && r.xMax() > shown.xMax()) cut = e;
    }
    ASSERT_NE(cut, nullptr) << "the strip shows a card cut by its right edge";
    const eng::Rect before = eng::ui::RectTransform::Of(cut->transform())->worldRect();
    input.Tap({(before.x + shown.xMax()) * 0.5f, before.center().y}); // on its visible part
    eng::Engine::RunFrames(90);
    EXPECT_EQ(syrup->SelectedId(), cut->Id());
    const eng::Rect after = eng::ui::RectTransform::Of(cut->transform())->worldRect();
    EXPECT_GE(after.x, shown.x - 1.0f);
    EXPECT_LE(after.xMax(), shown.xMax() + 1.0f) << "the chosen card is whole on screen";
}

TEST_F(SyrupStageTest, TheStripOpensOnTheSyrupChosenForThePlayer) {
    ToSyrup();
    auto* view = eng::ui::RectTransform::Of(syrup->_scrollRectSnap->transform()->Find("Viewport"));
    ASSERT_NE(view, nullptr);
    // The pick is random over all seven, locked ones too: several shows reach far cards.
    for (int show = 0; show < 6; ++show) {
        if (show > 0) syrup->Show(Bottle());
        eng::Engine::RunFrames(60);
        SCOPED_TRACE(syrup->SelectedId());
        Glacimel::SyrupUIItem* chosen = nullptr;
        for (auto* e : syrup->Entries())
            if (e->Id() == syrup->SelectedId()) chosen = e;
        ASSERT_NE(chosen, nullptr);
        const eng::Rect shown = view->worldRect();
        const eng::Rect r = eng::ui::RectTransform::Of(chosen->transform())->worldRect();
        EXPECT_GE(r.x, shown.x - 1.0f);
        EXPECT_LE(r.xMax(), shown.xMax() + 1.0f) << "what the bottle pours is on screen";
    }
}

TEST_F(SyrupStageTest, HoldingTiltsPoursThroughTheMouthAndRaisesTheBands) {
    ToSyrup();
    syrup->Select("syrup.strawberry");
    input.Down(Scene());
    eng::Engine::RunFrames(30); // 0.5 s: tilted past 90° after 0.75 s
    EXPECT_GT(syrup->Angle(), 50.0f);
    EXPECT_LT(syrup->Angle(), 90.0f);
    EXPECT_EQ(syrup->Sum(), 0);
    eng::Engine::RunFrames(120);
    EXPECT_FLOAT_EQ(syrup->Angle(), 90.0f);
    ASSERT_GT(syrup->Sum(), 50) << "the stream reaches the trigger at the mouth";
    EXPECT_NEAR(Bottle()->GetLiquidLevel(), syrup->Sum() / 1000.0f, 1e-5f);
    EXPECT_EQ(syrup->GetStats().at("syrup.strawberry"), syrup->Sum());
    const eng::Color red = Bottle()->GetBandColor(0);
    EXPECT_GT(red.r, 0.9f);
    EXPECT_LT(red.b, 0.5f);
    input.Up(Scene());
    eng::Engine::RunFrames(60);
    EXPECT_FLOAT_EQ(syrup->Angle(), 0.0f) << "tilts back once the finger is up";
    EXPECT_FALSE(syrup->IsDone());
}

TEST_F(SyrupStageTest, AControllerAimsWithTheStickAndPoursWithTheTrigger) {
    ToSyrup();
    syrup->Select("syrup.strawberry");
    eng::VirtualPointer::SetEnabled(true); // as the shell does while a level plays
    input.PadAttach(true);
    // From the screen's centre to the scene point: 14.4 px a frame at full tilt.
    input.PadAxis(eng::GamepadAxis::LeftX, -1.0f);
    input.PadAxis(eng::GamepadAxis::LeftX, 0.0f, 8);
    input.PadAxis(eng::GamepadAxis::LeftY, 1.0f, 8);
    input.PadAxis(eng::GamepadAxis::LeftY, 0.0f, 14);
    eng::Engine::RunFrames(15);
    EXPECT_NEAR(eng::VirtualPointer::position().x, Scene().x, 10.0f);
    EXPECT_NEAR(eng::VirtualPointer::position().y, Scene().y, 15.0f);
    EXPECT_FLOAT_EQ(syrup->Angle(), 0.0f) << "aiming alone pours nothing";

    input.PadAxis(eng::GamepadAxis::RightTrigger, 1.0f);
    eng::Engine::RunFrames(150);
    EXPECT_FLOAT_EQ(syrup->Angle(), 90.0f);
    EXPECT_GT(syrup->Sum(), 50) << "the trigger holds like a finger";
    input.PadAxis(eng::GamepadAxis::RightTrigger, 0.0f);
    eng::Engine::RunFrames(60);
    EXPECT_FLOAT_EQ(syrup->Angle(), 0.0f) << "tilts back once the trigger is let go";
}

TEST_F(SyrupStageTest, LiftingAtEightyNinePercentGoesOnAtNinetyItEnds) {
    ToSyrup();
    syrup->Select("syrup.strawberry");
    input.Down(Scene());
    eng::Engine::RunFrames(2);
    syrup->Touch(889);
    input.Up(Scene());
    eng::Engine::RunFrames(2);
    EXPECT_FALSE(syrup->IsDone()) << "89 %";
    input.Down(Scene());
    eng::Engine::RunFrames(2);
    syrup->Touch(11);
    input.Up(Scene());
    eng::Engine::RunFrames(2);
    EXPECT_TRUE(syrup->IsDone()) << "90 %";
    EXPECT_EQ(syrup->Sum(), syrup->Full());
    EXPECT_FLOAT_EQ(Bottle()->GetLiquidLevel(), 0.9f) << "the level keeps its last value";
    syrup->Touch(50); // later particles change nothing
    EXPECT_FLOAT_EQ(Bottle()->GetLiquidLevel(), 0.9f);
    eng::Engine::RunFrames(10);
    EXPECT_EQ(gm->running(), GameManager::Stage::Shake);
}

TEST_F(SyrupStageTest, FullInsideTouchStopsCountingAndTheBottleTiltsBackToLeave) {
    ToSyrup();
    syrup->Select("syrup.strawberry");
    input.Down(Scene());
    eng::Engine::RunFrames(2); // pressed, not yet pouring
    syrup->Touch(990);
    EXPECT_FALSE(syrup->IsDone());
    syrup->Touch(20); // 1010 of 1000
    EXPECT_TRUE(syrup->IsDone());
    EXPECT_FLOAT_EQ(Bottle()->GetLiquidLevel(), 1.0f) << "the displayed fill stops at 1";
    EXPECT_EQ(syrup->GetStats().at("syrup.strawberry"), 990) << "the last batch is not counted";
    const float angle = syrup->Angle();
    eng::Engine::RunFrames(1);
    EXPECT_LT(syrup->Angle(), angle) << "tilting back at once, finger still down";
    eng::Engine::RunFrames(60);
    EXPECT_TRUE(syrup->Leaving());
    EXPECT_EQ(gm->running(), GameManager::Stage::Shake);
    input.Up(Scene());
}

TEST_F(SyrupStageTest, ParticlesInTheAirAfterASwitchKeepTheOldColourUntilTheNextPress) {
    ToSyrup();
    syrup->Select("syrup.strawberry");
    input.Down(Scene());
    eng::Engine::RunFrames(2);
    syrup->Touch(200);
    syrup->Select("syrup.blueberry"); // finger still down: arriving drops are strawberry
    syrup->Touch(100);
    EXPECT_EQ(syrup->GetStats().at("syrup.strawberry"), 300);
    EXPECT_EQ(syrup->GetStats().count("syrup.blueberry"), 0u);
    input.Up(Scene());
    eng::Engine::RunFrames(2);
    input.Down(Scene()); // the next press switches
    eng::Engine::RunFrames(2);
    for (int i = 0; i < 100; ++i) syrup->Touch(1); // drop by drop, as the stream arrives
    EXPECT_EQ(syrup->GetStats().at("syrup.blueberry"), 100);
    const eng::Color top = Bottle()->GetBandColor(Bottle()->GetBandRows() * 36 / 100);
    EXPECT_GT(top.b, 0.9f) << "blue band above the red";
    EXPECT_GT(Bottle()->GetBandColor(Bottle()->GetBandRows() / 10).r, 0.9f);
    input.Up(Scene());
}

TEST_F(SyrupStageTest, SteadyPouringFramesAllocateNothing) {
    ToSyrup();
    syrup->_full = 1 << 28; // never full while counted
    syrup->Select("syrup.strawberry");
    input.Down(Scene());
    eng::Engine::RunFrames(150); // tilted, the stream at its length, the bands rising
    const int before = syrup->Sum();
    eng::test::StartCountingAllocations();
    eng::Engine::RunFrames(120);
    const long allocations = eng::test::StopCountingAllocations();
    EXPECT_GT(syrup->Sum(), before) << "still pouring, haptics and sound included";
    EXPECT_EQ(allocations, 0);
    input.Up(Scene());
}

TEST_F(SyrupStageTest, ParticlesBeforeTheFirstPressAreIgnored) {
    ToSyrup();
    syrup->Touch(100);
    EXPECT_EQ(syrup->Sum(), 0);
}

TEST_F(SyrupStageTest, APressOverTheListStartsNoPour) {
    ToSyrup();
    auto entries = syrup->Entries();
    const eng::Vector2 over = eng::ui::RectTransform::Of(entries[0]->transform())->worldRect().center();
    input.Down(over);
    eng::Engine::RunFrames(40);
    EXPECT_FLOAT_EQ(syrup->Angle(), 0.0f);
    input.Up(over);
    eng::Engine::RunFrames(3);
    EXPECT_EQ(syrup->SelectedId(), entries[0]->Id()) << "the tap chose that syrup instead";
}

TEST_F(SyrupStageTest, WithOneSyrupHalfAsManyParticlesFillTheBottleEveryTime) {
    UseTable("syrup.json", R"([{"Id": "syrup.strawberry", "Color": "#FF4D6D"}])");
    ToSyrup();
    EXPECT_EQ(syrup->Full(), 500);
    // Shown again (a level started over), it is halved from the authored value again.
    syrup->Show(Bottle());
    EXPECT_EQ(syrup->Full(), 500);
}

TEST_F(SyrupStageTest, AnEmptySyrupTableIsAnErrorAndThePourIsPassedOver) {
    UseTable("syrup.json", "[]");
    ToSyrup();
    EXPECT_TRUE(Logged("syrup table is empty"));
    eng::Engine::RunFrames(2);
    EXPECT_EQ(gm->running(), GameManager::Stage::Shake);
}

} // namespace

} // namespace stage_testing
