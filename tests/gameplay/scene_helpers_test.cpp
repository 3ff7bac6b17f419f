// The scene helpers driven through the engine's lifecycle: where anchors and followers put
// their objects, what the matchers copy, the random pickers' ranges and empty lists, and
// the environment changers' wait for their scene.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/ui.h"
#include "gameplay/button_animation_match.h"
#include "gameplay/camera_helpers.h"
#include "gameplay/environment_changers.h"
#include "gameplay/helpers.h"
#include "gameplay/jitter.h"
#include "gameplay/match_helpers.h"
#include "gameplay/pointer_handler.h"
#include "gameplay/random_helpers.h"
#include "gameplay/screen_anchor.h"
#include "gameplay/simple_follow.h"

using namespace Tessary::HyperCasual::Gameplay;
using eng::Vector2;
using eng::Vector3;

namespace {

// Gives each test a fresh engine and a scripted finger. Components are usually made asleep through
// Make and woken by Frames, so a test can fill their fields before their first callback.
class SceneHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the random pickers draw the same sequence on each run, so tests that
        // wait for every option to come up do not vary.
        eng::Engine::Init({.seed = 7});
        eng::Engine::SetInputSource(&input);
        // The expected screen points in the anchor tests follow from this size.
        eng::RenderSystem::SetScreenSize(540, 960);
    }
    void TearDown() override {
        // The source belongs to the fixture, so the engine lets go of it before shutting down.
        eng::Engine::SetInputSource(nullptr);
        eng::Engine::Shutdown();
    }

    // A main camera at (0, 1, -10) looking along +Z.
    eng::SceneCamera* MakeCamera(const char* name = "Main Camera") {
        eng::GameObject* go = eng::GameObject::Create(name);
        go->tag = "MainCamera";
        go->transform()->SetPosition({0.0f, 1.0f, -10.0f});
        return go->AddComponent<eng::SceneCamera>();
    }
    // A component on a new object that wakes at the next Frames call, so the test sets its
    // fields before Awake, as a scene build does.
    template <class T>
    T* Make(const char* name, eng::Transform* parent = nullptr) {
        eng::GameObject* go = eng::GameObject::Create(name, parent);
        // Has to come before AddComponent: on an active object the component would wake at once,
        // with its fields still at their defaults.
        go->SetActive(false);
        asleep_.push_back(go);
        return go->AddComponent<T>();
    }
    void Frames(int n) {
        // Wakes the waiting objects in the order they were made, then forgets them, so an object
        // that a test switches off later is not switched on again by the next call.
        for (eng::GameObject* go : asleep_) go->SetActive(true);
        asleep_.clear();
        eng::Engine::RunFrames(n);
    }
    static void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    eng::ScriptedInputSource input;
    // Objects made but not yet woken. The pointers do not own anything; the engine does.
    std::vector<eng::GameObject*> asleep_;
};

// ---------------------------------------------------------------- ScreenAnchor

// A picture is freed ahead of the capture that replaces it only while nothing shows it.
TEST_F(SceneHelpers, AHiddenPictureIsReleasedAndAShownOneIsKept) {
    // A local renderer, so it has to be uninstalled at the end of the test body: it is destroyed
    // there, before TearDown runs.
    eng::Renderer renderer{eng::CreateNullRenderDevice()};
    eng::RenderSystem::Install(&renderer);
    auto* owner = eng::GameObject::Create("Still")->AddComponent<CapturedPicture>();
    const eng::TextureHandle first = renderer.CreateTexture(eng::TextureDesc{.width = 4, .height = 4});
    owner->Set(first);
    // The owner is still active, so this call has to leave the texture alone.
    CapturedPicture::ReleaseIfHidden(owner->gameObject());
    EXPECT_TRUE(renderer.IsValid(first)) << "shown";
    EXPECT_EQ(owner->texture(), first);
    // Hiding the object is the only change before the second call, so it alone decides that the
    // texture is freed and the handle cleared.
    owner->gameObject()->SetActive(false);
    CapturedPicture::ReleaseIfHidden(owner->gameObject());
    EXPECT_FALSE(renderer.IsValid(first));
    EXPECT_FALSE(owner->texture());
    // A null object and one without a picture are both accepted; the test only needs these calls
    // to return.
    CapturedPicture::ReleaseIfHidden(nullptr);
    CapturedPicture::ReleaseIfHidden(eng::GameObject::Create("No picture"));
    eng::RenderSystem::Uninstall();
}

TEST_F(SceneHelpers, AnchorsSitOnTheRayThroughTheirScreenPointAtTheDistance) {
    eng::SceneCamera* camera = MakeCamera();
    eng::GameObject* canvas = eng::GameObject::Create<eng::ui::RectTransform>("Canvas");
    canvas->AddComponent<eng::ui::Canvas>();
    eng::GameObject* mark = eng::GameObject::Create<eng::ui::RectTransform>("Mark", canvas->transform());
    auto* markRt = eng::ui::RectTransform::Of(mark->transform());
    // A quarter of the way across the 540 px screen and three quarters up its 960 px, a point none
    // of the fixed anchor types uses.
    markRt->SetAnchoredPosition({135.0f, 720.0f});
    struct Case {
        ScreenAnchor::AnchorType anchor;
        float distance;
        Vector2 screen;
    };
    using A = ScreenAnchor::AnchorType;
    // The fixed types follow from the screen size: the full size for the top right, half of it for
    // the centre, x = 0 and half the height for the left edge.
    const Case cases[] = {
        {A::TopRight, 10.0f, {540.0f, 960.0f}}, {A::Center, 4.0f, {270.0f, 480.0f}}, {A::BottomLeft, 10.0f, {0.0f, 0.0f}},
        {A::Left, 6.0f, {0.0f, 480.0f}},        {A::Target, 8.0f, {135.0f, 720.0f}},
    };
    for (const Case& c : cases) {
        auto* anchor = Make<ScreenAnchor>("Anchored");
        anchor->_anchorType = c.anchor;
        anchor->_distance = c.distance;
        // Set in each case, though only the Target type may use it; the other cases would miss
        // their points if they did.
        anchor->_target = markRt;
        Frames(1);
        const Vector3 p = anchor->transform()->position();
        // The distance is measured along the ray from the camera, not as depth along z. For a
        // corner the depth is therefore smaller than the 10 units asked for.
        EXPECT_NEAR(glm::distance(p, camera->transform()->position()), c.distance, 1e-3f) << static_cast<int>(c.anchor);
        // Projecting the position back gives an independent check of the direction: distance and
        // screen point together fix the place.
        const Vector3 screen = camera->WorldToScreenPoint(p);
        EXPECT_NEAR(screen.x, c.screen.x, 0.05f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(screen.y, c.screen.y, 0.05f) << static_cast<int>(c.anchor);
    }
}

TEST_F(SceneHelpers, AStartAnchorIsPlacedOnceAndAnUpdateAnchorFollowsTheCamera) {
    eng::SceneCamera* camera = MakeCamera();
    // Keeps its default update type, the one that places the object only at the start.
    auto* once = Make<ScreenAnchor>("Once");
    once->_anchorType = ScreenAnchor::AnchorType::TopRight;
    auto* always = Make<ScreenAnchor>("Always");
    always->_anchorType = ScreenAnchor::AnchorType::TopRight;
    always->_updateType = ScreenAnchor::UpdateType::Update;
    Frames(1);
    const Vector3 placed = once->transform()->position();
    ExpectNear(always->transform()->position(), placed);

    // A sideways move without rotation shifts every ray by the same amount, so the following
    // anchor has to move by exactly (3, 0, 0).
    camera->transform()->SetPosition(camera->transform()->position() + Vector3(3.0f, 0.0f, 0.0f));
    Frames(2);
    ExpectNear(once->transform()->position(), placed);
    ExpectNear(always->transform()->position(), placed + Vector3(3.0f, 0.0f, 0.0f));
}

TEST_F(SceneHelpers, AnAnchorWithoutAnyCameraDisablesItselfAndNoneStaysPut) {
    // No camera has been made at this point of the test, so there is nothing to measure the anchor
    // from.
    auto* lonely = Make<ScreenAnchor>("Lonely");
    lonely->_anchorType = ScreenAnchor::AnchorType::Center;
    Frames(1);
    EXPECT_FALSE(lonely->enabled());

    MakeCamera();
    auto* idle = Make<ScreenAnchor>("Idle");
    idle->transform()->SetPosition({1.0f, 2.0f, 3.0f});
    // Updating on each frame gives the anchor every chance to move; it stays because its anchor
    // type is left at the default, none.
    idle->_updateType = ScreenAnchor::UpdateType::Update;
    Frames(2);
    ExpectNear(idle->transform()->position(), {1.0f, 2.0f, 3.0f});
}

// ---------------------------------------------------------------- SimpleFollow

TEST_F(SceneHelpers, FollowingClampsTheHeightToItsLimits) {
    eng::GameObject* target = eng::GameObject::Create("Target");
    auto* follow = Make<SimpleFollow>("Follower");
    follow->_target = target->transform();
    follow->_clampY = true;
    follow->_yLimit = {0.0f, 2.0f};
    // The heights lie below, on, between and above the limits: -5 becomes 0, 7 becomes 2, and the
    // other three pass unchanged. The other two axes are never clamped.
    for (float y : {-5.0f, 0.0f, 1.25f, 2.0f, 7.0f}) {
        target->transform()->SetPosition({4.0f, y, -1.0f});
        Frames(1);
        ExpectNear(follow->transform()->position(), {4.0f, std::clamp(y, 0.0f, 2.0f), -1.0f});
    }
}

TEST_F(SceneHelpers, FollowingKeepsTheGapItStartedWithOrNone) {
    eng::GameObject* target = eng::GameObject::Create("Target");
    target->transform()->SetPosition({1.0f, 1.0f, 1.0f});
    auto* follow = Make<SimpleFollow>("Follower");
    follow->transform()->SetPosition({0.0f, 0.0f, 3.0f});
    // Wakes the follower while it has no target yet, which must leave it where it stands.
    Frames(1);
    // The gap is taken at this call: (0, 0, 3) - (1, 1, 1) = (-1, -1, 2). With the target at (5,
    // 1, 1) the follower belongs at (4, 0, 3).
    follow->SetTarget(target->transform(), true);
    target->transform()->SetPosition({5.0f, 1.0f, 1.0f});
    Frames(1);
    ExpectNear(follow->transform()->position(), {4.0f, 0.0f, 3.0f});

    // Without the gap the follower goes right onto the target, at (5, 1, 1).
    follow->SetTarget(target->transform(), false);
    Frames(1);
    ExpectNear(follow->transform()->position(), target->transform()->position());

    // A null target ends the following, and the follower keeps its last place however far the old
    // target moves.
    follow->SetTarget(nullptr);
    target->transform()->SetPosition({9.0f, 9.0f, 9.0f});
    Frames(1);
    ExpectNear(follow->transform()->position(), {5.0f, 1.0f, 1.0f});
}

// ---------------------------------------------------------------- matchers

TEST_F(SceneHelpers, MatchFovLeavesATenthOfADegreeAlone) {
    eng::SceneCamera* source = MakeCamera("Source");
    source->settings.fieldOfView = 40.0f;
    eng::GameObject* go = eng::GameObject::Create("Copy");
    auto* cam = go->AddComponent<eng::SceneCamera>();
    auto* match = go->AddComponent<MatchFOV>();
    match->_source = source;
    // The source stands at 40. A difference of 0.05 is left alone, and so are 40.1 and 39.9 at the
    // edge of the tolerance; 0.15 and 0.2 are more than a tenth, and the value is copied.
    struct Case {
        float start, after;
    };
    for (Case c : {Case{40.05f, 40.05f}, Case{40.1f, 40.1f}, Case{39.9f, 39.9f}, Case{40.2f, 40.0f}, Case{60.0f, 40.0f}, Case{39.85f, 40.0f}}) {
        // Set again for each case, since an earlier one may have pulled the value to 40.
        cam->settings.fieldOfView = c.start;
        Frames(1);
        EXPECT_FLOAT_EQ(cam->settings.fieldOfView, c.after) << "from " << c.start;
    }
}

TEST_F(SceneHelpers, MatchOnOffAndMatchPositionCopyTheirTarget) {
    eng::GameObject* target = eng::GameObject::Create("Target");
    // Starts switched off, so that finding it on after the first frame can only be the switch's
    // work.
    target->SetActive(false);
    auto* onOff = Make<MatchOnOff>("Switch");
    onOff->_target = target;
    Frames(1);
    EXPECT_TRUE(target->activeSelf());
    // Takes effect within the call: no frame runs before the next check.
    onOff->SetEnabled(false);
    EXPECT_FALSE(target->activeSelf());

    eng::GameObject* leader = eng::GameObject::Create("Leader");
    leader->transform()->SetPosition({2.0f, 3.0f, 4.0f});
    auto* match = Make<MatchPosition>("Shadow");
    match->_target = leader->transform();
    Frames(1);
    ExpectNear(match->transform()->position(), {2.0f, 3.0f, 4.0f});
}

TEST_F(SceneHelpers, TakeObjectMovesTheTargetOntoItsPoseAndKeepsTheTargetsParent) {
    eng::GameObject* home = eng::GameObject::Create("Home");
    home->transform()->SetPosition({-3.0f, 0.0f, 0.0f});
    // A parent that is moved and scaled shows that the pose is matched in world space. To stand at
    // (1, 2, 3) with a world scale of 0.5, the item needs the local position (2, 1, 1.5) and the
    // local scale 0.25.
    home->transform()->SetLocalScale(Vector3(2.0f));
    eng::GameObject* sibling = eng::GameObject::Create("First", home->transform());
    eng::GameObject* item = eng::GameObject::Create("Item", home->transform());
    eng::GameObject* spot = eng::GameObject::Create("Spot");
    spot->transform()->SetPosition({1.0f, 2.0f, 3.0f});
    spot->transform()->SetRotation(eng::EulerDegrees(0.0f, 90.0f, 0.0f));
    spot->transform()->SetLocalScale(Vector3(0.5f));
    // Off while the component is added and given its target; switching it on again makes the move
    // at once, without a frame.
    spot->SetActive(false);
    spot->AddComponent<TakeObject>()->_target = item->transform();
    spot->SetActive(true);
    EXPECT_EQ(item->transform()->parent(), home->transform());
    EXPECT_EQ(item->transform()->GetSiblingIndex(), 1) << "its place among the siblings too";
    ExpectNear(item->transform()->position(), {1.0f, 2.0f, 3.0f});
    ExpectNear(item->transform()->lossyScale(), Vector3(0.5f));
    ExpectNear(item->transform()->forward(), spot->transform()->forward());
    (void)sibling;
}

// ---------------------------------------------------------------- cameras

TEST_F(SceneHelpers, CameraSwitchesHandOverTheFollowTargetAndTheDepthTexture) {
    eng::GameObject* vcamObject = eng::GameObject::Create("VCam");
    auto* vcam = vcamObject->AddComponent<eng::VirtualCamera>();
    vcam->followOffset = {0.0f, 2.0f, -5.0f};
    auto* take = Make<TakeCameraControl>("Hero");
    take->_virtualCamera = vcam;
    Frames(1);
    // Waking the component is enough to hand over the target.
    EXPECT_EQ(vcam->follow.get(), take->transform());
    take->transform()->SetPosition({3.0f, 0.0f, 0.0f});
    Frames(1);
    // The hero at (3, 0, 0) plus the offset (0, 2, -5).
    ExpectNear(vcamObject->transform()->position(), {3.0f, 2.0f, -5.0f});

    eng::GameObject* camObject = eng::GameObject::Create("Depth");
    // Declared outside the block because it is read again after the batch has ended.
    eng::SceneCamera* camera = nullptr;
    {
        // Holds back the waking of what is added until the block closes. That is why the flag is
        // still off inside it and on right after it.
        eng::ActivationBatch batch;
        camera = camObject->AddComponent<eng::SceneCamera>();
        camObject->AddComponent<EnableCameraDepth>();
        EXPECT_FALSE(camera->settings.depthTexture) << "set at creation, not before";
    }
    EXPECT_TRUE(camera->settings.depthTexture);
}

// ---------------------------------------------------------------- interface

TEST_F(SceneHelpers, ThePointerMarkerFollowsTheFingerOnlyWhileItIsDown) {
    eng::GameObject* canvas = eng::GameObject::Create<eng::ui::RectTransform>("Canvas");
    canvas->AddComponent<eng::ui::Canvas>();
    eng::GameObject* marker = eng::GameObject::Create<eng::ui::RectTransform>("Marker", canvas->transform());
    eng::GameObject* glyph = eng::GameObject::Create<eng::ui::RectTransform>("Glyph", marker->transform());
    // Sits on a child of the marker and is never assigned to the handler, which has to find it by
    // itself.
    auto* animator = glyph->AddComponent<eng::Animator>();
    eng::AnimatorController controller;
    controller.AddParameter("Down", eng::AnimatorParameterType::Bool);
    animator->SetController(std::move(controller));
    auto* handler = marker->AddComponent<PointerHandler>();
    const Vector3 rest = marker->transform()->position();

    // A move without a press: the marker has to ignore it.
    input.Move({100.0f, 100.0f});
    Frames(1);
    ExpectNear(marker->transform()->position(), rest);
    input.Down({200.0f, 300.0f});
    Frames(1);
    EXPECT_TRUE(handler->_down);
    EXPECT_TRUE(animator->GetBool("Down"));
    // Canvas positions are in screen pixels here, so the finger's coordinates can be compared
    // directly with the marker's.
    ExpectNear(marker->transform()->position(), {200.0f, 300.0f, 0.0f});
    input.Move({250.0f, 320.0f});
    Frames(1);
    ExpectNear(marker->transform()->position(), {250.0f, 320.0f, 0.0f});
    input.Up({260.0f, 330.0f});
    Frames(1);
    EXPECT_FALSE(handler->_down);
    EXPECT_FALSE(animator->GetBool("Down"));
    input.Move({10.0f, 10.0f});
    Frames(1);
    // Only rules out the later move to x = 10. Whether the marker rests at the last move (250) or
    // at the release (260) is left open.
    EXPECT_GT(marker->transform()->position().x, 200.0f) << "stays where the finger lifted";
}

TEST_F(SceneHelpers, AButtonsAnimatorRunsExactlyWhileItIsInteractableAndRestartsFresh) {
    eng::GameObject* go = eng::GameObject::Create<eng::ui::RectTransform>("Button");
    auto* button = go->AddComponent<eng::ui::Button>();
    auto* animator = go->AddComponent<eng::Animator>();
    eng::AnimatorController controller;
    // The default of 0 is what the parameter has to fall back to when the animator is rebound.
    controller.AddParameter("Pulse", eng::AnimatorParameterType::Int, 0.0f);
    animator->SetController(std::move(controller));
    auto* match = go->AddComponent<Tessary::Template::ButtonAnimationMatch>();
    match->_animator = animator;
    match->_button = button;
    Frames(1);
    EXPECT_TRUE(animator->enabled());
    // A value other than the default, so that a reset can be told from an animator that was merely
    // disabled.
    animator->SetInteger("Pulse", 5);
    button->SetInteractable(false);
    Frames(1);
    EXPECT_FALSE(animator->enabled());
    EXPECT_EQ(animator->GetInteger("Pulse"), 0) << "rebound on the change";
    button->SetInteractable(true);
    Frames(1);
    EXPECT_TRUE(animator->enabled());
}

// ---------------------------------------------------------------- Jitter

TEST_F(SceneHelpers, JitterWandersSmoothlyInsideATenthOfAUnit) {
    auto* jitter = Make<Jitter>("Jitter");
    Vector3 last = Jitter::OffsetAt(0.0f);
    // The bounds start on the wrong sides, low at 1 and high at 0, so the first samples pull them
    // in to the real range.
    Vector3 low(1.0f), high(0.0f);
    // 600 samples at 60 a second cover ten seconds of movement.
    for (int frame = 0; frame < 600; ++frame) {
        const Vector3 p = Jitter::OffsetAt(static_cast<float>(frame) / 60.0f);
        low = glm::min(low, p);
        high = glm::max(high, p);
        EXPECT_LT(glm::distance(p, last), 0.02f) << "a frame moves it a little, never a jump";
        last = p;
    }
    EXPECT_GE(low.x, 0.0f);
    EXPECT_LE(high.y, Jitter::kAmplitude);
    // A constant offset would pass the range and step checks above; this spread rules it out.
    EXPECT_GT(high.z - low.z, 0.02f) << "it does move";
    Frames(30);
    // The component keeps no path of its own: its local position is the static function taken at
    // the engine's time, so both have to agree after any number of frames.
    ExpectNear(jitter->transform()->localPosition(), Jitter::OffsetAt(eng::Time::time()));
}

// ---------------------------------------------------------------- random pickers

TEST_F(SceneHelpers, RandomObjectShowsExactlyOneOptionAndAnEmptyListChangesNothing) {
    std::set<int> seen;
    // With three equal chances, missing one option in 30 rounds has odds of about 1 in 64,000.
    for (int round = 0; round < 30; ++round) {
        std::vector<eng::GameObject*> options;
        // The options start active, so the picker has to switch two of them off and not just one
        // on.
        for (int i = 0; i < 3; ++i) options.push_back(eng::GameObject::Create("Option"));
        auto* pick = Make<RandomObject>("Pick");
        for (auto* o : options) pick->_options.push_back(o);
        Frames(1);
        int shown = 0;
        for (int i = 0; i < 3; ++i)
            if (options[static_cast<size_t>(i)]->activeSelf()) {
                ++shown;
                seen.insert(i);
            }
        EXPECT_EQ(shown, 1);
    }
    EXPECT_EQ(seen.size(), 3u) << "every option comes up";

    auto* empty = Make<RandomObject>("Empty");
    Frames(1);
    // An empty list must neither fail nor switch the picker off.
    EXPECT_TRUE(empty->isActiveAndEnabled());
}

TEST_F(SceneHelpers, RandomActionPicksOneToMaxOnEnteringAndZeroOnLeaving) {
    eng::AnimatorController controller;
    controller.AddParameter("Action", eng::AnimatorParameterType::Int);
    controller.AddParameter("DoSomething", eng::AnimatorParameterType::Trigger);
    controller.AddState({.name = "Idle"});
    // Half a second and not looping, so with an exit time of 1.0 the state returns to Idle once
    // the clip has played through.
    eng::AnimatorState act{.name = "Act", .clip = eng::AnimationClip(0.5f, false, [](float) {})};
    // Shared, so that the test can still read the behaviour's fields after the state has been
    // moved into the controller.
    auto action = std::make_shared<RandomAction>();
    action->_maxAction = 3;
    // Has to be done before the state is moved into the controller on the next line.
    RandomAction::AttachTo(act, action);
    controller.AddState(std::move(act));
    controller.AddTransition("Idle", {.destination = "Act", .conditions = {eng::AnimatorCondition::Trigger("DoSomething")}});
    controller.AddTransition("Act", {.destination = "Idle", .hasExitTime = true, .exitTime = 1.0f});
    auto* animator = eng::GameObject::Create("Customer")->AddComponent<eng::Animator>();
    animator->SetController(std::move(controller));

    std::set<int> seen;
    for (int round = 0; round < 60; ++round) {
        animator->SetTrigger("DoSomething");
        // A short step, enough to take the transition on the trigger but far from the end of the
        // clip.
        animator->Advance(0.02f);
        ASSERT_TRUE(animator->GetCurrentStateInfo(0).IsName("Act"));
        const int value = animator->GetInteger("Action");
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 3);
        seen.insert(value);
        // 0.02 + 0.6 = 0.62 s is past the clip's 0.5 s, so the state has been left and the number
        // has to be back at 0.
        animator->Advance(0.6f);
        EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
        EXPECT_EQ(animator->GetInteger("Action"), 0);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    // Entered some other way, a pending request is cleared so the action does not repeat.
    animator->SetTrigger("DoSomething");
    // Play enters the state without using up the trigger. Left pending, it would start the action
    // a second time as soon as Idle is reached.
    animator->Play("Act");
    animator->Advance(0.02f);
    EXPECT_FALSE(animator->GetBool("DoSomething"));
    EXPECT_NE(action->_actionId, -1) << "the name was converted once";
}

// ---------------------------------------------------------------- environment changers

class Changers : public SceneHelpers {
protected:
    void SetUp() override {
        SceneHelpers::SetUp();
        camera = MakeCamera();
        // A known colour to start from, so that an untouched camera can be recognised.
        camera->settings.clearColor = eng::Color::Black();
        level = eng::SceneManager::CreateScene("Level");
        sky = renderer.CreateMaterial(renderer.FindShader(eng::kShaderSky));
        eng::RenderSystem::Install(&renderer);
    }
    void TearDown() override {
        // Reverse order of SetUp: the renderer is taken out before the engine shuts down.
        eng::RenderSystem::Uninstall();
        SceneHelpers::TearDown();
    }
    template <class T>
    T* InLevel(const char* name) {
        eng::GameObject* go = eng::GameObject::Create(name);
        // Moved before the component is added, so that it already belongs to the level when it
        // wakes. Unlike Make, the object is active: the test fills the fields after waking but
        // before the first frame.
        eng::SceneManager::MoveGameObjectToScene(go, level);
        return go->AddComponent<T>();
    }

    // The null device needs no graphics hardware, while materials, fog and sky can still be set
    // and read back.
    eng::Renderer renderer{eng::CreateNullRenderDevice()};
    eng::SceneCamera* camera = nullptr;
    eng::Scene level;
    eng::MaterialHandle sky;
};

TEST_F(Changers, NothingIsAppliedUntilTheirSceneIsActiveThenOnceForGood) {
    auto* color = InLevel<ColorSkyChanger>("ColorSky");
    color->_skyboxes = {eng::Color::FromHex("#FFC6A8")};
    auto* skybox = InLevel<SkyboxChanger>("Skybox");
    skybox->_skyboxes = {sky};
    auto* fog = InLevel<FogChanger>("Fog");
    fog->_color = eng::Color::FromHex("#FFE6F2");
    fog->_range = {12.0f, 90.0f};
    // Half a second of frames with the level inactive: the changers have to go on waiting, still
    // enabled and not applied.
    Frames(30);
    for (EnvironmentChanger* c : std::initializer_list<EnvironmentChanger*>{color, skybox, fog}) {
        EXPECT_FALSE(c->applied());
        EXPECT_TRUE(c->enabled());
    }
    EXPECT_EQ(camera->settings.clearColor, eng::Color::Black());
    // Fog is kept in two places: the settings stored for the level and the values the renderer is
    // using. Both have to be untouched.
    EXPECT_FALSE(eng::RenderSettings::fog(level).enabled);
    EXPECT_FALSE(renderer.fog().enabled);

    eng::SceneManager::SetActiveScene(level);
    Frames(2);
    for (EnvironmentChanger* c : std::initializer_list<EnvironmentChanger*>{color, skybox, fog}) {
        EXPECT_TRUE(c->applied());
        // Once applied, a changer switches itself off, so it does its work a single time.
        EXPECT_FALSE(c->enabled());
    }
    EXPECT_EQ(camera->settings.clearColor, eng::Color::FromHex("#FFC6A8"));
    // The colour and the sky changer both touch the same camera. The colour stays set, but the
    // clear mode is the one left by the changer that was created second.
    EXPECT_EQ(camera->settings.clearFlags, eng::ClearFlags::Skybox) << "the sky changer ran after the colour one";
    EXPECT_EQ(renderer.sky(), sky);
    const eng::Fog applied = renderer.fog();
    EXPECT_TRUE(applied.enabled);
    EXPECT_EQ(applied.mode, eng::FogMode::Linear);
    EXPECT_EQ(applied.startDistance, 12.0f);
    EXPECT_EQ(applied.endDistance, 90.0f);

    // The settings belong to the level: another active scene draws without them.
    eng::SceneManager::SetActiveScene(eng::SceneManager::CreateScene("Menu"));
    // The renderer takes over the active scene's settings in a frame, so one has to run before
    // they are read.
    Frames(1);
    EXPECT_FALSE(renderer.fog().enabled);
    EXPECT_FALSE(renderer.sky().IsSet());
}

TEST_F(Changers, EmptyOptionListsChangeNothing) {
    // Differs from the fixture's black, so a changer writing a default colour would show.
    camera->settings.clearColor = eng::Color::FromHex("#123456");
    auto* color = InLevel<ColorSkyChanger>("ColorSky");
    auto* skybox = InLevel<SkyboxChanger>("Skybox");
    eng::SceneManager::SetActiveScene(level);
    Frames(2);
    // An empty list still counts as done: the changer does not go on waiting for an option.
    EXPECT_TRUE(color->applied());
    EXPECT_TRUE(skybox->applied());
    EXPECT_EQ(camera->settings.clearColor, eng::Color::FromHex("#123456"));
    EXPECT_EQ(camera->settings.clearFlags, eng::ClearFlags::Color);
    EXPECT_FALSE(eng::RenderSettings::sky(level).IsSet());
}

TEST_F(Changers, ColourSkiesArePickedFromEveryOption) {
    const std::vector<eng::Color> options = {eng::Color::FromHex("#9ED8FF"), eng::Color::FromHex("#B5A8FF"),
                                             eng::Color::FromHex("#A8E8D8")};
    // Tells the options apart by their red part alone, which works because it differs in all
    // three: 9E, B5 and A8.
    std::set<float> seen;
    for (int round = 0; round < 30; ++round) {
        // Each changer acts only once, so every round needs a new scene with a changer of its own.
        eng::Scene scene = eng::SceneManager::CreateScene("Round");
        eng::GameObject* go = eng::GameObject::Create("ColorSky");
        eng::SceneManager::MoveGameObjectToScene(go, scene);
        // The options are filled in before the scene becomes active, which is when the changer
        // picks from them.
        go->AddComponent<ColorSkyChanger>()->_skyboxes = options;
        eng::SceneManager::SetActiveScene(scene);
        Frames(1);
        seen.insert(camera->settings.clearColor.r);
    }
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
