/*
 * Builds the street backdrop: ground, shops, trees, a lamp, a planter, clouds, and the sky and fog
 * settings. Functions returning MeshData each assemble one prop around its own origin or in street
 * coordinates, with colours stored in the vertices, so props can share a few materials.
 * BuildStreet places them as nodes through CachedMesh, whose names let repeated props share a
 * mesh. The sidewalk's top is y = 0, and z grows from the near sidewalk across the road to the
 * shops.
 */
#include "content/art/street_art.h"

#include <array>
#include <cmath>
#include <string>

#include "content/art/art_kit.h"
#include "content/art/shapes.h"
#include "gameplay/environment_changers.h"

namespace Tessary::Content::Art {

namespace {

using eng::Color;
using eng::MeshData;
using eng::Vector3;
namespace mg = eng::meshgen;

// The road surface, 14 cm below the sidewalk.
constexpr float kRoadY = -0.14f;

// The box is centred on centre, so a slab 0.1 thick needs y = −0.05 to have its top at 0.
MeshData Box(Vector3 size, Vector3 centre, Color c, float radius = 0.0f, int segments = 0) {
    MeshData m = mg::RoundedBox(size, radius, segments);
    mg::Transform(m, TRS(centre));
    mg::SetColor(m, c);
    return m;
}

// The slabs join along z: the near sidewalk ends at 0.95, where the kerb begins, and the kerb runs
// to 1.31, over the road's edge at 1.2. The kerb also reaches down to −0.18, below the road
// surface, so no gap shows at the step.
MeshData Ground() {
    Assembly a;
    const Color tileLine = Color::Lerp(Palette::Sidewalk, Palette::Kerb, 0.45f);
    a.AddColored(Box({40.0f, 0.1f, 16.0f}, {0.0f, -0.05f, -7.05f}, Palette::Sidewalk));
    // The lines are thin boxes standing on the slab, their tops 4 mm above it; level with it, the
    // two surfaces would flicker.
    for (float z = -0.6f; z > -14.0f; z -= 1.6f) a.AddColored(Box({40.0f, 0.004f, 0.04f}, {0.0f, 0.002f, z}, tileLine));
    for (float x = -15.0f; x <= 15.0f; x += 1.6f) a.AddColored(Box({0.04f, 0.004f, 14.0f}, {x + 0.3f, 0.002f, -7.6f}, tileLine));
    a.AddColored(Box({40.0f, 0.2f, 0.36f}, {0.0f, -0.08f, 1.13f}, Palette::Kerb, 0.04f, 1));
    a.AddColored(Box({40.0f, 0.1f, 8.0f}, {0.0f, kRoadY - 0.05f, 5.2f}, Palette::Road));
    const Color dash = Color::Lerp(Palette::Road, Color::White(), 0.65f);
    // Dashes 1.2 long at a spacing of 2.4 leave gaps as long as the dashes.
    for (float x = -18.0f; x <= 18.0f; x += 2.4f) a.AddColored(Box({1.2f, 0.006f, 0.14f}, {x, kRoadY + 0.003f, 5.6f}, dash));
    a.AddColored(Box({40.0f, 0.2f, 0.36f}, {0.0f, -0.08f, 9.28f}, Palette::Kerb, 0.04f, 1));
    a.AddColored(Box({40.0f, 0.1f, 8.0f}, {0.0f, -0.05f, 13.4f}, Palette::Sidewalk));
    return a.Build();
}

struct Shop {
    float x, width, height;
    const char* wall;
    const char* awning;
};

MeshData Shops() {
    const Shop shops[] = {
        {-8.6f, 3.6f, 4.6f, "#E6DBFF", "#B59BFF"}, {-4.8f, 3.8f, 5.6f, "#FFD6E5", "#FF8DB6"},
        {-0.9f, 3.6f, 4.2f, "#D9F2FF", "#4FA8EE"},  {2.9f, 3.8f, 6.2f, "#FFF1C9", "#FFC531"},
        {6.8f, 3.8f, 4.8f, "#D6F5E3", "#74DDBB"},
    };
    Assembly a;
    // The middle of the shops' depth; the walls are 2 deep, so their fronts stand at z = 14.6.
    const float z = 15.6f;
    const Color frame = Color::White();
    const Color glass = Color::FromHex("#B4DCF4");
    for (const Shop& s : shops) {
        const Color wall = Color::FromHex(s.wall), awning = Color::FromHex(s.awning);
        a.AddColored(Box({s.width, s.height, 2.0f}, {s.x, s.height * 0.5f, z}, wall, 0.12f, 1));
        a.AddColored(Box({s.width + 0.2f, 0.3f, 2.2f}, {s.x, s.height + 0.1f, z}, Darker(wall, 0.08f), 0.1f, 1));
        // Shop window and door on the ground floor, an awning over them.
        a.AddColored(Box({s.width * 0.5f, 1.3f, 0.1f}, {s.x - s.width * 0.15f, 1.2f, z - 1.02f}, glass));
        a.AddColored(Box({0.8f, 1.7f, 0.1f}, {s.x + s.width * 0.3f, 0.85f, z - 1.02f}, Darker(awning, 0.15f)));
        for (int i = 0; i < 5; ++i) {
            // Five stripes share the width less 0.3. For a shop 3.8 wide each is 0.7, and the
            // first is centred 1.4 left of the middle. The odd count gives both ends the awning
            // colour.
            const float w = (s.width - 0.3f) / 5.0f;
            a.AddColored(Box({w, 0.08f, 0.7f}, {s.x - (s.width - 0.3f) * 0.5f + w * (static_cast<float>(i) + 0.5f), 2.2f, z - 1.3f},
                             i % 2 ? frame : awning));
        }
        // Upper windows.
        for (float y = 3.2f; y + 0.9f < s.height; y += 1.3f)
            for (float dx : {-0.9f, 0.9f}) {
                // The loop leaves at least 0.9 from a window's centre to the top of the wall, so a
                // shop 4.6 high gets one row and one 5.6 high gets two, at 3.2 and 4.5.
                a.AddColored(Box({0.8f, 0.85f, 0.08f}, {s.x + dx, y, z - 1.02f}, frame));
                // The glass front is at z = 14.52 and the frame's at 14.54; without those 2 cm the
                // frame would hide the glass.
                a.AddColored(Box({0.64f, 0.69f, 0.1f}, {s.x + dx, y, z - 1.03f}, glass));
            }
    }
    return a.Build();
}

MeshData Tree(Color leaf) {
    Assembly a;
    a.Add(mg::Cylinder(0.12f, 1.4f, 8, false), TRS({0.0f, 0.7f, 0.0f}), Color::FromHex("#B98A6A"));
    // The crown's lowest point is 1.15 and the trunk ends at 1.4, so the trunk's open top is
    // hidden inside.
    a.Add(mg::Sphere(0.75f, 12, 7), TRS({0.0f, 1.9f, 0.0f}), leaf);
    a.Add(mg::Sphere(0.55f, 10, 6), TRS({-0.5f, 1.6f, -0.1f}), Lighter(leaf, 0.12f));
    a.Add(mg::Sphere(0.5f, 10, 6), TRS({0.5f, 1.65f, 0.1f}), Darker(leaf, 0.06f));
    return a.Build();
}

MeshData LampPost() {
    Assembly a;
    const Color pole = Color::FromHex("#8E84A8");
    a.Add(mg::Cylinder(0.14f, 0.2f, 10), TRS({0.0f, 0.1f, 0.0f}), pole);
    a.Add(mg::Cylinder(0.055f, 3.3f, 8, false), TRS({0.0f, 1.85f, 0.0f}), pole);
    const std::vector<Vector3> arm = {{0.0f, 3.4f, 0.0f}, {0.1f, 3.62f, 0.0f}, {0.35f, 3.7f, 0.0f}, {0.52f, 3.6f, 0.0f}};
    const float r[] = {0.05f};
    a.Add(mg::Tube(arm, r, {.radialSegments = 8}), eng::Matrix4(1.0f), pole);
    // A half sphere with its open rim at 3.5; the bulb below reaches down to 3.27 and so shows
    // under the shade.
    a.Add(SphereCap(0.2f, 90.0f, 12, 3), TRS({0.54f, 3.5f, 0.0f}), pole);
    a.Add(mg::Sphere(0.15f, 12, 6), TRS({0.54f, 3.42f, 0.0f}), Color::FromHex("#FFF4B8"));
    return a.Build();
}

MeshData Planter() {
    Assembly a;
    a.Add(mg::RoundedBox({1.2f, 0.5f, 0.7f}, 0.1f, 1), TRS({0.0f, 0.25f, 0.0f}), Palette::Kerb);
    a.Add(mg::RoundedBox({1.24f, 0.08f, 0.74f}, 0.04f, 1), TRS({0.0f, 0.5f, 0.0f}), Color::White());
    const Color bush = Color::FromHex("#8EDB9A");
    for (int i = 0; i < 4; ++i)
        a.Add(mg::Sphere(0.26f, 9, 5), TRS({-0.38f + 0.26f * static_cast<float>(i), 0.62f, 0.05f * static_cast<float>(i % 2)}),
              i % 2 ? bush : Darker(bush, 0.06f));
    const Color flowers[] = {Color::FromHex("#FF5C93"), Color::FromHex("#FFD457"), Color::FromHex("#FFFFFF"),
                             Color::FromHex("#B59BFF"), Color::FromHex("#FF9A3D")};
    for (int i = 0; i < 7; ++i) {
        const float x = -0.45f + 0.15f * static_cast<float>(i);
        // The sine and the remainders scatter the flowers unevenly but identically on every build,
        // so the cached mesh does not depend on chance.
        a.Add(mg::Sphere(0.07f, 6, 4), TRS({x, 0.86f + 0.04f * std::sin(static_cast<float>(i) * 1.7f), -0.2f + 0.08f * static_cast<float>(i % 3)}),
              flowers[i % 5]);
    }
    return a.Build();
}

MeshData Cloud() {
    Assembly a;
    a.Add(mg::Sphere(1.5f, 10, 5), TRS({0.0f, 0.4f, 0.0f}), Color::White());
    a.Add(mg::Sphere(1.1f, 8, 5), TRS({-1.5f, 0.0f, 0.2f}), Color::White());
    a.Add(mg::Sphere(1.2f, 8, 5), TRS({1.6f, 0.05f, 0.2f}), Color::White());
    a.Add(mg::Sphere(0.9f, 8, 4), TRS({2.8f, -0.2f, 0.3f}), Color::White());
    return a.Build();
}

// The street's skies: pastel gradients over the horizon pink the fog shares, so distant
// shops fade into whichever sky the level draws. The street's cameras see the sky only
// from the rooftops (sin elevation about 0.05) to a little above: the gradient runs over
// that band, so the top colour shows in it.
struct SkyColours {
    const char* name;
    Color top;
    Color horizon;
};
const SkyColours kSkies[] = {
    {"sky.day", Palette::SkyTop, Palette::SkyHorizon},
    {"sky.lilac", Color::FromHex("#B7B0FF"), Color::FromHex("#FFE2EE")},
    {"sky.mint", Color::FromHex("#9FE3DA"), Color::FromHex("#FFEEEA")},
    {"sky.candy", Color::FromHex("#FFB8D6"), Color::FromHex("#FFE9F0")},
};

void BuildEnvironment(eng::Transform* street) {
    eng::GameObject* env = Node("Environment", street);
    auto* skies = env->AddComponent<HyperCasual::Gameplay::SkyboxChanger>();
    for (const SkyColours& sky : kSkies)
        skies->_skyboxes.push_back(ShaderMaterial(sky.name, eng::kShaderSky, [&sky](eng::Renderer& r, eng::MaterialHandle m) {
            // sky refers to an element of kSkies, which lives as long as the program, so the
            // captured reference holds even if this runs later.
            r.SetColor(m, eng::PropertyToID("_SkyTop"), sky.top);
            r.SetColor(m, eng::PropertyToID("_SkyHorizon"), sky.horizon);
            r.SetVector(m, eng::PropertyToID("_SkyRange"), eng::Vector4(-0.02f, 0.14f, 0.0f, 0.0f));
        }));
    // No renderer (a build without one): nothing to draw the skies with.
    std::erase(skies->_skyboxes, eng::MaterialHandle{});
    auto* fog = env->AddComponent<HyperCasual::Gameplay::FogChanger>();
    fog->_color = Palette::SkyHorizon;
    fog->_mode = eng::FogMode::Linear;
    // Linear fog starts at distance 12 and is complete at 100, so at 56 it covers half.
    fog->_range = {12.0f, 100.0f};
}

} // namespace

void BuildStreet(eng::Transform* parent) {
    eng::Transform* street = Node("Street", parent)->transform();
    BuildEnvironment(street);
    // Each entry is x, y, z and a size; the scale below flattens the round puffs in height and
    // depth.
    for (auto [x, y, z, s] : {std::array<float, 4>{-9.0f, 10.5f, 44.0f, 1.3f}, {7.5f, 13.0f, 46.0f, 1.0f}, {1.0f, 16.0f, 50.0f, 1.5f},
                              {-3.0f, 7.6f, 40.0f, 0.8f}, {12.0f, 8.5f, 42.0f, 1.1f}})
        MeshNode("Cloud", street, CachedMesh("street.cloud", Cloud), Unlit("unlit.vertex"), {x, y, z}, {}, {s, s * 0.8f, s * 0.6f});
    // Unlit: flat ground seen at a grazing angle would take the toon rim light and wash out.
    MeshNode("Ground", street, CachedMesh("street.ground", Ground), Unlit("unlit.vertex"));
    MeshNode("Shops", street, CachedMesh("street.shops", Shops), VertexToon());
    const Color leaves[] = {Color::FromHex("#8EDB9A"), Color::FromHex("#7FD3A4"), Color::FromHex("#9BE0A0")};
    int i = 0;
    for (float x : {-12.0f, -8.3f, -4.6f, 8.4f, 12.2f}) {
        const Color leaf = leaves[i++ % 3];
        // The key uses i after the increment, the colour i before it: keys 1, 2, 0 go with leaves
        // 0, 1, 2, so five trees need three meshes. Both must keep the same cycle of 3, because
        // trees with one key share one mesh and thus one colour.
        MeshNode("Tree", street, CachedMesh("street.tree." + std::to_string(i % 3), [leaf] { return Tree(leaf); }), VertexToon(),
                 {x, 0.0f, 13.2f}, {static_cast<float>(i) * 40.0f, 0.0f, 0.0f});
    }
    MeshNode("LampPost", street, CachedMesh("street.lamp", LampPost), VertexToon(), {-2.05f, 0.0f, 0.45f}, {-20.0f, 0.0f, 0.0f});
    // Lies at y = 0.01, above the sidewalk and its 4 mm tile lines, so it does not flicker against
    // them. The planter's shadow uses the same mesh; the node scale makes the difference.
    MeshNode("LampShadow", street, CachedMesh("shadow.blob", BlobShadowMesh), Soft("soft.shadow"), {-2.05f, 0.01f, 0.45f}, {},
             {0.35f, 1.0f, 0.35f});
    // The shadow below repeats the −12 rotation; change both together, or the oval no longer lines
    // up with the box.
    MeshNode("Planter", street, CachedMesh("street.planter", Planter), VertexToon(), {2.05f, 0.0f, -1.9f}, {-12.0f, 0.0f, 0.0f});
    MeshNode("PlanterShadow", street, CachedMesh("shadow.blob", BlobShadowMesh), Soft("soft.shadow"), {2.05f, 0.01f, -1.85f},
             {-12.0f, 0.0f, 0.0f}, {0.8f, 1.0f, 0.55f});
}

} // namespace Tessary::Content::Art
