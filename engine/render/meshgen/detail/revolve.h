// Internal: the ring sweep shared by the lathe, sphere, capsule and cylinder.
#pragma once

#include <span>

#include "engine/render/mesh_data.h"

namespace eng::meshgen::detail {

// One ring of a surface of revolution. `normal` is in the (radius, height) plane.
struct RevolveRow {
    float radius = 0.0f;
    float y = 0.0f;
    Vector2 normal{1.0f, 0.0f};
    float v = 0.0f;
    bool connectToPrevious = true;  // false: starts a new band (a crease duplicate)
};

// Sweeps rows around +Y into `out` (cleared first). Rows with radius ~0 are poles.
// Caps close the first / last row with a flat fan facing away from the rows' mean height.
void Revolve(std::span<const RevolveRow> rows, int segments, Vector2 crossSectionScale, bool capStart,
             bool capEnd, MeshData& out);

// Radius below which a ring counts as a pole.
inline constexpr float kPoleRadius = 1e-6f;

} // namespace eng::meshgen::detail
