// Bone clips: keyframed local poses of a rig's bones, played by an Animator state like any
// other clip.
//
//   BoneKey / BoneTrack   keys of one bone (time, local position, rotation, scale)
//   SampleBoneTrack       the pose at a time: linear position and scale, shortest-arc
//                         slerp between rotations, held before the first and after the last key
//   MakeBoneClip          an AnimationClip that poses its tracks' bones; below full weight
//                         (layers, cross-fades) it blends from the bones' current pose
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/transform.h"

namespace eng {

struct BoneKey {
    float time = 0.0f; // seconds into the clip
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
};

struct BoneTrack {
    Ref<Transform> bone;
    std::vector<BoneKey> keys; // in time order
    bool animatesPosition = true;
    bool animatesRotation = true;
    bool animatesScale = false;
};

// The track's pose at `seconds`; a track without keys answers the identity pose.
BoneKey SampleBoneTrack(const BoneTrack& track, float seconds);

// A clip of `length` seconds over the tracks (their key times are in seconds).
AnimationClip MakeBoneClip(std::string name, float length, bool loop, std::vector<BoneTrack> tracks);

} // namespace eng
