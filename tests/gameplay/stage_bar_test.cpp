// StageBarSlot modes and their blend, StageBar's clamped indices, ProgressBar's hide/show.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "gameplay/progress_bar.h"
#include "gameplay/stage_bar.h"

using namespace Tessary::HyperCasual::Gameplay;
using eng::Color;
using Mode = StageBarSlot::Mode;

namespace {

const Color kNormal{1.0f, 1.0f, 1.0f, 1.0f};
const Color kSelected{1.0f, 0.0f, 0.5f, 1.0f};
const Color kWin{0.0f, 1.0f, 0.0f, 1.0f};
const Color kFail{1.0f, 0.0f, 0.0f, 1.0f};

class StageBarTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Engine::Init({}); }
    void TearDown() override { eng::Engine::Shutdown(); }

    // A slot with its four mode objects and a background, blending over 0.5 s.
    StageBarSlot* MakeSlot(eng::Transform* parent = nullptr) {
        auto* go = eng::GameObject::Create<eng::ui::RectTransform>("Slot", parent);
        eng::ActivationBatch batch; // fields first, then Awake, as a scene build does
        auto* slot = go->AddComponent<StageBarSlot>();
        auto mode = [go](const char* name, Color c) {
            return StageBarSlot::ModeInfo{eng::GameObject::Create(name, go->transform()), c};
        };
        slot->_normal = mode("Normal", kNormal);
        slot->_selected = mode("Selected", kSelected);
        slot->_win = mode("Win", kWin);
        slot->_fail = mode("Fail", kFail);
        slot->_selectedScale = {1.25f, 1.25f, 1.0f};
        slot->_scaleTime = 0.5f;
        slot->_bg = go->AddComponent<eng::ui::Image>();
        // Black is none of the four mode colours, so a test that finds a mode's colour here knows
        // the slot painted it.
        slot->_bg->color = Color::Black();
        return slot;
    }
    // Joins the names of the active mode objects, so comparing with a single name also proves the
    // other three are off: two left on would read "NormalSelected".
    static std::string Shown(const StageBarSlot* s) {
        std::string out;
        for (const auto* m : {&s->_normal, &s->_selected, &s->_win, &s->_fail})
            if (m->Object->activeSelf()) out += m->Object->name();
        return out;
    }
    static float Scale(const StageBarSlot* s) { return s->transform()->localScale().x; }
    // Counts 60 frames to the second. Adding 0.5 makes the cast round to the nearest frame instead
    // of cutting down: 0.25 s gives 15 frames, 0.6 s gives 36.
    static void Seconds(float s) { eng::Engine::RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }
};

// Alpha is not compared. One frame is 1/30 of a 0.5 s blend, so a channel going from 0 to 1 shows
// a slip of a single frame.
void ExpectColor(Color actual, Color expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 0.02f) << what;
    EXPECT_NEAR(actual.g, expected.g, 0.02f) << what;
    EXPECT_NEAR(actual.b, expected.b, 0.02f) << what;
}

} // namespace

// No frame runs here: mode object, colour and scale must be in place as soon as MakeSlot returns
// and its batch has ended.
TEST_F(StageBarTest, ASlotStartsNormal) {
    StageBarSlot* s = MakeSlot();
    EXPECT_EQ(Shown(s), "Normal");
    EXPECT_EQ(s->mode(), Mode::None);
    ExpectColor(s->_bg->color, kNormal, "normal colour");
    EXPECT_EQ(Scale(s), 1.0f);
}

TEST_F(StageBarTest, SelectGrowsAndTintsOverTheScaleTime) {
    StageBarSlot* s = MakeSlot();
    s->Select();
    EXPECT_EQ(Shown(s), "Selected") << "the mode object switches at once";
    // Half of the 0.5 s blend: 1 + 0.25 * 0.5 = 1.125.
    Seconds(0.25f);
    EXPECT_NEAR(Scale(s), 1.125f, 0.01f) << "half way";
    ExpectColor(s->_bg->color, Color::Lerp(kNormal, kSelected, 0.5f), "half way");
    // This brings the total to 0.75 s, past the end of the blend, so the scale must stop at 1.25
    // and not run on to 1.375.
    Seconds(0.5f);
    EXPECT_NEAR(Scale(s), 1.25f, 1e-4f);
    ExpectColor(s->_bg->color, kSelected, "selected");
    EXPECT_EQ(s->transform()->localScale().z, 1.0f);
}

TEST_F(StageBarTest, LeavingSelectedBlendsBackToTheNewModesColour) {
    struct Case {
        void (StageBarSlot::*leave)();
        const char* shown;
        Mode mode;
        Color colour;
    };
    const Case cases[] = {
        {&StageBarSlot::Win, "Win", Mode::Won, kWin},
        {&StageBarSlot::Fail, "Fail", Mode::Failed, kFail},
        {&StageBarSlot::None, "Normal", Mode::None, kNormal},
    };
    for (const Case& c : cases) {
        StageBarSlot* s = MakeSlot();
        s->Select();
        // Longer than the 0.5 s blend, so the slot leaves from full scale and full tint.
        Seconds(0.6f);
        (s->*c.leave)();
        EXPECT_EQ(Shown(s), c.shown);
        EXPECT_EQ(s->mode(), c.mode);
        Seconds(0.25f);
        EXPECT_NEAR(Scale(s), 1.125f, 0.02f) << c.shown;
        // The way back leads straight to the new mode's colour, not through kNormal. For Win, half
        // way is (0.5, 0.5, 0.25).
        ExpectColor(s->_bg->color, Color::Lerp(c.colour, kSelected, 0.5f), c.shown);
        Seconds(0.5f);
        EXPECT_NEAR(Scale(s), 1.0f, 1e-4f) << c.shown;
        ExpectColor(s->_bg->color, c.colour, c.shown);
    }
}

TEST_F(StageBarTest, AModeSetWithTheClockAtRestStillRepaintsTheSlot) {
    StageBarSlot* s = MakeSlot();
    s->Win(); // straight from normal: nothing to blend back from, but the colour must turn
    eng::Engine::Step();
    ExpectColor(s->_bg->color, kWin, "won");
    s->Select();
    Seconds(0.6f);
    // Overwritten by hand, so the selected colour can only come back through a repaint; without
    // this the check below would pass even if the second Select did nothing.
    s->_bg->color = Color::Black();
    s->Select(); // selected again at the end of its blend
    eng::Engine::Step();
    ExpectColor(s->_bg->color, kSelected, "selected again");
}

TEST_F(StageBarTest, EveryIndexIsClampedToTheSlots) {
    auto* barObj = eng::GameObject::Create<eng::ui::RectTransform>("Bar");
    auto* bar = barObj->AddComponent<StageBar>();
    bar->Select(3); // no slots: nothing to do, nothing breaks
    for (int i = 0; i < 7; ++i) bar->slots.emplace_back(MakeSlot(barObj->transform()));

    bar->Select(7);
    EXPECT_EQ(bar->slots[6]->mode(), Mode::Selected) << "past the end acts on the last slot";
    bar->Win(-2);
    EXPECT_EQ(bar->slots[0]->mode(), Mode::Won);
    bar->Fail(3);
    EXPECT_EQ(bar->slots[3]->mode(), Mode::Failed);
    // 99 clamps to slot 6, the one selected above, which None(6) then has to both show and reset.
    bar->Hide(99);
    EXPECT_FALSE(bar->slots[6]->gameObject()->activeSelf());
    bar->None(6);
    EXPECT_TRUE(bar->slots[6]->gameObject()->activeSelf()) << "None shows a hidden slot again";
    EXPECT_EQ(bar->slots[6]->mode(), Mode::None);
    // Slots 0, 3 and 6 were the targets above; the others must not have been touched by a clamped
    // call.
    for (int i = 1; i < 6; ++i)
        if (i != 3) {
            EXPECT_EQ(bar->slots[static_cast<size_t>(i)]->mode(), Mode::None) << i;
        }
}

TEST_F(StageBarTest, TheProgressBarHidesOnANegativeValueAndShowsOnAnyOther) {
    auto* go = eng::GameObject::Create<eng::ui::RectTransform>("ProgressBar");
    auto* bar = go->AddComponent<ProgressBar>();
    bar->_image = eng::GameObject::Create<eng::ui::RectTransform>("Fill", go->transform())->AddComponent<eng::ui::Image>();
    bar->_image->type = eng::ui::ImageType::Filled;

    // A non-zero fill first, so the 0 read after the negative value proves that the call emptied
    // the bar.
    bar->UpdateVal(0.6f);
    bar->UpdateVal(-1.0f);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(bar->_image->fillAmount(), 0.0f);
    bar->UpdateVal(0.0f);
    EXPECT_TRUE(go->activeSelf()) << "a later 0 shows it empty";
    EXPECT_EQ(bar->_image->fillAmount(), 0.0f);
    bar->UpdateVal(0.4f);
    EXPECT_FLOAT_EQ(bar->_image->fillAmount(), 0.4f);
    bar->UpdateVal(3.0f);
    EXPECT_EQ(bar->_image->fillAmount(), 1.0f) << "the image clamps the fill";
    bar->UpdateVal(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(go->activeSelf()) << "not a number reads as no value";
    // NaN compares unequal even to itself, so this needs isnan rather than an equality check.
    EXPECT_FALSE(std::isnan(bar->_image->fillAmount()));
}
