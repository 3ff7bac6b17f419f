/*
 * Turns bone weights and matrices into deformed vertices and a culling box. SkinMatrix does the
 * blending, and the point, direction and whole-mesh functions all go through it, so its handling
 * of bad indices and missing weights holds for each of them. Nothing is kept between calls.
 */
#include "engine/render/skinning.h"

#include <algorithm>

namespace eng {

// Weights are used as given, not rescaled, so they need to add up to 1. Weights 0.75 and 0.25 on
// bones that move x by 4 and by 0 give a move of 3.
Matrix4 SkinMatrix(const BoneWeight& w, std::span<const Matrix4> bones) {
    Matrix4 m(0.0f);
    float total = 0.0f;
    for (int k = 0; k < 4; ++k) {
        if (w.weights[k] == 0.0f) continue;
        const size_t b = w.bones[k];
        m += (b < bones.size() ? bones[b] : Matrix4(1.0f)) * w.weights[k];
        total += w.weights[k];
    }
    // An unweighted vertex stays where it was authored.
    return total > 0.0f ? m : Matrix4(1.0f);
}

Vector3 SkinPoint(const BoneWeight& w, std::span<const Matrix4> bones, Vector3 p) {
    return Vector3(SkinMatrix(w, bones) * Vector4(p, 1.0f));
}

// The 3x3 part drops translation, which must not affect a direction. If the result has zero
// length, d comes back as passed in, avoiding a division by zero.
Vector3 SkinDir(const BoneWeight& w, std::span<const Matrix4> bones, Vector3 d) {
    Vector3 r = glm::mat3(SkinMatrix(w, bones)) * d;
    const float len = glm::length(r);
    return len > 0.0f ? r / len : d;
}

void SkinMesh(const MeshData& mesh, std::span<const Matrix4> bones, std::span<const float> blendWeights,
              std::vector<Vector3>& positions, std::vector<Vector3>* normals) {
    const size_t n = mesh.positions.size();
    positions.assign(mesh.positions.begin(), mesh.positions.end());
    const bool withNormals = normals && mesh.normals.size() == n;
    if (normals) {
        if (withNormals) normals->assign(mesh.normals.begin(), mesh.normals.end());
        else normals->clear();
    }
    // Shapes without a matching weight are left out. A weight of 50 adds half of each delta.
    for (size_t s = 0; s < mesh.blendShapes.size() && s < blendWeights.size(); ++s) {
        const float w = blendWeights[s] / 100.0f;
        const BlendShape& shape = mesh.blendShapes[s];
        if (w == 0.0f || shape.deltaPositions.size() != n) continue;
        for (size_t i = 0; i < n; ++i) positions[i] += shape.deltaPositions[i] * w;
        if (withNormals && shape.deltaNormals.size() == n)
            for (size_t i = 0; i < n; ++i) (*normals)[i] += shape.deltaNormals[i] * w;
    }
    // Bones act on the shaped positions, so this has to follow the blend shapes.
    if (!mesh.skinned() || bones.empty()) return;
    for (size_t i = 0; i < n; ++i) {
        const Matrix4 m = SkinMatrix(mesh.boneWeights[i], bones);
        positions[i] = Vector3(m * Vector4(positions[i], 1.0f));
        if (withNormals) {
            Vector3 nn = glm::mat3(m) * (*normals)[i];
            const float len = glm::length(nn);
            if (len > 0.0f) (*normals)[i] = nn / len;
        }
    }
}

// A blend with non-negative weights adding up to 1 lies between the places its bones would put the
// vertex, so a box around every bone's image of the corners holds it.
Bounds SkinnedBounds(const Bounds& meshBounds, std::span<const Matrix4> bones) {
    if (bones.empty()) return meshBounds;
    Vector3 mn(0.0f), mx(0.0f);
    bool first = true;
    for (const Matrix4& m : bones)
        for (int c = 0; c < 8; ++c) {
            // Bits 0, 1 and 2 of c choose the x, y and z side: c = 5 is +x, -y, +z.
            const Vector3 corner = meshBounds.center + meshBounds.extents * Vector3(c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f,
                                                                                    c & 4 ? 1.0f : -1.0f);
            const Vector3 p = Vector3(m * Vector4(corner, 1.0f));
            // The first corner replaces the zero start values, which would otherwise pull the
            // origin into the box.
            mn = first ? p : glm::min(mn, p);
            mx = first ? p : glm::max(mx, p);
            first = false;
        }
    Bounds b;
    b.SetMinMax(mn, mx);
    return b;
}

} // namespace eng
