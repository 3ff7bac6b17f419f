/*
 * Answers questions about a bottle's inner wall from its profile points and builds the wall mesh
 * by turning that profile around the axis.
 */
#include "game/bottle/bottle_inside.h"

#include <algorithm>

#include "engine/render/meshgen/meshgen.h"

namespace Tessary::HyperCasual::Glacimel {

float BottleInside::MouthHeight() const { return profile.empty() ? 0.0f : profile.back().y; }

float BottleInside::RadiusAt(float y) const {
    if (profile.empty()) return 0.0f;
    if (y <= profile.front().y) return profile.front().x;
    for (size_t i = 1; i < profile.size(); ++i) {
        const eng::Vector2 a = profile[i - 1], b = profile[i];
        // The first segment whose upper end reaches y is interpolated: between (1, 0) and (2, 4),
        // given as radius and height, y = 1 yields 1.25.
        if (y <= b.y) return b.y > a.y ? a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y) : b.x;
    }
    return profile.back().x;
}

eng::MeshData BottleInside::Surface() const {
    if (profile.size() < 2) return {};
    // Walking the profile from the mouth down puts the lathe's outside on the axis side.
    std::vector<eng::Vector2> down(profile.rbegin(), profile.rend());
    return eng::meshgen::Lathe(down, {.segments = segments, .creaseAngleDegrees = 180.0f,
                                      .crossSectionScale = crossSectionScale});
}

} // namespace Tessary::HyperCasual::Glacimel
