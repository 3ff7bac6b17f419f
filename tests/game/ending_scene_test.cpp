// The ending scene headless: the customer of the order holding the bottle, the bottle
// brought into place, the drag pulling it (only down and forward counts, a still finger
// does nothing), the reaction for each kind of score with its effects, Done exactly once,
// and the candy emitters dressed from the used candies.
#include <cmath>

#include "engine/particles/particles.h"
#include "engine/render/meshgen/meshgen.h"
#include "game/characters/character_targets.h"
#include "game/stages/candy/candy_color.h"
#include "game/stages/ending/hands_target.h"
#include "tests/game/ending_fixture.h"

namespace ending_testing {

namespace {

using Tessary::HyperCasual::Glacimel::CharacterTargets;
using Tessary::HyperCasual::Glacimel::HandsTarget;

// Tests built on this class follow one order: `Load` creates the ending, `BringBottle` starts the
// animation and waits until dragging is allowed, then `Pull` or `Drag` scripts the finger.
// `ending` and `squeeze` are null until `Load` has run, so the helpers here must come after it.
class EndingScene : public EndingWorld {
protected:
    // Searches inactive children as well, and starts from the ending's own object because the
    // customer is parented beneath it.
    CharacterTargets* Targets() { return ending->gameObject()->GetComponentInChildren<CharacterTargets>(true); }
    // A drag down and to the right, the way the camera shows "down and forward".
    void Pull(int frames = 40) { Drag({200.0f, 600.0f}, {220.0f, -260.0f}, frames); }
};

// Never calls `StartAnimation`, so two seconds of frames must leave everything as `Load` set it
// up.
TEST_F(EndingScene, TheCustomerOfTheOrderStandsPosedUntilTheAnimationStarts) {
    ASSERT_TRUE(Load());
    eng::Animator* customer = ending->customerAnimator();
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->gameObject()->name(), OrderManager::Prefab.name());
    EXPECT_TRUE(customer->transform()->IsChildOf(ending->transform()));
    EXPECT_TRUE(customer->GetCurrentStateInfo(0).IsName("Squeeze_Stance"));
    // Compared exactly, not within a tolerance: even a tiny drift would mean the approach had
    // begun.
    const eng::Vector3 before = ending->root()->position();
    RunSeconds(2.0f);
    // Frozen at time 0: the bottle is not brought in and no drag is allowed.
    EXPECT_EQ(ending->root()->position(), before);
    EXPECT_FALSE(ending->allowed());
    EXPECT_EQ(squeeze->ready, 0);
}

TEST_F(EndingScene, WithoutACustomerTheEndingStaysOff) {
    // Loads the scene by hand because `Load` replaces an empty customer name with the first
    // registered prefab, which would hide this case.
    OrderManager::Prefab = eng::PrefabRef();
    eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
    eng::Engine::Step();
    auto* off = eng::FindObjectOfType<Ending>(true);
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->enabled());
    EXPECT_FALSE(off->customerAnimator());
}

TEST_F(EndingScene, TheBottleComesIntoHerHandsAndTheLeftHandSettles) {
    ASSERT_TRUE(Load());
    BringBottle();
    ASSERT_TRUE(ending->allowed());
    EXPECT_EQ(squeeze->ready, 1);
    EXPECT_TRUE(ending->_pullArea->activeInHierarchy()) << "the surface the drag lands on shows";
    // The left hold glides to her InTarget and rests there.
    eng::Transform* left = ending->_l.get();
    // The hold is already a child of the target when dragging becomes allowed, so the glide shows
    // as its local position shrinking to zero.
    EXPECT_EQ(left->parent(), Targets()->InTarget());
    // 1.1 s is 66 frames at 60 per second; the glide has to be finished by then.
    RunSeconds(1.1f);
    EXPECT_NEAR(glm::length(left->localPosition()), 0.0f, 1e-5f);
    // Both hands hold on: the right one to the bottle's hold.
    for (HandsTarget* hand : ending->customerAnimator()->gameObject()->GetComponents<HandsTarget>()) {
        EXPECT_FLOAT_EQ(hand->factor(), 1.0f);
        EXPECT_EQ(hand->target.get(), hand->Hand() == Tessary::HyperCasual::Glacimel::HandType::Right ? ending->_r.get() : left);
    }
}

// Press and release share one point and are 30 frames apart, so the drag has zero length. That is
// the case where working out a direction could divide by zero.
TEST_F(EndingScene, AStillFingerNeitherMovesTheBottleNorPulls) {
    ASSERT_TRUE(Load());
    BringBottle();
    const eng::Vector3 start = ending->root()->position();
    input.Down({300.0f, 500.0f});
    input.Up({300.0f, 500.0f}, 0, 30);
    eng::Engine::RunFrames(32);
    const eng::Vector3 now = ending->root()->position();
    // A NaN would fail the equality below too, but this check names the cause.
    EXPECT_TRUE(std::isfinite(now.x) && std::isfinite(now.y) && std::isfinite(now.z));
    EXPECT_EQ(now, start);
    // Without this the loop below would pass on an empty list, proving nothing.
    ASSERT_FALSE(squeeze->fills.empty());
    for (float f : squeeze->fills) EXPECT_EQ(f, 0.0f);
    EXPECT_GE(squeeze->noTutorial, 1);
}

// The press comes before the bottle has arrived and is never released, so the pull has to pick up
// a finger that was already down.
TEST_F(EndingScene, AFingerDownWhileTheBottleComesPullsOnceItIsInPlace) {
    ASSERT_TRUE(Load());
    ending->SetupMeshAnimator(nullptr, nullptr, nullptr, nullptr);
    ending->StartAnimation();
    input.Down({300.0f, 600.0f});
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return ending->allowed(); }, 300));
    EXPECT_TRUE(squeeze->fills.empty()) << "nothing pulls before the bottle is in place";
    // Each frame moves 8 pixels right and 10 down from the press point, ending 160 right and 200
    // down after 20 frames; the 21 frames run next cover every move.
    for (int i = 1; i <= 20; ++i) input.Move(eng::Vector2(300.0f, 600.0f) + eng::Vector2(8.0f, -10.0f) * static_cast<float>(i), 0, i);
    eng::Engine::RunFrames(21);
    ASSERT_FALSE(squeeze->fills.empty());
    EXPECT_GT(squeeze->fills.back(), 0.1f) << "the held finger pulls without lifting first";
    EXPECT_GE(squeeze->noTutorial, 1);
}

// The counterpart of the still finger test: there the press begins once dragging is allowed and
// dismisses the hint, here it begins earlier and is lifted without moving, so the hint must stay.
TEST_F(EndingScene, AFingerHeldOnFromTheFreezerKeepsTheHintUntilItPulls) {
    ASSERT_TRUE(Load());
    ending->SetupMeshAnimator(nullptr, nullptr, nullptr, nullptr);
    ending->StartAnimation();
    input.Down({300.0f, 600.0f});
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return ending->allowed(); }, 300));
    input.Up({300.0f, 600.0f});
    eng::Engine::RunFrames(5);
    EXPECT_EQ(squeeze->noTutorial, 0) << "lifted without pulling: the player still needs the hint";
}

TEST_F(EndingScene, PullingUpAddsNothingAndComingBackLowersTheSqueeze) {
    ASSERT_TRUE(Load());
    BringBottle();
    Drag({300.0f, 400.0f}, {0.0f, 300.0f}, 20); // straight up
    for (float f : squeeze->fills) EXPECT_EQ(f, 0.0f);
    // Drops the zeros of the upward drag, so that `back()` below can only be a value from the
    // downward one.
    squeeze->fills.clear();
    Drag({300.0f, 700.0f}, {0.0f, -200.0f}, 8); // down a little
    const float down = squeeze->fills.back();
    EXPECT_GT(down, 0.1f);
    Drag({300.0f, 400.0f}, {0.0f, 200.0f}, 4); // back up part of the way
    // The list is not cleared between the two drags. If the upward one reported nothing, `back()`
    // would still equal `down` and this strict comparison would fail.
    EXPECT_LT(squeeze->fills.back(), down);
    EXPECT_FALSE(squeeze->complete);
}

// `Pull` moves diagonally; this drag has no sideways part, so 600 pixels straight down, 15 per
// frame, must be enough to reach a fill of 1.
TEST_F(EndingScene, AStraightDragDownSqueezesItAllOut) {
    ASSERT_TRUE(Load());
    BringBottle();
    Drag({300.0f, 800.0f}, {0.0f, -600.0f}, 40);
    ASSERT_FALSE(squeeze->fills.empty());
    EXPECT_TRUE(squeeze->complete) << "a straight drag down stopped at " << squeeze->fills.back() << " of the pull";
}

// `state` serves three purposes: the animator bool the ending sets, the animator state that bool
// leads to, and the suffix of the test's name. The bool and the state must therefore share a name.
struct Reaction {
    bool puke;
    const char* state;
};

class EndingReaction : public EndingScene, public ::testing::WithParamInterface<Reaction> {};

TEST_P(EndingReaction, AFullPullEndsInTheReactionAndDoneExactlyOnce) {
    ASSERT_TRUE(Load());
    // The kind of reaction is chosen before the animation starts; without this call the ending
    // takes the photo.
    if (GetParam().puke) ending->SetPuke();
    BringBottle();
    Pull();
    // The recording squeeze sets this at a fill of 1 and, in the same call, tells the ending
    // `DontAllow` and `Release`. The checks below rely on both having happened.
    ASSERT_TRUE(squeeze->complete);
    EXPECT_FALSE(ending->allowed());
    EXPECT_FALSE(ending->_pullArea->activeInHierarchy());
    eng::Animator* customer = ending->customerAnimator();
    EXPECT_TRUE(customer->GetBool(GetParam().state));
    // The other reaction's bool must stay false, or the animator could be sent towards both
    // states.
    EXPECT_FALSE(customer->GetBool(GetParam().puke ? "TakeShot" : "PukeShot"));
    RunSeconds(1.5f);
    EXPECT_TRUE(customer->GetCurrentStateInfo(0).IsName(GetParam().state));
    CharacterTargets* targets = Targets();
    if (GetParam().puke) {
        EXPECT_TRUE(Pulsed(eng::HapticKind::Failure));
        EXPECT_FALSE(Pulsed(eng::HapticKind::Success));
        EXPECT_TRUE(targets->Puke()->activeSelf());
        EXPECT_FALSE(targets->Heart()->activeSelf());
        EXPECT_FALSE(targets->PhoneEffect()->activeSelf());
    } else {
        EXPECT_TRUE(Pulsed(eng::HapticKind::Success));
        EXPECT_TRUE(Pulsed(eng::HapticKind::RigidImpact));
        EXPECT_FALSE(Pulsed(eng::HapticKind::Failure));
        EXPECT_TRUE(targets->Heart()->activeSelf());
        EXPECT_TRUE(targets->PhoneEffect()->activeSelf());
        EXPECT_FALSE(targets->Puke()->activeSelf());
    }
    // The right hand has let go; the tube has released.
    for (HandsTarget* hand : customer->gameObject()->GetComponents<HandsTarget>())
        if (hand->Hand() == Tessary::HyperCasual::Glacimel::HandType::Right) EXPECT_FLOAT_EQ(hand->factor(), 0.0f);
    EXPECT_FLOAT_EQ(ending->_tube->GetBlendShapeWeight(1), 100.0f);
    // Together with the two checks below this brackets the call: not yet 1.5 s after the pull's
    // frames, made once by 3.5 s, and not repeated in the 6 s after that.
    EXPECT_EQ(squeeze->done, 0);
    RunSeconds(2.0f);
    EXPECT_EQ(squeeze->done, 1);
    RunSeconds(6.0f);
    EXPECT_EQ(squeeze->done, 1);
    EXPECT_FALSE(Logged("Exception")) << "sounds and effects play without errors";
    EXPECT_FALSE(Logged("Error"));
}

// The generator makes the names end in `TakeShot` and `PukeShot` instead of 0 and 1. GoogleTest
// needs such names to be unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(BothKinds, EndingReaction,
                         ::testing::Values(Reaction{false, "TakeShot"}, Reaction{true, "PukeShot"}),
                         [](const auto& info) { return std::string(info.param.state); });

TEST_F(EndingScene, ThePhotoFlashesOverTheScreenAndFades) {
    ASSERT_TRUE(Load());
    BringBottle();
    Pull();
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return ending->_flash->activeSelf(); }, 200));
    // 36 frames, counted from the frame where the flash was first seen active.
    RunSeconds(0.6f);
    EXPECT_FALSE(ending->_flash->activeSelf());
}

// Candy templates: each a renderer with its own mesh (told apart by vertex count); with
// `colour`, a child renderer under a CandyColor root whose two options share that fresnel.
void RegisterCandy(const std::string& id, int segments, const char* colour = nullptr) {
    // The lambda runs later, at each instantiation, and keeps only the `colour` pointer. The text
    // must outlive the registration, as string literals do.
    eng::Prefabs::Register(id, [segments, colour](eng::Transform* parent) {
        auto* go = eng::GameObject::Create("candy", parent);
        eng::GameObject* holder = go;
        if (colour) {
            auto* colors = go->AddComponent<Tessary::HyperCasual::Glacimel::CandyColor>();
            const eng::Color c = eng::Color::FromHex(colour);
            // Whichever option is picked, the fresnel is the same, so a test can expect one exact
            // tint although `ColorA` differs.
            colors->_options = {{.FresnelColor = c, .ColorA = eng::Color::White()}, {.FresnelColor = c, .ColorA = eng::Color::Black()}};
            holder = eng::GameObject::Create("mesh", go->transform());
        }
        auto* r = holder->AddComponent<eng::MeshRenderer>();
        eng::Renderer* renderer = eng::Renderer::Current();
        r->mesh = renderer->CreateMesh(eng::meshgen::Sphere(0.05f, segments, 4));
        r->ownsMesh = true;
        // Every instance creates its own material, which is why the resource counts in the tests
        // below include one per instantiated candy.
        r->materials = {renderer->CreateMaterial(renderer->FindShader(eng::kShaderToon))};
        return go;
    });
}

TEST_F(EndingScene, ThreeEmittersShowTheFirstThreeOfFiveCandiesInTableOrder) {
    const char* table[] = {"candies.bear", "candies.bean", "candies.star", "candies.heart", "candies.drop"};
    // Segment counts run from 6 for the bear to 10 for the drop, giving each candy its own vertex
    // count; only the bean, at index 1, gets a colour.
    for (int i = 0; i < 5; ++i) RegisterCandy(table[i], 6 + i, i == 1 ? "#FF0000" : nullptr);
    ASSERT_TRUE(Load());
    ASSERT_EQ(ending->_particleSystems.size(), 3u);
    const int materialsBefore = r().resourceCounts().materials;
    // Passed out of order on purpose. The emitters must still show bear, bean and star, with 6, 7
    // and 8 segments, and leave out heart and drop.
    ending->SetCandies({"candies.drop", "candies.heart", "candies.bean", "candies.star", "candies.bear"});
    for (int i = 0; i < 3; ++i) {
        eng::ParticleSystem* ps = ending->_particleSystems[static_cast<size_t>(i)].get();
        EXPECT_TRUE(ps->gameObject()->activeSelf());
        EXPECT_EQ(ps->mesh().vertexCount(), eng::meshgen::Sphere(0.05f, 6 + i, 4).vertexCount()) << table[i];
        EXPECT_TRUE(ps->GetMaterial());
    }
    // The bean's colour options (found above its renderer) tint its emitter; the others stay plain.
    const int fresnel = eng::PropertyToID("_FresnelColor");
    const eng::PropertyBlockHandle bean = ending->_particleSystems[1]->propertyBlock();
    ASSERT_TRUE(bean);
    EXPECT_EQ(r().GetPropertyBlock(bean).GetColor(fresnel), eng::Color::FromHex("#FF0000"));
    EXPECT_FALSE(ending->_particleSystems[0]->propertyBlock());
    const int blocksDressed = r().resourceCounts().blocks;
    EXPECT_EQ(r().resourceCounts().materials, materialsBefore + 3 + 5); // 3 copies, 5 template materials not yet freed
    // Two candies: the third emitter goes; dressing again frees the earlier copies.
    ending->SetCandies({"candies.star", "candies.bear"});
    // Neither star nor bear has colour options, so the bean's property block goes and no new one
    // replaces it.
    EXPECT_EQ(r().resourceCounts().blocks, blocksDressed - 1);
    EXPECT_FALSE(ending->_particleSystems[1]->propertyBlock());
    EXPECT_TRUE(ending->_particleSystems[1]->gameObject()->activeSelf());
    EXPECT_FALSE(ending->_particleSystems[2]->gameObject()->activeSelf());
    // Destroyed template instances go at the end of a frame, so one step is needed before counting
    // them.
    eng::Engine::Step();
    int candiesLeft = 0;
    for (eng::GameObject* go : eng::Engine::AllGameObjects()) candiesLeft += go->name() == "candy" ? 1 : 0;
    EXPECT_EQ(candiesLeft, 0);
    // The copies go with the ending.
    const int withCopies = r().resourceCounts().materials;
    eng::Object::Destroy(ending->gameObject());
    eng::Engine::Step();
    EXPECT_EQ(r().resourceCounts().materials, withCopies - 2);
}

// The bear has no renderer, so the star must move up into the first emitter, not leave a gap
// there. Its 8 segments identify it.
TEST_F(EndingScene, CandiesWithoutARendererGetNoEmitter) {
    eng::Prefabs::Register("candies.bear", [](eng::Transform* parent) { return eng::GameObject::Create("candy", parent); });
    RegisterCandy("candies.star", 8);
    ASSERT_TRUE(Load());
    ending->SetCandies({"candies.bear", "candies.star"});
    EXPECT_TRUE(ending->_particleSystems[0]->gameObject()->activeSelf());
    EXPECT_EQ(ending->_particleSystems[0]->mesh().vertexCount(), eng::meshgen::Sphere(0.05f, 8, 4).vertexCount());
    EXPECT_FALSE(ending->_particleSystems[1]->gameObject()->activeSelf());
}

} // namespace

} // namespace ending_testing
