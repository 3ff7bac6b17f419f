// ScrollRectSnap: measuring the entries, the first snap, flings, drags that stop a snap,
// and the nearest-entry search.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "gameplay/scroll_rect_snap.h"

using Tessary::HyperCasual::ScrollRectSnap;
using namespace eng;
using namespace eng::ui;


namespace {

// An unscaled canvas with a 400×200 list in the middle of the 540×960 screen (x 70..470,
// y 380..580): five 400-wide entries in a 2000-wide content, so entry i is centred at the
// normalised position i / 4. A sixth, inactive entry is not counted.
class SnapTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        Engine::SetInputSource(&input);
        Screen::SetSize(540, 960);
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* canvasObj = GameObject::Create<RectTransform>("Canvas");
        canvasObj->AddComponent<Canvas>();
        Canvas::ForceUpdateCanvases();
        auto* list = Rect("List", canvasObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {400.0f, 200.0f});
        list->gameObject()->AddComponent<eng::ui::Image>();
        list->gameObject()->AddComponent<RectMask2D>();
        auto* viewport = Rect("Viewport", list, {0.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
        viewport->SetStretch();
        content = Rect("Content", viewport, {0.0f, 0.5f}, {0.0f, 0.5f}, {2000.0f, 200.0f});
        for (int i = 0; i < 6; ++i) {
            auto* entry = Rect("Entry", content, {0.0f, 0.5f}, {0.0f, 0.5f}, {400.0f, 200.0f});
            entry->SetAnchoredPosition({400.0f * static_cast<float>(i), 0.0f});
            if (i == 5) entry->gameObject()->SetActive(false);
        }
        scroll = list->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->viewport = viewport;
        scroll->vertical = false;
        scroll->inertia = false; // the snap turns it on
        snap = list->gameObject()->AddComponent<ScrollRectSnap>();
        snap->snapSpeed = 10.0f;
        snap->inertiaCutoffMagnitude = 400.0f;
        Engine::Step();
    }
    void TearDown() override { Engine::Shutdown(); }

    static RectTransform* Rect(const char* name, Transform* parent, Vector2 anchor, Vector2 pivot, Vector2 size) {
        auto* rt = RectTransform::Of(GameObject::Create<RectTransform>(name, parent)->transform());
        rt->SetLayout(anchor, anchor, pivot, {0.0f, 0.0f}, size);
        return rt;
    }
    // Measures the entries and settles on entry `at`.
    void Ready(int at) {
        snap->ProcessTo(0);
        Engine::RunFrames(90);
        if (at != 0) {
            scroll->SetHorizontalNormalizedPosition(0.25f * static_cast<float>(at));
            Engine::Step();
        }
    }
    // Press in the list, move by dx per frame for n frames, lift the frame after.
    void Swipe(float dx, int n) {
        const Vector2 start{270.0f, 480.0f};
        input.Down(start);
        for (int i = 1; i <= n; ++i) input.Move(start + Vector2(dx * static_cast<float>(i), 0.0f), 0, i);
        input.Up(start + Vector2(dx * static_cast<float>(n), 0.0f), 0, n + 1);
        Engine::RunFrames(n + 2);
    }
    float Position() const { return scroll->horizontalNormalizedPosition(); }

    ScriptedInputSource input;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    ScrollRectSnap* snap = nullptr;
};

} // namespace

TEST_F(SnapTest, TheFirstProcessToMeasuresTheActiveEntriesNudgesTheViewAndSnaps) {
    EXPECT_TRUE(scroll->inertia) << "the snap turns inertia on when it starts";
    snap->ProcessTo(0);
    EXPECT_EQ(snap->points, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(snap->screens, 5);
    EXPECT_FLOAT_EQ(snap->stepSize, 0.25f);
    EXPECT_FALSE(snap->_didRun);
    Engine::RunFrames(2);
    ASSERT_TRUE(snap->_didRun);
    EXPECT_NEAR(Position(), 0.0001f, 2e-5f) << "inside the 0..1 window, so the snap runs";
    EXPECT_TRUE(snap->LerpH);
    EXPECT_EQ(snap->targetH, 0.0f);
    Engine::RunFrames(60);
    EXPECT_FALSE(snap->LerpH) << "the snap ends";
    EXPECT_NEAR(Position(), 0.0f, 1e-6f);
}

TEST_F(SnapTest, LaterCallsSnapAtOnceEvenFromTheEnds) {
    Ready(0);
    snap->ProcessTo(3);
    EXPECT_TRUE(snap->LerpH) << "the view rests exactly at 0, yet it goes to the entry asked for";
    Engine::RunFrames(90);
    EXPECT_NEAR(Position(), 0.75f, 1e-6f);
    EXPECT_FALSE(snap->LerpH);
    snap->ProcessTo(9);
    Engine::RunFrames(90);
    EXPECT_NEAR(Position(), 1.0f, 1e-6f) << "an index past the end goes to the last entry";
}

TEST_F(SnapTest, AFastFlingOnTheSameEntryMovesOneEntryTheWayOfTheFling) {
    // Releasing on the entry the drag started from: the velocity decides.
    struct Case {
        float velocityX;
        float cutoff;
        int expected;
    };
    const Case cases[] = {
        {-900.0f, 400.0f, 3}, // content moving left: towards the next entry
        {900.0f, 400.0f, 1},  // moving right: back one
        {0.8f, 0.5f, 1},      // any rightward fling above the cutoff goes back, however slow
        {-300.0f, 400.0f, 2}, // below the cutoff: stays
    };
    for (const Case& c : cases) {
        Ready(2);
        snap->inertiaCutoffMagnitude = c.cutoff;
        int reported = -1;
        const int id = snap->OnTargetChanged.Add([&reported](int a) { reported = a; });
        snap->OnDragEvent();
        EXPECT_EQ(snap->dragStartNearest, 2);
        scroll->SetVelocity({c.velocityX, 0.0f});
        snap->OnDragEnd();
        EXPECT_EQ(reported, c.expected) << c.velocityX;
        EXPECT_FLOAT_EQ(snap->targetH, 0.25f * static_cast<float>(c.expected)) << c.velocityX;
        snap->OnTargetChanged.Remove(id);
    }
}

TEST_F(SnapTest, ASwipeLeftEndsCentredOnTheNextEntry) {
    Ready(0);
    int reported = -1;
    snap->OnTargetChanged.Add([&reported](int a) { reported = a; });
    Swipe(-15.0f, 6); // 90 px: still nearest to entry 0, but fast
    EXPECT_EQ(reported, 1);
    Engine::RunFrames(90);
    EXPECT_NEAR(Position(), 0.25f, 1e-6f);
    EXPECT_FALSE(snap->LerpH);
}

TEST_F(SnapTest, ASlowDragSnapsToTheNearestEntry) {
    Ready(1);
    Swipe(-4.0f, 60); // 240 px over a second: past the half-way point to entry 2
    Engine::RunFrames(120);
    EXPECT_NEAR(Position(), 0.5f, 1e-6f);
}

TEST_F(SnapTest, StartingADragStopsARunningSnapAtOnce) {
    Ready(0);
    snap->ProcessTo(4);
    Engine::RunFrames(3);
    ASSERT_TRUE(snap->LerpH);
    input.Down({270.0f, 480.0f});
    input.Move({250.0f, 480.0f}, 0, 1);
    Engine::RunFrames(2);
    EXPECT_FALSE(snap->LerpH);
    EXPECT_FALSE(snap->dragInit) << "the drag remembers where it started";
    const float held = Position();
    input.Move({250.0f, 480.0f}, 0, 0);
    Engine::RunFrames(5);
    EXPECT_NEAR(Position(), held, 1e-4f) << "the finger holds the list; the snap does not pull it";
}

TEST_F(SnapTest, FindNearestPicksTheClosestAndTheFirstOfEquals) {
    const std::vector<float> points = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.3f, points), 1);
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.375f, points), 1) << "half way: the first";
    EXPECT_EQ(ScrollRectSnap::FindNearest(-2.0f, points), 0);
    EXPECT_EQ(ScrollRectSnap::FindNearest(7.0f, points), 4);
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.6f, {}), 0);
}
