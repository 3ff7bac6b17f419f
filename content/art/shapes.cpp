/*
 * Makes meshes by revolving 2D profiles, where x is the distance from the axis and y the height.
 * The profiles run from bottom to top and those of closed shapes end on the axis. ColorBy then
 * paints a finished mesh by vertex position, which is why EggProfile can add rows at colour
 * borders.
 */
#include "content/art/shapes.h"

#include <algorithm>
#include <cmath>

namespace Tessary::Content::Art {

namespace {
constexpr float kHalfPi = 1.5707963f;
}

std::vector<eng::Vector2> EggProfile(float rBottom, float rTop, float yBottom, float yTop, int arcRows,
                                     const std::vector<float>& extraRows) {
    std::vector<eng::Vector2> p;
    // The height must be at least rBottom + rTop; otherwise the upper centre lies below the lower
    // one and the rows no longer rise.
    const float bottomCentre = yBottom + rBottom, topCentre = yTop - rTop;
    arcRows = std::max(2, arcRows);
    for (int i = 0; i <= arcRows; ++i) {
        const float a = -kHalfPi + kHalfPi * static_cast<float>(i) / arcRows;
        p.push_back({rBottom * std::cos(a), bottomCentre + rBottom * std::sin(a)});
    }
    // The straight side in a few rows, so bands and the taper read smoothly.
    for (int i = 1; i < 4; ++i) {
        // Quarter points only, since the two arcs already supply the ends of the side.
        const float f = static_cast<float>(i) / 4.0f;
        p.push_back({rBottom + (rTop - rBottom) * f, bottomCentre + (topCentre - bottomCentre) * f});
    }
    for (int i = 0; i <= arcRows; ++i) {
        const float a = kHalfPi * static_cast<float>(i) / arcRows;
        p.push_back({rTop * std::cos(a), topCentre + rTop * std::sin(a)});
    }
    // The cosine of the rounded half pi is not exactly 0, so both poles are put on the axis by
    // hand.
    p.front().x = 0.0f;
    p.back().x = 0.0f;
    for (float y : extraRows) {
        for (float dy : {-0.001f, 0.001f}) {
            const float yy = y + dy;
            for (size_t i = 1; i < p.size(); ++i) {
                // The new row is interpolated on the side it splits, so the outline keeps its
                // shape. A height outside the profile, or exactly on a row, adds nothing.
                if (p[i - 1].y < yy && p[i].y > yy) {
                    const float f = (yy - p[i - 1].y) / (p[i].y - p[i - 1].y);
                    p.insert(p.begin() + static_cast<long>(i), {p[i - 1].x + (p[i].x - p[i - 1].x) * f, yy});
                    break;
                }
            }
        }
    }
    return p;
}

eng::MeshData LatheSmooth(const std::vector<eng::Vector2>& profile, int segments) {
    return eng::meshgen::Lathe(profile, {.segments = segments, .creaseAngleDegrees = 70.0f});
}

eng::MeshData SphereCap(float radius, float degreesFromTop, int segments, int rows) {
    std::vector<eng::Vector2> p;
    const float limit = glm::radians(std::clamp(degreesFromTop, 5.0f, 175.0f));
    // Counts down so the profile starts at the rim and ends at the top; rows must be at least 1.
    for (int i = rows; i >= 0; --i) {
        const float a = limit * static_cast<float>(i) / rows;
        p.push_back({radius * std::sin(a), radius * std::cos(a)});
    }
    p.back().x = 0.0f;
    return eng::meshgen::Lathe(p, {.segments = segments, .creaseAngleDegrees = 80.0f});
}

eng::MeshData Cone(float radius, float height, int segments) {
    const std::vector<eng::Vector2> p = {{radius, 0.0f}, {0.0f, height}};
    return eng::meshgen::Lathe(p, {.segments = segments, .capStart = true});
}

void ColorBy(eng::MeshData& mesh, const std::function<eng::Color(eng::Vector3)>& colorAt) {
    mesh.colors.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) mesh.colors[i] = colorAt(mesh.positions[i]);
}

} // namespace Tessary::Content::Art
