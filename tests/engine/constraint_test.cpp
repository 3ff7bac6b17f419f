// Parent constraints (offsets, weights, the rest pose, running after animation) and
// bone clips (sampling, the shortest arc, blending by weight).
#include <gtest/gtest.h>

#include "engine/anim/anim.h"
#include "engine/core/core.h"

using namespace eng;

namespace {

// `what` names the failing check, since every failure is reported from inside this helper. The
// tolerance applies to each axis on its own.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Same rotation (q and −q alike).
void ExpectSameRotation(Quaternion a, Quaternion b, const char* what) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, and
    // fabs folds q and −q together. With 1e-4 of slack the half angle may reach about 0.8°, so
    // rotations up to about 1.6° apart still pass.
    EXPECT_NEAR(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f, 1e-4f) << what;
}

class ConstraintTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Init(); }
    void TearDown() override { Engine::Shutdown(); }

    // Builds a follower with one source of weight 1. The source has to be added first, because the
    // offsets are addressed by source index and 0 is the one just added. The constraint's own
    // weight and rest pose keep their defaults, so a test that needs others sets them before
    // stepping.
    ParentConstraint* Follow(Transform* source, Vector3 translation, Vector3 rotation) {
        auto* c = GameObject::Create("Follower")->AddComponent<ParentConstraint>();
        c->AddSource({source, 1.0f});
        c->SetTranslationOffset(0, translation);
        c->SetRotationOffset(0, rotation);
        c->constraintActive = true;
        return c;
    }
};

TEST_F(ConstraintTest, OffsetsAreInTheSourcesSpace) {
    Transform* source = GameObject::Create("Source")->transform();
    source->SetPosition({1.0f, 2.0f, 3.0f});
    source->SetRotation(EulerDegrees(0.0f, 90.0f, 0.0f));
    source->SetLocalScale(Vector3(2.0f));
    ParentConstraint* c = Follow(source, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f});
    // The constraint writes the follower's pose during the step. The scaled and turned offset
    // (0,0,−2) is added to the source's (1,2,3), which gives (1,2,1).
    Engine::Step();
    // As a child at local (1, 0, 0): scaled by 2 and turned 90° about y, (1,0,0) → (0,0,−2).
    ExpectNear(c->transform()->position(), {1.0f, 2.0f, 1.0f}, "position");
    // The source's rotation stands on the left, so the offset turns in the source's own axes. The
    // two products differ when swapped, and this check would then fail.
    ExpectSameRotation(c->transform()->rotation(), EulerDegrees(0.0f, 90.0f, 0.0f) * EulerDegrees(0.0f, 0.0f, 90.0f),
                       "rotation");
    // It keeps following.
    source->SetPosition({0.0f, 0.0f, 0.0f});
    // Scale and rotation are unchanged, so the offset is still (0,0,−2), now from the origin.
    Engine::Step();
    ExpectNear(c->transform()->position(), {0.0f, 0.0f, -2.0f}, "moved source");
}

TEST_F(ConstraintTest, WeightBlendsFromTheRestPose) {
    Transform* source = GameObject::Create("Source")->transform();
    source->SetPosition({4.0f, 0.0f, 0.0f});
    source->SetRotation(EulerDegrees(0.0f, 90.0f, 0.0f));
    ParentConstraint* c = Follow(source, Vector3(0.0f), Vector3(0.0f));
    // The rest position differs from the source on both axes: half way from (0,2,0) to (4,0,0) is
    // (2,1,0). The rest rotation is left at its default, from which half of the source's 90° gives
    // 45°.
    c->translationAtRest = {0.0f, 2.0f, 0.0f};
    c->weight = 0.5f;
    Engine::Step();
    ExpectNear(c->transform()->position(), {2.0f, 1.0f, 0.0f}, "half way");
    ExpectSameRotation(c->transform()->rotation(), EulerDegrees(0.0f, 45.0f, 0.0f), "half turned");
    // At weight 0 the constraint still writes the rest position. If it merely stopped working, the
    // follower would stay at (2,1,0) from the step before.
    c->weight = 0.0f;
    Engine::Step();
    ExpectNear(c->transform()->position(), {0.0f, 2.0f, 0.0f}, "at rest");
}

TEST_F(ConstraintTest, TwoSourcesAverageByWeight) {
    Transform* a = GameObject::Create("A")->transform();
    Transform* b = GameObject::Create("B")->transform();
    b->SetPosition({3.0f, 0.0f, 0.0f});
    ParentConstraint* c = Follow(a, Vector3(0.0f), Vector3(0.0f));
    // The weights are divided by their sum: (1·0 + 2·3) / (1 + 2) = 2. A plain weighted sum would
    // put the follower at x = 6.
    c->AddSource({b, 2.0f});
    Engine::Step();
    ExpectNear(c->transform()->position(), {2.0f, 0.0f, 0.0f}, "weighted");
}

TEST_F(ConstraintTest, InactiveOrSourcelessConstraintsLeaveTheObjectAlone) {
    Transform* source = GameObject::Create("Source")->transform();
    source->SetPosition({4.0f, 0.0f, 0.0f});
    ParentConstraint* c = Follow(source, Vector3(0.0f), Vector3(0.0f));
    // Switched off before the first step, so no frame has moved the follower yet.
    c->constraintActive = false;
    c->transform()->SetPosition({0.0f, 7.0f, 0.0f});
    Engine::Step();
    ExpectNear(c->transform()->position(), {0.0f, 7.0f, 0.0f}, "inactive");
    c->constraintActive = true;
    // The source goes at once, so the next step meets an active constraint whose source is dead.
    // The follower must keep its own (0,7,0) and not snap to the rest pose.
    GameObject::DestroyImmediate(source->gameObject());
    Engine::Step();
    ExpectNear(c->transform()->position(), {0.0f, 7.0f, 0.0f}, "source destroyed");
}

TEST_F(ConstraintTest, FollowsThePoseAnimationGaveTheSourceThisFrame) {
    // A bone clip moves the source in LateUpdate; the follower is there in the same frame,
    // whichever order the components were made in.
    GameObject* rig = GameObject::Create("Rig");
    Transform* bone = GameObject::Create("Bone", rig->transform())->transform();
    // The follower is made before the Animator, so running components in creation order would
    // leave it a frame behind the bone.
    ParentConstraint* c = Follow(bone, {0.0f, 1.0f, 0.0f}, Vector3(0.0f));
    BoneTrack track;
    track.bone = bone;
    track.keys = {BoneKey{0.0f, {0.0f, 0.0f, 0.0f}}, BoneKey{1.0f, {6.0f, 0.0f, 0.0f}}};
    AnimatorController controller;
    AnimatorState state;
    state.name = "Action";
    state.clip = MakeBoneClip("Action", 1.0f, false, {track});
    controller.AddState(state);
    auto* animator = rig->AddComponent<Animator>();
    animator->SetController(controller);
    // Speed 0 holds the clip at the time given to Play. Otherwise the step could advance it past
    // 0.5, and the bone would no longer be exactly half way from 0 to 6.
    animator->speed = 0.0f;
    animator->Play("Action", 0, 0.5f);
    Engine::Step();
    ExpectNear(bone->position(), {3.0f, 0.0f, 0.0f}, "clip at half time");
    ExpectNear(c->transform()->position(), {3.0f, 1.0f, 0.0f}, "follower in the same frame");
}

TEST(BoneClip, SamplesKeysWithTheShortestArcAndHoldsTheEnds) {
    BoneTrack t;
    t.keys = {BoneKey{0.0f, {0.0f, 0.0f, 0.0f}, EulerDegrees(0.0f, 170.0f, 0.0f)},
              BoneKey{2.0f, {2.0f, 4.0f, 0.0f}, EulerDegrees(0.0f, -170.0f, 0.0f)}};
    // Time 1 is half way between the keys at 0 and 2. The angles 170° and −170° lie 20° apart
    // through 180°, while averaging the numbers would give 0°.
    const BoneKey mid = SampleBoneTrack(t, 1.0f);
    ExpectNear(mid.position, {1.0f, 2.0f, 0.0f}, "linear position");
    // Through 180°, not back through 0°.
    ExpectSameRotation(mid.rotation, EulerDegrees(0.0f, 180.0f, 0.0f), "shortest arc");
    // Times outside the keys hold the nearest end. Carrying the line on would give (−1,−2,0) at −1
    // and (5,10,0) at 5.
    ExpectNear(SampleBoneTrack(t, -1.0f).position, {0.0f, 0.0f, 0.0f}, "before the first key");
    ExpectNear(SampleBoneTrack(t, 5.0f).position, {2.0f, 4.0f, 0.0f}, "after the last key");
}

TEST(BoneClip, PartialWeightBlendsFromTheCurrentPose) {
    Engine::Init();
    Transform* bone = GameObject::Create("Bone")->transform();
    bone->SetLocalPosition({10.0f, 0.0f, 0.0f});
    BoneTrack t;
    t.bone = bone;
    t.keys = {BoneKey{0.0f, {0.0f, 0.0f, 0.0f}}};
    AnimationClip clip = MakeBoneClip("Pose", 1.0f, false, {t});
    // Sampling writes straight to the bone's local pose, with no engine step: 10 + (0 − 10) · 0.25
    // = 7.5.
    clip.sample(0.0f, 0.25f);
    ExpectNear(bone->localPosition(), {7.5f, 0.0f, 0.0f}, "quarter weight");
    Engine::Shutdown();
}

} // namespace
