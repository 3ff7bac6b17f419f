// Virtual camera brain: live-camera choice and eased blends.
#include "engine/render/virtual_camera.h"

#include <algorithm>

namespace eng {

// Input is clamped first, so a time past the end of a blend gives exactly 1. At t = 0.25 the
// result is 0.0625 * 2.5 = 0.156.
float EaseInOut(float t) {
    t = Mathf::Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

CameraPose LerpPose(const CameraPose& a, const CameraPose& b, float t) {
    CameraPose p;
    p.position = a.position + (b.position - a.position) * t;
    p.rotation = glm::slerp(a.rotation, b.rotation, t);
    p.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
    return p;
}

// An id resolves only while its slot is alive and the generations match, so an old id can't reach
// a camera that later reuses the slot.
VirtualCameraBrain::Slot* VirtualCameraBrain::Get(VirtualCameraId id) {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.alive && s.generation == id.generation ? &s : nullptr;
}

const VirtualCameraBrain::Slot* VirtualCameraBrain::Get(VirtualCameraId id) const {
    return const_cast<VirtualCameraBrain*>(this)->Get(id);
}

// Freed slots are reused before the vector grows. Growth may move the slots, so a pointer from
// GetPose must not be held across this call.
VirtualCameraId VirtualCameraBrain::Create(const CameraPose& pose, int priority) {
    uint32_t index = 0;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.pose = pose;
    s.priority = priority;
    s.stamp = ++stamp_;
    s.alive = true;
    s.enabled = true;
    // The generation is left as Destroy set it, which keeps earlier ids for this slot stale.
    return {index, s.generation};
}

void VirtualCameraBrain::Destroy(VirtualCameraId id) {
    Slot* s = Get(id);
    if (!s) return;
    s->alive = false;
    // Zero is skipped on wrap-around because it marks an unset id.
    if (++s->generation == 0) s->generation = 1;
    free_.push_back(id.index);
}

bool VirtualCameraBrain::IsValid(VirtualCameraId id) const { return Get(id) != nullptr; }

void VirtualCameraBrain::SetPose(VirtualCameraId id, const CameraPose& pose) {
    if (Slot* s = Get(id)) s->pose = pose;
}

const CameraPose* VirtualCameraBrain::GetPose(VirtualCameraId id) const {
    const Slot* s = Get(id);
    return s ? &s->pose : nullptr;
}

void VirtualCameraBrain::SetPriority(VirtualCameraId id, int priority) {
    if (Slot* s = Get(id)) {
        s->priority = priority;
        // The stamp advances even when the priority is unchanged, so setting the same value again
        // moves this camera ahead of its equals.
        s->stamp = ++stamp_;
    }
}

int VirtualCameraBrain::GetPriority(VirtualCameraId id) const {
    const Slot* s = Get(id);
    return s ? s->priority : 0;
}

void VirtualCameraBrain::SetEnabled(VirtualCameraId id, bool enabled) {
    Slot* s = Get(id);
    // Enabling a camera that is already enabled leaves its stamp alone, so repeated calls don't
    // win it ties.
    if (!s || s->enabled == enabled) return;
    s->enabled = enabled;
    if (enabled) s->stamp = ++stamp_;
}

// Returns an unset id when no camera is both alive and enabled, which Update sees as no target.
VirtualCameraId VirtualCameraBrain::PickLive() const {
    VirtualCameraId best;
    const Slot* bestSlot = nullptr;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (!s.alive || !s.enabled) continue;
        if (!bestSlot || s.priority > bestSlot->priority ||
            (s.priority == bestSlot->priority && s.stamp > bestSlot->stamp)) {
            bestSlot = &s;
            best = {i, s.generation};
        }
    }
    return best;
}

const CameraPose& VirtualCameraBrain::Update(float dt) {
    VirtualCameraId next = PickLive();
    const Slot* target = Get(next);
    if (!target) {
        // Clearing live_ while keeping output_ means the next camera to be enabled, even the same
        // one, blends in from the held pose.
        live_ = {};
        return output_;
    }
    if (!hasOutput_) {
        // The first live camera is a cut: there is nothing to blend from.
        output_ = target->pose;
        live_ = next;
        hasOutput_ = true;
        blendDuration_ = 0.0f;
        return output_;
    }
    if (!(next == live_)) {
        // Blend from wherever the real camera is now, so a switch in mid-blend is smooth.
        blendFrom_ = output_;
        blendTime_ = 0.0f;
        // A zero duration makes IsBlending false, so the code below takes the target pose in this
        // same call.
        blendDuration_ = std::max(0.0f, defaultBlend);
        live_ = next;
    }
    if (IsBlending()) {
        blendTime_ += std::max(0.0f, dt);
        float t = EaseInOut(blendTime_ / blendDuration_);
        // The target pose is read afresh each update, so a moving camera is followed during the
        // blend. With a 0.5 s blend, 0.125 s in gives a linear 0.25, eased to 0.156 of the way.
        output_ = LerpPose(blendFrom_, target->pose, t);
    } else {
        output_ = target->pose;
    }
    return output_;
}

} // namespace eng
