// CPU-side mesh data shared by the mesh generators and the renderer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace eng {

// A blend shape: per-vertex offsets added with a weight in 0..1 (engine weights are
// 0..100 at the component; the renderer divides).
struct BlendShape {
    std::string name;
    std::vector<Vector3> deltaPositions;
    std::vector<Vector3> deltaNormals; // empty: normals unchanged
};

// Up to four bones move one vertex; weights of the used slots sum to 1 (unused: 0).
struct BoneWeight {
    uint8_t bones[4] = {0, 0, 0, 0};
    float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Skinned meshes carry at most this many bones (the size of the shaders' bone array).
inline constexpr int kMaxSkinBones = 32;

struct MeshData {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;                      // empty: white
    std::vector<std::vector<uint32_t>> submeshes;   // triangle lists, one per material slot
    std::vector<BlendShape> blendShapes;
    // Skinning: one entry per vertex (empty: not skinned), and per bone the inverse of its
    // mesh-space pose at bind time (mesh space → bone space).
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4> bindPoses;

    bool skinned() const { return !boneWeights.empty() && boneWeights.size() == positions.size() && !bindPoses.empty(); }

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const {
        size_t n = 0;
        for (const auto& s : submeshes) n += s.size() / 3;
        return n;
    }
    Bounds bounds() const {
        Bounds b;
        if (positions.empty()) return b;
        Vector3 mn = positions[0], mx = positions[0];
        for (const auto& p : positions) {
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        b.SetMinMax(mn, mx);
        return b;
    }
};

} // namespace eng
