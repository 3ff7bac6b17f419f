// Extruded outlines: flat front and back (ear-clipped), straight sides.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/meshgen/meshgen.h"

namespace eng::meshgen {

namespace {

// The sign is what matters: positive when b lies counter-clockwise of a, negative when clockwise,
// zero when parallel. The orientation and convexity tests below all rest on it.
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace sum, with the modulo closing the loop from the last point to the first. Positive means
// counter-clockwise: (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1.
float SignedArea(std::span<const Vector2> p) {
    float a = 0.0f;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += Cross(p[i], p[(i + 1) % n]);
    return 0.5f * a;
}

bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    // Counter-clockwise triangle; points on an edge count as inside so that a vertex
    // touching the ear blocks it.
    return Cross(b - a, p - a) >= 0.0f && Cross(c - b, p - b) >= 0.0f && Cross(a - c, p - c) >= 0.0f;
}

// Ear clipping of a counter-clockwise simple polygon into counter-clockwise triangles.
void EarClip(std::span<const Vector2> poly, std::vector<uint32_t>& tris) {
    std::vector<uint32_t> v(poly.size());
    for (uint32_t i = 0; i < v.size(); ++i) v[i] = i;
    // Each pass removes exactly one corner, so the loop ends and n corners give n - 2 triangles. v
    // holds indices into poly, which stay valid as v shrinks.
    while (v.size() > 3) {
        const size_t m = v.size();
        size_t ear = m;
        float bestCross = -1.0f;
        size_t fallback = 0;
        // Stops at the first ear, so the fallback is used only after every remaining corner has
        // been tried.
        for (size_t i = 0; i < m && ear == m; ++i) {
            const uint32_t ia = v[(i + m - 1) % m], ib = v[i], ic = v[(i + 1) % m];
            const Vector2 a = poly[ia], b = poly[ib], c = poly[ic];
            const float turn = Cross(b - a, c - b);
            if (turn > bestCross) {
                bestCross = turn;
                fallback = i;
            }
            if (turn <= 1e-12f) continue; // reflex or straight
            bool blocked = false;
            for (size_t k = 0; k < m && !blocked; ++k) {
                const uint32_t ip = v[k];
                if (ip == ia || ip == ib || ip == ic) continue;
                // An outline may touch itself, leaving another index at the same position as an
                // ear corner. The edge-inclusive test would count that point as inside and block a
                // usable ear.
                if (poly[ip] == a || poly[ip] == b || poly[ip] == c) continue;
                blocked = InTriangle(poly[ip], a, b, c);
            }
            if (!blocked) ear = i;
        }
        // A polygon that is not quite simple (rounding) still terminates: take the most
        // convex corner.
        if (ear == m) ear = fallback;
        tris.insert(tris.end(), {v[(ear + m - 1) % m], v[ear], v[(ear + 1) % m]});
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    if (v.size() == 3) tris.insert(tris.end(), {v[0], v[1], v[2]});
}

} // namespace

MeshData Extrude(std::span<const Vector2> outline, const ExtrudeDesc& desc) {
    std::vector<Vector2> p;
    p.reserve(outline.size());
    // Repeated points would make zero-length edges, whose side normals cannot be normalised. The
    // loop after this one does the same across the closing edge.
    for (Vector2 q : outline)
        if (p.empty() || glm::distance(p.back(), q) > 1e-7f) p.push_back(q);
    while (p.size() > 1 && glm::distance(p.front(), p.back()) <= 1e-7f) p.pop_back();

    MeshData out;
    out.submeshes.resize(1);
    // A degenerate outline gives a mesh without vertices that still has its one, empty, submesh.
    if (p.size() < 3 || std::fabs(SignedArea(p)) < 1e-12f) return out;
    // Ear clipping and the outward side normals both assume counter-clockwise order.
    if (SignedArea(p) < 0.0f) std::reverse(p.begin(), p.end());

    const size_t n = p.size();
    const float hz = 0.5f * std::fabs(desc.depth);
    Vector2 mn = p[0], mx = p[0];
    for (Vector2 q : p) {
        mn = glm::min(mn, q);
        mx = glm::max(mx, q);
    }
    const Vector2 ext = glm::max(mx - mn, Vector2(1e-12f));

    // Each face takes n vertices and the sides take 4 per edge. A five-pointed star has n = 10, so
    // 60 vertices and 2 * 8 + 20 = 36 triangles.
    out.positions.reserve(6 * n);
    out.normals.reserve(6 * n);
    out.uvs.reserve(6 * n);
    auto& idx = out.submeshes[0];
    idx.reserve((2 * (n - 2) + 2 * n) * 3);

    // Front (+Z) and back faces.
    std::vector<uint32_t> tris;
    tris.reserve((n - 2) * 3);
    EarClip(p, tris);
    for (int face = 0; face < 2; ++face) {
        const float z = face == 0 ? hz : -hz;
        const uint32_t base = static_cast<uint32_t>(out.positions.size());
        for (Vector2 q : p) {
            const Vector2 uv = (q - mn) / ext;
            out.positions.emplace_back(q.x, q.y, z);
            out.normals.emplace_back(0.0f, 0.0f, face == 0 ? 1.0f : -1.0f);
            out.uvs.emplace_back(face == 0 ? uv.x : 1.0f - uv.x, uv.y); // reads unmirrored from behind
        }
        // Both faces share one triangulation; the back swaps two indices because its winding is
        // seen from the other side.
        for (size_t t = 0; t < tris.size(); t += 3) {
            if (face == 0)
                idx.insert(idx.end(), {base + tris[t], base + tris[t + 1], base + tris[t + 2]});
            else
                idx.insert(idx.end(), {base + tris[t], base + tris[t + 2], base + tris[t + 1]});
        }
    }

    // Sides: edge i runs from p[i] to p[i+1]; outward is to its right.
    std::vector<Vector2> edgeNormal(n);
    // The extra entry holds the full length, so the last side ends at u = 1 instead of wrapping
    // back to 0.
    std::vector<float> perimeter(n + 1, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const Vector2 d = p[(i + 1) % n] - p[i];
        // The edge direction turned clockwise by a quarter: a bottom edge running along (1, 0)
        // gets (0, -1), away from the interior.
        edgeNormal[i] = glm::normalize(Vector2(d.y, -d.x));
        perimeter[i + 1] = perimeter[i] + glm::length(d);
    }
    const float creaseCos = std::cos(std::clamp(desc.creaseAngleDegrees, 0.0f, 180.0f) * kDeg2Rad);
    // Normal at corner i for edge e (e is i-1 or i): averaged across a gentle turn.
    auto cornerNormal = [&](size_t i, size_t e) {
        // The average does not depend on e, so the two sides meeting at a gentle corner get the
        // same normal and shade smoothly although they share no vertices.
        const Vector2 a = edgeNormal[(i + n - 1) % n], b = edgeNormal[i];
        if (glm::dot(a, b) >= creaseCos) {
            const Vector2 s = a + b;
            // Nearly opposite normals cancel out and leave no direction to normalise, so the
            // edge's own normal is used.
            if (glm::length(s) > 1e-6f) return glm::normalize(s);
        }
        return edgeNormal[e];
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const Vector2 ni = cornerNormal(i, i), nj = cornerNormal(j, i);
        const float u0 = perimeter[i] / perimeter[n], u1 = perimeter[i + 1] / perimeter[n];
        // Every side owns its four vertices, which lets a corner carry two normals at a crease and
        // both u = 0 and u = 1 at the seam.
        const uint32_t base = static_cast<uint32_t>(out.positions.size());
        out.positions.emplace_back(p[i].x, p[i].y, -hz); // back i
        out.positions.emplace_back(p[j].x, p[j].y, -hz); // back j
        out.positions.emplace_back(p[j].x, p[j].y, hz);  // front j
        out.positions.emplace_back(p[i].x, p[i].y, hz);  // front i
        out.normals.emplace_back(ni.x, ni.y, 0.0f);
        out.normals.emplace_back(nj.x, nj.y, 0.0f);
        out.normals.emplace_back(nj.x, nj.y, 0.0f);
        out.normals.emplace_back(ni.x, ni.y, 0.0f);
        out.uvs.emplace_back(u0, 0.0f);
        out.uvs.emplace_back(u1, 0.0f);
        out.uvs.emplace_back(u1, 1.0f);
        out.uvs.emplace_back(u0, 1.0f);
        idx.insert(idx.end(), {base, base + 1, base + 3, base + 1, base + 2, base + 3});
    }
    return out;
}

// Corners alternate between the radii, counter-clockwise from the top, half a point apart: with 5
// points, the outer tip at 90 degrees is followed by an inner corner at 126.
std::vector<Vector2> StarOutline(int points, float outerRadius, float innerRadius) {
    points = std::max(points, 3);
    std::vector<Vector2> out;
    out.reserve(2 * static_cast<size_t>(points));
    for (int i = 0; i < 2 * points; ++i) {
        const float a = 0.5f * kPi + kPi * static_cast<float>(i) / static_cast<float>(points);
        const float r = (i % 2 == 0) ? outerRadius : innerRadius;
        out.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return out;
}

std::vector<Vector2> HeartOutline(float width, int segments) {
    segments = std::max(segments, 8);
    std::vector<Vector2> out;
    out.reserve(static_cast<size_t>(segments));
    // The classic heart curve walked backwards (counter-clockwise), from the notch.
    for (int k = 0; k < segments; ++k) {
        // k = 0 gives the notch at (0, 5), and t stops short of a full turn so that point is not
        // repeated.
        const float t = -2.0f * kPi * static_cast<float>(k) / static_cast<float>(segments);
        const float s = std::sin(t);
        out.emplace_back(16.0f * s * s * s,
                         13.0f * std::cos(t) - 5.0f * std::cos(2.0f * t) - 2.0f * std::cos(3.0f * t) - std::cos(4.0f * t));
    }
    Vector2 mn = out[0], mx = out[0];
    for (Vector2 q : out) {
        mn = glm::min(mn, q);
        mx = glm::max(mx, q);
    }
    const Vector2 centre = 0.5f * (mn + mx);
    // Scaled by the width of the sampled points, not of the ideal curve, so the result spans the
    // requested width at any segment count; height follows in proportion.
    const float scale = width / (mx.x - mn.x);
    for (auto& q : out) q = (q - centre) * scale;
    return out;
}

// Corners turning more than 30 degrees stay creased. With equal radii and 10 points, the outline
// is a 20-gon turning 18 degrees per corner, so its sides shade as round.
MeshData Star(int points, float outerRadius, float innerRadius, float depth) {
    const auto outline = StarOutline(points, outerRadius, innerRadius);
    return Extrude(outline, {.depth = depth, .creaseAngleDegrees = 30.0f});
}

// More segments make each turn along the lobes smaller and bring it under the 40-degree limit,
// while the notch and bottom tip stay sharp.
MeshData Heart(float width, float depth, int segments) {
    const auto outline = HeartOutline(width, segments);
    return Extrude(outline, {.depth = depth, .creaseAngleDegrees = 40.0f});
}

} // namespace eng::meshgen
