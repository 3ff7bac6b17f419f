// The art kit of the authored scenes: the palette, resources shared per renderer (one
// material per look, meshes built once per key), a small mesh-assembly helper and the
// object helpers every scene builder uses.
//
// Index
//   Palette            ART.md's colours (sRGB, as the renderer works in gamma space)
//   Toon, Unlit, Soft  shared materials by name (toon: vertex colours × colour)
//   CachedMesh         a mesh built once per key on the current renderer
//   Assembly           tinted parts merged into one mesh (one draw call per prop)
//   TRS                a local matrix from position, Euler degrees (yaw, pitch, roll) and scale
//   Node, MeshNode     objects in the scene being built
//   BlobShadowMesh     the soft shadow disc under figures and props
//   PaintInParallel    pictures painted on the CPU, split over a few threads
//
// Resources live as long as the renderer that made them: nothing here frees them, and a
// new renderer gets its own set.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/meshgen/meshgen.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::Content::Art {

namespace Palette {
inline const eng::Color SkyTop = eng::Color::FromHex("#9ED8FF");
inline const eng::Color SkyHorizon = eng::Color::FromHex("#FFE6F2");
inline const eng::Color Sidewalk = eng::Color::FromHex("#F3D3DC");
inline const eng::Color Kerb = eng::Color::FromHex("#E7B8C6");
inline const eng::Color Road = eng::Color::FromHex("#C9C3D6");
inline const eng::Color Ink = eng::Color::FromHex("#3A2C4A");
inline const eng::Color InkSoft = eng::Color::FromHex("#7D7091");
inline const eng::Color Pink = eng::Color::FromHex("#FF5C93");
inline const eng::Color Aqua = eng::Color::FromHex("#28C4D8");
inline const eng::Color Green = eng::Color::FromHex("#49D37A");
inline const eng::Color Star = eng::Color::FromHex("#FFC531");
inline const eng::Color Gold = eng::Color::FromHex("#FFC633");
inline const eng::Color GoldRim = eng::Color::FromHex("#E89B0C");
inline const eng::Color Glass = eng::Color::FromHex("#6F8FCB");
inline const eng::Color Tyre = eng::Color::FromHex("#4A4458");
inline const eng::Color Metal = eng::Color::FromHex("#D9D6E3");
inline const eng::Color White = eng::Color::White();
} // namespace Palette

// A colour moved towards white by t (0..1): the lighter tints of awnings and trims.
eng::Color Lighter(eng::Color c, float t);
// A colour moved towards the ink colour by t: shades, rims, lips.
eng::Color Darker(eng::Color c, float t);

// Shared materials, one per name on the current renderer. Toon shades vertex colours ×
// colour in three bands; Unlit draws them flat; Soft is unlit and alpha-blended, without
// depth writes (shadows, clouds). Null handles without a renderer.
eng::MaterialHandle Toon(std::string_view name, eng::Color color = eng::Color::White(), float glossiness = 0.0f);
eng::MaterialHandle Unlit(std::string_view name, eng::Color color = eng::Color::White());
eng::MaterialHandle Soft(std::string_view name, eng::Color color = eng::Color::White());
// A shared material of any shader (the bottle's glass, liquid, brush), by name.
eng::MaterialHandle ShaderMaterial(std::string_view name, std::string_view shader,
                                   const std::function<void(eng::Renderer&, eng::MaterialHandle)>& setup = {});
// The toon material every vertex-coloured mesh uses.
inline eng::MaterialHandle VertexToon() { return Toon("toon.vertex"); }

// Runs paint(0) … paint(count − 1) on up to four threads (this one included) and returns
// when all are done. For pictures painted pixel by pixel at start: paint must touch only
// its own output.
void PaintInParallel(size_t count, const std::function<void(size_t)>& paint);

// The mesh for `key`, built by `build` the first time it is asked for on this renderer.
eng::MeshHandle CachedMesh(const std::string& key, const std::function<eng::MeshData()>& build);

// Local matrix: translate × rotate (yaw about Y, then pitch about X, then roll about Z,
// degrees) × scale.
eng::Matrix4 TRS(eng::Vector3 position, eng::Vector3 yawPitchRoll = eng::Vector3(0.0f),
                 eng::Vector3 scale = eng::Vector3(1.0f));
eng::Quaternion YawPitchRoll(eng::Vector3 degrees);

// Parts merged into one vertex-coloured mesh.
class Assembly {
public:
    // Adds a part with a tint; the mesh is kept inside the assembly.
    Assembly& Add(eng::MeshData mesh, const eng::Matrix4& transform, eng::Color tint);
    // Adds a part that keeps its own vertex colours.
    Assembly& AddColored(eng::MeshData mesh, const eng::Matrix4& transform = eng::Matrix4(1.0f));
    bool empty() const { return parts_.empty(); }
    eng::MeshData Build() const;

private:
    std::deque<eng::MeshData> meshes_;
    std::vector<eng::meshgen::MeshPart> parts_;
};

// An empty object under parent at a local pose.
eng::GameObject* Node(std::string name, eng::Transform* parent, eng::Vector3 position = eng::Vector3(0.0f),
                      eng::Vector3 yawPitchRoll = eng::Vector3(0.0f), eng::Vector3 scale = eng::Vector3(1.0f));
// An object drawing `mesh` with `material`.
eng::MeshRenderer* MeshNode(std::string name, eng::Transform* parent, eng::MeshHandle mesh, eng::MaterialHandle material,
                            eng::Vector3 position = eng::Vector3(0.0f), eng::Vector3 yawPitchRoll = eng::Vector3(0.0f),
                            eng::Vector3 scale = eng::Vector3(1.0f));

// A flat disc in the XZ plane facing up, dark in the middle and fading to clear at the
// rim (vertex alpha): drawn with a Soft material. Radius 1, 24 segments, 48 triangles.
eng::MeshData BlobShadowMesh();
// A quad in the XY plane, facing −Z (towards a camera looking along +Z), with vertex
// colours from bottom to top. width × height, bottom edge at y = 0.
eng::MeshData GradientQuad(float width, float height, eng::Color bottom, eng::Color top, int rows = 8);

} // namespace Tessary::Content::Art
