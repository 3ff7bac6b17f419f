// ScrollRect: dragging, velocity, inertia, elastic edges, normalised position, and the
// drag events other components on its object receive.
#include <cmath>
#include <string>

#include "ui_fixture.h"

// Inside the fixture's namespace, Image names the interface image, not eng::Image.
namespace uitest {

namespace {

// An unscaled canvas (canvas units = pixels) with a 400×200 viewport in the middle of
// the screen (x 70..470, y 380..580) and a 4000×200 content starting at its left edge.
class ScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        AddEventSystem();
        Canvas* canvas = MakeCanvas("Canvas", 0, false);
        view = Centered("Scroll", canvas->transform(), {0.0f, 0.0f}, {400.0f, 200.0f});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<RectMask2D>();
        content = MakeRect("Content", view, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {4000.0f, 200.0f});
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->vertical = false;
    }
    // Press at x, then move by dx per frame for n frames, then lift.
    void Drag(float x, float dx, int n) {
        input.Down({x, 480.0f});
        for (int i = 1; i <= n; ++i) input.Move({x + dx * static_cast<float>(i), 480.0f}, 0, i);
        input.Up({x + dx * static_cast<float>(n), 480.0f}, 0, n + 1);
    }

    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
};

} // namespace

TEST_F(ScrollTest, DragMovesContentAndInertiaDecaysAtTheDecelerationRate) {
    Drag(300.0f, -30.0f, 10);
    Engine::RunFrames(6);
    EXPECT_TRUE(scroll->dragging());
    EXPECT_LT(scroll->velocity().x, -500.0f) << "about -1800 px/s while dragging";
    EXPECT_EQ(scroll->velocity().y, 0.0f);
    Engine::RunFrames(6); // the rest of the drag and the release
    EXPECT_FALSE(scroll->dragging());
    // The first move only crosses the drag threshold; the next nine move the content.
    EXPECT_NEAR(content->anchoredPosition().x, -270.0f, 31.0f);

    const float v0 = scroll->velocity().x;
    const float x0 = content->anchoredPosition().x;
    ASSERT_LT(v0, -1000.0f);
    Engine::RunFrames(60); // one second
    const float v1 = scroll->velocity().x;
    EXPECT_NEAR(v1 / v0, 0.135f, 0.005f);
    EXPECT_LT(content->anchoredPosition().x, x0 - 0.3f * std::fabs(v0)) << "coasts on after the release";

    Engine::RunFrames(600);
    EXPECT_EQ(scroll->velocity().x, 0.0f) << "stops once below 1 px/s";
    const float rest = content->anchoredPosition().x;
    Engine::RunFrames(10);
    EXPECT_EQ(content->anchoredPosition().x, rest);
}

TEST_F(ScrollTest, NormalizedPositionMapsTheHiddenLength) {
    Engine::Step();
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.0f, 1e-4f);
    scroll->SetVelocity({-500.0f, 0.0f});
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition().x, -1800.0f, 0.01f); // half of 4000 − 400
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-4f);
    EXPECT_EQ(scroll->velocity().x, 0.0f) << "setting the position stops the motion";
    scroll->SetHorizontalNormalizedPosition(1.0f);
    EXPECT_NEAR(content->anchoredPosition().x, -3600.0f, 0.01f);
    // The value reaches listeners after the frame's late update.
    Vector2 seen(-1.0f);
    scroll->onValueChanged.Add([&seen](Vector2 v) { seen = v; });
    scroll->SetHorizontalNormalizedPosition(0.25f);
    Engine::Step();
    EXPECT_NEAR(seen.x, 0.25f, 1e-4f);
}

TEST_F(ScrollTest, ElasticEdgeResistsAndSpringsBackWhileClampedStops) {
    Drag(200.0f, 30.0f, 8); // pulls the content right, past its left end
    Engine::RunFrames(9);
    const float pulled = content->anchoredPosition().x;
    EXPECT_GT(pulled, 0.0f);
    EXPECT_LT(pulled, 150.0f) << "rubber-banded well below the 210 px dragged";
    Engine::RunFrames(90);
    EXPECT_NEAR(content->anchoredPosition().x, 0.0f, 1.0f);

    scroll->movementType = ScrollRect::MovementType::Clamped;
    Drag(200.0f, 30.0f, 8);
    Engine::RunFrames(10);
    EXPECT_NEAR(content->anchoredPosition().x, 0.0f, 0.01f);
}

TEST_F(ScrollTest, OtherComponentsOnTheObjectReceiveTheDragAndItsEnd) {
    auto* trigger = view->gameObject()->AddComponent<EventTrigger>();
    int drags = 0;
    float velocityAtEnd = 0.0f;
    trigger->AddListener(EventTriggerType::Drag, [&drags](PointerEventData&) { ++drags; });
    trigger->AddListener(EventTriggerType::EndDrag,
                         [&velocityAtEnd, this](PointerEventData&) { velocityAtEnd = scroll->velocity().x; });
    int ended = 0;
    scroll->onEndDrag.Add([&ended](PointerEventData&) { ++ended; });
    Drag(300.0f, -25.0f, 6);
    Engine::RunFrames(9);
    EXPECT_EQ(drags, 6);
    EXPECT_EQ(ended, 1);
    EXPECT_LT(velocityAtEnd, 0.0f) << "the fling's velocity is readable when the drag ends";
}

TEST_F(ScrollTest, ButtonInTheContentClicksOnTapButNotWhenDragged) {
    int clicks = 0;
    RectTransform* cell = MakeRect("Cell", content, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {50.0f, 0.0f},
                                   {100.0f, 100.0f}); // screen x 120..220
    cell->gameObject()->AddComponent<Image>();
    cell->gameObject()->AddComponent<Button>()->onClick.Add([&clicks] { ++clicks; });
    input.Tap({170.0f, 480.0f});
    Engine::RunFrames(3);
    EXPECT_EQ(clicks, 1);

    Drag(170.0f, -20.0f, 5);
    Engine::RunFrames(8);
    EXPECT_EQ(clicks, 1) << "the drag went to the scroll view";
    EXPECT_LT(content->anchoredPosition().x, -50.0f);
}

} // namespace uitest
