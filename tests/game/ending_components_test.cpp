// The ending's small pieces on their own: the pull measure and the drag step, the
// two-bone reach and the hand that uses it, the gift props, the bone mapping of the
// copied hand, and the eyes' look remap where a direction vanishes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/characters/davir_eyes.h"
#include "game/characters/rig_math.h"
#include "game/order_manager.h"
#include "game/stages/ending/ending.h"
#include "game/stages/ending/gift_helper.h"
#include "game/stages/ending/hack_hand_copy.h"
#include "game/stages/ending/hack_hand_copy1.h"
#include "game/stages/ending/hands_target.h"
#include "tests/support/game_world.h"

namespace {

using namespace Tessary::HyperCasual::Glacimel;
using eng::Vector2;
using eng::Vector3;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(EndingPull, CountsOnlyDownForwardAndSideways) {
    const Vector3 start{0.0f, 1.0f, 1.0f};
    struct Case {
        Vector3 at;
        float pull;
    } cases[] = {
        {{0.0f, 1.5f, 1.0f}, 0.0f},   // up: nothing
        {{0.0f, 1.0f, 0.4f}, 0.0f},   // back towards her: nothing
        {{0.0f, 1.4f, 0.5f}, 0.0f},   // up and back: nothing
        {{0.0f, 0.7f, 1.0f}, 0.3f},   // down
        {{0.0f, 1.0f, 1.4f}, 0.4f},   // forward
        {{0.0f, 0.7f, 1.4f}, 0.5f},   // down and forward (3-4-5)
        {{0.0f, 1.6f, 1.4f}, 0.4f},   // up and forward: the forward part only
        {{-0.2f, 1.0f, 1.0f}, 0.2f},  // sideways, either way
        {{0.2f, 1.0f, 1.0f}, 0.2f},
    };
    for (const Case& c : cases) EXPECT_NEAR(EndingPull(c.at, start), c.pull, 1e-5f) << c.at.x << "," << c.at.y << "," << c.at.z;
}

TEST(EndingDragStep, MovesAtTwoUnitsASecondWithinTheLimits) {
    const Vector2 y{0.5f, 1.0f}, z{0.5f, 1.5f};
    const Vector3 p{0.0f, 0.8f, 1.0f};
    // A still finger: no direction, no move, nothing undefined.
    const Vector3 still = EndingDragStep(p, SafeNormalize(Vector3(0.0f)), 1.0f / 60.0f, y, z);
    EXPECT_TRUE(Finite(still));
    EXPECT_EQ(still, p);
    EXPECT_NEAR(EndingDragStep(p, {0.0f, -1.0f, 0.0f}, 0.1f, y, z).y, 0.6f, 1e-5f);
    EXPECT_NEAR(EndingDragStep(p, {0.0f, 0.0f, 1.0f}, 0.1f, y, z).z, 1.2f, 1e-5f);
    // Clamped to the limits on y and z; x is free.
    EXPECT_FLOAT_EQ(EndingDragStep(p, {0.0f, -1.0f, 0.0f}, 1.0f, y, z).y, 0.5f);
    EXPECT_FLOAT_EQ(EndingDragStep(p, {0.0f, 0.0f, 1.0f}, 1.0f, y, z).z, 1.5f);
    EXPECT_FLOAT_EQ(EndingDragStep(p, {1.0f, 0.0f, 0.0f}, 1.0f, y, z).x, 2.0f);
}

TEST(SafeNormalize, ZeroBelowTheEpsilonAndUnitAbove) {
    EXPECT_EQ(SafeNormalize(Vector2(0.0f)), Vector2(0.0f));
    EXPECT_EQ(SafeNormalize(Vector3(1e-7f, 0.0f, 0.0f)), Vector3(0.0f));
    EXPECT_NEAR(glm::length(SafeNormalize(Vector3(3.0f, 0.0f, 4.0f))), 1.0f, 1e-6f);
}

TEST(TwoBoneReach, ReachesATargetWithinReachKeepingTheBoneLengths) {
    const Vector3 root{0.0f, 1.0f, 0.0f}, target{0.3f, 0.8f, 0.4f}, hint{0.0f, 0.0f, -1.0f};
    const TwoBonePose pose = TwoBoneReach(root, 0.3f, 0.35f, target, hint);
    EXPECT_TRUE(pose.reached);
    EXPECT_NEAR(glm::distance(pose.hand, target), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(pose.elbow, root), 0.3f, 1e-5f);
    EXPECT_NEAR(glm::distance(pose.hand, pose.elbow), 0.35f, 1e-5f);
    // The elbow bends towards the hint's side of the line to the target.
    const Vector3 axis = glm::normalize(target - root);
    const Vector3 off = (pose.elbow - root) - axis * glm::dot(pose.elbow - root, axis);
    EXPECT_GT(glm::dot(off, hint - root), 0.0f);
}

TEST(TwoBoneReach, StretchesStraightTowardsATargetBeyondReach) {
    const Vector3 root{0.0f}, target{0.0f, 0.0f, 2.0f};
    const TwoBonePose pose = TwoBoneReach(root, 0.3f, 0.35f, target, {0.0f, -1.0f, 0.0f});
    EXPECT_FALSE(pose.reached);
    EXPECT_NEAR(glm::distance(pose.hand, Vector3(0.0f, 0.0f, 0.65f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(pose.elbow, Vector3(0.0f, 0.0f, 0.3f)), 0.0f, 1e-3f);
}

TEST(TwoBoneReach, DegenerateInputsStayFinite) {
    // The target on the shoulder, the hint on the line, zero bones.
    const Vector3 o(0.0f);
    for (const TwoBonePose& pose : {TwoBoneReach(o, 0.3f, 0.3f, o, o),
                                    TwoBoneReach(o, 0.3f, 0.3f, {0.0f, 0.0f, 0.4f}, {0.0f, 0.0f, 1.0f}),
                                    TwoBoneReach(o, 0.0f, 0.0f, {1.0f, 0.0f, 0.0f}, o)}) {
        EXPECT_TRUE(Finite(pose.elbow));
        EXPECT_TRUE(Finite(pose.hand));
    }
}

class EndingParts : public testing_support::GameWorld {};

// An arm hanging down: shoulder, elbow 0.3 below, hand 0.3 below that.
struct Arm {
    eng::Transform *shoulder, *elbow, *hand;
};
Arm MakeArm(eng::Transform* parent) {
    auto* s = eng::GameObject::Create("Shoulder", parent)->transform();
    auto* e = eng::GameObject::Create("Elbow", s)->transform();
    e->SetLocalPosition({0.0f, -0.3f, 0.0f});
    auto* h = eng::GameObject::Create("Hand", e)->transform();
    h->SetLocalPosition({0.0f, -0.3f, 0.0f});
    return {s, e, h};
}

TEST_F(EndingParts, AHandReachesItsTargetAndLetsGoByTheFactor) {
    auto* rig = eng::GameObject::Create("Rig");
    const Arm arm = MakeArm(rig->transform());
    auto* hands = rig->AddComponent<HandsTarget>();
    hands->_shoulder = arm.shoulder;
    hands->_elbow = arm.elbow;
    hands->_handEnd = arm.hand;
    hands->target = eng::GameObject::Create("Target")->transform();
    hands->target->SetPosition({0.0f, -0.2f, 0.35f});
    hands->Solve();
    EXPECT_NEAR(glm::distance(arm.hand->position(), hands->target->position()), 0.0f, 1e-4f);
    // The bones keep their lengths.
    EXPECT_NEAR(glm::distance(arm.elbow->position(), arm.shoulder->position()), 0.3f, 1e-5f);

    // Beyond reach the arm points straight at the target.
    hands->target->SetPosition({0.0f, 0.0f, 3.0f});
    hands->Solve();
    EXPECT_NEAR(glm::distance(arm.hand->position(), Vector3(0.0f, 0.0f, 0.6f)), 0.0f, 1e-3f);

    // Factor 0: the pose is left alone.
    arm.shoulder->SetLocalRotation({1.0f, 0.0f, 0.0f, 0.0f});
    arm.elbow->SetLocalRotation({1.0f, 0.0f, 0.0f, 0.0f});
    hands->SetFactor(0.0f);
    hands->Solve();
    EXPECT_NEAR(glm::distance(arm.hand->position(), Vector3(0.0f, -0.6f, 0.0f)), 0.0f, 1e-5f);
}

TEST_F(EndingParts, AnArmWithoutAnElbowAimsItsOneJointByTheFactor) {
    auto* rig = eng::GameObject::Create("Rig");
    const Arm arm = MakeArm(rig->transform());
    auto* hands = rig->AddComponent<HandsTarget>();
    hands->_shoulder = arm.shoulder;
    hands->_handEnd = arm.hand;
    hands->target = eng::GameObject::Create("Target")->transform();
    hands->target->SetPosition({0.0f, 0.0f, 2.0f});
    hands->SetFactor(0.5f);
    hands->Solve();
    // Half way from straight down to straight forward.
    const Vector3 dir = glm::normalize(arm.hand->position());
    EXPECT_NEAR(dir.y, -std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(dir.z, std::sqrt(0.5f), 1e-3f);
}

TEST_F(EndingParts, GiftHelperShowsThePropOfTheGift) {
    struct Case {
        const char* gift;
        bool cow, skull, puke;
    } cases[] = {
        {"bonus.bottles.Cow", true, false, false},
        {"bonus.skull", false, true, false},
        {"bonus.PUKE.bottle", false, false, true},
        {"bonus.cowskull", true, false, false}, // both names: the cow wins
        {"bonus.unicorn", true, true, false},   // none: left as authored
    };
    for (const Case& c : cases) {
        OrderManager::Gift = c.gift;
        eng::GameObject *cow = nullptr, *skull = nullptr, *puke = nullptr;
        {
            eng::ActivationBatch batch; // fields first, then Awake, as in a scene build
            auto* go = eng::GameObject::Create("Gift");
            auto* helper = go->AddComponent<GiftHelper>();
            cow = eng::GameObject::Create("Cow", go->transform());
            skull = eng::GameObject::Create("Skull", go->transform());
            puke = eng::GameObject::Create("Puke", go->transform());
            puke->SetActive(false);
            helper->_cow = cow;
            helper->_skull = skull;
            helper->_puke = puke;
        }
        EXPECT_EQ(cow->activeSelf(), c.cow) << c.gift;
        EXPECT_EQ(skull->activeSelf(), c.skull) << c.gift;
        EXPECT_EQ(puke->activeSelf(), c.puke) << c.gift;
    }
}

std::vector<eng::Ref<eng::Transform>> Bones(std::initializer_list<const char*> names) {
    std::vector<eng::Ref<eng::Transform>> out;
    for (const char* n : names) out.emplace_back(eng::GameObject::Create(n)->transform());
    return out;
}

TEST_F(EndingParts, TheCopiedHandMapsItsBonesByNameAndStopsAtTheFirstMiss) {
    const auto target = Bones({"Hand", "Index", "Thumb", "Pinky"});
    const auto full = HACK_HandCopy1::MapBones(Bones({"Thumb", "Hand"}), target);
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[0].get(), target[2].get());
    EXPECT_EQ(full[1].get(), target[0].get());
    EXPECT_FALSE(Logged("Unable to map bone"));

    const auto partial = HACK_HandCopy1::MapBones(Bones({"Hand", "Ring", "Thumb"}), target);
    ASSERT_EQ(partial.size(), 3u);
    EXPECT_EQ(partial[0].get(), target[0].get());
    EXPECT_FALSE(partial[1]);
    EXPECT_FALSE(partial[2]); // filling stops at the miss
    EXPECT_TRUE(Logged("Unable to map bone \"Ring\" to target skeleton."));
}

TEST_F(EndingParts, TheHandCopyFollowsItsTarget) {
    auto* target = eng::GameObject::Create("Target")->transform();
    auto* copy = eng::GameObject::Create("Copy")->AddComponent<HACK_HandCopy>();
    copy->_target = target;
    target->SetPosition({1.0f, 2.0f, 3.0f});
    target->SetLocalScale(Vector3(2.0f));
    eng::Engine::Step();
    EXPECT_EQ(copy->transform()->position(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy->transform()->localScale(), Vector3(2.0f));
}

TEST_F(EndingParts, EyesLookingStraightAboveTheFaceCentreStayFinite) {
    auto* head = eng::GameObject::Create("Head");
    auto* eyes = head->AddComponent<DavirEyes>();
    eyes->optionalFaceCenterTransform = eng::GameObject::Create("Face", head->transform())->transform();
    eyes->lookTransform = eng::GameObject::Create("Look")->transform();
    eyes->lookTransform->SetPosition({0.0f, 2.0f, 0.0f}); // no horizontal offset at all
    eng::Engine::Step();
    EXPECT_TRUE(std::isfinite(eyes->lookLeftRight));
    EXPECT_TRUE(std::isfinite(eyes->lookUpDown));
    EXPECT_FLOAT_EQ(eyes->lookLeftRight, 0.5f); // no sideways look
    EXPECT_FLOAT_EQ(eyes->lookUpDown, 0.0f);    // straight up
}

} // namespace
