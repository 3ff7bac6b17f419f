// Virtual camera brain: which camera is live and how the real camera blends to it.
#include <gtest/gtest.h>

#include "engine/render/virtual_camera.h"

namespace eng {

namespace {
// Poses differ only in x and field of view, so a blend can be checked as a single number on each.
CameraPose At(float x, float fov = 40.0f) {
    CameraPose p;
    p.position = Vector3(x, 0.0f, 0.0f);
    p.fieldOfView = fov;
    return p;
}
} // namespace

TEST(VirtualCameraBrain, HighestPriorityIsLiveAndTiesGoToTheLatest) {
    VirtualCameraBrain brain;
    VirtualCameraId menu = brain.Create(At(0), 1);
    VirtualCameraId game = brain.Create(At(10), 0);
    brain.Update(0.0f);
    EXPECT_EQ(brain.live(), menu);
    brain.SetPriority(game, 1); // equal now, but set later
    brain.Update(0.0f);
    EXPECT_EQ(brain.live(), game);
    // The value is 1 already, but setting it again counts as the latest change and wins the tie
    // back.
    brain.SetPriority(menu, 1);
    brain.Update(0.0f);
    EXPECT_EQ(brain.live(), menu);
    brain.SetEnabled(menu, false);
    brain.Update(0.0f);
    EXPECT_EQ(brain.live(), game);
    brain.Destroy(game);
    EXPECT_FALSE(brain.IsValid(game));
    // Destroying makes the id invalid at once; which camera is live is read after an update. The
    // pose is copied here to compare with a later one.
    CameraPose last = brain.Update(0.1f);
    EXPECT_FALSE(brain.live().IsSet());
    EXPECT_EQ(brain.Update(1.0f).position, last.position) << "no camera: the pose holds";
}

TEST(VirtualCameraBrain, FirstCameraCutsThenSwitchesEaseOverHalfASecond) {
    VirtualCameraBrain brain;
    VirtualCameraId a = brain.Create(At(0, 40), 1);
    VirtualCameraId b = brain.Create(At(10, 60), 0);
    EXPECT_EQ(brain.Update(0.016f).position.x, 0.0f);
    brain.SetPriority(b, 3);
    // Eased: slow at the start, half way at half time, there at the end.
    float x1 = brain.Update(0.125f).position.x;
    // 0.125 s of a 0.5 s blend is a quarter of the way in time; a straight line would give 2.5,
    // and easing in must stay below that.
    EXPECT_NEAR(x1, 10.0f * EaseInOut(0.25f), 1e-4f);
    EXPECT_LT(x1, 2.5f);
    EXPECT_TRUE(brain.IsBlending());
    // Now 0.25 s in, half the time: x is midway between 0 and 10, the field of view midway between
    // 40 and 60.
    const CameraPose& mid = brain.Update(0.125f);
    EXPECT_NEAR(mid.position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(mid.fieldOfView, 50.0f, 1e-3f);
    brain.Update(0.25f);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_NEAR(brain.output().position.x, 10.0f, 1e-4f);
    // The live camera moving is followed at once.
    brain.SetPose(b, At(12, 60));
    EXPECT_NEAR(brain.Update(0.016f).position.x, 12.0f, 1e-4f);
    (void)a;
}

TEST(VirtualCameraBrain, SwitchingMidBlendStartsFromWhereTheCameraIs) {
    VirtualCameraBrain brain;
    VirtualCameraId a = brain.Create(At(0), 1);
    VirtualCameraId b = brain.Create(At(10), 0);
    brain.Update(0.0f);
    brain.SetPriority(b, 2);
    float x = brain.Update(0.25f).position.x; // half way to b
    brain.SetPriority(a, 5);                  // back to a
    // A step of zero time shows where the new blend starts: at the blended position, not at b's
    // own pose.
    float next = brain.Update(0.0f).position.x;
    EXPECT_NEAR(next, x, 1e-4f) << "no jump when the target changes";
    brain.Update(0.5f);
    EXPECT_NEAR(brain.output().position.x, 0.0f, 1e-4f);
}

TEST(VirtualCameraBrain, ZeroBlendCuts) {
    VirtualCameraBrain brain;
    brain.defaultBlend = 0.0f;
    brain.Create(At(0), 1);
    VirtualCameraId b = brain.Create(At(10), 0);
    // Makes the first camera live before the switch, so the cut below comes from the zero blend
    // and not from the first-camera rule.
    brain.Update(0.0f);
    brain.SetPriority(b, 2);
    EXPECT_NEAR(brain.Update(0.016f).position.x, 10.0f, 1e-4f);
}

} // namespace eng
