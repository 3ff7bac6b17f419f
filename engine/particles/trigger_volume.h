// ParticleTriggerVolume: a sphere, box or capsule on an object that particle systems'
// trigger modules test their particles against. Included by particles.h.
//
// It is an engine-level volume of its own so particles never need the physics world; a
// collider can carry one beside it to make particles see it.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

enum class TriggerShape : uint8_t { Sphere, Box, Capsule };

class ParticleTriggerVolume : public Behaviour {
public:
    TriggerShape shape = TriggerShape::Sphere;
    Vector3 center{0.0f};   // in the object's local space
    float radius = 0.5f;    // sphere and capsule
    Vector3 size{1.0f};     // box, full extents
    float height = 2.0f;    // capsule, end to end including the caps
    int direction = 1;      // capsule axis: 0 X, 1 Y, 2 Z

    // A volume frozen at one pose: the world-to-local matrix taken once per step, so the
    // per-particle test is a matrix multiply and a distance.
    struct Prepared {
        Matrix4 worldToLocal{1.0f};
        TriggerShape shape = TriggerShape::Sphere;
        Vector3 center{0.0f};
        Vector3 halfSize{0.5f};
        float radius = 0.5f;
        float halfSegment = 0.0f; // capsule: half the length of its core segment
        int axis = 1;
        float localScale = 1.0f;  // converts a world radius into local units (mean scale)

        // Whether the world point, grown into a ball of worldRadius, touches the volume.
        bool Contains(Vector3 worldPoint, float worldRadius = 0.0f) const;
    };
    Prepared Prepare() const;

    // One-off test at the current pose (prefer Prepare for many points).
    bool Contains(Vector3 worldPoint, float worldRadius = 0.0f) const { return Prepare().Contains(worldPoint, worldRadius); }
};

} // namespace eng
