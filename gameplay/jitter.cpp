/*
 * Overwrites the local position each frame with a pure function of game time, so any authored
 * local position is lost.
 */
#include "gameplay/jitter.h"

namespace Tessary::HyperCasual::Gameplay {

eng::Vector3 Jitter::OffsetAt(float t) {
    // At t = 0.2, x is 1; the separate rows 1 to 3 give each axis its own noise.
    const float x = kSpeed * t;
    return kAmplitude * eng::Vector3(eng::Mathf::PerlinNoise(x, 1.0f), eng::Mathf::PerlinNoise(x, 2.0f), eng::Mathf::PerlinNoise(x, 3.0f));
}

void Jitter::Update() { transform()->SetLocalPosition(OffsetAt(static_cast<float>(eng::Time::time()))); }

} // namespace Tessary::HyperCasual::Gameplay
