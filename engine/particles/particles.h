// Particle systems: emission, lifetime, colour, size, gravity, shapes, trigger volumes,
// and one batched draw per system per frame.
//
// Index
//   particle_types.h   MinMaxCurve, ColorGradient, MinMaxGradient (constant or random
//                      values), Particle (the live-particle record), ParticleDesc and its
//                      modules: main, emission + ParticleBurst, shape, colour/size/
//                      velocity/rotation over lifetime, damping, attraction (to custom
//                      data), trigger, renderer
//   trigger_volume.h   ParticleTriggerVolume: sphere, box or capsule the trigger module
//                      tests particles against
//   particle_system.h  ParticleSystem component: Play/Stop/Pause/Clear/Emit (with
//                      children), states, Get/SetParticles, custom data,
//                      onParticleTrigger, materials, meshes, Submit, BakeMesh
//   presets.h          ready descriptors: CelebrationBurst, SoftMist, LiquidStream
//   trail_renderer.h   TrailRenderer: a fading camera-facing ribbon behind a moving object
//
// Contracts
//   - Main thread only. Enabled systems step once per frame after LateUpdate (engine
//     phase PreRender) by the frame's delta time, and draw in the render phase into
//     Renderer::Current() when it is inside a frame. Headless runs simulate the same.
//   - Each system owns its particles in arrays sized to maxParticles and one dynamic
//     mesh; a steady frame allocates nothing once those have grown.
//   - Particle order is emission order (oldest first) and survives deaths, so index i
//     names the same particle from one step to the next until an older one dies.
//   - Trigger handlers run inside the step; the indices they get are valid only there.
#pragma once

#include "engine/particles/particle_system.h"
#include "engine/particles/particle_types.h"
#include "engine/particles/presets.h"
#include "engine/particles/trail_renderer.h"
#include "engine/particles/trigger_volume.h"
