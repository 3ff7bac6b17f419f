/*
 * Prepare turns the volume's current pose and fields into a snapshot, and Contains moves each
 * world point into local space and compares squared distances there, so shape dimensions stay
 * unscaled and a non-uniform scale stretches the shape.
 */
#include "engine/particles/trigger_volume.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"

namespace eng {

ParticleTriggerVolume::Prepared ParticleTriggerVolume::Prepare() const {
    Prepared p;
    Transform* t = transform();
    p.worldToLocal = t ? t->worldToLocalMatrix() : Matrix4(1.0f);
    Vector3 s = t ? glm::abs(t->lossyScale()) : Vector3(1.0f);
    float mean = (s.x + s.y + s.z) / 3.0f;
    // A scale of (1, 2, 3) has mean 2, so a world radius of 1 becomes 0.5 locally; a near-zero
    // mean falls back to 1 instead of dividing by zero.
    p.localScale = mean > 1e-6f ? 1.0f / mean : 1.0f;
    p.shape = shape;
    p.center = center;
    p.halfSize = glm::abs(size) * 0.5f;
    p.radius = std::max(radius, 0.0f);
    p.axis = std::clamp(direction, 0, 2);
    // Height 2 and radius 0.5 leave 0.5; a height below the diameter gives 0, a plain sphere.
    p.halfSegment = std::max(height * 0.5f - p.radius, 0.0f);
    return p;
}

bool ParticleTriggerVolume::Prepared::Contains(Vector3 worldPoint, float worldRadius) const {
    Vector3 local = Vector3(worldToLocal * Vector4(worldPoint, 1.0f)) - center;
    float r = worldRadius * localScale;
    switch (shape) {
    case TriggerShape::Sphere: {
        float reach = radius + r;
        return glm::dot(local, local) <= reach * reach;
    }
    case TriggerShape::Box: {
        Vector3 outside = glm::max(glm::abs(local) - halfSize, Vector3(0.0f));
        return glm::dot(outside, outside) <= r * r;
    }
    case TriggerShape::Capsule: {
        float along = std::clamp(local[axis], -halfSegment, halfSegment);
        Vector3 d = local;
        d[axis] -= along;
        float reach = radius + r;
        return glm::dot(d, d) <= reach * reach;
    }
    }
    return false;
}

} // namespace eng
