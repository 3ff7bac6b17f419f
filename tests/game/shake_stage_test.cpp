// The shake stage: the one-second hold, the box and the tilt, slow drags and
// straightening, the choice of resting places and the keep/vanish split, the sound, the
// completed mix with its wiggle and the return, and Hide's cancel of the pending release.
#include <gtest/gtest.h>

#include "candy_fixture.h"
#include "content/stages/physics_stages.h"
#include "game/stages/shake/after_shake.h"
#include "game/stages/shake/shake.h"

using namespace candy_testing;
using namespace eng;
using Glacimel::Shake;

namespace {

// The fixture puts a real shake stage on top of the candy world and drives it with scripted
// touches. Make takes the sequencer to the point where it waits for the shake, hangs loose candies
// on the bottle and calls Show, which starts the one-second hold. Tests that need a live stage
// therefore run about 70 frames before they call Drag or ShakeHard. Both helpers step the engine
// once per touch event, so finger speed is set by pixels per frame.
class ShakeStageTest : public CandyWorld {
protected:
    void Make(int candies, const std::string& bottleId = "bottles.classic1") {
        BuildStage(bottleId);
        gm->FinishedCandies(true);
        Wait();
        gm->FinishedSyrup(); // the sequencer now waits for the shake
        auto* canvas = Tessary::Content::Kit::MakeCanvas("ShakeCanvas", 5);
        shake = Tessary::Content::Stages::BuildShakeStage(GameObject::Create("ShakeStage"), canvas->transform());
        for (int i = 0; i < candies; ++i) {
            GameObject* c = GameObject::Create("c" + std::to_string(i), bottleItem->Transform());
            c->transform()->SetLocalPosition({0.01f * static_cast<float>(i % 5), 0.1f + 0.02f * static_cast<float>(i), 0.0f});
            candyObjects.push_back(c);
        }
        shake->Show(bottleItem, candyObjects);
    }
    // Drags from the centre by `step` pixels a frame for `frames` frames.
    void Drag(Vector2 step, int frames, bool release = true) {
        // The point is not clamped to the screen: 240 frames of 60 pixels end 14400 pixels away,
        // which lets a test push far past any limit. With release false the finger stays down at
        // the last point, and a later Up has to come from the test.
        Vector2 p(270.0f, 480.0f);
        input.Down(p);
        Engine::Step();
        for (int i = 0; i < frames; ++i) {
            p += step;
            input.Move(p);
            Engine::Step();
        }
        if (release) {
            input.Up(p);
            Engine::Step();
        }
    }
    // Fast swipes left and right until the mix completes (or the frames run out).
    void ShakeHard(int maxFrames = 60 * 20) {
        Vector2 p(270.0f, 480.0f);
        input.Down(p);
        Engine::Step();
        // OnHold is true during the opening second as well as after a full mix, so calling this
        // before the hold has ended would leave the loop at once without a single swipe.
        for (int i = 0; i < maxFrames && !shake->OnHold(); ++i) {
            // The target flips side every six frames: x is 470 for i 0 to 5, then 70 for i 6 to
            // 11. The finger thus jumps 400 pixels in one frame and rests for the next five.
            p.x = 270.0f + ((i / 6) % 2 == 0 ? 1.0f : -1.0f) * 200.0f;
            input.Move(p);
            Engine::Step();
        }
        input.Up(p);
        Engine::Step();
    }
    Shake* shake = nullptr;
    std::vector<Ref<GameObject>> candyObjects;
};

} // namespace

TEST_F(ShakeStageTest, InputDuringTheFirstSecondIsIgnored) {
    Make(10);
    const Vector3 start = bottleItem->Transform()->position();
    Drag({20.0f, 0.0f}, 30);
    EXPECT_EQ(bottleItem->Transform()->position(), start);
    EXPECT_TRUE(shake->OnHold());
    // The drag used 32 frames with its press and lift, so 40 more make 72, just past the 60 frames
    // of the hold.
    Engine::RunFrames(40);
    EXPECT_FALSE(shake->OnHold());
    Drag({20.0f, 0.0f}, 10);
    EXPECT_GT(bottleItem->Transform()->position().x, start.x);
    EXPECT_LT(shake->Angle(), 0.0f) << "a drag to the right tilts negative";
}

TEST_F(ShakeStageTest, TheBottleStaysInItsBoxAndTiltLimit) {
    Make(10);
    Engine::RunFrames(70);
    struct Case {
        Vector2 step;
        float x, y, angle;
    } cases[] = {{{60.0f, 60.0f}, Shake::kMaxX, Shake::kMaxY, -Shake::kMaxAngle},
                 {{-60.0f, -60.0f}, Shake::kMinX, Shake::kMinY, Shake::kMaxAngle}};
    for (const Case& c : cases) {
        // The finger is kept down so that position and angle are read while the drag still pushes
        // against the limits; the lift comes after the checks. The second case starts from the
        // corner the first one reached.
        Drag(c.step, 240, false);
        const Vector3 p = bottleItem->Transform()->position();
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
        EXPECT_FLOAT_EQ(shake->Angle(), c.angle);
        input.Up({270.0f, 480.0f});
        Engine::Step();
    }
}

TEST_F(ShakeStageTest, SlowDragsNeitherMoveNorTiltAndTheBottleStraightens) {
    Make(10);
    Engine::RunFrames(70);
    Drag({30.0f, 0.0f}, 10, false);
    const float tilted = shake->Angle();
    ASSERT_LT(tilted, -5.0f);
    const Vector3 at = bottleItem->Transform()->position();
    // The point continues where Drag stopped, 270 + 10 * 30, so the first Move below is a true
    // 0.05 pixel creep and not a jump back.
    Vector2 p(270.0f + 300.0f, 480.0f);
    for (int i = 0; i < 4; ++i) {
        p.x += 0.05f;
        input.Move(p);
        Engine::Step();
    }
    EXPECT_EQ(bottleItem->Transform()->position(), at);
    EXPECT_NEAR(shake->Angle(), tilted, std::fabs(tilted) * 0.2f) << "not yet straightening within 0.08 s";
    for (int i = 0; i < 60; ++i) Engine::Step();
    // The tilt is negative, so greater means closer to upright: from -10 the angle must have come
    // above -1, a loss of over nine tenths.
    EXPECT_GT(shake->Angle(), tilted * 0.1f) << "straightened while the finger rests";
}

TEST_F(ShakeStageTest, RestingPlacesAndTheKeepVanishSplit) {
    // The same case of ten candies and six places runs three times because the number of chosen
    // places is only bound to a range, here 3 to 5, and one run would show just one outcome.
    struct Case {
        int candies;
        int places; // resting places left on the bottle
    } cases[] = {{10, 6}, {10, 6}, {10, 6}, {2, 6}, {10, 3}};
    for (const Case& c : cases) {
        Make(c.candies);
        // The loop reads childCount again on each pass, so the child has to be gone immediately; a
        // removal put off to the end of the frame would never let it finish.
        Transform* places = bottleItem->GetPositionsParent();
        while (places->childCount() > c.places) Object::DestroyImmediate(places->GetChild(places->childCount() - 1)->gameObject());
        while (places->childCount() < c.places) GameObject::Create("extra", places);
        // Make has already shown the stage with the bottle's own places. It is hidden and shown
        // again so that the choice is made from the adjusted number.
        shake->Hide();
        candyObjects.clear();
        for (int i = 0; i < c.candies; ++i) candyObjects.push_back(GameObject::Create("k", bottleItem->Transform()));
        shake->Show(bottleItem, candyObjects);
        const int kept = static_cast<int>(shake->GetKeep().size());
        const int p = static_cast<int>(shake->Positions().size());
        if (c.places < 4) {
            EXPECT_EQ(kept, c.candies) << "too few places: every candy stays";
        } else if (c.candies < 3) {
            EXPECT_EQ(kept, c.candies);
            EXPECT_TRUE(shake->Dropped().empty());
        } else {
            // With six places and ten candies, 3 to 5 candies stay and the other 7 to 5 are
            // dropped, one kept candy for each chosen place.
            EXPECT_GE(p, 3);
            EXPECT_LE(p, c.places - 1);
            EXPECT_EQ(kept, p);
            EXPECT_EQ(static_cast<int>(shake->Dropped().size()), c.candies - p);
        }
        TearDown();
        // Each case gets a new world. The loop must end with SetUp, since the test framework calls
        // TearDown once more after the body.
        SetUp();
    }
}

TEST_F(ShakeStageTest, AFullMixGlidesKeptCandiesHomeShrinksTheRestAndReturns) {
    Make(10);
    const Vector3 origin = bottleItem->Transform()->position();
    Engine::RunFrames(70);
    ShakeHard();
    ASSERT_TRUE(shake->OnHold()) << "mixed: mix factor " << bottleItem->GetMixFactor();
    EXPECT_FLOAT_EQ(bottleItem->GetMixFactor(), 1.0f);
    const std::vector<Ref<Transform>> keep = shake->GetKeep();
    for (size_t i = 0; i < keep.size(); ++i) {
        // At its place, give or take the wiggle's first frame.
        EXPECT_NEAR(glm::distance(keep[i]->localPosition(), shake->Positions()[i]), 0.0f, 2e-3f);
        EXPECT_NE(keep[i]->GetComponent<Glacimel::AfterShake>(), nullptr);
    }
    for (const Ref<Transform>& d : shake->Dropped()) EXPECT_EQ(d->localScale(), Vector3(0.0f));
    EXPECT_FLOAT_EQ(bottleItem->GetFillHighlightSmoothness(), 1.0f);
    Engine::RunFrames(40);
    EXPECT_NEAR(glm::distance(bottleItem->Transform()->position(), origin), 0.0f, 1e-4f) << "back in half a second";
    EXPECT_NE(gm->running(), Glacimel::GameManager::Stage::Shake) << "reported";
    shake->Hide();
    Engine::Step();
    for (const Ref<Transform>& d : shake->Dropped()) EXPECT_FALSE(d);
}

TEST_F(ShakeStageTest, LiftingTheFingerStopsTheSoundAndKeepsTheMix) {
    Make(10);
    Engine::RunFrames(70);
    // Neither stroke lifts the finger, so the sound is checked in mid-drag. The second stroke
    // starts with a new press at the centre.
    Drag({-80.0f, 0.0f}, 4, false);
    Drag({80.0f, 0.0f}, 8, false);
    EXPECT_TRUE(shake->SoundPlaying());
    const float mix = bottleItem->GetMixFactor();
    input.Up({270.0f, 480.0f});
    Engine::Step();
    EXPECT_FALSE(shake->SoundPlaying());
    Engine::RunFrames(30);
    EXPECT_GE(bottleItem->GetMixFactor(), mix) << "the mix never drops";
}

TEST_F(ShakeStageTest, HideCancelsThePendingRelease) {
    Make(4);
    shake->Hide();
    // Ninety frames are 1.5 seconds, well past the moment when the release would have ended the
    // hold had Hide left it pending.
    Engine::RunFrames(90);
    EXPECT_TRUE(shake->OnHold());
    EXPECT_FALSE(bottleItem->IsShaking());
}

TEST_F(ShakeStageTest, NoBottleThrowsSoTheSequencerPassesOver) {
    // Showing a bottle with no candies has to work, so the throw checked below comes from the null
    // bottle alone.
    Make(0);
    EXPECT_THROW(shake->Show(nullptr, {}), std::runtime_error);
}
