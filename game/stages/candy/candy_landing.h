// CandyLanding: on every candy template, so candies sound where they land. A contact that
// closes faster than `minSpeed` plays the candy's SfxTag clip, louder the harder the knock
// (full at `fullSpeed`). One candy sounds at most once per `interval`, and all candies
// together at most once per kAnyInterval: a settling pile ticks rather than roars. A candy
// without its tag (the preview) or without a body (frozen in the bottle) stays silent.
#pragma once

#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace Tessary::HyperCasual::Glacimel {

class CandyLanding : public eng::Behaviour, public eng::PhysicsListener {
public:
    static constexpr float kAnyInterval = 0.035f; // seconds between two landings of any candies

    float minSpeed = 0.35f;  // world units per second along the contact normal
    float fullSpeed = 2.5f;
    float interval = 0.15f;  // seconds between two landings of this candy

    void OnCollisionEnter(const eng::Collision& collision) override;
    // Landings this candy sounded, for tests.
    int landings() const { return _landings; }
    // The volume scale of a knock at that closing speed (0 below minSpeed).
    float VolumeFor(float speed) const;

private:
    float _last = -1.0f;
    int _landings = 0;
};

} // namespace Tessary::HyperCasual::Glacimel
