// The freeze stage: which path a level takes (choice, freezer only, the forced nitrogen
// offer and its decline), the freezer clock and its pause, the stencil fade's 3 s, the
// nitrogen spray hitting only the bottle, the turn back, and a stage not yet shown.
#include <gtest/gtest.h>

#include <memory>

#include "content/freeze_set.h"
#include "engine/anim/anim.h"
#include "engine/particles/particles.h"
#include "engine/render/scene/scene_render.h"
#include "game/bottle/bottle_item.h"
#include "game/data/stage_records.h"
#include "game/flow.h"
#include "game/stages/freeze/freeze.h"
#include "game/stages/freeze/ice_painter.h"
#include "game/stages/freeze/paintable_object.h"
#include "engine/physics/physics.h"
#include "engine/render/meshgen/meshgen.h"
#include "services/ads/zelto_manager.h"
#include "services/sdk/ads_sdk.h"
#include "support/game_world.h"
#include "template/save/save_data.h"
#include "tests/engine/particles_alloc.h"

using namespace Tessary::HyperCasual;
using namespace Tessary::HyperCasual::Glacimel;

namespace {

// Rewarded videos wait for the test to watch or close them.
class HeldVideos : public sdk::IAdsSdk {
public:
    // Keeps the location of each request in order, and Finish doesn't clear it. A test that shows
    // the stage twice therefore counts both requests.
    std::vector<std::string> asked;
    // The callback of the latest request. Only one is held, so a second request before Finish
    // would replace the first.
    std::function<void(bool)> pending;
    void Initialize() override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    float BannerHeight() const override { return 0.0f; }
    bool IsRewardedVideoReady() const override { return true; }
    // Reports the video as shown but holds back its result. The stage stays undecided until the
    // test calls Finish, which lets a test look at the state between the offer and the answer.
    bool ShowRewardedVideo(std::string_view location, std::function<void(bool)> onResult) override {
        asked.emplace_back(location);
        pending = std::move(onResult);
        return true;
    }
    bool IsInterstitialReady() const override { return false; }
    // Continues at once, so an interstitial can't hold up a test the way a rewarded video does.
    void ShowInterstitial(std::string_view, std::function<void()> onContinue) override { onContinue(); }
    void ShowPrivacyDialog() override {}
    void OnGameProgress() override {}
    // Plays the end of the video: true for watched, false for closed early. The callback is moved
    // out and the slot cleared before the call, so a callback that asks for another video keeps
    // its new request. With nothing pending the call does nothing.
    void Finish(bool watched) {
        auto fn = std::move(pending);
        pending = nullptr;
        if (fn) fn(watched);
    }
};

// Builds the freeze stage in a headless world with a null render device, a scripted finger and
// held videos. Each test then shows the stage itself, because the path it takes depends on items,
// level and customer set beforehand.
class FreezeTest : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // The renderer is made current before the set is built, since the set's meshes and
        // materials need one.
        renderer = std::make_unique<eng::Renderer>(eng::CreateNullRenderDevice());
        renderer->LoadShaderDirectory(GLACIMEL_ASSETS_DIR "/shaders");
        eng::Renderer::SetCurrent(renderer.get());
        eng::Engine::SetInputSource(&input);
        ads = std::make_shared<HeldVideos>();
        Tessary::Services::OutsideServices::UseAds(ads);
        // Level 3 is the plain case: without nitrogen the freezer starts with no offer. The forced
        // offer test lowers it to 2.
        eng::PlayerPrefs::SetInt("GameData::Level", 3);
        {
            // Holds back activation until the block ends, so the flow is already disabled and the
            // camera placed when the components wake.
            eng::ActivationBatch batch;
            eng::GameObject::Create("ZeltoManager")->AddComponent<ZeltoManager>();
            flow = eng::GameObject::Create("Flow")->AddComponent<Flow>();
            flow->SetEnabled(false);
            auto* cam = eng::GameObject::Create("Main Camera");
            cam->tag = "MainCamera";
            // Tests turn world points into finger positions through this camera, so moving it
            // changes which rays meet the bottle or the boxes.
            cam->transform()->SetPosition({0.0f, 1.3f, -3.4f});
            cam->transform()->LookAt({0.0f, 0.72f, 0.0f});
            cam->AddComponent<eng::SceneCamera>();
            freeze = Tessary::Content::BuildFreezeSet(eng::GameObject::Create("GameManager"));
        }
        eng::Engine::Step(); // the scene's first frame: the stage starts up
    }
    // The order matters: the world's objects go first, then the render system, which may hold a
    // plain pointer to the renderer, and the renderer last. Uninstall also runs for tests that
    // installed nothing.
    void TearDown() override {
        GameWorld::TearDown();
        eng::RenderSystem::Uninstall();
        renderer.reset();
    }

    // A missing object counts as inactive, so an expectation of "not active" also passes on an
    // empty reference. Where that would hide a mistake, assert the reference first, as the hands
    // test does.
    bool Active(const eng::Ref<eng::GameObject>& go) const { return go && go->activeInHierarchy(); }
    // Heap allocations over that many frames.
    static long AllocationsOver(int frames) {
        // Only the frames between start and stop are counted. Callers run warm-up frames first, so
        // buffers that grow once don't show up in the result.
        eng::test::StartCountingAllocations();
        eng::Engine::RunFrames(frames);
        return eng::test::StopCountingAllocations();
    }
    // Shows the stage and waits for the freezer's clock to start (after the put-in).
    void ShowFreezer(const StencilData* stencil = nullptr) {
        freeze->Show(nullptr, stencil);
        // A failed assertion in this helper leaves only the helper, not the calling test.
        ASSERT_TRUE(Active(freeze->_freezerParent));
        // The clock reads -1 until the put-in is over, so the first value of zero or more marks
        // its start. The limit of 200 frames is about 3.3 s at 60 frames a second.
        ASSERT_TRUE(eng::Engine::RunUntil([this] { return freeze->t() >= 0.0f; }, 200)) << "the put-in signals Ready";
    }

    std::unique_ptr<eng::Renderer> renderer;
    // Shared with the service registry, so the tests can still read the requests and finish the
    // videos after handing it over.
    std::shared_ptr<HeldVideos> ads;
    eng::ScriptedInputSource input;
    // Plain pointers to components that belong to their game objects. They are good only while the
    // world stands.
    Flow* flow = nullptr;
    Freeze* freeze = nullptr;
};

TEST_F(FreezeTest, APlayerWithoutNitrogenGetsTheFreezerAtOnce) {
    freeze->Show(nullptr, nullptr);
    EXPECT_FALSE(Active(freeze->_selectionScreen));
    EXPECT_TRUE(Active(freeze->_freezerParent));
    EXPECT_FALSE(Active(freeze->_nitrogenParent));
    EXPECT_TRUE(ads->asked.empty());
}

TEST_F(FreezeTest, BonusLevelsAlwaysFreezeInTheFreezer) {
    // Owning nitrogen would normally bring up the choice, so here only the gift customer can be
    // the reason it is missing.
    Items::AddItems(Freeze::kNitrogen, 1, "General");
    OrderManager::Prefab = eng::PrefabRef("GiftGuy");
    freeze->Show(nullptr, nullptr);
    EXPECT_FALSE(Active(freeze->_selectionScreen));
    EXPECT_TRUE(Active(freeze->_freezerParent));
}

TEST_F(FreezeTest, OwnersChooseAndSkippersSeeTheVideoBadge) {
    Items::AddItems(Freeze::kNitrogen, 1, "General");
    freeze->Show(nullptr, nullptr);
    EXPECT_TRUE(Active(freeze->_selectionScreen));
    EXPECT_FALSE(Active(freeze->_nitroUI->_ads)) << "owned: no badge";
    EXPECT_FALSE(Active(freeze->_freezerParent)) << "nothing starts before a choice";
    // The stage is hidden before the second showing, so the path is chosen afresh from the changed
    // items.
    freeze->Hide();

    // Takes the count back to zero. The choice that follows can then come only from the skipped
    // reward list.
    Items::AddItems(Freeze::kNitrogen, -1, "General");
    // The empty entry between the two commas checks that the list is still read through to its
    // last item.
    eng::PlayerPrefs::SetString("SkippedRewards", "bottles.round,,tools.nitrogen");
    freeze->Show(nullptr, nullptr);
    EXPECT_TRUE(Active(freeze->_selectionScreen));
    EXPECT_TRUE(Active(freeze->_nitroUI->_ads));
    // With none owned, choosing nitrogen asks for the video first. The item and the spray come
    // only with its result.
    freeze->ChooseNitro();
    EXPECT_EQ(ads->asked, std::vector<std::string>{"FreezeUnlock"});
    ads->Finish(true);
    EXPECT_EQ(Items::GetItems(Freeze::kNitrogen), 1) << "exactly one";
    EXPECT_FALSE(Active(freeze->_nitroUI->_ads));
    EXPECT_TRUE(Active(freeze->_nitrogenParent));
}

TEST_F(FreezeTest, TheForcedNitrogenOfferStartsTheSprayWhenWatchedAndTheFreezerWhenDeclined) {
    eng::PlayerPrefs::SetInt("GameData::Level", 2);
    OrderManager::Prefab = eng::PrefabRef("Special_Chef");
    freeze->Show(nullptr, nullptr);
    EXPECT_EQ(ads->asked, std::vector<std::string>{"FreezeUnlock"}) << "asked at once";
    EXPECT_FALSE(Active(freeze->_selectionScreen));
    ads->Finish(true);
    EXPECT_TRUE(Active(freeze->_nitrogenParent));
    // The granted item is still there after the spray has started, so starting doesn't use it up.
    EXPECT_EQ(Items::GetItems(Freeze::kNitrogen), 1);
    freeze->Hide();

    // Removes the nitrogen just earned. Otherwise the second showing would find an owner and make
    // no forced offer.
    Items::AddItems(Freeze::kNitrogen, -1, "General");
    freeze->Show(nullptr, nullptr);
    // Both requests are in the list, the watched one and the new one. The size is asserted first
    // because Finish would do nothing without a pending offer.
    ASSERT_EQ(ads->asked.size(), 2u);
    ads->Finish(false);
    EXPECT_TRUE(Active(freeze->_freezerParent)) << "declined: the freezer";
    EXPECT_FALSE(Active(freeze->_nitrogenParent));
    EXPECT_EQ(Items::GetItems(Freeze::kNitrogen), 0);
}

TEST_F(FreezeTest, TheFreezerClockPausesWhenTheFingerLiftsAndResumes) {
    ShowFreezer();
    input.Down({270.0f, 480.0f});
    eng::Engine::RunFrames(30);
    // 30 frames at 1/60 s are 0.5 s of a one-second freezer time. The tolerance of 0.02 leaves
    // room for one frame, about 0.017.
    EXPECT_NEAR(freeze->progress(), 0.5f, 0.02f);
    EXPECT_TRUE(freeze->_effect->isPlaying());
    input.Up({270.0f, 480.0f});
    eng::Engine::RunFrames(30);
    EXPECT_NEAR(freeze->progress(), 0.5f, 0.02f) << "kept while lifted";
    EXPECT_TRUE(freeze->_effect->isPaused());
    input.Down({270.0f, 480.0f});
    // 30 frames before the pause and 31 after make 61, one more than the 60 that fill a second, so
    // rounding can't leave the clock just short.
    eng::Engine::RunFrames(31);
    EXPECT_GE(freeze->progress(), 1.0f) << "one second of holding in all";
    EXPECT_TRUE(freeze->onHold()) << "taking the bottle out";
    input.Up({270.0f, 480.0f});
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return freeze->finished(); }, 200));
    // Compared with the identity rotation, w first: the take-out has to leave the bottle upright
    // with no remainder.
    EXPECT_EQ(freeze->BottleTransform()->localRotation(), eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(FreezeTest, HandsCarryTheBottleInAndOutAndAreHiddenWhileTheClockRuns) {
    // Checked first because an empty reference would satisfy the "hidden" expectations below.
    ASSERT_TRUE(freeze->_hands);
    EXPECT_FALSE(Active(freeze->_hands)) << "hidden at start-up";
    freeze->Show(nullptr, nullptr);
    bool carried = false;
    ASSERT_TRUE(eng::Engine::RunUntil([&] {
        // Shown while the bottle rides the pick-up anchor the hands hang from.
        carried = carried || (Active(freeze->_hands) && freeze->BottleTransform()->parent() == freeze->_hands->transform()->parent());
        return freeze->t() >= 0.0f;
    }, 200));
    EXPECT_TRUE(carried) << "the hands carried the bottle in";
    EXPECT_FALSE(Active(freeze->_hands)) << "hidden while the player holds";
    input.Down({270.0f, 480.0f});
    // 62 frames are the one second of holding plus two to spare.
    eng::Engine::RunFrames(62);
    input.Up({270.0f, 480.0f});
    // Cleared so that the way out has to show the hands again. The value from the way in would
    // otherwise pass the second check.
    carried = false;
    ASSERT_TRUE(eng::Engine::RunUntil([&] {
        carried = carried || Active(freeze->_hands);
        return freeze->finished();
    }, 300));
    EXPECT_TRUE(carried) << "and out again";
    EXPECT_FALSE(Active(freeze->_hands));
}

TEST_F(FreezeTest, AStencilFadesForThreeSecondsBeforeTheStageEnds) {
    // The stage is given the address of this local, which lives until the end of the test and so
    // through the whole fade.
    StencilData stencil{"stencil.hearts", "icon", "hearts"};
    ShowFreezer(&stencil);
    input.Down({270.0f, 480.0f});
    eng::Engine::RunFrames(62);
    input.Up({270.0f, 480.0f});
    // The take-out ends with Done; the fade then takes 1.5 s + 1 s + 0.5 s.
    ASSERT_TRUE(eng::Engine::RunUntil([&] { return !freeze->_outDirector->isPlaying(); }, 200));
    int frames = 0;
    // Counts frames from the end of the take-out. The cap of 400, about 6.7 s, makes a stage that
    // never finishes fail instead of hanging the run.
    while (!freeze->finished() && frames < 400) {
        eng::Engine::Step();
        ++frames;
    }
    // 180 frames give 3.0 s, and the tolerance of 0.1 s allows six frames either way.
    EXPECT_NEAR(frames / 60.0f, 3.0f, 0.1f);
}

TEST_F(FreezeTest, NothingHappensBeforeTheStageShows) {
    input.Down({270.0f, 480.0f});
    eng::Engine::RunFrames(30);
    // Calls the freezing step directly, past the input, to check that the stage itself refuses to
    // work before it is shown.
    freeze->Do({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    // -1 is the mark of a clock that hasn't started. Zero would already mean a running one.
    EXPECT_FLOAT_EQ(freeze->t(), -1.0f);
    EXPECT_FALSE(freeze->finished());
    freeze->Hide();
    eng::Engine::RunFrames(30);
    EXPECT_FALSE(freeze->finished()) << "no turn back, no report, for a stage that never showed";
}

TEST_F(FreezeTest, TheSprayFreezesOnlyWhileItHitsTheBottleThenTheBottleTurnsBack) {
    // An owner gets the spray straight from the choice, so no video has to be finished here.
    Items::AddItems(Freeze::kNitrogen, 1, "General");
    freeze->Show(nullptr, nullptr);
    freeze->ChooseNitro();
    ASSERT_TRUE(freeze->spraying());
    auto* painter = eng::FindObjectOfType<IcePainter>();
    ASSERT_NE(painter, nullptr);
    eng::Transform* bottle = freeze->BottleTransform();
    const eng::Quaternion start = bottle->rotation();
    // Off the bottle (the screen's corner): no progress, no paint.
    input.Down({10.0f, 10.0f});
    eng::Engine::RunFrames(30);
    EXPECT_FALSE(painter->hitThisFrame());
    EXPECT_FLOAT_EQ(freeze->progress(), 0.0f);
    input.Up({10.0f, 10.0f});
    // Gives the release a frame of its own, so the next press counts as a new touch.
    eng::Engine::Step();
    // On the glass: three seconds of spraying with a one-second freezer time.
    const eng::Vector2 centre = eng::SceneCamera::main()->WorldToScreenPoint({0.0f, 0.6f, 0.0f});
    input.Down(centre);
    // 90 frames are 1.5 s, half of the three seconds the spray needs.
    eng::Engine::RunFrames(90);
    EXPECT_TRUE(painter->hitThisFrame());
    EXPECT_NEAR(freeze->progress(), 0.5f, 0.02f);
    EXPECT_NE(bottle->rotation(), start) << "the turntable turns";
    // 90 and 92 frames make 182, two more than the 180 of three seconds.
    eng::Engine::RunFrames(92);
    EXPECT_TRUE(freeze->onHold()) << "sprayed for 3 s";
    input.Up(centre);
    // 0.3 s is 18 frames, so 20 cover the whole turn back.
    eng::Engine::RunFrames(20);
    // A quaternion and its negative are the same rotation, hence the absolute value. A result of 1
    // means the two orientations agree.
    const float back = std::fabs(glm::dot(bottle->rotation(), start));
    EXPECT_NEAR(back, 1.0f, 1e-4f) << "turned back to its start in 0.3 s";
    EXPECT_TRUE(freeze->finished());
}

// The general painter paints only objects that carry a paintable mask, where its ray
// hits them, and sprays only then.
TEST_F(FreezeTest, APainterPaintsThePaintableObjectUnderTheFingerOnly) {
    // Makes a box whose collider and mesh have the same size. It returns the paintable component,
    // or null for a plain box, so the two differ only in carrying a mask.
    auto box = [&](const char* name, eng::Vector3 at, bool paintable) {
        eng::GameObject* go = eng::GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->AddComponent<eng::BoxCollider>()->size = eng::Vector3(0.4f);
        auto* r = go->AddComponent<eng::MeshRenderer>();
        r->mesh = renderer->CreateMesh(eng::meshgen::RoundedBox(eng::Vector3(0.4f), 0.02f), name);
        r->materials = {renderer->CreateMaterial(renderer->FindShader("Toon"), name)};
        return paintable ? go->AddComponent<PaintableObject>() : nullptr;
    };
    PaintableObject* target = box("Target", {-0.6f, 0.8f, -1.0f}, true);
    box("Plain", {0.6f, 0.8f, -1.0f}, false);
    // Set before the first step, because the mask is made when the object starts and takes its
    // size from this field.
    target->texSize = 64;
    auto* painter = eng::GameObject::Create("Painter")->AddComponent<Painter>();
    painter->_particles = painter->gameObject()->AddComponent<eng::ParticleSystem>(eng::ParticlePresets::SoftMist(eng::Color::White()));
    // Stopped from the beginning, so particles playing later can only have been started by the
    // painter.
    painter->_particles->Stop(true);
    eng::Engine::Step();
    ASSERT_TRUE(target->mask().IsSet()) << "made when it started";
    // The object keeps a painted mask and a dilated one. The material has to show the second.
    EXPECT_EQ(renderer->GetTexture(target->GetComponent<eng::MeshRenderer>()->materials[0], PaintableObject::Key_FreezeMask),
              renderer->ColorTexture(target->dilatedMask()))
        << "the material shows the dilated mask";
    eng::SceneCamera* cam = eng::SceneCamera::main();

    input.Down(cam->WorldToScreenPoint({0.6f, 0.8f, -1.0f}));
    eng::Engine::RunFrames(5);
    EXPECT_EQ(target->paints(), 0) << "an object without a mask is not painted";
    EXPECT_FALSE(painter->_particles->isPlaying());
    input.Up(cam->WorldToScreenPoint({0.6f, 0.8f, -1.0f}));
    eng::Engine::Step();

    input.Down(cam->WorldToScreenPoint({-0.6f, 0.8f, -1.0f}));
    eng::Engine::RunFrames(5);
    // One paint for each of the five frames the finger is held on the box.
    EXPECT_EQ(target->paints(), 5);
    EXPECT_EQ(painter->paintedThisFrame(), target);
    // The box is centred at z -1.0 and is 0.4 deep, so its near face lies at -1.2. The ray aims at
    // the centre from the camera and crosses that face at about x -0.55, y 0.84, which is why only
    // z is compared with a plain number.
    EXPECT_NEAR(painter->transform()->position().z, -1.2f, 1e-3f) << "at the hit, on the near face";
    EXPECT_TRUE(painter->_particles->isPlaying());
    input.Up(cam->WorldToScreenPoint({-0.6f, 0.8f, -1.0f}));
    eng::Engine::Step();
    EXPECT_EQ(target->paints(), 5);
    EXPECT_FALSE(painter->_particles->isPlaying()) << "the spray stops with the finger";
}

// Steady frames — holding in the freezer (haptic pulses, mist, hum), spraying the glass
// (ray cast, frost painting, the spray) — allocate nothing once the effects have grown.
TEST_F(FreezeTest, SteadyFreezerFramesAllocateNothing) {
    eng::RenderSystem::Install(renderer.get()); // frames are drawn, through the null device
    // Ten seconds keep the clock running through the measurement: 120 and 60 frames use only 3 s.
    // With the usual one second the take-out would begin during the warm-up.
    freeze->_freezeTime = 10.0f;
    ShowFreezer();
    input.Down({270.0f, 480.0f});
    eng::Engine::RunFrames(120);
    EXPECT_EQ(AllocationsOver(60), 0);
}

TEST_F(FreezeTest, SteadySprayFramesAllocateNothing) {
    eng::RenderSystem::Install(renderer.get());
    // Spraying takes three times the freezer time, here 30 s, so the 210 frames of this test end
    // well before the bottle is done.
    freeze->_freezeTime = 10.0f;
    Items::AddItems(Freeze::kNitrogen, 1, "General");
    freeze->Show(nullptr, nullptr);
    freeze->ChooseNitro();
    input.Down(eng::SceneCamera::main()->WorldToScreenPoint({0.0f, 0.6f, 0.0f}));
    eng::Engine::RunFrames(150);
    auto* painter = eng::FindObjectOfType<IcePainter>();
    // Makes sure the spray is on the glass. A ray that missed would skip the painting, and the
    // count of zero would prove nothing.
    ASSERT_TRUE(painter && painter->hitThisFrame());
    EXPECT_EQ(AllocationsOver(60), 0);
}

} // namespace
