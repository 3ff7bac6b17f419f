// Tube along a path: rotation-minimising frames, per-point radius, flat or round ends.
// Rebuilt every frame for the squeezed rope, so the fill overload writes in place and
// keeps every buffer's capacity; nothing here allocates once `out` is big enough.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/meshgen/meshgen.h"

namespace eng::meshgen {

namespace {

// Sweeps a circle along a path, writing one row of segs + 1 vertices per path point, plus extra
// rows for round ends or separate fans for flat ones. The frame at each point is carried over from
// the previous one, so points must be visited in order; the start cap uses the first frame and the
// end cap the last. All buffers are sized up front and then filled through running cursors, so the
// computed counts must match exactly what the loops write.
constexpr int kMaxRadialSegments = 64;
// Serves both as the distance at which two points count as one and as the shortest length that
// still gives a direction.
constexpr float kSamePoint = 1e-7f;

// Negative radii become 0 and a short list repeats its end: with {0.1, 0.2}, point 5 gets 0.2.
float RadiusAt(std::span<const float> radii, size_t i) {
    if (radii.empty()) return 0.1f;
    return std::max(0.0f, radii[std::min(i, radii.size() - 1)]);
}

// Direction through point i from its nearest distinct neighbours on each side.
Vector3 TangentAt(std::span<const Vector3> path, size_t i, Vector3 fallback) {
    const Vector3 p = path[i];
    // A side without a distinct neighbour keeps i itself, so the ends of the path get a one-sided
    // difference.
    size_t next = i, prev = i;
    for (size_t k = i + 1; k < path.size(); ++k)
        if (glm::distance(path[k], p) > kSamePoint) {
            next = k;
            break;
        }
    for (size_t k = i; k-- > 0;)
        if (glm::distance(path[k], p) > kSamePoint) {
            prev = k;
            break;
        }
    const Vector3 d = path[next] - path[prev];
    const float len = glm::length(d);
    // On a path that doubles back, A to B to A, the neighbours of B coincide and the fallback is
    // used.
    return len > kSamePoint ? d / len : fallback;
}

// Crossing with the axis where t is smallest keeps the product well away from zero. For t = (0, 1,
// 0) that is X, giving (0, 0, -1).
Vector3 AnyPerpendicular(Vector3 t) {
    const Vector3 a = glm::abs(t);
    const Vector3 axis = a.x <= a.y && a.x <= a.z ? Vector3(1, 0, 0) : (a.y <= a.z ? Vector3(0, 1, 0) : Vector3(0, 0, 1));
    return glm::normalize(glm::cross(t, axis));
}

// Carries frame normal `n` from tangent t0 to t1 by the rotation between them.
Vector3 Transport(Vector3 n, Vector3 t0, Vector3 t1) {
    const Vector3 axis = glm::cross(t0, t1);
    const float s = glm::length(axis);
    // Parallel tangents leave no rotation axis to divide by, so n is just made perpendicular to t1
    // again.
    if (s < 1e-6f) return glm::normalize(n - t1 * glm::dot(n, t1));
    const float c = std::clamp(glm::dot(t0, t1), -1.0f, 1.0f);
    const Vector3 k = axis / s;
    // Rodrigues' rotation formula.
    Vector3 r = n * c + glm::cross(k, n) * s + k * glm::dot(k, n) * (1.0f - c);
    // Removes the rounding drift along t1, which would otherwise build up from point to point.
    r -= t1 * glm::dot(r, t1);
    return glm::normalize(r);
}

// Writes rings back to back into arrays that are already sized; call order decides row numbers,
// and row r starts at r * (segments + 1).
struct RingWriter {
    MeshData& out;
    const std::array<Vector2, kMaxRadialSegments + 1>& circle;
    int segments;
    size_t cursor = 0;

    // One ring: centre c, frame (n, b) across, t along; normal = radialWeight * radial + axialWeight * t.
    void Ring(Vector3 c, Vector3 n, Vector3 b, Vector3 t, float radius, float radialWeight, float axialWeight, float v,
              bool pole) {
        for (int j = 0; j <= segments; ++j) {
            const Vector2 cs = circle[static_cast<size_t>(j)];
            const Vector3 radial = n * cs.x + b * cs.y;
            out.positions[cursor] = c + radial * radius;
            out.normals[cursor] = glm::normalize(radial * radialWeight + t * axialWeight);
            float u = static_cast<float>(j) / static_cast<float>(segments);
            if (pole && j < segments) u = (static_cast<float>(j) + 0.5f) / static_cast<float>(segments);
            out.uvs[cursor] = Vector2(u, std::clamp(v, 0.0f, 1.0f));
            ++cursor;
        }
    }
};

} // namespace

void Tube(std::span<const Vector3> path, std::span<const float> radii, const TubeDesc& desc, MeshData& out) {
    out.colors.clear();
    out.blendShapes.clear();
    out.submeshes.resize(1);
    auto& idx = out.submeshes[0];

    bool distinct = false;
    // Comparing with the first point is enough: if none differs from it, all are the same.
    for (size_t i = 1; i < path.size() && !distinct; ++i) distinct = glm::distance(path[i], path[0]) > kSamePoint;
    if (!distinct) {
        out.positions.clear();
        out.normals.clear();
        out.uvs.clear();
        idx.clear();
        return;
    }

    // The upper limit matches the fixed circle array, which has room for 64 columns and the seam.
    const int segs = std::clamp(desc.radialSegments, 3, kMaxRadialSegments);
    const size_t cols = static_cast<size_t>(segs) + 1;
    const size_t n = path.size();
    const int capRings = desc.cap == TubeCap::Round ? std::max(desc.roundCapRings, 1) : 0;

    std::array<Vector2, kMaxRadialSegments + 1> circle{};
    for (int j = 0; j <= segs; ++j) {
        const float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segs);
        circle[static_cast<size_t>(j)] = j == segs ? Vector2(1.0f, 0.0f) : Vector2(std::cos(a), std::sin(a));
    }

    float bodyLength = 0.0f;
    for (size_t i = 1; i < n; ++i) bodyLength += glm::distance(path[i], path[i - 1]);
    const float r0 = RadiusAt(radii, 0), r1 = RadiusAt(radii, n - 1);
    // Round ends add a quarter circle each to the v length. With radius 0.1 and a body of 1, total
    // is about 1.314 and the body starts at v of about 0.12.
    const float capStart = capRings > 0 ? 0.5f * kPi * r0 : 0.0f;
    const float capEnd = capRings > 0 ? 0.5f * kPi * r1 : 0.0f;
    const float total = capStart + bodyLength + capEnd;
    const float invTotal = total > 0.0f ? 1.0f / total : 0.0f;

    // Five points with 3 rings per round end make 11 rows; at 10 segments that is 11 * 11 = 121
    // vertices.
    const size_t rows = n + 2 * static_cast<size_t>(capRings);
    const size_t flatCapVerts = desc.cap == TubeCap::Flat ? 2 * (cols + 1) : 0;
    const size_t vertexCount = rows * cols + flatCapVerts;
    out.positions.resize(vertexCount);
    out.normals.resize(vertexCount);
    out.uvs.resize(vertexCount);

    RingWriter w{out, circle, segs};
    Vector3 t = TangentAt(path, 0, Vector3(0, 1, 0));
    Vector3 nrm = AnyPerpendicular(t);
    // Saved because the body loop overwrites t and nrm, while the start caps need the first frame.
    const Vector3 t0 = t, n0 = nrm;

    // Start cap rings, from the pole to just before the first body ring.
    for (int k = capRings; k >= 1; --k) {
        // With 3 rings phi runs 90, 60, 30 degrees. Angle 0 is left out, as the first body ring
        // already sits there.
        const float phi = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(capRings);
        const float v = r0 * (0.5f * kPi - phi) * invTotal; // arc from the pole
        w.Ring(path[0] - t0 * (r0 * std::sin(phi)), n0, glm::cross(t0, n0), t0, k == capRings ? 0.0f : r0 * std::cos(phi),
               std::cos(phi), -std::sin(phi), v, k == capRings);
    }

    float arc = capStart;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            arc += glm::distance(path[i], path[i - 1]);
            const Vector3 tNew = TangentAt(path, i, t);
            // Needs the old tangent, so t is updated only afterwards.
            nrm = Transport(nrm, t, tNew);
            t = tNew;
        }
        // Radius slope tilts the normal so a swelling rope shades as a swelling surface.
        const size_t ia = i > 0 ? i - 1 : 0, ib = std::min(i + 1, n - 1);
        const float ds = glm::distance(path[ib], path[ia]);
        // A radius growing from 0.1 to 0.3 over a distance of 1 gives slope 0.2, and the normal
        // leans back by 0.2 along t. Coinciding neighbours count as no slope.
        const float slope = ds > kSamePoint ? (RadiusAt(radii, ib) - RadiusAt(radii, ia)) / ds : 0.0f;
        w.Ring(path[i], nrm, glm::cross(t, nrm), t, RadiusAt(radii, i), 1.0f, -slope, arc * invTotal, false);
    }

    // End cap rings, from just after the last body ring to the pole.
    const Vector3 tn = t, nn = nrm;
    for (int k = 1; k <= capRings; ++k) {
        const float phi = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(capRings);
        w.Ring(path[n - 1] + tn * (r1 * std::sin(phi)), nn, glm::cross(tn, nn), tn, k == capRings ? 0.0f : r1 * std::cos(phi),
               std::cos(phi), std::sin(phi), (capStart + bodyLength + r1 * phi) * invTotal, k == capRings);
    }

    // Bands between consecutive rows; the first and last rows are poles with round caps.
    size_t triangles = 2 * static_cast<size_t>(segs) * (rows - 1);
    // The first and last bands each lose one triangle per segment at their pole. The 11 rows above
    // give 2 * 10 * 10 - 20 = 180 triangles.
    if (capRings > 0) triangles -= 2 * static_cast<size_t>(segs);
    if (desc.cap == TubeCap::Flat) triangles += 2 * static_cast<size_t>(segs);
    idx.resize(triangles * 3);
    size_t k = 0;
    for (size_t r = 1; r < rows; ++r) {
        // Poles are told by row position, not radius: a body ring of radius 0 still writes both
        // triangles, which keeps the count above exact.
        const bool poleA = capRings > 0 && r == 1;
        const bool poleB = capRings > 0 && r == rows - 1;
        const uint32_t a0 = static_cast<uint32_t>((r - 1) * cols), b0 = static_cast<uint32_t>(r * cols);
        for (uint32_t j = 0; j < static_cast<uint32_t>(segs); ++j) {
            const uint32_t a = a0 + j, b = b0 + j;
            if (!poleA) {
                idx[k++] = a;
                idx[k++] = a + 1;
                idx[k++] = b;
            }
            if (!poleB) {
                idx[k++] = a + 1;
                idx[k++] = b + 1;
                idx[k++] = b;
            }
        }
    }

    if (desc.cap == TubeCap::Flat) {
        // Flat ends go after the body rows with vertices of their own, so their normals can point
        // straight along the path and the rim stays hard.
        size_t cursor = rows * cols;
        auto flatCap = [&](Vector3 centre, Vector3 tt, Vector3 nn2, float radius, bool atEnd) {
            const Vector3 b = glm::cross(tt, nn2);
            // The start faces against the path, so its triangle order and v are mirrored as well.
            const Vector3 facing = atEnd ? tt : -tt;
            const uint32_t c = static_cast<uint32_t>(cursor);
            out.positions[cursor] = centre;
            out.normals[cursor] = facing;
            out.uvs[cursor] = Vector2(0.5f, 0.5f);
            ++cursor;
            for (int j = 0; j <= segs; ++j) {
                const Vector2 cs = circle[static_cast<size_t>(j)];
                out.positions[cursor] = centre + (nn2 * cs.x + b * cs.y) * radius;
                out.normals[cursor] = facing;
                out.uvs[cursor] = Vector2(0.5f + 0.5f * cs.x, 0.5f + 0.5f * (atEnd ? cs.y : -cs.y));
                ++cursor;
            }
            for (uint32_t j = 0; j < static_cast<uint32_t>(segs); ++j) {
                idx[k++] = c;
                idx[k++] = atEnd ? c + 1 + j : c + 2 + j;
                idx[k++] = atEnd ? c + 2 + j : c + 1 + j;
            }
        };
        flatCap(path[0], t0, n0, r0, false);
        flatCap(path[n - 1], tn, nn, r1, true);
    }
}

// Starts from an empty mesh, so it allocates on each call that yields a tube; per-frame callers
// should keep a mesh and use the other overload.
MeshData Tube(std::span<const Vector3> path, std::span<const float> radii, const TubeDesc& desc) {
    MeshData out;
    Tube(path, radii, desc, out);
    return out;
}

} // namespace eng::meshgen
