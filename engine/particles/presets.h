// Ready particle descriptors for common effects. Each answers a ParticleDesc to adjust
// and hand to AddComponent<ParticleSystem>(desc) or ParticleSystem::Configure.
#pragma once

#include "engine/particles/particle_types.h"

namespace eng::ParticlePresets {

// A one-shot celebration: ~60 confetti pieces in candy colours thrown up and out from
// the object, spinning, falling back slowly and fading (about 1.6 s). Not looping, no
// play on awake: call Play() on success. `scale` sizes the whole burst (pieces, throw,
// spread and fall) for a scene seen from closer or farther than a level's bottle.
ParticleDesc CelebrationBurst(float scale = 1.0f);

// A slow, soft, looping mist: large faint round sprites drifting up from a disc and
// fading in and out (cold air, steam). Tint with main.startColor.
ParticleDesc SoftMist(Color tint = Color::White());

// A liquid stream poured from the object's +Z: a narrow cone of small droplets under
// gravity, stretched along their motion, simulated in world space so a tilting emitter
// leaves a falling arc. Ready for a trigger volume at the receiving end.
ParticleDesc LiquidStream(Color color);

} // namespace eng::ParticlePresets
