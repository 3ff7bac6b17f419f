// RollSelector: spacing, the nearest item, Setup, SnapTo and its errors, sizes by distance
// from the front, and a drag that turns and settles the carousel.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"
#include "gameplay/roll_selector.h"

using Tessary::HyperCasual::Gameplay::RollSelector;
using namespace eng;

namespace {

// A carousel of six slots on a circle of radius 2 around its root; slot i sits 60° × i
// behind the front (−z), so turning the root by 60° × i brings slot i to the front.
class RollTest : public ::testing::Test {
protected:
    // Runs before each test: the engine first, because objects and components need it, then the
    // input, the camera and the carousel. The camera stands at z = -10 and looks along +z, so the
    // slot at z = -2 is the one nearest to it.
    void SetUp() override {
        Engine::Init({});
        Engine::SetInputSource(&input);
        auto* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition({0.0f, 0.0f, -10.0f});
        cam->AddComponent<SceneCamera>();
        GameObject* root = GameObject::Create("Carousel");
        for (int i = 0; i < 6; ++i) {
            GameObject* slot = GameObject::Create("Slot" + std::to_string(i), root->transform());
            // Slot 0 gets angle 0 and lands on (0, 0, -2). Slot 1 gets -60°, whose sine is about
            // -0.866 and cosine 0.5, and lands on (1.73, 0, -1).
            const float a = -60.0f * static_cast<float>(i) * kDeg2Rad;
            slot->transform()->SetLocalPosition({-2.0f * std::sin(a), 0.0f, -2.0f * std::cos(a)});
        }
        // Added after the slots, so that the children are there whenever the component looks for
        // them.
        roll = root->AddComponent<RollSelector>();
        // The two factors give the sizes the tests expect: 1.2 for the slot at the front and 0.6
        // from one full step away.
        roll->_startScaleFactor = 0.6f;
        roll->_scaleFactor = 1.2f;
        roll->_speed = 20.0f;
    }
    void TearDown() override { Engine::Shutdown(); }

    // Item templates that can be copied (built from a factory).
    std::vector<GameObject*> Templates(int n) {
        std::vector<GameObject*> out;
        for (int i = 0; i < n; ++i) {
            const std::string name = "Item" + std::to_string(i);
            // The factory captures the name by value, so it stays valid if it is called again
            // after this loop pass has ended.
            out.push_back(Instantiate(GameObject::Factory([name](Transform* parent) { return GameObject::Create(name, parent); })));
        }
        return out;
    }
    float Scale(int slot) const { return roll->transform()->GetChild(slot)->localScale().x; }

    // The engine is handed a pointer to this member, so it has to outlive the shutdown in
    // TearDown; as a part of the fixture it does.
    ScriptedInputSource input;
    RollSelector* roll = nullptr;
};

} // namespace

TEST_F(RollTest, SixSlotsAreSixtyDegreesApartAndTheNearestItemSplitsHalfWay) {
    // The span points into a temporary vector that lives only until the end of this statement,
    // long enough for the call itself.
    roll->Setup(std::span<GameObject* const>(Templates(6)), [](int, GameObject*) {});
    EXPECT_FLOAT_EQ(roll->step(), 60.0f);
    // The switch lies half a step on, at 30°: 29 still belongs to item 0 and 31 to item 1. 331 is
    // nearer to 360 than to 300, and since there is no item 6 the answer is -1; it does not wrap
    // round to item 0.
    struct Case {
        float angle;
        int nearest;
    };
    // The angle is reached through SnapTo and small drags elsewhere; here the rule alone.
    for (const Case& c : {Case{0.0f, 0}, Case{29.0f, 0}, Case{31.0f, 1}, Case{89.0f, 1}, Case{91.0f, 2}, Case{300.0f, 5},
                          Case{331.0f, -1}})
        EXPECT_EQ(RollSelector::NearestItem(c.angle, 60.0f, 6), c.nearest) << c.angle;
    EXPECT_EQ(RollSelector::NearestItem(10.0f, 60.0f, 0), -1) << "no items";
}

TEST_F(RollTest, SetupFillsTheSmallerCountAndResetsToTheFirstItem) {
    std::vector<int> created;
    const std::vector<GameObject*> templates = Templates(4);
    std::vector<GameObject*> copies =
        roll->Setup(std::span<GameObject* const>(templates), [&created](int i, GameObject*) { created.push_back(i); });
    // Stops the test before the loop indexes a shorter list.
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(created, (std::vector<int>{0, 1, 2, 3}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(copies[static_cast<size_t>(i)]->transform()->parent(), roll->transform()->GetChild(i));
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test and the copy may carry a suffix on its name.
        EXPECT_EQ(copies[static_cast<size_t>(i)]->name().rfind("Item" + std::to_string(i), 0), 0u) << "a copy of item i";
    }
    EXPECT_EQ(roll->itemCount(), 4);
    EXPECT_EQ(roll->angle(), 0.0f);
    // No frame has run yet, so Setup has to apply the sizes itself.
    EXPECT_FLOAT_EQ(Scale(0), 1.2f) << "the front slot";
    EXPECT_FLOAT_EQ(Scale(1), 0.6f) << "a step away";
    EXPECT_FLOAT_EQ(Scale(3), 0.6f) << "further away";

    // Nine templates meet six slots: the smaller count wins, and the last three are left without a
    // copy.
    const std::vector<GameObject*> more = Templates(9);
    EXPECT_EQ(roll->Setup(std::span<GameObject* const>(more), [](int, GameObject*) {}).size(), 6u) << "one per slot at most";
}

TEST_F(RollTest, SnapToTurnsAtOnceReportsAndRescales) {
    const std::vector<GameObject*> templates = Templates(4);
    roll->Setup(std::span<GameObject* const>(templates), [](int, GameObject*) {});
    std::vector<int> reported;
    // Added after Setup, so the list holds only what SnapTo reports.
    roll->onTargetChanged.Add([&reported](int i) { reported.push_back(i); });
    roll->SnapTo(2);
    EXPECT_EQ(reported, (std::vector<int>{2}));
    // Item 2 × 60° = 120°. Angle and target agree, so nothing is left to ease in later frames.
    EXPECT_FLOAT_EQ(roll->angle(), 120.0f);
    EXPECT_FLOAT_EQ(roll->target(), 120.0f);
    // Slot 2 was built at about (1.73, 0, 1); a turn of the root by 120° carries it to (0, 0, -2).
    const Vector3 front = roll->transform()->GetChild(2)->position();
    EXPECT_NEAR(front.x, 0.0f, 1e-4f);
    EXPECT_NEAR(front.z, -2.0f, 1e-4f) << "slot 2 now stands where slot 0 stood";
    EXPECT_NEAR(Scale(2), 1.2f, 1e-4f);
    EXPECT_NEAR(Scale(0), 0.6f, 1e-4f);

    // The limit is the number of items, not of slots: index 4 has a slot on the carousel but no
    // item in it.
    EXPECT_THROW(roll->SnapTo(-1), std::out_of_range);
    EXPECT_THROW(roll->SnapTo(4), std::out_of_range) << "one past the last item is out of range too";
    try {
        roll->SnapTo(7);
        // Records the failure without leaving the test, so the check after the block still runs.
        ADD_FAILURE() << "expected an error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Index is out of range");
    }
    EXPECT_FLOAT_EQ(roll->angle(), 120.0f) << "a failed SnapTo changes nothing";
}

TEST_F(RollTest, SnapToBeforePreparationFails) {
    GameObject* idle = GameObject::Create("Idle");
    // Switched off before the component is added, so that it does not wake and stays unprepared.
    idle->SetActive(false);
    auto* early = idle->AddComponent<RollSelector>();
    try {
        early->SnapTo(0);
        FAIL() << "expected an error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Object is not initialized");
    }
}

TEST_F(RollTest, ADragTurnsTheCarouselAndTheReleaseSettlesOnTheNearestItem) {
    const std::vector<GameObject*> templates = Templates(6);
    roll->Setup(std::span<GameObject* const>(templates), [](int, GameObject*) {});
    std::string events;
    roll->onStart.Add([&events] { events += "start "; });
    roll->onStop.Add([&events] { events += "stop "; });
    roll->onTargetChanged.Add([&events](int i) { events += "target" + std::to_string(i) + " "; });

    const Vector2 at{270.0f, 480.0f};
    input.Down(at);
    // The last argument delays the event by that many frames: the press falls on frame 0, the
    // moves on frames 1 to 10 and the release on frame 11. Running 11 frames therefore covers
    // everything up to the last move.
    for (int i = 1; i <= 10; ++i) input.Move(at - Vector2(15.0f * static_cast<float>(i), 0.0f), 0, i);
    input.Up(at - Vector2(150.0f, 0.0f), 0, 11);
    Engine::RunFrames(11);
    // 150 px × 20 / 60 = 50°, with half a degree of tolerance.
    EXPECT_NEAR(roll->angle(), 150.0f * 20.0f / 60.0f, 0.5f) << "leftward drag: the angle grows by pixels × time × speed";
    Engine::RunFrames(1); // the release
    // 50° is past the half-way point at 30°, so item 1 is the target; it is reported between the
    // start and the stop.
    EXPECT_EQ(events, "start target1 stop ");
    EXPECT_FLOAT_EQ(roll->target(), 60.0f);
    Engine::RunFrames(180);
    EXPECT_NEAR(roll->angle(), 60.0f, 0.01f) << "eases to the item";

    input.Down(at);
    // 600 px to the right would take off 600 × 20 / 60 = 200° and lead from 60° to -140°, so the
    // lower end has to hold the angle at 0.
    for (int i = 1; i <= 60; ++i) input.Move(at + Vector2(10.0f * static_cast<float>(i), 0.0f), 0, i);
    Engine::RunFrames(61);
    EXPECT_EQ(roll->angle(), 0.0f) << "the turn stops at the range (0 .. 300)";
}

TEST_F(RollTest, APressOnABlockingColliderStartsNoDragAndItsReleaseNoStop) {
    const std::vector<GameObject*> templates = Templates(6);
    roll->Setup(std::span<GameObject* const>(templates), [](int, GameObject*) {});
    roll->_blockLayer = 1 << 5;
    int masks = 0;
    // The hook is static and its lambda refers to a local variable, so it has to be cleared before
    // the test returns. The masks are gathered with OR: the final value shows both that the hook
    // was asked and that no other layer was.
    RollSelector::BlockRaycast = [&masks](Vector3, Vector3 direction, int mask) {
        masks |= mask;
        return direction.z > 0.0f; // the camera looks along +z: everything is blocked
    };
    int starts = 0, stops = 0;
    roll->onStart.Add([&starts] { ++starts; });
    roll->onStop.Add([&stops] { ++stops; });
    input.Down({270.0f, 480.0f});
    // A free drag of 170 px would turn the carousel by about 57°, so the angle of 0 at the end is
    // a real result.
    input.Move({100.0f, 480.0f}, 0, 1);
    input.Up({100.0f, 480.0f}, 0, 2);
    Engine::RunFrames(3);
    RollSelector::BlockRaycast = nullptr;
    EXPECT_EQ(masks, 1 << 5);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(roll->angle(), 0.0f);
}

TEST_F(RollTest, ABoxOnTheBlockingLayerStopsThePressThroughThePhysicsRayCast) {
    const std::vector<GameObject*> templates = Templates(6);
    roll->Setup(std::span<GameObject* const>(templates), [](int, GameObject*) {});
    roll->_blockLayer = 1 << 5;
    auto* wall = GameObject::Create("wall");
    wall->layer = 5;
    // Half-way between the camera at z = -10 and the carousel's root, and wide enough to cover the
    // press. No hook is set in this test, so the physics query has to find it.
    wall->transform()->SetPosition({0.0f, 0.0f, -5.0f});
    wall->AddComponent<BoxCollider>()->size = {100.0f, 100.0f, 0.1f};
    int starts = 0;
    roll->onStart.Add([&starts] { ++starts; });
    input.Down({270.0f, 480.0f});
    input.Up({270.0f, 480.0f}, 0, 1);
    Engine::RunFrames(2);
    EXPECT_EQ(starts, 0) << "the wall takes the press";
    // Layer 2 is bit 2, outside the mask 1 << 5; the same press in the same place now gets
    // through.
    wall->layer = 2;
    input.Down({270.0f, 480.0f});
    input.Up({270.0f, 480.0f}, 0, 1);
    Engine::RunFrames(2);
    EXPECT_EQ(starts, 1) << "off the blocking layers it lets the press through";
}

// With fewer items than slots the turn ends at the last item: a long drag never brings an
// empty slot to the front.
TEST_F(RollTest, ALongDragStopsAtTheLastItem) {
    const std::vector<GameObject*> templates = Templates(4);
    roll->Setup(std::span<GameObject* const>(templates), [](int, GameObject*) {});
    std::vector<int> reported;
    roll->onTargetChanged.Add([&reported](int i) { reported.push_back(i); });
    // Starts far to the right so that 900 px of leftward travel still end at x = 100. Without the
    // limit that drag would turn 900 × 20 / 60 = 300°.
    const Vector2 at{1000.0f, 480.0f};
    input.Down(at);
    for (int i = 1; i <= 60; ++i) input.Move(at - Vector2(15.0f * static_cast<float>(i), 0.0f), 0, i);
    input.Up(at - Vector2(900.0f, 0.0f), 0, 61);
    Engine::RunFrames(61);
    EXPECT_FLOAT_EQ(roll->angle(), 180.0f) << "the range ends at item 3 (0 .. 180)";
    Engine::RunFrames(1);
    // A single report, sent on release: the items passed on the way are not announced.
    EXPECT_EQ(reported, (std::vector<int>{3}));
    EXPECT_FLOAT_EQ(roll->target(), 180.0f);
}
