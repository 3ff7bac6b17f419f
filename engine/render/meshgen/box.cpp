// Rounded box: a subdivided cube whose surface points are pushed onto rounded edges.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/meshgen/meshgen.h"

namespace eng::meshgen {

namespace {

// Grid coordinates along one axis of half-extent h with rounding radius r: the band next
// to each edge is spaced by tan() so that the normals step by equal angles (45 degrees
// per face side; the neighbouring face covers the rest of the quarter turn).
void AxisCoordinates(float h, float r, int cs, std::vector<float>& out) {
    out.clear();
    if (cs == 0) {
        out.push_back(-h);
        out.push_back(h);
        return;
    }
    const float inner = h - r;
    for (int k = 0; k <= cs; ++k) {
        const float theta = 0.25f * kPi * static_cast<float>(cs - k) / static_cast<float>(cs);
        out.push_back(-inner - r * std::tan(theta));
    }
    for (int k = 0; k <= cs; ++k) {
        const float theta = 0.25f * kPi * static_cast<float>(k) / static_cast<float>(cs);
        out.push_back(inner + r * std::tan(theta));
    }
    out.front() = -h; // exact, so neighbouring faces meet on identical points
    out.back() = h;
}

struct Face {
    Vector3 n, u, v; // u x v == n: counter-clockwise in (u, v) faces outward
};

constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

float Along(Vector3 axis, Vector3 half) { return std::fabs(glm::dot(axis, half)); }

} // namespace

MeshData RoundedBox(Vector3 size, float radius, int cornerSegments) {
    const Vector3 half = glm::abs(size) * 0.5f;
    const float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    const int cs = r > 0.0f ? std::max(cornerSegments, 0) : 0;
    const float rr = cs > 0 ? r : 0.0f;
    const Vector3 innerHalf = half - Vector3(rr);

    MeshData out;
    out.submeshes.resize(1);
    const size_t nAxis = 2 * static_cast<size_t>(cs) + 2;
    out.positions.reserve(6 * nAxis * nAxis);
    out.normals.reserve(6 * nAxis * nAxis);
    out.uvs.reserve(6 * nAxis * nAxis);
    out.submeshes[0].reserve(6 * (nAxis - 1) * (nAxis - 1) * 6);

    std::vector<float> cu, cv;
    for (const Face& f : kFaces) {
        const float hn = Along(f.n, half), hu = Along(f.u, half), hv = Along(f.v, half);
        AxisCoordinates(hu, rr, cs, cu);
        AxisCoordinates(hv, rr, cs, cv);
        const uint32_t base = static_cast<uint32_t>(out.positions.size());
        for (size_t j = 0; j < nAxis; ++j) {
            for (size_t i = 0; i < nAxis; ++i) {
                const Vector3 p = f.n * hn + f.u * cu[i] + f.v * cv[j];
                Vector3 pos = p, nrm = f.n;
                if (rr > 0.0f) {
                    const Vector3 inner = glm::clamp(p, -innerHalf, innerHalf);
                    nrm = glm::normalize(p - inner);
                    pos = inner + nrm * rr;
                }
                out.positions.push_back(pos);
                out.normals.push_back(nrm);
                out.uvs.emplace_back(hu > 0.0f ? (cu[i] + hu) / (2.0f * hu) : 0.5f,
                                     hv > 0.0f ? (cv[j] + hv) / (2.0f * hv) : 0.5f);
            }
        }
        auto& idx = out.submeshes[0];
        for (uint32_t j = 0; j + 1 < nAxis; ++j) {
            for (uint32_t i = 0; i + 1 < nAxis; ++i) {
                const uint32_t a = base + j * static_cast<uint32_t>(nAxis) + i;
                const uint32_t b = a + 1, d = a + static_cast<uint32_t>(nAxis), c = d + 1;
                idx.insert(idx.end(), {a, b, c, a, c, d});
            }
        }
    }
    return out;
}

} // namespace eng::meshgen
