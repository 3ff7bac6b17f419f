// Virtual cameras: poses with priorities; the brain makes the highest-priority enabled
// camera live and blends the real camera to it (position, rotation, field of view) with an
// ease-in-out. Pure math: the component layer feeds poses (follow targets) and applies
// the output to the real camera each frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/math.h"

namespace eng {

struct CameraPose {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 42.0f;
};

// Blend between two poses at t in 0..1 (rotation by slerp).
CameraPose LerpPose(const CameraPose& a, const CameraPose& b, float t);
// 0..1 → 0..1, slow at both ends (smoothstep).
float EaseInOut(float t);

struct VirtualCameraId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsSet() const { return generation != 0; }
    bool operator==(const VirtualCameraId&) const = default;
};

class VirtualCameraBrain {
public:
    // Seconds of the blend when the live camera changes (0: cut).
    float defaultBlend = 0.5f;

    VirtualCameraId Create(const CameraPose& pose, int priority = 0);
    void Destroy(VirtualCameraId id);
    bool IsValid(VirtualCameraId id) const;

    void SetPose(VirtualCameraId id, const CameraPose& pose);
    const CameraPose* GetPose(VirtualCameraId id) const;
    // Among equal priorities the camera whose priority was set (or that was enabled or
    // created) most recently wins.
    void SetPriority(VirtualCameraId id, int priority);
    int GetPriority(VirtualCameraId id) const;
    void SetEnabled(VirtualCameraId id, bool enabled);

    // Advances blends by dt seconds and answers the pose the real camera should take.
    // With no enabled camera it keeps the last output.
    const CameraPose& Update(float dt);
    const CameraPose& output() const { return output_; }
    VirtualCameraId live() const { return live_; }
    bool IsBlending() const { return blendDuration_ > 0.0f && blendTime_ < blendDuration_; }

private:
    struct Slot {
        CameraPose pose;
        int priority = 0;
        uint64_t stamp = 0;
        uint32_t generation = 1;
        bool alive = false;
        bool enabled = true;
    };
    VirtualCameraId PickLive() const;
    Slot* Get(VirtualCameraId id);
    const Slot* Get(VirtualCameraId id) const;

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    uint64_t stamp_ = 0;
    VirtualCameraId live_;
    CameraPose output_;
    CameraPose blendFrom_;
    float blendTime_ = 0.0f;
    float blendDuration_ = 0.0f;
    bool hasOutput_ = false;
};

} // namespace eng
