// The controller's focus over the buttons: spatial moves, A pressing like a tap, popups
// keeping the focus inside, the ring's showing and hiding, and its drawing.
#include "tests/engine/ui_fixture.h"

#include "engine/input/gamepad.h"

namespace uitest {

namespace {

// A menu in reference pixels: a gear top-left, a wide PLAY, a row of three under it.
class FocusTest : public UiTest {
protected:
    // The base SetUp must run first, as it starts the engine and installs the scripted input used
    // here. PLAY is the largest button by area (640 × 180 against 170 × 170 and 130 × 130), which
    // makes it the first focus. The frame at the end lets the attached pad be taken in before a
    // test presses anything.
    void SetUp() override {
        UiTest::SetUp();
        events = AddEventSystem();
        Transform* root = MakeCanvas("Menu")->transform();
        gear = MakeButton("Gear", root, {-400.0f, 800.0f}, {130.0f, 130.0f}, nullptr);
        play = MakeButton("Play", root, {0.0f, -300.0f}, {640.0f, 180.0f}, &playClicks);
        left = MakeButton("Left", root, {-200.0f, -530.0f}, {170.0f, 170.0f}, nullptr);
        middle = MakeButton("Middle", root, {0.0f, -530.0f}, {170.0f, 170.0f}, nullptr);
        right = MakeButton("Right", root, {200.0f, -530.0f}, {170.0f, 170.0f}, nullptr);
        input.PadAttach(true);
        Engine::RunFrames(1);
    }
    FocusNavigator& focus() { return events->focus(); }
    GameObject* Focused() { return focus().focused(); }
    void Press(GamepadButton b, int frames = 2) {
        input.PadButton(b);
        Engine::RunFrames(frames);
    }
    // A popup over the menu: a dim that takes every tap, OK and Cancel.
    GameObject* OpenPopup() {
        Transform* root = MakeCanvas("Popup", 10)->transform();
        MakeRect("Dim", root, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f})
            ->gameObject()->AddComponent<Image>();
        // OK is slightly wider than Cancel (340 against 330) at the same height, so the choice of
        // the largest button has one answer.
        ok = MakeButton("OK", root, {190.0f, 0.0f}, {340.0f, 150.0f}, nullptr);
        cancel = MakeButton("Cancel", root, {-190.0f, 0.0f}, {330.0f, 150.0f}, nullptr);
        Engine::RunFrames(1);
        return root->gameObject();
    }

    EventSystem* events = nullptr;
    Button *gear = nullptr, *play = nullptr, *left = nullptr, *middle = nullptr, *right = nullptr;
    Button *ok = nullptr, *cancel = nullptr;
    int playClicks = 0;
};

} // namespace

TEST_F(FocusTest, TheFirstPressShowsTheRingOnTheLargestButtonThenMovesGoToTheNearestInThatDirection) {
    EXPECT_FALSE(focus().ringVisible());
    Press(GamepadButton::DpadDown);
    ASSERT_TRUE(focus().ringVisible());
    EXPECT_EQ(Focused(), play->gameObject()) << "showing the ring does not move it";

    // Each step starts where the last one ended, so the order matters. From PLAY at (0, -300),
    // down finds Middle at (0, -530), right finds Right at x = 200, and a second right stays
    // there, since no button lies further that way and the focus does not wrap around.
    const std::pair<GamepadButton, Button*> path[] = {
        {GamepadButton::DpadDown, middle}, {GamepadButton::DpadRight, right}, {GamepadButton::DpadRight, right},
        {GamepadButton::DpadLeft, middle}, {GamepadButton::DpadLeft, left},   {GamepadButton::DpadUp, play},
        {GamepadButton::DpadUp, gear},     {GamepadButton::DpadDown, play},
    };
    for (const auto& [button, lands] : path) {
        Press(button);
        EXPECT_EQ(Focused(), lands->gameObject()) << "after " << static_cast<int>(button) << " expected " << lands->gameObject()->name();
    }

    // A disabled button is passed over.
    middle->SetInteractable(false);
    Press(GamepadButton::DpadDown);
    EXPECT_NE(Focused(), middle->gameObject());
}

TEST_F(FocusTest, AHeldDirectionRepeatsAfterADelay) {
    Press(GamepadButton::DpadDown);
    Press(GamepadButton::DpadDown);
    Press(GamepadButton::DpadLeft);
    ASSERT_EQ(Focused(), left->gameObject());
    // The down event is pushed without its up, so the D-pad stays held for the rest of the test.
    // The first move comes at once with the press; the delay applies to the repeat.
    input.Push({InputEvent::Kind::PadButtonDown, 0, {}, KeyCode::None, 0, GamepadButton::DpadRight});
    Engine::RunFrames(1);
    EXPECT_EQ(Focused(), middle->gameObject());
    Engine::RunFrames(20); // 0.33 s: inside the delay
    EXPECT_EQ(Focused(), middle->gameObject());
    // By 26 frames after the first move, about 0.43 s, the repeat has come. Right is the end of
    // the row, so a further repeat would leave the focus there as well.
    Engine::RunFrames(6);
    EXPECT_EQ(Focused(), right->gameObject());
}

TEST_F(FocusTest, APressesTheFocusedButtonLikeATap) {
    Press(GamepadButton::DpadDown);
    ASSERT_EQ(Focused(), play->gameObject());
    input.Push({InputEvent::Kind::PadButtonDown, 0, {}, KeyCode::None, 0, GamepadButton::A});
    Engine::RunFrames(3);
    EXPECT_EQ(play->currentState(), SelectionState::Pressed) << "the face goes down while A is held";
    EXPECT_EQ(playClicks, 0);
    input.Push({InputEvent::Kind::PadButtonUp, 0, {}, KeyCode::None, 0, GamepadButton::A});
    Engine::RunFrames(1);
    EXPECT_EQ(playClicks, 1);
    EXPECT_NE(play->currentState(), SelectionState::Pressed);

    // Moving away while A is held lets go without a click.
    input.Push({InputEvent::Kind::PadButtonDown, 0, {}, KeyCode::None, 0, GamepadButton::A});
    Engine::RunFrames(1);
    // The focus goes from PLAY to Middle while A is down, which drops PLAY's press, so the up
    // event that follows does not click it.
    Press(GamepadButton::DpadDown);
    input.Push({InputEvent::Kind::PadButtonUp, 0, {}, KeyCode::None, 0, GamepadButton::A});
    Engine::RunFrames(1);
    EXPECT_EQ(playClicks, 1);
    EXPECT_NE(play->currentState(), SelectionState::Pressed);
}

TEST_F(FocusTest, APopupKeepsTheFocusInsideAndClosingItReturnsTheFocus) {
    Press(GamepadButton::DpadDown);
    Press(GamepadButton::DpadDown);
    ASSERT_EQ(Focused(), middle->gameObject());
    GameObject* popup = OpenPopup();
    EXPECT_EQ(Focused(), ok->gameObject()) << "the popup's largest button";
    // OK and Cancel share y = 0, so neither lies above or below the other, and the menu buttons
    // that do are covered by the dim. The focus must stay put both times.
    for (GamepadButton b : {GamepadButton::DpadDown, GamepadButton::DpadUp}) {
        Press(b);
        EXPECT_EQ(Focused(), ok->gameObject()) << "nothing under the dim is reachable";
    }
    Press(GamepadButton::DpadLeft);
    EXPECT_EQ(Focused(), cancel->gameObject());
    // This hides the whole popup canvas. The focus goes back to Middle, where it was before, and
    // not to PLAY, which a fresh choice of the largest button would give.
    popup->SetActive(false);
    Engine::RunFrames(1);
    EXPECT_EQ(Focused(), middle->gameObject());
}

TEST_F(FocusTest, ATouchHidesTheRingAndWhereTheStickAimsItLeavesTheFocus) {
    // Without the virtual pointer the stick navigates.
    input.PadAxis(GamepadAxis::LeftY, -1.0f);
    // Centring the stick between the pushes makes them two separate moves: the first shows the
    // ring on PLAY, the second goes down to Middle. Held throughout, it would count as one push
    // until the repeat delay.
    input.PadAxis(GamepadAxis::LeftY, 0.0f, 1);
    input.PadAxis(GamepadAxis::LeftY, -1.0f, 2);
    input.PadAxis(GamepadAxis::LeftY, 0.0f, 3);
    Engine::RunFrames(4);
    ASSERT_TRUE(focus().ringVisible());
    EXPECT_EQ(Focused(), middle->gameObject());

    input.Tap({10.0f, 10.0f});
    Engine::RunFrames(2);
    EXPECT_FALSE(focus().ringVisible());

    // Where the stick aims, the D-pad brings the ring back and A presses; aiming hides it
    // and gives A back to the pointer.
    VirtualPointer::SetEnabled(true);
    Press(GamepadButton::DpadDown);
    ASSERT_TRUE(focus().ringVisible());
    Press(GamepadButton::A);
    EXPECT_FALSE(Input::GetMouseButton(0)) << "A pressed the button, not the pointer";
    input.PadAxis(GamepadAxis::LeftX, 1.0f);
    input.PadAxis(GamepadAxis::LeftX, 0.0f, 2);
    Engine::RunFrames(3);
    EXPECT_FALSE(focus().ringVisible());
    input.Push({InputEvent::Kind::PadButtonDown, 0, {}, KeyCode::None, 0, GamepadButton::A});
    Engine::RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButton(0)) << "A holds the pointer again";
    EXPECT_FALSE(focus().ringVisible());
}

TEST_F(FocusTest, MovingToACardScrolledOutOfItsStripScrollsItIn) {
    // A strip 500 wide above PLAY showing two of its five cards.
    Transform* root = MakeCanvas("Strips", 5)->transform();
    RectTransform* strip = Centered("Strip", root, {0.0f, 300.0f}, {500.0f, 200.0f});
    strip->gameObject()->AddComponent<Image>();
    strip->gameObject()->AddComponent<RectMask2D>();
    // Anchor and pivot are at the left edge, so anchoredPosition.x is 0 at the start and goes
    // negative as later cards come in. Content 1100 wide in a strip 500 wide leaves 600 to scroll.
    RectTransform* content = MakeRect("Content", strip->transform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f},
                                      {0.0f, 0.0f}, {1100.0f, 200.0f});
    auto* scroll = strip->gameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->vertical = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    std::vector<Button*> cards;
    for (int i = 0; i < 5; ++i)
        cards.push_back(MakeButton("Card", content->transform(), {0.0f, 0.0f}, {180.0f, 180.0f}, nullptr));
    // MakeButton centres its rect, so the cards are re-anchored to the content's left edge here.
    // Card 1 spans 240 to 420 and is in view; card 2 spans 460 to 640 and is cut at 500.
    for (int i = 0; i < 5; ++i)
        RectTransform::Of(cards[static_cast<size_t>(i)]->transform())
            ->SetLayout({0.0f, 0.5f}, {0.0f, 0.5f}, {0.5f, 0.5f}, {110.0f + 220.0f * static_cast<float>(i), 0.0f}, {180.0f, 180.0f});
    Engine::RunFrames(1);

    Press(GamepadButton::DpadDown);
    Press(GamepadButton::DpadUp);
    // Card 1 is centred at x = -250 + 330 = 80 on the canvas, nearer to PLAY's 0 than card 0 at
    // -140.
    ASSERT_EQ(Focused(), cards[1]->gameObject());
    for (size_t i = 2; i < 5; ++i) {
        Press(GamepadButton::DpadRight);
        EXPECT_EQ(Focused(), cards[i]->gameObject()) << "card " << i << " was scrolled in and kept";
        const Rect card = RectTransform::Of(cards[i]->transform())->worldRect();
        EXPECT_LE(card.xMax(), strip->worldRect().xMax() + 0.5f);
    }
    // Card 4 ends at 990 + 90 = 1080, so bringing it inside 500 takes a shift of about 580, within
    // the 600 that clamping allows.
    EXPECT_LT(content->anchoredPosition().x, -500.0f);
    Press(GamepadButton::DpadRight);
    EXPECT_EQ(Focused(), cards[4]->gameObject()) << "nothing past the last card";
    scroll->gameObject()->SetActive(false);
    Press(GamepadButton::DpadLeft);
    EXPECT_NE(Focused(), cards[3]->gameObject()) << "a hidden view scrolls nothing in";
}

TEST_F(FocusTest, TheRingIsDrawnAroundTheFocusOverEveryCanvas) {
    DrawList list;
    UiRenderer::BuildDrawList(list);
    const size_t plain = list.commands.size();
    Press(GamepadButton::DpadDown);
    // The same list is passed again, and plain + 2 holds because the build starts it afresh
    // instead of appending to the old commands.
    UiRenderer::BuildDrawList(list);
    ASSERT_EQ(list.commands.size(), plain + 2) << "the band and its edge";
    const Rect button = RectTransform::Of(play->transform())->worldRect();
    // The extra commands stand at the end of the list, after those of the canvases, which is what
    // puts the ring on top. Both must reach past PLAY's left and right edges.
    for (size_t i = plain; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        EXPECT_EQ(c.kind, DrawKind::Rect);
        EXPECT_EQ(c.color.a, 0.0f) << "an outline only: the button shows through";
        EXPECT_GT(c.style.outlineWidth, 0.0f);
        EXPECT_LT(c.rect.x, button.x);
        EXPECT_GT(c.rect.xMax(), button.xMax());
    }
}

} // namespace uitest
