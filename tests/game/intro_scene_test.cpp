// The intro scene headless: the customer's walk-in, the order card and hint, the start of
// a level with the wave and the hand-over into the screen cut, the crown of a VIP, and
// what the scene and its customers are built from.
#include <gtest/gtest.h>

#include "content/art/truck_art.h"
#include "engine/anim/anim.h"
#include "engine/ui/ui.h"
#include "game/characters/character_targets.h"
#include "game/characters/davir_eyes.h"
#include "game/data/customer_names.h"
#include "game/flow.h"
#include "game/intro/intro.h"
#include "game/order/hint_ui.h"
#include "game/ui/vip_ui.h"
#include "gameplay/helpers.h"
#include "tests/game/intro_fixture.h"

namespace intro_testing {

namespace {

using Tessary::HyperCasual::Glacimel::CharacterTargets;
using Tessary::HyperCasual::Glacimel::DavirEyes;
using Tessary::HyperCasual::Glacimel::Flow;
using Tessary::HyperCasual::Glacimel::Intro;
using Tessary::HyperCasual::Glacimel::OrderManager;

// Loads the intro scene on top of the test world, steps the engine through it and checks the
// customer, the order card, the hand-over of the order and the truck. The customer is chosen and
// created in the first frame, so a test sets the level, the owned items and the selections before
// it calls Load. Load keeps the scene's Intro in intro_, which the accessors below dereference
// unchecked, so they need a successful Load first. A test that loads more than once unloads scene
// 1 and steps a frame in between, so that one intro exists at a time.
class IntroScene : public IntroWorld {
protected:
    // Loads the intro and runs its first frame (the customer is chosen and created).
    Intro* Load() {
        // Additive loading keeps what a test created beforehand, such as the flow with its screen
        // cut.
        eng::SceneManager::LoadScene(1, eng::LoadSceneMode::Additive);
        eng::Engine::Step();
        // Null when the scene holds no Intro, which is why tests wrap the call in ASSERT_TRUE.
        intro_ = eng::FindObjectOfType<Intro>();
        return intro_;
    }
    eng::Transform* Spot() const { return intro_->_targetPos.get(); }
    eng::Transform* Customer() const { return intro_->_trans.get(); }
    // activeInHierarchy also needs the parents to be active, so a card switched on under a hidden
    // parent does not count as showing.
    bool CardShowing() const { return intro_->_orderCanvas && intro_->_orderCanvas->activeInHierarchy(); }
    bool HintShowing() const { return intro_->_hintUI && intro_->_hintUI->gameObject()->activeInHierarchy(); }
    std::string State() const {
        const eng::AnimatorStateInfo info = intro_->_animator->GetCurrentStateInfo(0);
        for (const char* s : {"Idle", "Walk", "Wave", "DoSomething"})
            if (info.IsName(s)) return s;
        // Matches none of the expected names, so an animator in some other state fails the
        // comparison with a readable value.
        return "?";
    }
    // Cells shown in a row of the hint (the template is hidden).
    static int ShownCells(const eng::ui::Image* picture) {
        int n = 0;
        // Two parents up from the picture is the row: picture, cell, row. activeSelf looks at the
        // cell alone, so the count does not depend on whether the card around it is showing.
        for (eng::Transform* cell : picture->transform()->parent()->parent()->children()) n += cell->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    // A flow that never boots, with a screen cut whose child shows a picture.
    eng::ui::RawImage* MakeFlowWithScreenCut() {
        auto* flow = eng::GameObject::Create("Flow")->AddComponent<Flow>();
        // Disabled before a frame is stepped, so the flow just serves as the holder of the screen
        // cut.
        flow->SetEnabled(false);
        eng::GameObject* cut = eng::GameObject::Create<eng::ui::RectTransform>("ScreenCut");
        cut->SetActive(false);
        eng::GameObject* picture = eng::GameObject::Create<eng::ui::RectTransform>("Picture", cut->transform());
        // Taking the order finds its destination through this field. The RawImage returned below
        // starts without a texture, so a test can tell from its texture whether the order has been
        // taken.
        flow->_currentScreenCut = cut;
        return picture->AddComponent<eng::ui::RawImage>();
    }
    Intro* intro_ = nullptr;
};

TEST_F(IntroScene, TheCustomerWalksFromTheStartToTheSpotInOneSecond) {
    ASSERT_TRUE(Load());
    ASSERT_TRUE(Customer());
    EXPECT_EQ(Customer()->gameObject()->name(), OrderManager::Prefab.name());
    EXPECT_EQ(Customer()->parent(), intro_->_startPos.get());
    EXPECT_TRUE(intro_->_animator->GetBool("Walk"));
    const eng::Vector3 start = intro_->_startPos->position(), spot = Spot()->position();
    // Load has already run one frame of the walk, so the customer may be slightly off the start;
    // 0.05 allows for that.
    EXPECT_LT(glm::distance(Customer()->position(), start), 0.05f);

    RunSeconds(0.5f);
    // The share of the way still to go: 1 at the start, 0 at the spot. Half a second into a
    // one-second walk leaves about 0.5, and the tolerance covers the frame run by Load.
    const float half = glm::distance(Customer()->position(), spot) / glm::distance(start, spot);
    EXPECT_NEAR(half, 0.5f, 0.05f);
    EXPECT_EQ(State(), "Walk");

    // 0.5 + 0.45 = 0.95 s, just short of the arrival; the 0.1 s further down carries the walk past
    // one second. Together they pin the duration from both sides.
    RunSeconds(0.45f);
    EXPECT_GT(glm::distance(Customer()->position(), spot), 0.01f);
    EXPECT_TRUE(intro_->_animator->GetBool("Walk"));
    RunSeconds(0.1f);
    EXPECT_LT(glm::distance(Customer()->position(), spot), 1e-3f);
    EXPECT_FALSE(intro_->_animator->GetBool("Walk"));
    // The Walk flag is already off on arrival, but the animator gets 0.3 s to change over before
    // its state is checked.
    RunSeconds(0.3f);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(IntroScene, TheOrderCardShowsAfterThePrepareDelayWithTheOrderInIt) {
    // Level 1 with nothing owned: nothing to order, and no bubble standing empty.
    ASSERT_TRUE(Load());
    RunSeconds(0.4f);
    EXPECT_TRUE(OrderManager::Order.Syrups.empty() && OrderManager::Order.Candies.empty());
    EXPECT_FALSE(CardShowing());

    // Level 1 (seen here once its first, headless play was left): the syrup it asks for.
    eng::SceneManager::UnloadSceneAsync(1);
    eng::Engine::Step();
    // Ownership has to be stored before Load, because the order is put together from it while the
    // scene starts.
    Own("syrup.strawberry");
    ASSERT_TRUE(Load());
    EXPECT_FALSE(CardShowing());
    // Hidden at 0.25 s and showing at 0.35 s, so the prepare delay must end between the two.
    RunSeconds(0.25f);
    EXPECT_FALSE(CardShowing());
    RunSeconds(0.1f);
    ASSERT_TRUE(CardShowing());
    ASSERT_TRUE(HintShowing());
    EXPECT_EQ(ShownCells(intro_->_hintUI->_syrup.get()), 1);

    // Level 3: a Robot (third position) and a hint with one cell per ordered kind.
    eng::SceneManager::UnloadSceneAsync(1);
    eng::Engine::Step();
    SetLevel(3);
    for (const char* id : {"candies.bear", "candies.bean", "syrup.mint", "syrup.grape"}) Own(id);
    ASSERT_TRUE(Load());
    RunSeconds(0.4f);
    ASSERT_TRUE(CardShowing());
    ASSERT_TRUE(HintShowing());
    const auto& order = OrderManager::Order;
    // Compared with the order itself instead of a fixed number, so the check holds whichever of
    // the owned items were ordered.
    EXPECT_EQ(ShownCells(intro_->_hintUI->_candy.get()), static_cast<int>(order.Candies.size()));
    EXPECT_EQ(ShownCells(intro_->_hintUI->_syrup.get()), static_cast<int>(order.Syrups.size()));
    // An empty order would satisfy both comparisons above with zero cells, so at least one ordered
    // kind is required.
    EXPECT_GT(order.Candies.size() + order.Syrups.size(), 0u);
}

TEST_F(IntroScene, StartingWavesAndTakesTheOrderIntoTheScreenCutTwoSecondsLater) {
    eng::ui::RawImage* picture = MakeFlowWithScreenCut();
    ASSERT_TRUE(Load());
    // Long enough for the one-second walk to finish, so the wave starts from a standing customer.
    RunSeconds(1.2f);
    intro_->StartGame(false);
    RunSeconds(0.25f);
    EXPECT_EQ(State(), "Wave");
    // 0.25 + 1.65 = 1.9 s after the start there is no picture yet; the next 0.2 s reaches 2.1 s,
    // past the two-second mark.
    RunSeconds(1.65f);
    EXPECT_FALSE(picture->texture);
    RunSeconds(0.2f);
    ASSERT_TRUE(picture->texture);
    EXPECT_TRUE(r().IsValid(picture->texture));
    // This component sits beside the RawImage and holds the same texture handle. It ties the
    // texture's lifetime to the object, which the end of the test relies on.
    auto* owner = picture->GetComponent<Tessary::HyperCasual::Gameplay::CapturedPicture>();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->texture(), picture->texture);
    // The picture goes with the screen cut.
    const eng::TextureHandle tex = picture->texture;
    // The handle was copied above because the picture itself goes away here. The step that follows
    // lets the destruction run before the handle is checked.
    eng::Object::Destroy(picture->transform()->root()->gameObject());
    eng::Engine::Step();
    EXPECT_FALSE(r().IsValid(tex));
}

TEST_F(IntroScene, AQuickStartTakesTheOrderAfterThreeSeconds) {
    eng::ui::RawImage* picture = MakeFlowWithScreenCut();
    ASSERT_TRUE(Load());
    // Called one frame after loading, while the customer is still walking. The quick start counts
    // three seconds from this call: nothing at 2.9 s, a picture at 3.1 s.
    intro_->StartGame(true);
    RunSeconds(2.9f);
    EXPECT_FALSE(picture->texture);
    RunSeconds(0.2f);
    EXPECT_TRUE(picture->texture);
}

TEST_F(IntroScene, ASecondStartOnlyLogsDoubleStart) {
    eng::ui::RawImage* picture = MakeFlowWithScreenCut();
    ASSERT_TRUE(Load());
    // A Ref tests false once its object is destroyed, whereas the plain intro_ pointer would
    // dangle if the intro went away after the order was taken.
    const eng::Ref<Intro> intro(intro_);
    intro_->StartGame(false);
    intro_->StartGame(false);
    EXPECT_TRUE(Logged("Double Start"));
    RunSeconds(2.2f);
    const eng::TextureHandle first = picture->texture;
    ASSERT_TRUE(first);
    // Taking the order moves on from the intro, which may be gone by now.
    if (intro) intro->StartGame(false);
    RunSeconds(2.2f);
    // An unchanged handle shows that neither the repeated start before the capture nor the one
    // after it replaced the picture.
    EXPECT_EQ(picture->texture, first) << "the order is taken once";
}

TEST_F(IntroScene, TakingTheOrderWithoutAFlowOrScreenCutLeavesNoPictureBehind) {
    ASSERT_TRUE(Load());
    // The first capture may leave a pooled render target behind; pictures must not pile up.
    intro_->_TakeOrder();
    // Counted after the first call, so anything that call leaves for reuse is part of the
    // baseline. An equal count after the second call means its picture was released.
    const int textures = r().resourceCounts().textures;
    intro_->_TakeOrder();
    EXPECT_EQ(r().resourceCounts().textures, textures);
    EXPECT_TRUE(Logged("no flow to take the order to"));
}

TEST_F(IntroScene, AnIdleCustomerDoesSomethingEveryTwentySeconds) {
    ASSERT_TRUE(Load());
    RunSeconds(1.5f);
    bool acted = false;
    // 21 × 60 = 1260 frames are 21 s at 60 frames a second. On top of the 1.5 s already run, that
    // leaves room for a twenty-second wait that began when the walk ended.
    for (int frame = 0; frame < 21 * 60 && !acted; ++frame) {
        eng::Engine::Step();
        acted = State() == "DoSomething";
        if (acted) {
            // The lower bound on the engine's clock. Without it, a customer acting far too early
            // would pass as well.
            EXPECT_GE(eng::Time::time(), 20.5f);
        }
    }
    EXPECT_TRUE(acted);
}

TEST_F(IntroScene, ASpecialCustomerWearsTheCrownOnItsHatBone) {
    SetLevel(5);
    ASSERT_TRUE(Load());
    // Stops the test here if level 5 no longer brings a special customer, since the crown checks
    // would then mean nothing.
    ASSERT_TRUE(Tessary::HyperCasual::Glacimel::IsSpecialCustomer(OrderManager::Prefab.name()));
    // One more frame after the customer was created, so the crown can be moved onto its hat bone.
    eng::Engine::Step();
    auto* vip = eng::FindObjectOfType<Tessary::HyperCasual::Glacimel::VipUI>();
    ASSERT_TRUE(vip);
    auto* targets = Customer()->gameObject()->GetComponent<CharacterTargets>();
    EXPECT_EQ(vip->transform()->parent(), targets->HatBone());
    EXPECT_TRUE(vip->_crown->activeInHierarchy());
}

TEST_F(IntroScene, ARegularCustomerLeavesTheCrownHidden) {
    ASSERT_TRUE(Load());
    RunSeconds(0.2f);
    auto* vip = eng::FindObjectOfType<Tessary::HyperCasual::Glacimel::VipUI>();
    ASSERT_TRUE(vip);
    // Shows that the setup has run. Otherwise a crown that was hidden from the beginning would
    // pass without any decision having been made.
    EXPECT_TRUE(vip->_init);
    EXPECT_FALSE(vip->_crown->activeSelf());
    EXPECT_FALSE(vip->transform()->IsChildOf(Customer()));
}

TEST_F(IntroScene, TheCustomerLooksAtThePlayer) {
    ASSERT_TRUE(Load());
    auto* eyes = Customer()->gameObject()->GetComponentInChildren<DavirEyes>();
    ASSERT_TRUE(eyes);
    EXPECT_EQ(eyes->lookTransform.get(), intro_->_lookTarget.get());
    // The walk is over by then, so the angles are measured from the resting place and not from
    // somewhere along the way.
    RunSeconds(1.5f);
    // The look target is in front of the face: both values near the middle, the eyes
    // turned up a little less than straight (the player is above the face's centre line).
    EXPECT_GT(eyes->lookLeftRight, 0.2f);
    EXPECT_LT(eyes->lookLeftRight, 0.8f);
    EXPECT_LT(eyes->lookUpDown, 0.5f);
    // What was computed shows on the eye in the next frame.
    const float computed = eyes->LeftEyeLeftRight();
    eng::Engine::Step();
    const int lr = eng::PropertyToID("_LeftRight");
    EXPECT_FLOAT_EQ(r().GetPropertyBlock(eyes->_leftEye->propertyBlock()).GetFloat(lr), computed);
}

TEST_F(IntroScene, CrossedEyesSpreadTheLookValues) {
    ASSERT_TRUE(Load());
    auto* eyes = Customer()->gameObject()->GetComponentInChildren<DavirEyes>();
    // Without a target the eyes keep the look value set by hand below instead of computing their
    // own.
    eyes->lookTransform = nullptr;
    eyes->lookLeftRight = 0.5f;
    eyes->crossEyes = 0.2f;
    eyes->matCapOffset = 0.3f;
    eng::Engine::Step();
    const int lr = eng::PropertyToID("_LeftRight"), mc = eng::PropertyToID("_matCapOffset");
    // The spread is split between the eyes: 0.5 - 0.2 / 2 = 0.4 on the left and 0.5 + 0.2 / 2 =
    // 0.6 on the right.
    EXPECT_FLOAT_EQ(r().GetPropertyBlock(eyes->_leftEye->propertyBlock()).GetFloat(lr), 0.4f);
    EXPECT_FLOAT_EQ(r().GetPropertyBlock(eyes->_rightEye->propertyBlock()).GetFloat(lr), 0.6f);
    EXPECT_FLOAT_EQ(r().GetPropertyBlock(eyes->_rightEye->propertyBlock()).GetFloat(mc), 0.7f);
    // The pupils turn apart with them.
    EXPECT_LT(eyes->_rightPupil->localPosition().x, eyes->_leftPupil->localPosition().x);
}

TEST_F(IntroScene, AGiftCustomerStandsByWithoutTheOrderCard) {
    SetLevel(8);
    ASSERT_TRUE(Load());
    // Guards the choice of level 8: the checks below only make sense for a gift customer.
    ASSERT_TRUE(intro_->IsBonus());
    EXPECT_FALSE(intro_->_animator->GetBool("Walk"));
    // Far beyond the prepare delay of about 0.3 s, so a card that was going to appear would be
    // showing by now.
    RunSeconds(1.5f);
    EXPECT_FALSE(CardShowing());
    EXPECT_FALSE(intro_->GetHintRoot()->activeSelf());
    EXPECT_LT(glm::distance(Customer()->position(), Spot()->position()), 1e-3f);
}

TEST_F(IntroScene, TheSceneStaysWithinItsTriangleBudgetForEveryCustomer) {
    for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}) {
        SetLevel(level);
        ASSERT_TRUE(Load());
        eng::Engine::Step();
        int64_t triangles = 0;
        for (auto* mr : eng::FindObjectsOfType<eng::MeshRenderer>())
            if (mr->isActiveAndEnabled() && !mr->materials.empty() && mr->materials[0]) triangles += r().MeshTriangleCount(mr->mesh);
        EXPECT_LT(triangles, 30000) << OrderManager::Prefab.name();
        // A scene that failed to build would pass the upper limit easily, so a lower limit is
        // checked too.
        EXPECT_GT(triangles, 5000) << OrderManager::Prefab.name();
        eng::SceneManager::UnloadSceneAsync(1);
        eng::Engine::Step();
    }
}

TEST_F(IntroScene, TheTruckWearsTheStoredSelections) {
    Tessary::HyperCasual::Items::SetSelected("truck.shape", "truck.shape.long");
    Tessary::HyperCasual::Items::SetSelected("truck.skin", "truck.skin.mint");
    // An id that no sign has. The truck must fall back to truck.sign.none instead of showing no
    // sign object at all.
    Tessary::HyperCasual::Items::SetSelected("truck.sign", "truck.sign.bogus");
    ASSERT_TRUE(Load());
    auto* truck = eng::FindObjectOfType<Tessary::Content::Art::TruckRig>();
    ASSERT_TRUE(truck);
    // Checks the hidden shapes as well as the chosen one, so two shapes showing at once would
    // fail.
    for (const auto& shape : truck->shapes) EXPECT_EQ(shape.object->activeSelf(), shape.id == "truck.shape.long") << shape.id;
    for (const auto& sign : truck->signs) EXPECT_EQ(sign.object->activeSelf(), sign.id == "truck.sign.none") << sign.id;
    const eng::Color paint = r().GetColor(truck->painted[0]->materials[0], eng::PropertyToID("_Color"));
    EXPECT_EQ(paint, eng::Color::FromHex("#74DDBB"));
    // The truck screen's choice repaints every shape at once.
    truck->Apply("truck.skin.lilac");
    // Includes the bodies of shapes that are hidden now, so a later change of shape already has
    // the right colour.
    for (const auto& body : truck->painted)
        EXPECT_EQ(r().GetColor(body->materials[0], eng::PropertyToID("_Color")), eng::Color::FromHex("#B59BFF"));
}

TEST_F(IntroScene, EveryCustomerIsAFigureTheGameCanDrive) {
    int regular = 0;
    std::set<std::string> names;
    for (const eng::PrefabRef& customer : Tessary::Content::CustomerPrefabs()) {
        names.insert(customer.name());
        eng::GameObject* go = eng::Prefabs::Instantiate(customer.name());
        ASSERT_TRUE(go) << customer.name();
        EXPECT_EQ(go->name(), customer.name());
        auto* animator = go->GetComponent<eng::Animator>();
        ASSERT_TRUE(animator);
        // The parameters the intro's walk, wave and idle act depend on; a figure lacking one could
        // not be driven through the scene.
        for (const char* p : {"Walk", "Wave", "DoSomething"}) EXPECT_TRUE(animator->HasParameter(eng::AnimatorHash(p))) << p;
        auto* targets = go->GetComponent<CharacterTargets>();
        ASSERT_TRUE(targets && targets->HatBone()) << customer.name();
        auto* eyes = go->GetComponentInChildren<DavirEyes>();
        ASSERT_TRUE(eyes && eyes->_leftEye && eyes->_rightEye) << customer.name();
        if (!Tessary::HyperCasual::Glacimel::IsSpecialCustomer(customer.name()) &&
            !Tessary::HyperCasual::Glacimel::IsBonusCustomer(customer.name()))
            ++regular;
        // Hidden props and the photo camera never draw over the scene.
        EXPECT_FALSE(targets->Cam()->gameObject()->activeSelf());
        eng::Object::Destroy(go);
    }
    // A set drops duplicates, so the sizes agree only when no two customers share a name.
    EXPECT_EQ(names.size(), Tessary::Content::CustomerPrefabs().size());
    EXPECT_GE(regular, 6);
    for (const char* n : {"Special_Queen", "Special_Dragon", "GiftGuy"}) EXPECT_TRUE(names.count(n)) << n;
    EXPECT_EQ(Tessary::HyperCasual::Glacimel::SpecialName("Special_Queen"), "queen");
}

} // namespace

} // namespace intro_testing
