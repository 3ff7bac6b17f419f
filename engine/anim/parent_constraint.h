// ParentConstraint: an object follows the pose of its sources as if it were their child,
// with a per-source offset, blended towards its rest pose by a weight. Constraints are
// applied once per frame after every LateUpdate (so after the animators and timelines
// have posed the rig) and before rendering.
//
// Per source i (weight w_i, offsets t_i and r_i): position = source.TransformPoint(t_i),
// rotation = source.rotation · r_i. Several sources are averaged by weight (rotations by
// normalised, sign-corrected quaternion sums). The result is blended with the rest pose
// (translationAtRest / rotationAtRest, in the parent's space) by `weight`: 0 leaves the
// object at rest, 1 follows the sources fully. Inactive constraints, or constraints with
// no live source of positive weight, leave the object untouched.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace eng {

struct ConstraintSource {
    Ref<Transform> sourceTransform;
    float weight = 1.0f;
};

class ParentConstraint : public Behaviour {
public:
    bool constraintActive = false;
    float weight = 1.0f;
    Vector3 translationAtRest{0.0f};    // local position when not constrained
    Vector3 rotationAtRest{0.0f};       // local Euler angles (degrees) when not constrained

    // Returns the new source's index.
    int AddSource(ConstraintSource source);
    void SetSource(int index, ConstraintSource source);
    void RemoveSource(int index);
    int sourceCount() const { return static_cast<int>(sources_.size()); }
    ConstraintSource GetSource(int index) const;

    // Offsets of one source: translation in the source's local space, rotation as local
    // Euler angles (degrees) after the source's rotation.
    void SetTranslationOffset(int index, Vector3 offset);
    void SetRotationOffset(int index, Vector3 eulerDegrees);
    Vector3 GetTranslationOffset(int index) const;
    Vector3 GetRotationOffset(int index) const;

    // Poses the object now (what the frame does after LateUpdate).
    void Apply();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Entry {
        ConstraintSource source;
        Vector3 translationOffset{0.0f};
        Vector3 rotationOffset{0.0f};
        Quaternion rotationOffsetQ{1.0f, 0.0f, 0.0f, 0.0f};
    };
    Entry* At(int index);
    const Entry* At(int index) const;
    std::vector<Entry> sources_;
};

} // namespace eng
