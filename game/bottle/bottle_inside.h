// The inside of a bottle, as the physics needs it to hold candies: the inner wall as a
// surface of revolution and a solid floor. Authored with each bottle template, in the
// bottle's local space (y up, base of the glass at y = 0).
//
// The wall is open at the mouth and at the bottom; the floor is meant as a solid body (a
// box or a cylinder), never as a thin triangle sheet, so fast small candies cannot slip
// through it.
#pragma once

#include <vector>

#include "engine/math/math.h"
#include "engine/render/mesh_data.h"

namespace Tessary::HyperCasual::Glacimel {

struct BottleInside {
    // Inner wall, (radius, height) from the floor to the mouth.
    std::vector<eng::Vector2> profile;
    // X and Z scale of every ring (the heart bottle is flattened from front to back).
    eng::Vector2 crossSectionScale{1.0f, 1.0f};
    int segments = 24;
    // The solid floor: a disc of floorRadius whose top is at floorHeight, floorThickness deep.
    float floorHeight = 0.0f;
    float floorRadius = 0.0f;
    float floorThickness = 0.2f;

    // Height of the mouth (the last profile point); 0 without a profile.
    float MouthHeight() const;
    // Radius of the wall at height y (linear between profile points; the end radii
    // outside them).
    float RadiusAt(float y) const;
    // The wall as one triangle list whose faces point inwards, towards the axis (what a
    // candy inside touches). Empty without at least two profile points.
    eng::MeshData Surface() const;
};

} // namespace Tessary::HyperCasual::Glacimel
