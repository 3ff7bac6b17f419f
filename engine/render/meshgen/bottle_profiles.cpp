// Outer profiles of the bottle family, as (radius, height) control points smoothed once.
#include <array>

#include "engine/render/meshgen/meshgen.h"

namespace eng::meshgen {

namespace {

// Control points, bottom (a small flat foot to cap) to mouth. A short vertical lip at
// the top keeps the mouth from flaring after smoothing.
constexpr std::array kClassic{Vector2(0.26f, 0.0f),  Vector2(0.30f, 0.03f), Vector2(0.31f, 0.10f),
                              Vector2(0.31f, 0.55f), Vector2(0.27f, 0.68f), Vector2(0.16f, 0.78f),
                              Vector2(0.12f, 0.85f), Vector2(0.12f, 0.95f), Vector2(0.14f, 0.97f),
                              Vector2(0.14f, 1.0f)};
constexpr std::array kRound{Vector2(0.18f, 0.0f),  Vector2(0.30f, 0.06f), Vector2(0.38f, 0.25f),
                            Vector2(0.36f, 0.45f), Vector2(0.25f, 0.60f), Vector2(0.12f, 0.70f),
                            Vector2(0.10f, 0.78f), Vector2(0.10f, 0.95f), Vector2(0.12f, 0.97f),
                            Vector2(0.12f, 1.0f)};
constexpr std::array kTall{Vector2(0.20f, 0.0f),  Vector2(0.22f, 0.03f), Vector2(0.22f, 0.10f),
                           Vector2(0.22f, 0.70f), Vector2(0.18f, 0.80f), Vector2(0.10f, 0.88f),
                           Vector2(0.09f, 0.96f), Vector2(0.11f, 0.98f), Vector2(0.11f, 1.0f)};
constexpr std::array kHeart{Vector2(0.06f, 0.0f),  Vector2(0.10f, 0.03f), Vector2(0.20f, 0.20f),
                            Vector2(0.33f, 0.42f), Vector2(0.40f, 0.58f), Vector2(0.37f, 0.70f),
                            Vector2(0.24f, 0.77f), Vector2(0.13f, 0.82f), Vector2(0.10f, 0.88f),
                            Vector2(0.10f, 0.96f), Vector2(0.12f, 0.98f), Vector2(0.12f, 1.0f)};
// Shorter neck: the star cap sits on top of it (0.92 .. ~1.0).
constexpr std::array kStarCap{Vector2(0.26f, 0.0f),  Vector2(0.30f, 0.03f), Vector2(0.31f, 0.10f),
                              Vector2(0.31f, 0.60f), Vector2(0.25f, 0.72f), Vector2(0.13f, 0.80f),
                              Vector2(0.11f, 0.86f), Vector2(0.11f, 0.92f)};

constexpr int kSamplesPerSpan = 3;

} // namespace

std::vector<Vector2> BottleProfile(BottleShape shape) {
    switch (shape) {
    case BottleShape::Classic: return SmoothProfile(kClassic, kSamplesPerSpan);
    case BottleShape::Round: return SmoothProfile(kRound, kSamplesPerSpan);
    case BottleShape::Tall: return SmoothProfile(kTall, kSamplesPerSpan);
    case BottleShape::Heart: return SmoothProfile(kHeart, kSamplesPerSpan);
    case BottleShape::StarCap: return SmoothProfile(kStarCap, kSamplesPerSpan);
    }
    return SmoothProfile(kClassic, kSamplesPerSpan);
}

} // namespace eng::meshgen
