// Mesh operations: baking transforms, merging parts, vertex colours, validation.
#include <algorithm>
#include <cmath>

#include "engine/render/meshgen/meshgen.h"

namespace eng::meshgen {

namespace {

// Moves, combines, colours and checks meshes whose positions, normals, uvs and optional colours
// are parallel arrays indexed by submesh triangle lists. Transform and Append share the helpers
// here: normals go through the inverse transpose, so they stay perpendicular under uneven scale,
// and mirroring matrices reverse the winding. Merge is built on Append, one part at a time, and
// tints each part right after it lands. Colours are kept either absent or one per vertex.
glm::mat3 NormalMatrix(const Matrix4& m) { return glm::transpose(glm::inverse(glm::mat3(m))); }

// Falls back when the vector has almost no length, which avoids a division by zero; callers pass
// the normal from before the matrix.
Vector3 SafeNormalize(Vector3 v, Vector3 fallback) {
    const float len = glm::length(v);
    return len > 1e-12f ? v / len : fallback;
}

// A negative determinant means handedness flips: scale (-1, 1, 1) gives -1, while (-1, -1, 1)
// gives 1, being just a half turn.
bool Mirrors(const Matrix4& m) { return glm::determinant(glm::mat3(m)) < 0.0f; }

} // namespace

void Transform(MeshData& mesh, const Matrix4& m) {
    const glm::mat3 nm = NormalMatrix(m);
    // w = 1 lets translation act on points, and the resulting w is dropped, so m should be affine.
    for (auto& p : mesh.positions) p = Vector3(m * Vector4(p, 1.0f));
    for (auto& n : mesh.normals) n = SafeNormalize(nm * n, n);
    if (Mirrors(m))
        for (auto& s : mesh.submeshes)
            for (size_t t = 0; t + 2 < s.size(); t += 3) std::swap(s[t + 1], s[t + 2]);
}

void Append(MeshData& dst, const MeshData& src, const Matrix4& m, int targetSubmesh) {
    // Taken before anything is added, since src indices shift by the old vertex count. src must
    // not be dst itself: the loops read its size while dst grows.
    const uint32_t base = static_cast<uint32_t>(dst.positions.size());
    const size_t oldCount = dst.positions.size();
    const glm::mat3 nm = NormalMatrix(m);
    const bool flip = Mirrors(m);

    // Colours survive if either side has any; the side without them reads as white.
    const bool colored = !src.colors.empty() || !dst.colors.empty();
    if (colored) dst.colors.resize(oldCount, Color::White());

    dst.positions.reserve(oldCount + src.positions.size());
    dst.normals.reserve(oldCount + src.positions.size());
    dst.uvs.reserve(oldCount + src.positions.size());
    // A destination missing normals or uvs gets neutral ones so the arrays stay parallel.
    dst.normals.resize(oldCount, Vector3(0.0f, 1.0f, 0.0f));
    dst.uvs.resize(oldCount, Vector2(0.0f));
    for (size_t i = 0; i < src.positions.size(); ++i) {
        dst.positions.push_back(Vector3(m * Vector4(src.positions[i], 1.0f)));
        const Vector3 n = i < src.normals.size() ? src.normals[i] : Vector3(0.0f, 1.0f, 0.0f);
        dst.normals.push_back(SafeNormalize(nm * n, n));
        dst.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : Vector2(0.0f));
    }
    if (colored) {
        for (size_t i = 0; i < src.positions.size(); ++i)
            dst.colors.push_back(i < src.colors.size() ? src.colors[i] : Color::White());
    }

    // With target 2, a source of two submeshes fills 2 and 3, growing dst to four if needed. A
    // negative target counts as 0.
    const size_t first = static_cast<size_t>(std::max(targetSubmesh, 0));
    if (dst.submeshes.size() < first + src.submeshes.size()) dst.submeshes.resize(first + src.submeshes.size());
    for (size_t s = 0; s < src.submeshes.size(); ++s) {
        auto& out = dst.submeshes[first + s];
        const auto& in = src.submeshes[s];
        out.reserve(out.size() + in.size());
        for (size_t t = 0; t + 2 < in.size(); t += 3) {
            // With base 10, triangle (0, 1, 2) becomes (10, 11, 12), or (10, 12, 11) when
            // mirrored.
            out.push_back(base + in[t]);
            out.push_back(base + (flip ? in[t + 2] : in[t + 1]));
            out.push_back(base + (flip ? in[t + 1] : in[t + 2]));
        }
    }
}

MeshData Merge(std::span<const MeshPart> parts) {
    MeshData out;
    size_t verts = 0;
    bool anyColor = false;
    for (const auto& part : parts) {
        if (!part.mesh) continue;
        verts += part.mesh->positions.size();
        anyColor = anyColor || part.tinted || !part.mesh->colors.empty();
    }
    out.positions.reserve(verts);
    out.normals.reserve(verts);
    out.uvs.reserve(verts);
    if (anyColor) out.colors.reserve(verts);
    for (const auto& part : parts) {
        if (!part.mesh) continue;
        // Marks the part's first vertex, so the tint leaves earlier parts alone.
        const size_t start = out.positions.size();
        Append(out, *part.mesh, part.transform, part.submesh);
        if (part.tinted) {
            // If no colours exist yet, this also gives white to earlier, untinted parts.
            out.colors.resize(out.positions.size(), Color::White());
            for (size_t i = start; i < out.colors.size(); ++i) {
                Color& c = out.colors[i];
                c = Color(c.r * part.tint.r, c.g * part.tint.g, c.b * part.tint.b, c.a * part.tint.a);
            }
        }
    }
    if (anyColor) out.colors.resize(out.positions.size(), Color::White());
    if (out.submeshes.empty()) out.submeshes.resize(1);
    return out;
}

void SetColor(MeshData& mesh, Color color) { mesh.colors.assign(mesh.positions.size(), color); }

void SetColorGradient(MeshData& mesh, Color bottom, Color top) {
    const Bounds b = mesh.bounds();
    // A flat mesh has y1 equal to y0; the blend then stays at 0 and gives the bottom colour
    // instead of dividing by zero.
    const float y0 = b.min().y, y1 = b.max().y;
    mesh.colors.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        mesh.colors[i] = Color::Lerp(bottom, top, y1 > y0 ? (mesh.positions[i].y - y0) / (y1 - y0) : 0.0f);
}

MeshIssues Validate(const MeshData& mesh) {
    MeshIssues issues;
    const size_t n = mesh.positions.size();
    for (const auto& s : mesh.submeshes) {
        // Counted once per list, whereas bad indices are counted one by one.
        if (s.size() % 3 != 0) ++issues.badIndexCount;
        for (uint32_t i : s)
            if (i >= n) ++issues.indexOutOfRange;
    }
    for (size_t i = 0; i < n; ++i) {
        const Vector3 p = mesh.positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) ++issues.nonFinite;
        if (i >= mesh.normals.size() || std::fabs(glm::length(mesh.normals[i]) - 1.0f) > 1e-3f) ++issues.badNormals;
        if (i >= mesh.uvs.size()) {
            ++issues.uvOutOfRange;
        } else {
            const Vector2 uv = mesh.uvs[i];
            constexpr float kSlack = 1e-5f;
            // Written as a negated range test so that a NaN, which fails every comparison, is
            // counted too.
            if (!(uv.x >= -kSlack && uv.x <= 1.0f + kSlack && uv.y >= -kSlack && uv.y <= 1.0f + kSlack)) ++issues.uvOutOfRange;
        }
    }
    if (!mesh.colors.empty() && mesh.colors.size() != n) ++issues.badColors;
    return issues;
}

} // namespace eng::meshgen
