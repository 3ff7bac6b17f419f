/*
 * Turns keyframed bone tracks into a clip that writes local transforms. On each sample, the
 * function built by MakeBoneClip converts normalized time to seconds, reads every usable track
 * through SampleBoneTrack and mixes the result into the bone's present pose. Since that mix starts
 * from what the bone already holds, clips sharing a bone depend on the order they are sampled in.
 */
#include "engine/anim/bone_clip.h"

#include <algorithm>
#include <memory>

namespace eng {

namespace {

Quaternion ShortestSlerp(Quaternion a, Quaternion b, float t) {
    // q and -q are the same rotation, so flipping b selects the nearer arc without changing the
    // target.
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(glm::slerp(a, b, t));
}

} // namespace

BoneKey SampleBoneTrack(const BoneTrack& track, float seconds) {
    const auto& keys = track.keys;
    if (keys.empty()) return BoneKey{seconds};
    if (seconds <= keys.front().time) return keys.front();
    // With both ends handled, the search below always finds a key on each side.
    if (seconds >= keys.back().time) return keys.back();
    // First key after `seconds`; the one before it starts the span.
    auto next = std::upper_bound(keys.begin(), keys.end(), seconds, [](float t, const BoneKey& k) { return t < k.time; });
    const BoneKey& b = *next;
    const BoneKey& a = *(next - 1);
    const float span = b.time - a.time;
    // Keys at 1 s and 3 s sampled at 1.5 s give f = 0.25.
    const float f = span > 0.0f ? (seconds - a.time) / span : 1.0f;
    BoneKey out;
    out.time = seconds;
    out.position = glm::mix(a.position, b.position, f);
    out.rotation = ShortestSlerp(a.rotation, b.rotation, f);
    out.scale = glm::mix(a.scale, b.scale, f);
    return out;
}

AnimationClip MakeBoneClip(std::string name, float length, bool loop, std::vector<BoneTrack> tracks) {
    // Copies of the clip's function share this one immutable track list.
    auto shared = std::make_shared<const std::vector<BoneTrack>>(std::move(tracks));
    const float seconds = length > 0.0f ? length : 1.0f;
    AnimationClip clip(seconds, loop, [shared, seconds](float normalizedTime, float weight) {
        const float t = normalizedTime * seconds;
        const float w = std::clamp(weight, 0.0f, 1.0f);
        for (const BoneTrack& track : *shared) {
            Transform* bone = track.bone.get();
            if (!bone || w <= 0.0f) continue;
            const BoneKey k = SampleBoneTrack(track, t);
            if (track.animatesPosition) bone->SetLocalPosition(glm::mix(bone->localPosition(), k.position, w));
            if (track.animatesRotation) bone->SetLocalRotation(ShortestSlerp(bone->localRotation(), k.rotation, w));
            if (track.animatesScale) bone->SetLocalScale(glm::mix(bone->localScale(), k.scale, w));
        }
    });
    clip.name = std::move(name);
    return clip;
}

} // namespace eng
