/*
 * Fills in ready particle descriptors for a confetti burst, a drifting mist and a poured stream.
 * Each function starts from a default ParticleDesc and assigns whole modules, so fields not named
 * in an initialiser keep the defaults from particle_types.h. Nothing is created or played here;
 * the caller receives a plain value to adjust.
 */
#include "engine/particles/presets.h"

namespace eng::ParticlePresets {

ParticleDesc CelebrationBurst(float scale) {
    // Four candy colours as hard steps, so a random pick never lands between two hues.
    const Color pink = Color::FromHex("#FF5C93"), gold = Color::FromHex("#FFC531");
    const Color green = Color::FromHex("#49D37A"), aqua = Color::FromHex("#28C4D8");
    // These eight keys fill the gradient's kMaxKeys, so keys for a fifth colour would be dropped.
    // Each colour holds about a quarter of the range, which makes the picks about equally likely.
    ColorGradient palette({{0.0f, pink}, {0.249f, pink}, {0.25f, gold}, {0.499f, gold},
                           {0.5f, green}, {0.749f, green}, {0.75f, aqua}, {1.0f, aqua}},
                          {{0.0f, 1.0f}});
    ParticleDesc d;
    // Speed and gravity grow by the same scale while lifetime and drag stay fixed, so a larger
    // burst follows the same arc, enlarged, in the same time.
    d.main = {.duration = 1.0f,
              .looping = false,
              .startLifetime = MinMaxCurve::Between(1.2f, 1.8f),
              .startSpeed = MinMaxCurve::Between(4.0f * scale, 7.0f * scale),
              .startSize = MinMaxCurve::Between(0.12f * scale, 0.22f * scale),
              .startRotation = MinMaxCurve::Between(0.0f, 360.0f),
              .startColor = MinMaxGradient::RandomFrom(palette),
              .gravityModifier = 0.9f * scale,
              .simulationSpace = SimulationSpace::World,
              .maxParticles = 120,
              .playOnAwake = false};
    // With the rate at 0 the particles come from the burst alone, 50 to 70 of them, which fits
    // under maxParticles.
    d.emission = {.rateOverTime = 0.0f, .bursts = {{.time = 0.0f, .count = 50, .maxCount = 70}}};
    // A hemisphere opening upwards.
    d.shape = {.type = ParticleShapeType::Hemisphere, .radius = 0.3f * scale, .rotation = {-90.0f, 0.0f, 0.0f}};
    d.damping = {.enabled = true, .drag = 1.2f};
    d.rotationOverLifetime = {.enabled = true, .angularVelocity = MinMaxCurve::Between(-360.0f, 360.0f)};
    // Opaque until normalised age 0.7, then fading to 0; the size curve below starts shrinking at
    // the same point. A 1.5 s piece begins to vanish at 1.05 s.
    d.colorOverLifetime = {.enabled = true, .color = ColorGradient::Fade(Color::White(), 0.0f, 0.3f)};
    d.sizeOverLifetime = {.enabled = true, .size = AnimationCurve({{0.0f, 1.0f}, {0.7f, 1.0f}, {1.0f, 0.3f}})};
    // Square paper pieces: the plain sprite, not the soft circle.
    d.renderer = {.mode = ParticleRenderMode::Billboard, .softCircle = false};
    return d;
}

ParticleDesc SoftMist(Color tint) {
    ParticleDesc d;
    // At 18 particles per second living at most 2.4 s, about 43 are alive at once, well under the
    // cap of 80. Raising the rate or lifetime needs the cap checked again.
    d.main = {.duration = 2.0f,
              .looping = true,
              .startLifetime = MinMaxCurve::Between(1.6f, 2.4f),
              .startSpeed = MinMaxCurve::Between(0.15f, 0.35f),
              .startSize = MinMaxCurve::Between(0.6f, 1.0f),
              .startRotation = MinMaxCurve::Between(0.0f, 360.0f),
              .startColor = tint.WithAlpha(tint.a * 0.35f),
              .gravityModifier = -0.02f, // warm air: a slight rise
              .simulationSpace = SimulationSpace::World,
              .maxParticles = 80};
    d.emission = {.rateOverTime = 18.0f};
    // The cone opens towards its own +Z; turning it −90° about X points it up.
    d.shape = {.type = ParticleShapeType::Cone, .angle = 20.0f, .radius = 0.5f, .rotation = {-90.0f, 0.0f, 0.0f}};
    d.damping = {.enabled = true, .drag = 0.5f};
    d.rotationOverLifetime = {.enabled = true, .angularVelocity = MinMaxCurve::Between(-20.0f, 20.0f)};
    // Alpha climbs until age 0.25, holds until 0.55 and reaches 0 at death, so sprites neither pop
    // in nor out.
    d.colorOverLifetime = {.enabled = true, .color = ColorGradient::Fade(Color::White(), 0.25f, 0.45f)};
    d.sizeOverLifetime = {.enabled = true, .size = AnimationCurve::Linear(0.0f, 0.6f, 1.0f, 1.3f)};
    d.renderer = {.mode = ParticleRenderMode::Billboard, .sort = ParticleSortMode::OldestInFront};
    return d;
}

ParticleDesc LiquidStream(Color color) {
    ParticleDesc d;
    // 150 particles per second for up to 0.6 s keeps about 90 alive, far below 400.
    d.main = {.duration = 1.0f,
              .looping = true,
              .startLifetime = MinMaxCurve::Between(0.5f, 0.6f),
              .startSpeed = MinMaxCurve::Between(1.6f, 2.0f),
              .startSize = MinMaxCurve::Between(0.05f, 0.07f),
              .startColor = color,
              .gravityModifier = 1.0f,
              .simulationSpace = SimulationSpace::World,
              .maxParticles = 400};
    d.emission = {.rateOverTime = 150.0f};
    d.shape = {.type = ParticleShapeType::Cone, .angle = 3.0f, .radius = 0.02f};
    // Length is size × 1 + speed × 0.03: a 0.06 droplet moving at 2 units per second is drawn 0.12
    // long, and it stretches further as gravity speeds it up.
    d.renderer = {.mode = ParticleRenderMode::StretchedBillboard, .lengthScale = 1.0f, .speedScale = 0.03f};
    return d;
}

} // namespace eng::ParticlePresets
