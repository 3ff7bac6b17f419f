// Pointer events: clicks, groups, sorting, masks, enter/exit, triggers, pointer-over.
#include <string>
#include <vector>

#include "ui_fixture.h"

// Inside the fixture's namespace, Image names the interface image, not eng::Image.
namespace uitest {

// Screen points of canvas-local positions on the scaled canvas (factor 0.5).
static Vector2 At(float x, float y) { return {270.0f + x * 0.5f, 480.0f + y * 0.5f}; }

// PLAY spans x -320 to 320 and y -390 to -210 in canvas units. The first tap lands 20 units inside
// its right edge, the second 10 units outside it, which is 5 pixels at factor 0.5, so the test
// pins the edge closely as well as the click count.
TEST_F(UiTest, TapClicksTheButtonUnderThePointerOnce) {
    AddEventSystem();
    Canvas* canvas = MakeCanvas();
    int play = 0, other = 0;
    MakeButton("Play", canvas->transform(), {0.0f, -300.0f}, {640.0f, 180.0f}, &play);
    MakeButton("Other", canvas->transform(), {0.0f, 300.0f}, {640.0f, 180.0f}, &other);
    input.Tap(At(300.0f, -380.0f)); // inside PLAY, near its corner
    Engine::RunFrames(3);
    EXPECT_EQ(play, 1);
    EXPECT_EQ(other, 0);
    input.Tap(At(330.0f, -300.0f)); // just right of it
    Engine::RunFrames(3);
    EXPECT_EQ(play, 1);
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameObject) {
    AddEventSystem();
    Canvas* canvas = MakeCanvas();
    int a = 0, b = 0;
    MakeButton("A", canvas->transform(), {-250.0f, 0.0f}, {300.0f, 200.0f}, &a);
    Button* bb = MakeButton("B", canvas->transform(), {250.0f, 0.0f}, {300.0f, 200.0f}, &b);
    auto* rec = bb->gameObject()->AddComponent<Recorder>();

    // Down on A, up on B: neither clicks (B sees enter, and exit on the lift).
    input.Down(At(-250.0f, 0.0f));
    // The last two arguments are the finger and a frame offset: the press comes in the first
    // frame, the move one frame later and the lift two later, so the pointer is seen over B before
    // it goes up.
    input.Move(At(250.0f, 0.0f), 0, 1);
    input.Up(At(250.0f, 0.0f), 0, 2);
    Engine::RunFrames(4);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    // There is no 'd', 'u' or 'c' here: the press belongs to A, so the lift over B is not reported
    // to B as its own.
    EXPECT_EQ(rec->log, "ex");

    // Down on A, wander off and come back, up on A: a click.
    input.Down(At(-250.0f, 0.0f));
    input.Move(At(250.0f, 0.0f), 0, 1);
    // The finger comes back to (-260, 10), not to the pressed point (-250, 0). Both lie within A,
    // which spans x -400 to -100: the click depends on the object, not on the exact spot.
    input.Move(At(-260.0f, 10.0f), 0, 2);
    input.Up(At(-260.0f, 10.0f), 0, 3);
    Engine::RunFrames(5);
    EXPECT_EQ(a, 1);

    // Press and release inside one frame still clicks.
    rec->log.clear();
    // The log had to be emptied first, because the detour above passed over B and its letters
    // would stand before the ones compared below. Without offsets both events fall into one frame.
    input.Down(At(250.0f, 0.0f));
    input.Up(At(250.0f, 0.0f));
    Engine::RunFrames(2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(rec->log, "educx");
}

TEST_F(UiTest, NonInteractableButtonNeverClicks) {
    AddEventSystem();
    Canvas* canvas = MakeCanvas();
    int clicks = 0;
    Button* button = MakeButton("Claim", canvas->transform(), {0.0f, 0.0f}, {640.0f, 180.0f}, &clicks);
    button->SetInteractable(false);
    input.Tap(At(0.0f, 0.0f));
    Engine::RunFrames(3);
    EXPECT_EQ(clicks, 0);
    button->Press();
    EXPECT_EQ(clicks, 0) << "code presses obey interactable too";

    // A non-interactable group above has the same effect, and it still swallows the tap:
    // what lies under the button does not get it.
    button->SetInteractable(true);
    GameObject* holder = canvas->gameObject();
    // On the canvas's own object the group covers everything below it, while the button's own flag
    // stays true. That leaves the group as the one reason for the tap to fail.
    auto* group = holder->AddComponent<CanvasGroup>();
    group->interactable = false;
    input.Tap(At(0.0f, 0.0f));
    Engine::RunFrames(3);
    EXPECT_EQ(clicks, 0);
    group->interactable = true;
    input.Tap(At(0.0f, 0.0f));
    Engine::RunFrames(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, GroupThatDoesNotBlockRaycastsLetsTapsThrough) {
    AddEventSystem();
    Canvas* canvas = MakeCanvas();
    int under = 0;
    MakeButton("Under", canvas->transform(), {0.0f, 0.0f}, {400.0f, 400.0f}, &under);
    // A full-screen overlay drawn later (on top).
    RectTransform* overlay = MakeRect("Overlay", canvas->transform(), {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f},
                                      {0.0f, 0.0f}, {0.0f, 0.0f});
    overlay->gameObject()->AddComponent<Image>();
    auto* group = overlay->gameObject()->AddComponent<CanvasGroup>();

    input.Tap(At(0.0f, 0.0f));
    Engine::RunFrames(3);
    EXPECT_EQ(under, 0) << "a blocking overlay takes the tap";

    group->blocksRaycasts = false;
    input.Tap(At(0.0f, 0.0f));
    Engine::RunFrames(3);
    EXPECT_EQ(under, 1);

    // A child group that ignores its parents blocks again.
    RectTransform* badge = Centered("Badge", overlay, {0.0f, 0.0f}, {100.0f, 100.0f});
    badge->gameObject()->AddComponent<Image>();
    // Without this flag the badge would take over blocksRaycasts = false from the overlay's group
    // and let the pointer through. Cutting the chain leaves its own group's default, which blocks.
    badge->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_EQ(HitAt(At(0.0f, 0.0f)), badge->gameObject());
    // x = 150 is outside the badge (-50 to 50) but inside Under (-200 to 200), so the overlay
    // itself must still let the pointer through.
    EXPECT_EQ(HitAt(At(150.0f, 0.0f))->name(), "Under");
}

TEST_F(UiTest, RaycastsSkipWhatCannotBeHitAndPreferTheTopmost) {
    // Created first but sorted above: the higher canvas wins where they overlap.
    Canvas* high = MakeCanvas("High", 5);
    // No event system is added: HitAt calls RaycastScreen directly, so the changes below are
    // probed at once, without running frames. Made after High, this canvas would win if creation
    // order decided.
    Canvas* low = MakeCanvas("Low", 0);
    RectTransform* popup = Centered("Popup", high->transform(), {0.0f, 0.0f}, {300.0f, 300.0f});
    popup->gameObject()->AddComponent<Image>();
    RectTransform* back = Centered("Back", low->transform(), {0.0f, 0.0f}, {600.0f, 600.0f});
    back->gameObject()->AddComponent<Image>();
    // At x = 200 the popup (-150 to 150) is out of the way, so that probe compares two siblings of
    // one canvas: Front spans 150 to 250 and Back -300 to 300.
    RectTransform* front = Centered("Front", low->transform(), {200.0f, 0.0f}, {100.0f, 100.0f});
    auto* frontImage = front->gameObject()->AddComponent<Image>();
    EXPECT_EQ(HitAt(At(0.0f, 0.0f)), popup->gameObject());
    EXPECT_EQ(HitAt(At(200.0f, 0.0f)), front->gameObject()) << "later sibling on top";
    frontImage->raycastTarget = false;
    EXPECT_EQ(HitAt(At(200.0f, 0.0f)), back->gameObject());
    frontImage->raycastTarget = true;
    front->gameObject()->SetActive(false);
    EXPECT_EQ(HitAt(At(200.0f, 0.0f)), back->gameObject());
    high->sortingOrder = -1;
    EXPECT_EQ(HitAt(At(0.0f, 0.0f)), back->gameObject());
    high->SetEnabled(false);
    low->gameObject()->SetActive(false);
    EXPECT_EQ(HitAt(At(0.0f, 0.0f)), nullptr);

    // A mask cuts the hits of its descendants to its rectangle.
    low->gameObject()->SetActive(true);
    RectTransform* view = Centered("View", low->transform(), {0.0f, -500.0f}, {200.0f, 100.0f});
    // The view has no Image, so it is no target itself, and at y = -500 the probes are well below
    // Back, whose lower edge is -300. A probe that the mask cuts off therefore finds nothing.
    view->gameObject()->AddComponent<RectMask2D>();
    RectTransform* item = Centered("Item", view, {150.0f, 0.0f}, {200.0f, 100.0f});
    item->gameObject()->AddComponent<Image>();
    // Item spans x 50 to 250 and the view -100 to 100, so 50 to 100 is left to hit: 60 is in it,
    // while 150 is on the item but cut away.
    EXPECT_EQ(HitAt(At(60.0f, -500.0f)), item->gameObject());
    EXPECT_EQ(HitAt(At(150.0f, -500.0f)), nullptr) << "outside the mask";
}

TEST_F(UiTest, EventTriggerSeesEnterDownUpClickExitInOrder) {
    AddEventSystem();
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = Centered("Target", canvas->transform(), {0.0f, 0.0f}, {200.0f, 200.0f});
    rt->gameObject()->AddComponent<Image>();
    auto* trigger = rt->gameObject()->AddComponent<EventTrigger>();
    std::string log;
    const std::pair<EventTriggerType, char> kinds[] = {
        {EventTriggerType::PointerEnter, 'e'}, {EventTriggerType::PointerDown, 'd'},
        {EventTriggerType::PointerUp, 'u'},    {EventTriggerType::PointerClick, 'c'},
        {EventTriggerType::PointerExit, 'x'},
    };
    // letter is copied because the loop variable is gone when the events arrive; log is taken by
    // reference and must stay alive while frames run.
    for (auto [type, letter] : kinds) trigger->AddListener(type, [&log, letter](PointerEventData&) { log += letter; });
    // Events bubble from a child without handlers to the trigger.
    RectTransform* child = Centered("Label", rt, {0.0f, 0.0f}, {50.0f, 50.0f});
    // The label's image is the topmost hit at the centre, so the tap reaches the trigger by
    // bubbling up from it.
    child->gameObject()->AddComponent<Image>();
    input.Tap(At(0.0f, 0.0f));
    Engine::RunFrames(3);
    EXPECT_EQ(log, "educx");
}

TEST_F(UiTest, PointerOverGameObjectFollowsTheTouch) {
    EventSystem* es = AddEventSystem();
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = Centered("Panel", canvas->transform(), {0.0f, 0.0f}, {400.0f, 400.0f});
    panel->gameObject()->AddComponent<Image>();
    input.Down(At(0.0f, 0.0f));
    Engine::Step();
    EXPECT_TRUE(es->IsPointerOverGameObject());
    EXPECT_TRUE(es->IsPointerOverGameObject(0));
    EXPECT_FALSE(es->IsPointerOverGameObject(3)) << "no such finger";
    input.Move(At(0.0f, 700.0f));
    Engine::Step();
    EXPECT_FALSE(es->IsPointerOverGameObject());
    // Finger 0 still rests outside the panel, so the answer for finger 3 must come from its own
    // position.
    input.Down(At(10.0f, 0.0f), 3);
    Engine::Step();
    EXPECT_TRUE(es->IsPointerOverGameObject(3));
    EXPECT_EQ(EventSystem::current(), es);
}

TEST_F(UiTest, ToggleFlipsOnClickAndShowsItsMarkWhileOn) {
    AddEventSystem();
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = Centered("Sound", canvas->transform(), {0.0f, 0.0f}, {200.0f, 100.0f});
    rt->gameObject()->AddComponent<Image>();
    RectTransform* mark = Centered("Mark", rt, {0.0f, 0.0f}, {50.0f, 50.0f});
    auto* markImage = mark->gameObject()->AddComponent<Image>();
    markImage->raycastTarget = false;
    auto* toggle = rt->gameObject()->AddComponent<Toggle>();
    toggle->graphic = markImage;
    std::vector<bool> seen;
    toggle->onValueChanged.Add([&seen](bool on) { seen.push_back(on); });
    // The listener is already attached, so this set must be silent: the list compared below starts
    // with the false of the first tap and has no true before it.
    toggle->SetIsOn(true, false);
    input.Tap(At(0.0f, 0.0f));
    Engine::RunFrames(3);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(markImage->enabled());
    input.Tap(At(0.0f, 0.0f));
    Engine::RunFrames(3);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(markImage->enabled());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    toggle->SetIsOn(false, false);
    EXPECT_EQ(seen.size(), 2u) << "a silent set raises nothing";
}

TEST_F(UiTest, DestroyingThePressedObjectMidPressIsSafe) {
    AddEventSystem();
    Canvas* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton("Gone", canvas->transform(), {0.0f, 0.0f}, {300.0f, 300.0f}, &clicks);
    input.Down(At(0.0f, 0.0f));
    Engine::Step();
    Object::Destroy(b->gameObject());
    // This frame passes with the finger still down, so the lift below comes after the pressed
    // object is gone. b must not be used from here on.
    Engine::Step();
    input.Up(At(0.0f, 0.0f));
    Engine::RunFrames(2);
    EXPECT_EQ(clicks, 0);
}

} // namespace uitest
