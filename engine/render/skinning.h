// Skinning maths shared by the GPU path (the shaders' prelude does the same per vertex)
// and the CPU path (tests, baking a pose for particles or picking).
//
//   BoneMatrix            one bone's skinning matrix in the renderer's object space
//   SkinPoint / SkinDir   one vertex through its four bones
//   SkinMesh              a whole pose: blend shapes first, then the bones
//   SkinnedBounds         conservative bounds of a pose, for culling
//
// A vertex v of weights w_i on bones b_i lands at Σ w_i · M_{b_i} · v with
// M_b = rendererWorldToLocal · boneLocalToWorld_b · bindPose_b. The bind pose takes mesh
// space to the bone's space at bind time, so a rig left at its bind pose draws the mesh as
// authored.
#pragma once

#include <span>
#include <vector>

#include "engine/render/mesh_data.h"

namespace eng {

inline Matrix4 BoneMatrix(const Matrix4& rendererWorldToLocal, const Matrix4& boneLocalToWorld, const Matrix4& bindPose) {
    return rendererWorldToLocal * boneLocalToWorld * bindPose;
}

// The blended matrix of one vertex; bones past the array count as identity.
Matrix4 SkinMatrix(const BoneWeight& w, std::span<const Matrix4> bones);
Vector3 SkinPoint(const BoneWeight& w, std::span<const Matrix4> bones, Vector3 p);
Vector3 SkinDir(const BoneWeight& w, std::span<const Matrix4> bones, Vector3 d);

// The pose of every vertex (positions, and normals when asked and the mesh has them):
// blend shapes at blendWeights (0..100, missing ones 0), then skinning when the mesh is
// skinned and bones are given. Output vectors are resized, so a reused pair never allocates
// once grown.
void SkinMesh(const MeshData& mesh, std::span<const Matrix4> bones, std::span<const float> blendWeights,
              std::vector<Vector3>& positions, std::vector<Vector3>* normals = nullptr);

// Bounds holding the mesh's bounds carried by every bone (a rope stretched by its bones
// never culls while visible).
Bounds SkinnedBounds(const Bounds& meshBounds, std::span<const Matrix4> bones);

} // namespace eng
