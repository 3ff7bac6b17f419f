/*
 * Measures the meshes that the generators return and compares them with values worked out by hand.
 * The helpers at the top turn a MeshData into a few facts: how many faces disagree with their
 * normals, the signed volume, whether the surface closes, and the bounds. ExpectSound joins index,
 * normal, UV and winding checks and is run on nearly every mesh, while Watertight stays separate
 * because open lathes and uncapped tubes are valid results too. Expected triangle counts are
 * exact; expected volumes carry a tolerance wherever flat facets replace a curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "engine/render/meshgen/meshgen.h"

namespace mg = eng::meshgen;
using eng::MeshData;
using eng::Vector2;
using eng::Vector3;

namespace {

// Triangles whose winding (counter-clockwise = front) disagrees with their vertex normals.
size_t WindingMismatches(const MeshData& m) {
    size_t bad = 0;
    // Indices are used unchecked, so they must be in range and there must be a normal for each
    // position. Writing t + 2 < size keeps an empty or incomplete list from underflowing the
    // unsigned size.
    for (const auto& s : m.submeshes)
        for (size_t t = 0; t + 2 < s.size(); t += 3) {
            const Vector3 a = m.positions[s[t]], b = m.positions[s[t + 1]], c = m.positions[s[t + 2]];
            // The cross product points to the side from which a, b, c run counter-clockwise, and
            // its length is twice the triangle's area.
            const Vector3 face = glm::cross(b - a, c - a);
            if (glm::length(face) < 1e-9f) continue; // degenerate (zero-width band): no facing
            // The sum is left unnormalised because its sign is enough. Adding all three lets one
            // smoothed normal lean away without condemning the face.
            const Vector3 vn = m.normals[s[t]] + m.normals[s[t + 1]] + m.normals[s[t + 2]];
            // A normal exactly perpendicular to the face gives zero and counts as a mismatch too.
            if (glm::dot(face, vn) <= 0.0f) ++bad;
        }
    return bad;
}

// Signed volume by the divergence theorem: positive for closed, outward-wound meshes.
double SignedVolume(const MeshData& m) {
    double v = 0.0;
    for (const auto& s : m.submeshes)
        for (size_t t = 0; t + 2 < s.size(); t += 3) {
            // Widened to double before multiplying, since large terms of opposite sign cancel in
            // the sum.
            const glm::dvec3 a = m.positions[s[t]], b = m.positions[s[t + 1]], c = m.positions[s[t + 2]];
            // Each triangle forms a tetrahedron with the origin. Faces turned away from the origin
            // add and faces turned toward it subtract, so a closed mesh gives the same total
            // wherever it stands, while an open one gives a figure that depends on its position.
            v += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
    return v;
}

// After welding equal positions, every directed edge must be used once and its reverse
// once: a closed, consistently wound surface.
bool Watertight(const MeshData& m) {
    std::map<std::tuple<long, long, long>, uint32_t> weld;
    std::vector<uint32_t> id(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
        // Snaps positions to a grid of 0.0001 so seam copies with rounding noise share a key:
        // 0.50004 and 0.49996 both round to 5000.
        const Vector3 p = m.positions[i] * 1e4f;
        const auto key = std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
        // emplace keeps an existing entry, so a repeated position answers the id it got the first
        // time, and a new one takes the next number, counting from 0.
        id[i] = weld.emplace(key, static_cast<uint32_t>(weld.size())).first->second;
    }
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (const auto& s : m.submeshes)
        for (size_t t = 0; t + 2 < s.size(); t += 3) {
            const uint32_t v[3] = {id[s[t]], id[s[t + 1]], id[s[t + 2]]};
            if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue; // collapsed at a pole
            // The remainder closes the loop: corners 0→1, 1→2 and 2→0. Direction is part of the
            // key, so two neighbours that agree in winding fill two different entries.
            for (int e = 0; e < 3; ++e) ++edges[{v[e], v[(e + 1) % 3]}];
        }
    for (const auto& [e, count] : edges) {
        // A count of two means two triangles run along the edge in the same direction: a doubled
        // face or a flipped neighbour.
        if (count != 1) return false;
        // Looked up with find, because operator[] would insert the missing edge into the map being
        // walked. A missing reverse marks an open border.
        auto it = edges.find({e.second, e.first});
        if (it == edges.end() || it->second != 1) return false;
    }
    // A mesh without any real triangle passes the loop untouched, so it is rejected here.
    return !edges.empty();
}

// Shoelace formula: positive for a counter-clockwise outline, negative for a clockwise one, zero
// for an empty one. The unit square (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1.
double PolygonArea(const std::vector<Vector2>& p) {
    double a = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2 q = p[i], r = p[(i + 1) % p.size()];
        a += static_cast<double>(q.x) * r.y - static_cast<double>(r.x) * q.y;
    }
    return 0.5 * a;
}

// Volume of revolution of a profile, (radius, height) points, by the frustum formula.
double ProfileVolume(const std::vector<Vector2>& p) {
    double v = 0.0;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        // A level step has h = 0 and adds nothing; a step downward has a negative h and subtracts,
        // as the inside of a hollow shape should. The result is for a perfectly round solid, so a
        // faceted mesh comes out slightly smaller.
        const double r0 = p[i].x, r1 = p[i + 1].x, h = p[i + 1].y - p[i].y;
        v += eng::kPi * h * (r0 * r0 + r0 * r1 + r1 * r1) / 3.0;
    }
    return v;
}

// Uses non-fatal expectations, so one run shows both the Validate counters and the winding result.
// Closure is not tested here; callers add Watertight where the shape should be closed.
void ExpectSound(const MeshData& m) {
    const auto issues = mg::Validate(m);
    EXPECT_TRUE(issues.ok()) << "bad index lists " << issues.badIndexCount << ", out of range " << issues.indexOutOfRange
                             << ", normals " << issues.badNormals << ", uvs " << issues.uvOutOfRange << ", colours "
                             << issues.badColors << ", non-finite " << issues.nonFinite;
    EXPECT_EQ(WindingMismatches(m), 0u);
}

// The tolerance is absolute and per axis. Callers widen it where the vertices of a faceted shape
// need not land exactly on the ideal extent.
void ExpectBounds(const MeshData& m, Vector3 mn, Vector3 mx, float tol = 1e-4f) {
    const auto b = m.bounds();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.min()[i], mn[i], tol) << "min axis " << i;
        EXPECT_NEAR(b.max()[i], mx[i], tol) << "max axis " << i;
    }
}

} // namespace

// ---- closed primitives ---------------------------------------------------------------

struct ClosedCase {
    // Doubles as a switch: the loop compares it with "heart" to skip the bounds check, so renaming
    // that row turns the check on.
    std::string name;
    // A callable rather than a finished mesh, so the generator runs inside the trace that names
    // its case.
    std::function<MeshData()> make;
    // Exact, worked out from the segment counts passed to the generator.
    size_t triangles;
    Vector3 min, max;
    double volume;        // analytic volume of the ideal shape
    double volumeTol;     // relative: faceting loses a little
    // Receives the vertex position, so the centre can move with it: for the capsule it is the
    // nearest point of the axis segment. Null skips the test, as for the star and the heart, whose
    // outlines are concave.
    std::function<Vector3(Vector3)> centreFor; // a point the normal must face away from
};

// Runs each row through the same checks: soundness, triangle count, closure, volume, bounds where
// they apply, and outward normals where a centre is given.
TEST(Meshgen, ClosedPrimitivesAreSoundWatertightAndSized) {
    // Used by the analytic volumes. The capsule of length 2 and radius 0.5 keeps a straight part
    // of 1, hence π·0.25·1 plus a sphere. At length 0.6 the two radii already exceed the length,
    // and the expected shape is the sphere alone. The rounded box sums an inner 1.6 × 0.6 × 0.6
    // block, slabs 0.2 deep on both sides of each axis, four quarter cylinders along each of 1.6 +
    // 0.6 + 0.6 = 2.8, and eight corner octants that make one sphere.
    const float pi = eng::kPi;
    auto origin = [](Vector3) { return Vector3(0.0f); };
    // Counts follow from the grids. The sphere has 24 triangles at each pole and 48 in each of 10
    // bands: 48 + 480 = 2·24·11. Each capsule half has 32·(1 + 2·7) = 480, and the straight band
    // adds 64, which the short capsule lacks. The rounded box has six faces of 7 × 7 cells with
    // two triangles each. An extruded outline of n points needs n − 2 triangles per cap and 2n
    // around the side: 16 + 20 for the ten-point star.
    const std::vector<ClosedCase> cases = {
        {"sphere", [] { return mg::Sphere(1.0f, 24, 12); }, 2 * 24 * 11, Vector3(-1), Vector3(1), 4.0 / 3.0 * pi, 0.03, origin},
        {"capsule", [] { return mg::Capsule(0.5f, 2.0f, 32, 8); }, 4 * 32 * 8, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f},
         pi * 0.25 * 1.0 + 4.0 / 3.0 * pi * 0.125, 0.02,
         [](Vector3 p) { return Vector3(0.0f, std::clamp(p.y, -0.5f, 0.5f), 0.0f); }},
        {"capsule without a straight band", [] { return mg::Capsule(0.5f, 0.6f, 32, 8); }, 4 * 32 * 8 - 2 * 32,
         Vector3(-0.5f), Vector3(0.5f), 4.0 / 3.0 * pi * 0.125, 0.025, origin},
        {"cylinder", [] { return mg::Cylinder(0.5f, 2.0f, 24, true); }, 2 * 24 + 2 * 24, {-0.5f, -1.0f, -0.5f},
         {0.5f, 1.0f, 0.5f}, pi * 0.25 * 2.0, 0.015, origin},
        {"rounded box", [] { return mg::RoundedBox({2.0f, 1.0f, 1.0f}, 0.2f, 3); }, 12 * 7 * 7, {-1.0f, -0.5f, -0.5f},
         {1.0f, 0.5f, 0.5f},
         // inner box + face slabs + quarter cylinders + corner spheres
         1.6 * 0.6 * 0.6 + 0.4 * (1.6 * 0.6 + 0.6 * 0.6 + 1.6 * 0.6) + pi * 0.04 * 2.8 + 4.0 / 3.0 * pi * 0.008, 0.01,
         [](Vector3 p) { return glm::clamp(p, Vector3(-0.8f, -0.3f, -0.3f), Vector3(0.8f, 0.3f, 0.3f)); }},
        {"sharp box", [] { return mg::RoundedBox({1.0f, 2.0f, 3.0f}, 0.0f, 3); }, 12, {-0.5f, -1.0f, -1.5f},
         {0.5f, 1.0f, 1.5f}, 6.0, 1e-5, origin},
        {"torus", [] { return mg::Torus(1.0f, 0.25f, 32, 12); }, 2 * 32 * 12, {-1.25f, -0.25f, -1.25f},
         {1.25f, 0.25f, 1.25f},
         // Pappus, with the faceting of both circles
         2.0 * pi * pi * 0.0625 * (6.0 * std::sin(pi / 6.0) / pi) * (16.0 * std::sin(pi / 16.0) / pi), 0.005,
         [](Vector3 p) { return glm::normalize(Vector3(p.x, 0.0f, p.z)); }},
        {"star", [] { return mg::Star(5, 1.0f, 0.5f, 0.2f); }, 2 * 8 + 20, {-0.9511f, -0.809f, -0.1f}, {0.9511f, 1.0f, 0.1f},
         PolygonArea(mg::StarOutline(5, 1.0f, 0.5f)) * 0.2, 1e-4, nullptr},
        {"heart", [] { return mg::Heart(1.0f, 0.2f, 48); }, 2 * 46 + 96, {-0.5f, -0.5f * 29.0f / 32.0f, -0.1f},
         {0.5f, 0.5f * 29.0f / 32.0f, 0.1f}, PolygonArea(mg::HeartOutline(1.0f, 48)) * 0.2, 1e-4, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData m = c.make();
        ExpectSound(m);
        EXPECT_EQ(m.triangleCount(), c.triangles);
        EXPECT_TRUE(Watertight(m));
        // The tolerance is relative: 3 percent of the sphere's 4.19 allows about 0.126. A mesh
        // turned inside out gives a negative volume and fails whatever the tolerance.
        EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * c.volumeTol);
        if (c.name != "heart") ExpectBounds(m, c.min, c.max, 2e-3f);
        if (c.centreFor) {
            // Counted first and checked once, so a badly oriented mesh yields one failure per case
            // instead of one per vertex.
            size_t inward = 0;
            for (size_t i = 0; i < m.positions.size(); ++i)
                if (glm::dot(m.normals[i], m.positions[i] - c.centreFor(m.positions[i])) < -1e-4f) ++inward;
            EXPECT_EQ(inward, 0u);
        }
    }
}

TEST(Meshgen, HeartOutlineIsCentredWidthScaledAndCounterClockwise) {
    const auto h = mg::HeartOutline(2.0f, 40);
    // Fatal, because the code below reads h[0].
    ASSERT_EQ(h.size(), 40u);
    EXPECT_GT(PolygonArea(h), 0.0);
    // Seeded from the outline itself; starting at zero could hide an outline lying wholly on one
    // side of the origin.
    Vector2 mn = h[0], mx = h[0];
    for (auto p : h) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    EXPECT_NEAR(mx.x - mn.x, 2.0f, 1e-4f);
    // The extremes are opposite numbers exactly when the box around the outline is centred on that
    // axis.
    EXPECT_NEAR(mn.x + mx.x, 0.0f, 1e-4f);
    EXPECT_NEAR(mn.y + mx.y, 0.0f, 1e-4f);
    // The notch is the first point, below the top of the lobes.
    EXPECT_NEAR(h[0].x, 0.0f, 1e-5f);
    EXPECT_LT(h[0].y, mx.y - 0.1f);
}

TEST(Meshgen, ExtrudeAcceptsClockwiseAndConcaveOutlines) {
    // An L shape given clockwise: one reflex corner, must still triangulate inside.
    const std::vector<Vector2> l = {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
    // The expected volume is positive although the outline runs clockwise, so Extrude has to
    // settle the orientation itself.
    const MeshData m = mg::Extrude(l, {.depth = 0.5f});
    ExpectSound(m);
    EXPECT_TRUE(Watertight(m));
    // The L is a 2 × 2 square less a 1 × 1 corner, so its area is 3. A triangle laid across the
    // reflex corner would change this volume.
    EXPECT_NEAR(SignedVolume(m), 3.0 * 0.5, 1e-4);
    EXPECT_EQ(m.triangleCount(), 2u * 4u + 2u * 6u);
    // Degenerate outlines give an empty (but well-formed) mesh.
    const std::vector<Vector2> line = {{0, 0}, {1, 0}, {2, 0}};
    // Three points on one line enclose no area, so there is nothing to triangulate.
    EXPECT_EQ(mg::Extrude(line).triangleCount(), 0u);
    EXPECT_EQ(mg::Extrude(std::vector<Vector2>{}).vertexCount(), 0u);
}

// ---- lathe ---------------------------------------------------------------------------

TEST(Meshgen, LatheCountsPolesCapsAndCreases) {
    // A can closed by poles: bottom disc, wall, top disc; 90-degree turns stay hard.
    const std::vector<Vector2> can = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const MeshData m = mg::Lathe(can, {.segments = 16});
    ExpectSound(m);
    // Each disc has one end on the axis and so needs one triangle per segment, while the wall
    // needs two: 16 + 32 + 16 = 64.
    EXPECT_EQ(m.triangleCount(), 16u + 2u * 16u + 16u);
    EXPECT_TRUE(Watertight(m));
    size_t sideUp = 0, sideOut = 0;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vector3 p = m.positions[i];
        // Keeps just the vertices on the top rim, at height 1 and radius 1, where the wall meets
        // the top disc.
        if (std::fabs(p.y - 1.0f) > 1e-5f || std::fabs(std::hypot(p.x, p.z) - 1.0f) > 1e-5f) continue;
        if (m.normals[i].y > 0.999f) ++sideUp;
        if (std::fabs(m.normals[i].y) < 1e-5f) ++sideOut;
    }
    // A ring has 17 vertices for 16 segments, because the seam vertex is repeated. Averaged
    // normals at the rim would have y near 0.7 and match neither count.
    EXPECT_EQ(sideUp, 17u) << "the rim keeps a hard edge: one ring faces up";
    EXPECT_EQ(sideOut, 17u) << "and one faces out";

    // Flat caps instead of poles cost the same and close the same shape.
    const std::vector<Vector2> wall = {{1, 0}, {1, 1}};
    const MeshData capped = mg::Lathe(wall, {.segments = 16, .capStart = true, .capEnd = true});
    ExpectSound(capped);
    EXPECT_EQ(capped.triangleCount(), 2u * 16u + 2u * 16u);
    EXPECT_TRUE(Watertight(capped));
    EXPECT_NEAR(SignedVolume(capped), SignedVolume(m), 1e-4);
    const MeshData open = mg::Lathe(wall, {.segments = 16});
    // Without caps the two end rings have edges with no reverse partner.
    EXPECT_FALSE(Watertight(open));

    // Fewer than two distinct points: nothing, but well-formed.
    const std::vector<Vector2> dot = {{1, 0}, {1, 0}};
    // The two equal points merge into one, which leaves no segment to revolve.
    EXPECT_EQ(mg::Lathe(dot).vertexCount(), 0u);
}

TEST(Meshgen, LatheHollowWallFacesOutwardOnBothSides) {
    // A cup: outer wall up, rim, inner wall down, inner floor to the axis; capped base.
    const std::vector<Vector2> cup = {{0.5f, 0.0f}, {0.5f, 1.0f}, {0.4f, 1.0f}, {0.4f, 0.1f}, {0.0f, 0.1f}};
    // Only the start needs a cap: the profile begins at radius 0.5 but ends on the axis, where the
    // inner floor closes by itself.
    const MeshData m = mg::Lathe(cup, {.segments = 32, .capStart = true});
    ExpectSound(m);
    EXPECT_TRUE(Watertight(m));
    // Area of a regular n-gon divided by that of its circle; for 32 sides about 0.9936.
    const double n = 32.0, polygon = n / 2.0 * std::sin(2.0 * eng::kPi / n) / eng::kPi; // faceting factor
    // The outer cylinder less the cavity: 0.25·1.0 − 0.16·0.9 = 0.106, times π and the faceting
    // factor, about 0.331.
    EXPECT_NEAR(SignedVolume(m), eng::kPi * (0.25 * 1.0 - 0.16 * 0.9) * polygon, 1e-3);
    // Inner-wall normals point at the axis.
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vector3 p = m.positions[i];
        if (std::fabs(std::hypot(p.x, p.z) - 0.4f) < 1e-4f && p.y > 0.2f && p.y < 0.9f) {
            EXPECT_LT(glm::dot(m.normals[i], Vector3(p.x, 0.0f, p.z)), 0.0f);
        }
    }
}

TEST(Meshgen, LatheSmoothNormalsAndEllipticSections) {
    // A smooth half circle profile: every normal is the radial direction of the sphere.
    std::vector<Vector2> arc;
    for (int k = 0; k <= 16; ++k) {
        // Runs from −90 to +90 degrees in 16 steps, so the profile climbs from the bottom pole to
        // the top one.
        const float a = -0.5f * eng::kPi + eng::kPi * static_cast<float>(k) / 16.0f;
        arc.emplace_back(std::cos(a), std::sin(a));
    }
    // The float cosine of a right angle is a tiny non-zero number. Exact zeros put both ends on
    // the axis, where the surface can close without caps.
    arc.front().x = 0.0f;
    arc.back().x = 0.0f;
    const MeshData m = mg::Lathe(arc, {.segments = 20});
    ExpectSound(m);
    EXPECT_TRUE(Watertight(m));
    // On a unit sphere around the origin the normal equals the normalised position. A dot product
    // of 0.995 allows about 5.7 degrees.
    for (size_t i = 0; i < m.positions.size(); ++i)
        EXPECT_GT(glm::dot(m.normals[i], glm::normalize(m.positions[i])), 0.995f) << i;

    // Halving Z gives x² + y² + 4z² = 1. Normals must be corrected for that scale and not merely
    // squashed along with the positions.
    const MeshData squashed = mg::Lathe(arc, {.segments = 20, .crossSectionScale = {1.0f, 0.5f}});
    ExpectSound(squashed);
    ExpectBounds(squashed, {-1.0f, -1.0f, -0.5f}, {1.0f, 1.0f, 0.5f}, 5e-3f);
    // On an ellipsoid the true normal is the gradient (x, y, 4z).
    for (size_t i = 0; i < squashed.positions.size(); ++i) {
        const Vector3 p = squashed.positions[i];
        EXPECT_GT(glm::dot(squashed.normals[i], glm::normalize(Vector3(p.x, p.y, 4.0f * p.z))), 0.99f) << i;
    }
}

TEST(Meshgen, ProfileHelpersInterpolateAndOffset) {
    const std::vector<Vector2> cp = {{0.3f, 0.0f}, {0.4f, 0.5f}, {0.2f, 0.8f}, {0.1f, 1.0f}};
    const auto s = mg::SmoothProfile(cp, 4);
    // Four control points make three spans of four steps, plus the closing point: 13.
    ASSERT_EQ(s.size(), 3u * 4u + 1u);
    for (size_t i = 0; i < cp.size(); ++i) {
        // Every fourth sample falls on a control point, so the curve passes through its points
        // instead of just approaching them.
        EXPECT_NEAR(s[i * 4].x, cp[i].x, 1e-6f);
        EXPECT_NEAR(s[i * 4].y, cp[i].y, 1e-6f);
    }
    const std::vector<Vector2> wall = {{0.5f, 0.0f}, {0.5f, 0.5f}, {0.5f, 1.0f}};
    for (Vector2 p : mg::OffsetProfile(wall, 0.1f)) EXPECT_NEAR(p.x, 0.4f, 1e-6f);
    // 0.5 − 0.8 would be −0.3. The comparison is exact because a clamped radius has to be a true
    // zero, not something near it.
    for (Vector2 p : mg::OffsetProfile(wall, 0.8f)) EXPECT_EQ(p.x, 0.0f) << "radius clamps at the axis";
}

TEST(Meshgen, BottleFamilyIsWithinBudgetAndWellFormed) {
    for (auto shape : {mg::BottleShape::Classic, mg::BottleShape::Round, mg::BottleShape::Tall, mg::BottleShape::Heart,
                       mg::BottleShape::StarCap}) {
        SCOPED_TRACE(static_cast<int>(shape));
        const auto profile = mg::BottleProfile(shape);
        // Fatal, since front() and back() need a profile that is not empty.
        ASSERT_GE(profile.size(), 15u);
        EXPECT_EQ(profile.front().y, 0.0f);
        EXPECT_GT(profile.back().y, 0.9f);
        EXPECT_LE(profile.back().y, 1.0f + 1e-6f);
        float widest = 0.0f;
        for (size_t i = 0; i < profile.size(); ++i) {
            widest = std::max(widest, profile[i].x);
            if (i > 0) {
                // The small slack admits level steps but no real descent.
                EXPECT_GT(profile[i].y, profile[i - 1].y - 1e-6f) << "heights climb";
            }
        }
        EXPECT_GT(widest, 0.2f);
        EXPECT_LT(widest, 0.45f);

        // Capped at the base and left open at the neck, so closure is not asserted for the glass.
        const MeshData glass = mg::Lathe(profile, {.segments = 24, .capStart = true});
        ExpectSound(glass);
        EXPECT_LT(glass.triangleCount(), 2000u);
        // The liquid is the same profile drawn inward by 0.02 and capped at both ends, which makes
        // its volume meaningful.
        const MeshData liquid = mg::Lathe(mg::OffsetProfile(profile, 0.02f), {.segments = 24, .capStart = true, .capEnd = true});
        ExpectSound(liquid);
        EXPECT_TRUE(Watertight(liquid));
        // ProfileVolume is for a round body, while 24 sides hold about 98.9 percent of it, so the
        // 2 percent tolerance covers the faceting.
        EXPECT_NEAR(SignedVolume(liquid), ProfileVolume(mg::OffsetProfile(profile, 0.02f)), 0.02 * SignedVolume(liquid));
    }
}

// ---- tube ----------------------------------------------------------------------------

namespace {

// Points over three quarters of a circle in the XY plane, both ends included. n must be at least
// 2, because the step divides by n − 1.
std::vector<Vector3> Arc(int n, float radius) {
    std::vector<Vector3> p;
    for (int i = 0; i < n; ++i) {
        const float a = 1.5f * eng::kPi * static_cast<float>(i) / static_cast<float>(n - 1);
        p.emplace_back(radius * std::cos(a), radius * std::sin(a), 0.0f);
    }
    return p;
}

} // namespace

TEST(Meshgen, TubeCountsAndClosesForEveryCap) {
    const auto path = Arc(20, 1.0f);
    std::vector<float> radii;
    // Radii grow from 0.05 to 0.145, one per path point, so the counts are checked on a tapering
    // tube.
    for (int i = 0; i < 20; ++i) radii.push_back(0.05f + 0.005f * static_cast<float>(i));
    struct Case {
        mg::TubeCap cap;
        size_t triangles;
        bool closed;
    };
    const int s = 12, rings = 3;
    // Twenty points make 19 bands of 24 triangles, 456 in all. Flat caps add 12 per end. A round
    // cap of three rings adds 12 at its tip and 24 in each of two bands, 60 per end, giving 576.
    for (const Case c : {Case{mg::TubeCap::None, 2u * s * 19u, false}, Case{mg::TubeCap::Flat, 2u * s * 19u + 2u * s, true},
                         Case{mg::TubeCap::Round, 2u * s * 19u + 2u * s * (2 * rings - 1), true}}) {
        SCOPED_TRACE(static_cast<int>(c.cap));
        const MeshData m = mg::Tube(path, radii, {.radialSegments = s, .cap = c.cap, .roundCapRings = rings});
        ExpectSound(m);
        EXPECT_EQ(m.triangleCount(), c.triangles);
        // Compared in both directions: the uncapped tube must be open, not merely allowed to be.
        EXPECT_EQ(Watertight(m), c.closed);
        if (c.closed) {
            EXPECT_GT(SignedVolume(m), 0.0);
        }
    }
}

TEST(Meshgen, StraightTubeHasExactPrismVolumeAndNoTwist) {
    std::vector<Vector3> path;
    for (int i = 0; i <= 10; ++i) path.emplace_back(0.0f, 0.2f * static_cast<float>(i), 0.0f);
    const float r = 0.1f;
    // One radius for eleven points: the single value applies along the whole path.
    const MeshData flat = mg::Tube(path, std::vector<float>{r}, {.radialSegments = 16, .cap = mg::TubeCap::Flat});
    ExpectSound(flat);
    // Area of the 16-sided cross section. Times the length of 2 it gives the exact prism volume,
    // hence the tight tolerance.
    const double polygon = 16.0 / 2.0 * r * r * std::sin(2.0 * eng::kPi / 16.0);
    EXPECT_NEAR(SignedVolume(flat), polygon * 2.0, 1e-5);
    ExpectBounds(flat, {-r, 0.0f, -r}, {r, 2.0f, r}, 1e-5f);
    // Every ring starts in the same direction.
    const Vector3 first = flat.positions[0] - path[0];
    for (size_t i = 1; i < path.size(); ++i) {
        // Each ring holds 16 vertices and a repeated seam vertex, so ring i starts at i·17. This
        // relies on the side rings coming first in the vertex list.
        const Vector3 d = flat.positions[i * 17] - path[i];
        EXPECT_NEAR(glm::distance(d, first), 0.0f, 1e-5f) << i;
    }
    // Round caps add the two half spheres.
    const MeshData round = mg::Tube(path, std::vector<float>{r}, {.radialSegments = 16, .cap = mg::TubeCap::Round, .roundCapRings = 6});
    EXPECT_NEAR(SignedVolume(round), polygon * 2.0 + 4.0 / 3.0 * eng::kPi * r * r * r, 2e-4);
    ExpectBounds(round, {-r, -r, -r}, {r, 2.0f + r, r}, 1e-4f);
}

TEST(Meshgen, TubeFramesDoNotTwistAlongAPlanarCurve) {
    // For a curve in the XY plane a rotation-minimising frame keeps its Z component fixed.
    const auto path = Arc(40, 1.0f);
    const MeshData m = mg::Tube(path, std::vector<float>{0.1f}, {.radialSegments = 8, .cap = mg::TubeCap::None});
    const float z0 = m.positions[0].z;
    // Nine vertices per ring here. The path has z = 0 throughout, so a vertex's z is purely its
    // offset from the path, and a twisting frame would change it.
    for (size_t i = 0; i < path.size(); ++i) EXPECT_NEAR(m.positions[i * 9].z, z0, 1e-4f) << i;
}

TEST(Meshgen, TubeSurvivesDegeneratePaths) {
    // Shared by all the calls below, so each call must also replace what the one before left.
    MeshData out;
    const std::vector<float> r = {0.1f};
    mg::Tube(std::vector<Vector3>{}, r, {}, out);
    EXPECT_EQ(out.vertexCount(), 0u);
    // Even an empty result has one submesh; the check is fatal because the next line indexes it.
    ASSERT_EQ(out.submeshes.size(), 1u);
    EXPECT_TRUE(out.submeshes[0].empty());
    mg::Tube(std::vector<Vector3>{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, r, {}, out);
    EXPECT_EQ(out.vertexCount(), 0u);
    // Repeated points and a full reversal: finite, unit normals everywhere.
    const std::vector<Vector3> messy = {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 2, 0}, {0, 1, 0}, {0, 0, 0}};
    // Three radii, one of them zero, serve seven points. Winding is not checked for this path,
    // which folds back on itself.
    mg::Tube(messy, std::vector<float>{0.1f, 0.0f, 0.2f}, {}, out);
    EXPECT_TRUE(mg::Validate(out).ok());
    EXPECT_GT(out.triangleCount(), 0u);
}

TEST(Meshgen, TubeFillOverloadReusesCapacity) {
    auto path = Arc(100, 1.0f);
    std::vector<float> radii(100, 0.05f);
    const mg::TubeDesc desc{.radialSegments = 12, .cap = mg::TubeCap::Round};
    MeshData out;
    out.colors.resize(5); // stale data from a previous use is cleared
    mg::Tube(path, radii, desc, out);
    const MeshData fresh = mg::Tube(path, radii, desc);
    // Exact equality: filling a used mesh must give the same numbers as building a new one.
    EXPECT_EQ(out.positions, fresh.positions);
    EXPECT_EQ(out.submeshes, fresh.submeshes);
    EXPECT_TRUE(out.colors.empty());

    // The buffer addresses are taken after the first fill. If they are unchanged at the end, the
    // later fills wrote into the same storage.
    const auto* pos = out.positions.data();
    const auto* nrm = out.normals.data();
    const auto* uv = out.uvs.data();
    const auto* idx = out.submeshes[0].data();
    const size_t cap = out.positions.capacity();
    for (int frame = 0; frame < 5; ++frame) {
        for (auto& p : path) p.z += 0.01f; // the rope moves
        radii[static_cast<size_t>(frame)] = 0.08f;
        mg::Tube(path, radii, desc, out);
        // The span covers 60 points while 100 radii are passed; the surplus is accepted. Shrinking
        // must keep the capacity, or the next full-length call would have to allocate again.
        mg::Tube(std::span(path).first(60), radii, desc, out); // shorter, then back
        mg::Tube(path, radii, desc, out);
    }
    EXPECT_EQ(out.positions.data(), pos);
    EXPECT_EQ(out.normals.data(), nrm);
    EXPECT_EQ(out.uvs.data(), uv);
    EXPECT_EQ(out.submeshes[0].data(), idx);
    EXPECT_EQ(out.positions.capacity(), cap);
    ExpectSound(out);
}

// ---- operations ----------------------------------------------------------------------

TEST(Meshgen, AppendOffsetsIndicesTransformsAndTargetsSubmeshes) {
    const MeshData box = mg::RoundedBox(Vector3(1.0f), 0.0f, 0);
    MeshData dst = mg::Sphere(0.5f, 8, 4);
    const size_t before = dst.vertexCount();
    // Submesh 1 does not exist yet in the sphere, so Append has to create it.
    mg::Append(dst, box, glm::translate(eng::Matrix4(1.0f), Vector3(3.0f, 0.0f, 0.0f)), 1);
    ExpectSound(dst);
    ASSERT_EQ(dst.submeshes.size(), 2u);
    EXPECT_EQ(dst.submeshes[1].size(), box.submeshes[0].size());
    // The box's indices must be shifted by the sphere's vertex count; unshifted ones would point
    // into the sphere.
    for (uint32_t i : dst.submeshes[1]) EXPECT_GE(i, before);
    ExpectBounds(dst, {-0.5f, -0.5f, -0.5f}, {3.5f, 0.5f, 0.5f}, 1e-5f);
    EXPECT_TRUE(dst.colors.empty()) << "no colours appear from nowhere";
}

TEST(Meshgen, TransformKeepsNormalsAndWindingUnderScaleAndMirror) {
    // The second scale mirrors one axis and so reverses the winding. The third mirrors two axes,
    // which cancel out, so code that flips on any negative factor would fail here.
    for (const Vector3 scale : {Vector3(2.0f, 1.0f, 0.5f), Vector3(-1.0f, 1.0f, 1.0f), Vector3(-1.0f, -2.0f, 1.0f)}) {
        SCOPED_TRACE(scale.x * 100 + scale.y);
        MeshData m = mg::Sphere(1.0f, 16, 8);
        mg::Transform(m, glm::scale(eng::Matrix4(1.0f), scale));
        ExpectSound(m);
        EXPECT_GT(SignedVolume(m), 0.0) << "a mirror must not turn the mesh inside out";
        // Normals follow the ellipsoid's gradient.
        for (size_t i = 0; i < m.positions.size(); ++i) {
            const Vector3 p = m.positions[i];
            // Gradient of the scaled sphere: each coordinate divided by its scale squared.
            // Squaring drops the sign, so the formula holds for mirrors as well.
            const Vector3 grad = glm::normalize(p / (scale * scale));
            EXPECT_GT(glm::dot(m.normals[i], grad), 0.98f);
        }
    }
}

TEST(Meshgen, MergeTintsPartsAndColoursStayParallel) {
    const MeshData a = mg::Sphere(0.5f, 8, 4);
    const MeshData b = mg::Cylinder(0.2f, 1.0f, 8);
    const eng::Color pink = eng::Color::FromHex("#FF5C93");
    // Covers an untinted part, a null mesh, which must be skipped, and a tinted part.
    const mg::MeshPart parts[] = {
        {.mesh = &a},
        {.mesh = nullptr},
        {.mesh = &b, .transform = glm::translate(eng::Matrix4(1.0f), Vector3(0, 1, 0)), .tinted = true, .tint = pink},
    };
    const MeshData m = mg::Merge(parts);
    ExpectSound(m);
    // One tinted part is enough for every vertex to need a colour; untinted parts are filled with
    // white. Parts are laid down in order, so the first colour belongs to the sphere and the last
    // to the cylinder.
    ASSERT_EQ(m.colors.size(), m.vertexCount());
    EXPECT_EQ(m.triangleCount(), a.triangleCount() + b.triangleCount());
    EXPECT_EQ(m.colors.front(), eng::Color::White());
    EXPECT_EQ(m.colors.back(), pink);

    MeshData g = mg::Cylinder(1.0f, 2.0f, 8);
    mg::SetColorGradient(g, eng::Color::Black(), eng::Color::White());
    // The cylinder spans y from −1 to 1, so (y + 1) / 2 maps the bottom to black and the top to
    // white.
    for (size_t i = 0; i < g.vertexCount(); ++i) EXPECT_NEAR(g.colors[i].r, (g.positions[i].y + 1.0f) / 2.0f, 1e-5f);
    mg::SetColor(g, pink);
    EXPECT_EQ(g.colors.size(), g.vertexCount());
    EXPECT_EQ(g.colors[3], pink);
}

TEST(Meshgen, ValidateFindsBrokenMeshes) {
    const MeshData good = mg::Cylinder(1.0f, 1.0f, 6);
    ASSERT_TRUE(mg::Validate(good).ok());
    MeshData m = good;
    // One extra index breaks two rules at once: the list is no longer a multiple of three, and the
    // value is one past the last vertex.
    m.submeshes[0].push_back(static_cast<uint32_t>(m.vertexCount()));
    auto issues = mg::Validate(m);
    EXPECT_EQ(issues.badIndexCount, 1u);
    EXPECT_EQ(issues.indexOutOfRange, 1u);
    // Starts again from the sound mesh, then plants four separate defects, each of which must
    // raise its own counter by exactly one.
    m = good;
    m.normals[2] *= 2.0f;
    m.uvs[3].x = 1.5f;
    // Two colours fit neither accepted form, none at all or one per vertex.
    m.colors.resize(2);
    m.positions[0].x = NAN;
    issues = mg::Validate(m);
    EXPECT_EQ(issues.badNormals, 1u);
    EXPECT_EQ(issues.uvOutOfRange, 1u);
    EXPECT_EQ(issues.badColors, 1u);
    EXPECT_EQ(issues.nonFinite, 1u);
}
