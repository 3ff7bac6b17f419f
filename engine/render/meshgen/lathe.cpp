// Surfaces of revolution: lathe, sphere, capsule, cylinder.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/meshgen/detail/revolve.h"
#include "engine/render/meshgen/meshgen.h"

namespace eng::meshgen {

namespace detail {

// Builds swept meshes from a list of rows, each holding a radius, a height, a profile normal, a v
// coordinate and a flag that links it to the row before. The shape functions fill that list;
// Revolve turns each row into a ring of segments + 1 vertices, joins linked neighbours with
// triangles and adds caps last. Row order fixes the winding: rows must walk with the outside on
// their right, or faces turn inward. The profile helpers work on plain points, before any rows
// exist.
void Revolve(std::span<const RevolveRow> rows, int segments, Vector2 crossSectionScale, bool capStart,
             bool capEnd, MeshData& out) {
    out = MeshData{};
    out.submeshes.resize(1);
    if (rows.size() < 2) return;
    segments = std::max(segments, 3);
    // Normals are divided by these scales further down, so a zero is read as 1.
    const float sx = crossSectionScale.x != 0.0f ? crossSectionScale.x : 1.0f;
    const float sz = crossSectionScale.y != 0.0f ? crossSectionScale.y : 1.0f;
    const size_t cols = static_cast<size_t>(segments) + 1;

    // The mean height decides which way a cap faces: a cylinder of height 2 has rows at -1 and 1,
    // so its start cap faces down and its end cap up.
    float meanY = 0.0f;
    for (const auto& r : rows) meanY += r.y;
    meanY /= static_cast<float>(rows.size());
    const bool startCap = capStart && rows.front().radius > kPoleRadius;
    const bool endCap = capEnd && rows.back().radius > kPoleRadius;

    // Each cap brings its own centre and rim, because its flat normals can't be shared with the
    // wall. With 24 segments a capped cylinder takes 2 * 25 + 2 * 26 = 102 vertices.
    const size_t vertexCount = rows.size() * cols + (startCap ? cols + 1 : 0) + (endCap ? cols + 1 : 0);
    out.positions.reserve(vertexCount);
    out.normals.reserve(vertexCount);
    out.uvs.reserve(vertexCount);

    // Unit circle once; the ring at angle theta sits at (cos, -sin) so u grows to the
    // right seen from outside.
    std::vector<Vector2> circle(cols);
    for (size_t j = 0; j < cols; ++j) {
        const float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
        // The last column is set exactly to the first position, as the sine of a rounded 2 pi is
        // not quite 0 and would leave a hairline crack at the seam.
        circle[j] = j == static_cast<size_t>(segments) ? Vector2(1.0f, 0.0f) : Vector2(std::cos(a), -std::sin(a));
    }

    // Poles also emit a full ring of coincident vertices, so row r starts at r * cols throughout
    // and the index code needs no special offsets.
    for (const auto& row : rows) {
        const bool pole = row.radius <= kPoleRadius;
        for (size_t j = 0; j < cols; ++j) {
            const Vector2 c = circle[j];
            const float r = pole ? 0.0f : row.radius;
            out.positions.emplace_back(r * c.x * sx, row.y, r * c.y * sz);
            // Dividing by the position scale keeps normals perpendicular to the stretched surface:
            // with sx = 2 the x part is halved before normalising.
            Vector3 n(row.normal.x * c.x / sx, row.normal.y, row.normal.x * c.y / sz);
            out.normals.push_back(glm::normalize(n));
            float u = static_cast<float>(j) / static_cast<float>(segments);
            // A pole vertex serves only the triangle of its own column: centre it.
            if (pole && j < static_cast<size_t>(segments)) u = (static_cast<float>(j) + 0.5f) / static_cast<float>(segments);
            out.uvs.emplace_back(u, std::clamp(row.v, 0.0f, 1.0f));
        }
    }

    auto& idx = out.submeshes[0];
    size_t triangles = 0;
    for (size_t r = 1; r < rows.size(); ++r)
        if (rows[r].connectToPrevious) triangles += 2 * static_cast<size_t>(segments);
    triangles += (startCap ? segments : 0) + (endCap ? segments : 0);
    idx.reserve(triangles * 3);

    for (size_t r = 1; r < rows.size(); ++r) {
        if (!rows[r].connectToPrevious) continue;
        const bool poleA = rows[r - 1].radius <= kPoleRadius;
        const bool poleB = rows[r].radius <= kPoleRadius;
        if (poleA && poleB) continue;
        const uint32_t a0 = static_cast<uint32_t>((r - 1) * cols);
        const uint32_t b0 = static_cast<uint32_t>(r * cols);
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            const uint32_t a = a0 + j, b = b0 + j;
            // Each quad splits along the diagonal from a + 1 to b. At a pole one edge of the quad
            // shrinks to a point, so the triangle owning that edge is left out.
            if (!poleA) idx.insert(idx.end(), {a, a + 1, b});
            if (!poleB) idx.insert(idx.end(), {a + 1, b + 1, b});
        }
    }

    auto addCap = [&](const RevolveRow& row) {
        const float facing = row.y < meanY ? -1.0f : 1.0f;
        const Vector3 n(0.0f, facing, 0.0f);
        const uint32_t centre = static_cast<uint32_t>(out.positions.size());
        out.positions.emplace_back(0.0f, row.y, 0.0f);
        out.normals.push_back(n);
        out.uvs.emplace_back(0.5f, 0.5f);
        for (size_t j = 0; j < cols; ++j) {
            const Vector2 c = circle[j];
            out.positions.emplace_back(row.radius * c.x * sx, row.y, row.radius * c.y * sz);
            out.normals.push_back(n);
            // Planar mapping, seen from outside the cap.
            out.uvs.emplace_back(0.5f + 0.5f * c.x, 0.5f - 0.5f * facing * c.y);
        }
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            const uint32_t p = centre + 1 + j;
            // Rim columns run counter-clockwise seen from above, so a cap facing down swaps two
            // corners to stay front-facing.
            if (facing > 0.0f)
                idx.insert(idx.end(), {centre, p, p + 1});
            else
                idx.insert(idx.end(), {centre, p + 1, p});
        }
    };
    if (startCap) addCap(rows.front());
    if (endCap) addCap(rows.back());
}

} // namespace detail

// Cleans the profile, computes a normal and running length per segment, then emits one row for a
// smooth point or two for a crease or an inner pole.
MeshData Lathe(std::span<const Vector2> profile, const LatheDesc& desc) {
    // Drop repeated points: they have no direction.
    std::vector<Vector2> pts;
    pts.reserve(profile.size());
    for (Vector2 p : profile) {
        // Clamping comes before the duplicate test: (-0.2, 1) and (-0.1, 1) both become (0, 1),
        // and the second is dropped.
        p.x = std::max(p.x, 0.0f);
        if (pts.empty() || glm::distance(pts.back(), p) > 1e-7f) pts.push_back(p);
    }
    MeshData out;
    if (pts.size() < 2) {
        out.submeshes.resize(1);
        return out;
    }

    const size_t n = pts.size();
    std::vector<Vector2> segNormal(n - 1);
    std::vector<float> arc(n, 0.0f);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vector2 t = pts[i + 1] - pts[i];
        // A quarter turn clockwise gives the outward side: climbing (0, 1) yields (1, 0), away
        // from the axis.
        segNormal[i] = glm::normalize(Vector2(t.y, -t.x));
        arc[i + 1] = arc[i] + glm::length(t);
    }
    const float total = arc.back() > 0.0f ? arc.back() : 1.0f;
    // Compared with the dot product of neighbouring segment normals, where smaller means sharper:
    // 40 degrees gives about 0.766, so a right angle, with dot 0, becomes a hard edge.
    const float creaseCos = std::cos(std::clamp(desc.creaseAngleDegrees, 0.0f, 180.0f) * kDeg2Rad);

    std::vector<detail::RevolveRow> rows;
    rows.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const float v = arc[i] / total;
        const bool pole = pts[i].x <= detail::kPoleRadius;
        if (i == 0 || i == n - 1) {
            Vector2 nrm = segNormal[i == 0 ? 0 : n - 2];
            // On the axis the normal must agree around the whole ring, so a sloped one is replaced
            // by straight up or down.
            if (pole) nrm = Vector2(0.0f, nrm.y >= 0.0f ? 1.0f : -1.0f);
            rows.push_back({pts[i].x, pts[i].y, nrm, v, i != 0});
            continue;
        }
        const Vector2 n0 = segNormal[i - 1], n1 = segNormal[i];
        if (pole) {
            // A pole inside the profile: the axis direction on each side.
            rows.push_back({0.0f, pts[i].y, Vector2(0.0f, n0.y >= 0.0f ? 1.0f : -1.0f), v, true});
            rows.push_back({0.0f, pts[i].y, Vector2(0.0f, n1.y >= 0.0f ? 1.0f : -1.0f), v, false});
        } else if (glm::dot(n0, n1) < creaseCos) {
            // The first copy closes the band before it with n0; the second, unlinked, opens the
            // next band with n1. Linking the two would add a band of zero area.
            rows.push_back({pts[i].x, pts[i].y, n0, v, true});
            rows.push_back({pts[i].x, pts[i].y, n1, v, false});
        } else {
            Vector2 avg = n0 + n1;
            // Opposite normals cancel to nearly zero and can't be normalised; this takes a crease
            // angle close to 180.
            avg = glm::length(avg) > 1e-6f ? glm::normalize(avg) : n1;
            rows.push_back({pts[i].x, pts[i].y, avg, v, true});
        }
    }
    detail::Revolve(rows, desc.segments, desc.crossSectionScale, desc.capStart, desc.capEnd, out);
    return out;
}

std::vector<Vector2> SmoothProfile(std::span<const Vector2> cp, int samplesPerSpan) {
    std::vector<Vector2> out;
    if (cp.size() < 3 || samplesPerSpan <= 1) {
        out.assign(cp.begin(), cp.end());
        return out;
    }
    const size_t n = cp.size();
    out.reserve((n - 1) * static_cast<size_t>(samplesPerSpan) + 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        // End spans mirror their neighbour so the curve leaves the ends along the polygon.
        const Vector2 p1 = cp[i], p2 = cp[i + 1];
        const Vector2 p0 = i > 0 ? cp[i - 1] : p1 * 2.0f - p2;
        const Vector2 p3 = i + 2 < n ? cp[i + 2] : p2 * 2.0f - p1;
        // t stops short of 1, because the next span's first sample is that same point; the final
        // one is added after the loop. Five control points at 4 samples give 4 * 4 + 1 = 17.
        for (int s = 0; s < samplesPerSpan; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(samplesPerSpan);
            const float t2 = t * t, t3 = t2 * t;
            Vector2 p = 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                                (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
            // The spline can overshoot its control points and cross the axis where the radius is
            // small.
            p.x = std::max(p.x, 0.0f);
            out.push_back(p);
        }
    }
    out.push_back(cp.back());
    return out;
}

std::vector<Vector2> OffsetProfile(std::span<const Vector2> profile, float thickness) {
    std::vector<Vector2> out(profile.begin(), profile.end());
    const size_t n = profile.size();
    if (n < 2) return out;
    for (size_t i = 0; i < n; ++i) {
        // Tangents come from the untouched input, not from out, so points already moved don't bend
        // their neighbours. The ends use a one-sided difference.
        const Vector2 prev = profile[i > 0 ? i - 1 : 0];
        const Vector2 next = profile[i + 1 < n ? i + 1 : n - 1];
        const Vector2 t = next - prev;
        if (glm::length(t) < 1e-7f) continue;
        const Vector2 outward = glm::normalize(Vector2(t.y, -t.x));
        // A vertical wall climbing at radius 0.4 has outward (1, 0), so thickness 0.05 moves it to
        // 0.35.
        Vector2 p = profile[i] - outward * thickness;
        p.x = std::max(p.x, 0.0f);
        out[i] = p;
    }
    return out;
}

MeshData Sphere(float radius, int segments, int rings) {
    rings = std::max(rings, 2);
    std::vector<detail::RevolveRow> rows(static_cast<size_t>(rings) + 1);
    for (int k = 0; k <= rings; ++k) {
        const float phi = -0.5f * kPi + kPi * static_cast<float>(k) / static_cast<float>(rings);
        const Vector2 n(std::cos(phi), std::sin(phi));
        // Poles are picked by index, since the cosine of a rounded 90 degrees is not exactly 0.
        const bool pole = k == 0 || k == rings;
        rows[static_cast<size_t>(k)] = {pole ? 0.0f : radius * n.x, radius * n.y, pole ? Vector2(0.0f, n.y > 0 ? 1.0f : -1.0f) : n,
                                        static_cast<float>(k) / static_cast<float>(rings), k > 0};
    }
    MeshData out;
    detail::Revolve(rows, segments, Vector2(1.0f), false, false, out);
    return out;
}

MeshData Capsule(float radius, float height, int segments, int capRings) {
    capRings = std::max(capRings, 1);
    // Radius 0.5 and height 2 give 0.5, so the hemispheres centre on -0.5 and 0.5 and the tips
    // land at -1 and 1.
    const float halfStraight = std::max(0.0f, 0.5f * height - radius);
    const float total = kPi * radius + 2.0f * halfStraight;
    std::vector<detail::RevolveRow> rows;
    rows.reserve(2 * static_cast<size_t>(capRings) + 2);
    float arc = 0.0f;
    // The two equator rows, linked like other neighbours, form the straight band; no separate wall
    // is built.
    for (int half = 0; half < 2; ++half) {
        const float centre = half == 0 ? -halfStraight : halfStraight;
        for (int k = 0; k <= capRings; ++k) {
            if (half == 1 && k == 0 && halfStraight <= 0.0f) continue; // equators coincide
            const float phi = (half == 0 ? -0.5f * kPi : 0.0f) + 0.5f * kPi * static_cast<float>(k) / static_cast<float>(capRings);
            const Vector2 n(std::cos(phi), std::sin(phi));
            const bool pole = (half == 0 && k == 0) || (half == 1 && k == capRings);
            // arc counts from the bottom pole. With radius 0.5 and height 2, total is about 2.57,
            // so the equators get v of about 0.31 and 0.69.
            if (half == 0)
                arc = radius * (phi + 0.5f * kPi);
            else
                arc = 0.5f * kPi * radius + 2.0f * halfStraight + radius * phi;
            rows.push_back({pole ? 0.0f : radius * n.x, centre + radius * n.y,
                            pole ? Vector2(0.0f, n.y > 0 ? 1.0f : -1.0f) : n, total > 0.0f ? arc / total : 0.0f,
                            !rows.empty()});
        }
    }
    MeshData out;
    detail::Revolve(rows, segments, Vector2(1.0f), false, false, out);
    return out;
}

MeshData Cylinder(float radius, float height, int segments, bool caps) {
    const float h = 0.5f * height;
    // Both side normals are horizontal and the caps own their vertices, so the rim stays a hard
    // edge.
    const detail::RevolveRow rows[2] = {{radius, -h, Vector2(1.0f, 0.0f), 0.0f, false},
                                        {radius, h, Vector2(1.0f, 0.0f), 1.0f, true}};
    MeshData out;
    detail::Revolve(rows, segments, Vector2(1.0f), caps, caps, out);
    return out;
}

MeshData Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
    // A circle profile swept around the axis: it starts on the outer equator and climbs,
    // so its outward side is away from the tube's centre line.
    minorSegments = std::max(minorSegments, 3);
    std::vector<detail::RevolveRow> rows(static_cast<size_t>(minorSegments) + 1);
    for (int k = 0; k <= minorSegments; ++k) {
        const float phi = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(minorSegments);
        // The closing row repeats the first exactly so the ring meets itself without a gap; it
        // stays a separate row to carry v = 1.
        const Vector2 n = k == minorSegments ? Vector2(1.0f, 0.0f) : Vector2(std::cos(phi), std::sin(phi));
        rows[static_cast<size_t>(k)] = {majorRadius + minorRadius * n.x, minorRadius * n.y, n,
                                        static_cast<float>(k) / static_cast<float>(minorSegments), k > 0};
    }
    MeshData out;
    detail::Revolve(rows, majorSegments, Vector2(1.0f), false, false, out);
    return out;
}

} // namespace eng::meshgen
