// Value types of the particle module: curves and colours that are constant or random,
// gradients, the particle record, and the creation descriptor with its modules.
// Included by particles.h; see its index.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/anim/curve.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {

class ParticleTriggerVolume;

// ---------------------------------------------------------------------------------------
// A number that is a constant, random between two constants, a curve, or random between
// two curves. Curves are read at a normalised time (system time for start values,
// particle age for over-lifetime values) and scaled by multiplier.
enum class CurveMode : uint8_t { Constant, TwoConstants, Curve, TwoCurves };

struct MinMaxCurve {
    CurveMode mode = CurveMode::Constant;
    float constantMin = 0.0f; // the constant in Constant mode
    float constantMax = 0.0f;
    float multiplier = 1.0f;  // scales curve modes only
    AnimationCurve curveMin;  // the curve in Curve mode
    AnimationCurve curveMax;

    MinMaxCurve() = default;
    // A constant (implicit, so descriptors can say `.startSize = 0.2f`).
    MinMaxCurve(float constant) : constantMin(constant), constantMax(constant) {}
    // Random between a and b, drawn per use (per particle for start values).
    static MinMaxCurve Between(float a, float b);
    static MinMaxCurve FromCurve(AnimationCurve curve, float multiplier = 1.0f);
    static MinMaxCurve BetweenCurves(AnimationCurve a, AnimationCurve b, float multiplier = 1.0f);

    // Value at normalised time t with random01 choosing between the two ends.
    float Evaluate(float t, float random01) const;
    // The largest value it can take (bounds, capacity estimates).
    float MaxValue() const;
};

// ---------------------------------------------------------------------------------------
// Colour keys and alpha keys over 0..1, blended linearly; up to kMaxKeys of each, held
// inline so copying a gradient never allocates. No keys reads as opaque white.
class ColorGradient {
public:
    static constexpr int kMaxKeys = 8;
    struct ColorKey {
        float time = 0.0f;
        Color color = Color::White(); // alpha ignored: alpha keys carry it
    };
    struct AlphaKey {
        float time = 0.0f;
        float alpha = 1.0f;
    };

    ColorGradient() = default;
    // Keys in any order; extra keys beyond kMaxKeys are dropped.
    ColorGradient(std::initializer_list<ColorKey> colors, std::initializer_list<AlphaKey> alphas);
    // From a to b (colours and alphas).
    static ColorGradient Linear(Color a, Color b);
    // A constant colour whose alpha fades in over fadeIn and out over the last fadeOut.
    static ColorGradient Fade(Color color, float fadeIn, float fadeOut);

    Color Evaluate(float t) const;
    void SetColorKeys(std::initializer_list<ColorKey> keys);
    void SetAlphaKeys(std::initializer_list<AlphaKey> keys);
    int colorKeyCount() const { return colorCount_; }
    int alphaKeyCount() const { return alphaCount_; }

private:
    std::array<ColorKey, kMaxKeys> colors_{};
    std::array<AlphaKey, kMaxKeys> alphas_{};
    int colorCount_ = 0;
    int alphaCount_ = 0;
};

// A colour that is constant, random between two colours, read from a gradient at the
// system's normalised time, or a random point of a gradient.
enum class GradientMode : uint8_t { Color, TwoColors, Gradient, RandomColor };

struct MinMaxGradient {
    GradientMode mode = GradientMode::Color;
    Color colorMin = Color::White(); // the colour in Color mode
    Color colorMax = Color::White();
    ColorGradient gradient;

    MinMaxGradient() = default;
    MinMaxGradient(Color c) : colorMin(c), colorMax(c) {} // implicit: `.startColor = red`
    static MinMaxGradient Between(Color a, Color b);
    static MinMaxGradient FromGradient(const ColorGradient& g);
    static MinMaxGradient RandomFrom(const ColorGradient& g);

    Color Evaluate(float t, float random01) const;
};

// ---------------------------------------------------------------------------------------
// One live particle as GetParticles/SetParticles see it. Positions and velocities are in
// the system's simulation space (world, or the system's local space). color and size are
// the particle's own start values; the over-lifetime modules scale them when drawn
// (ParticleSystem::CurrentColor/CurrentSize).
struct Particle {
    Vector3 position{0.0f};
    Vector3 velocity{0.0f};       // units per second
    Color color = Color::White();
    float size = 1.0f;            // world units, the quad's side or the mesh's scale
    float rotation = 0.0f;        // degrees (about the view axis for billboards)
    float angularVelocity = 0.0f; // degrees per second
    float remainingLifetime = 0.0f; // seconds; the particle dies when it reaches 0
    float startLifetime = 0.0f;     // seconds
    uint32_t randomSeed = 0;        // per-particle variation (mesh tumble axis)

    float age() const { return startLifetime - remainingLifetime; }
    // 0 at birth, 1 at death.
    float normalizedAge() const {
        return startLifetime > 0.0f ? Mathf::Clamp01(1.0f - remainingLifetime / startLifetime) : 1.0f;
    }
};

// ---------------------------------------------------------------------------------------
// Modules of the creation descriptor. Build with designated initialisers:
//   ParticleDesc{.main = {.duration = 1.0f, .looping = false, .startSpeed = MinMaxCurve::Between(3, 5)},
//                .emission = {.rateOverTime = 0.0f, .bursts = {{.time = 0.0f, .count = 40}}}}

enum class SimulationSpace : uint8_t { Local, World };

// What happens once a system has stopped and its last particle died.
enum class ParticleStopAction : uint8_t { None, Disable, Destroy };

struct ParticleMainDesc {
    float duration = 5.0f;         // seconds of one emission cycle
    bool looping = true;
    float startDelay = 0.0f;       // seconds after Play before emission begins
    MinMaxCurve startLifetime = 5.0f; // seconds; curve modes read the system's normalised time
    MinMaxCurve startSpeed = 5.0f;    // units per second along the shape's direction
    MinMaxCurve startSize = 1.0f;
    MinMaxCurve startRotation = 0.0f; // degrees
    MinMaxGradient startColor = Color::White();
    float gravityModifier = 0.0f;  // × (0, −9.81, 0) world units per second²
    SimulationSpace simulationSpace = SimulationSpace::Local;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    int maxParticles = 1000;       // emission beyond this is dropped
    bool playOnAwake = true;       // also replays on re-enable
    ParticleStopAction stopAction = ParticleStopAction::None;
    uint32_t randomSeed = 0;       // 0: seeded from eng::Random at creation; else every Play restarts this sequence
};

struct ParticleBurst {
    float time = 0.0f;        // seconds into each cycle
    int count = 30;
    int maxCount = -1;        // -1: exactly count; else a random count in [count, maxCount]
    int cycles = 1;           // repetitions per cycle; 0: repeat for the whole cycle
    float interval = 0.01f;   // seconds between repetitions
    float probability = 1.0f; // chance that each repetition fires
};

struct ParticleEmissionDesc {
    bool enabled = true;
    MinMaxCurve rateOverTime = 10.0f; // particles per second; curves read the system's normalised time
    std::vector<ParticleBurst> bursts;
};

enum class ParticleShapeType : uint8_t { Point, Cone, Sphere, Hemisphere, Box, Edge, Circle };

// Shapes emit in their own frame, placed by position/rotation/scale inside the system:
//   Point       the origin, towards +Z
//   Cone        a disc of radius in the XY plane, opening by angle towards +Z; with length
//               > 0 particles start anywhere along the first `length` units of the cone
//   Sphere      a ball of radius, outwards;  Hemisphere  its +Z half
//   Box         a box of boxSize centred on the origin, towards +Z
//   Edge        the X axis from −radius to +radius, towards +Y
//   Circle      a disc of radius in the XY plane, outwards within the plane
// radiusThickness: 1 fills the volume, 0 emits from the surface (rim) only.
struct ParticleShapeDesc {
    bool enabled = true;
    ParticleShapeType type = ParticleShapeType::Cone;
    float angle = 25.0f;          // cone half-angle, degrees
    float radius = 1.0f;
    float radiusThickness = 1.0f;
    float length = 0.0f;          // cone volume depth
    Vector3 boxSize{1.0f};
    float arc = 360.0f;           // degrees of the disc/cone/circle used, from +X
    float randomDirectionAmount = 0.0f; // 0 the shape's direction … 1 fully random
    Vector3 position{0.0f};
    Vector3 rotation{0.0f};       // Euler degrees
    Vector3 scale{1.0f};
};

struct ParticleColorOverLifetimeDesc {
    bool enabled = false;
    ColorGradient color; // multiplies the start colour at each particle's normalised age
};

struct ParticleSizeOverLifetimeDesc {
    bool enabled = false;
    AnimationCurve size = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f); // × start size at normalised age
};

struct ParticleVelocityOverLifetimeDesc {
    bool enabled = false;
    Vector3 linear{0.0f}; // units per second added to the motion (not accumulated)
    SimulationSpace space = SimulationSpace::Local;
};

// Slowing down: drag removes that fraction of velocity per second, exponentially;
// speedLimit (> 0) caps the speed.
struct ParticleDampingDesc {
    bool enabled = false;
    float drag = 0.0f;       // 1/s
    float speedLimit = 0.0f; // units per second; 0: none
};

struct ParticleRotationOverLifetimeDesc {
    bool enabled = false;
    MinMaxCurve angularVelocity = 45.0f; // degrees per second, drawn per particle at birth
};

// Steers every particle towards the point in its first custom-data stream (xyz): each
// second the remaining distance shrinks by the factor e^(−strength). Set the data with
// SetCustomParticleData every frame you want the pull.
struct ParticleAttractionDesc {
    bool enabled = false;
    float strength = 3.0f;  // 1/s
    bool worldSpace = true; // the target points are world positions (else simulation space)
};

enum class ParticleTriggerAction : uint8_t { Ignore, Callback, Kill, CallbackAndKill };

// Reports particles crossing into (or out of) trigger volumes. Each particle is reported
// once per crossing: a particle that stays inside is not reported again; one entering two
// volumes in the same step is reported once.
struct ParticleTriggerDesc {
    bool enabled = false;
    std::vector<Ref<ParticleTriggerVolume>> volumes; // at most kMaxParticleTriggerVolumes
    ParticleTriggerAction enter = ParticleTriggerAction::Callback;
    ParticleTriggerAction exit = ParticleTriggerAction::Ignore;
    float radiusScale = 0.0f; // particles count as spheres of size × radiusScale / 2 (0: points)
};
inline constexpr int kMaxParticleTriggerVolumes = 32;

// How particles are drawn:
//   Billboard            camera-facing quads, rotated by the particle's rotation
//   StretchedBillboard   quads along the velocity: length = size × lengthScale + speed × speedScale
//   HorizontalBillboard  quads in the world XZ plane; VerticalBillboard  upright, facing the camera
//   Mesh                 a copy of the mesh per particle, scaled by size, tumbling by rotation
enum class ParticleRenderMode : uint8_t { Billboard, StretchedBillboard, HorizontalBillboard, VerticalBillboard, Mesh };
enum class ParticleBlend : uint8_t { Alpha, Additive };
// Draw order inside the system's one draw. ByDistance uses ParticleSystem::SetSortViewpoint.
enum class ParticleSortMode : uint8_t { None, OldestInFront, YoungestInFront, ByDistance };

struct ParticleRenderDesc {
    bool enabled = true;
    ParticleRenderMode mode = ParticleRenderMode::Billboard;
    ParticleBlend blend = ParticleBlend::Alpha; // of the default material
    ParticleSortMode sort = ParticleSortMode::None;
    float lengthScale = 1.0f;  // stretched billboards
    float speedScale = 0.0f;   // stretched billboards, seconds
    bool softCircle = true;    // default material: a soft round sprite (else _MainTex)
    int layer = 0;             // camera culling layer
    int sortingOrder = 0;
};

// Everything a particle system is made of. Change it later through ParticleSystem::desc();
// changes apply from the next step (maxParticles and the mesh re-size buffers once).
struct ParticleDesc {
    ParticleMainDesc main;
    ParticleEmissionDesc emission;
    ParticleShapeDesc shape;
    ParticleColorOverLifetimeDesc colorOverLifetime;
    ParticleSizeOverLifetimeDesc sizeOverLifetime;
    ParticleVelocityOverLifetimeDesc velocityOverLifetime;
    ParticleDampingDesc damping;
    ParticleRotationOverLifetimeDesc rotationOverLifetime;
    ParticleAttractionDesc attraction;
    ParticleTriggerDesc trigger;
    ParticleRenderDesc renderer;
};

} // namespace eng
