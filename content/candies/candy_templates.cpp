/*
 * Builds the candy prefabs from a table that pairs a drawn shape with a collider, colour sets and
 * a landing pitch. Registration stores one builder per row; a builder assembles renderer,
 * collider, rigid body, landing sound, trail and colour component on a single object. Meshes, hull
 * points and sound clips are cached by candy id, so further candies of a kind reuse them. The
 * candies also share one material, and what tells them apart in colour is handed to the CandyColor
 * component as a list of options.
 */
#include "content/candies/candy_templates.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "content/art/art_kit.h"
#include "engine/audio/synth/synth.h"
#include "engine/particles/trail_renderer.h"
#include "engine/physics/physics.h"
#include "game/stages/candy/candy_color.h"
#include "game/stages/candy/candy_landing.h"
#include "services/audio/audio_manager.h"

namespace Tessary::Content {

using namespace eng;
using Tessary::HyperCasual::SfxTag;
using Tessary::HyperCasual::Glacimel::CandyColor;
using Tessary::HyperCasual::Glacimel::CandyLanding;

namespace {

// Selects the collider in BuildCandy and with it the meaning of CandyLook::size, which Hull does
// not read.
enum class Body { Sphere, Capsule, Box, Hull };

// One colour set as hex strings. They are parsed when a candy is built, and the rim gets an alpha
// of 0.7 there.
struct Tone2 {
    const char* a; // bottom
    const char* b; // top
    const char* rim;
};

// One row of the table, filled by position. The id doubles as prefab name and cache key for mesh,
// hull and sound, so it has to be unique.
struct CandyLook {
    const char* id;
    std::function<MeshData()> mesh;       // the drawn shape, centred on the origin
    Body body = Body::Hull;
    // For a capsule the third number is an axis index stored as a float: 1 is Y for the upright
    // bear, 0 is X for the bean and the worm, which lie on their sides.
    Vector3 size{0.0f};                   // sphere: x = radius; capsule: radius, height, axis; box: full size
    std::function<MeshData()> hull;       // coarse points for a hull collider (null: the drawn mesh)
    std::vector<Tone2> colours;
    // Also seeds the noise in the landing clip, so a given pitch gives the same noise on every
    // run.
    int midi = 76;                        // pitch of the landing tick (C major)
};

// Overlapping balls: body, head, then ears, arms and feet mirrored by s. It reaches from -0.036 at
// the feet to 0.037 at the ears, which the capsule of height 0.072 in the table closely matches.
// Changing these figures means changing that capsule too.
MeshData Bear() {
    Art::Assembly a;
    const Color w = Color::White();
    a.Add(meshgen::Sphere(0.018f, 10, 6), Art::TRS({0.0f, -0.011f, 0.0f}, {}, {1.0f, 1.15f, 0.8f}), w);
    a.Add(meshgen::Sphere(0.0145f, 10, 6), Art::TRS({0.0f, 0.019f, 0.0f}, {}, {1.0f, 0.95f, 0.85f}), w);
    for (float s : {-1.0f, 1.0f}) {
        a.Add(meshgen::Sphere(0.006f, 6, 4), Art::TRS({s * 0.011f, 0.031f, 0.0f}), w);
        a.Add(meshgen::Sphere(0.007f, 6, 4), Art::TRS({s * 0.017f, -0.004f, 0.0f}), w);
        a.Add(meshgen::Sphere(0.008f, 6, 4), Art::TRS({s * 0.010f, -0.028f, 0.0f}), w);
    }
    return a.Build();
}

MeshData Bean() {
    MeshData m = meshgen::Capsule(0.016f, 0.062f, 10, 3);
    // Rolls the upright capsule onto the X axis, as the collider's axis 0 expects, and flattens it
    // to 85 % in depth.
    meshgen::Transform(m, Art::TRS({}, {0.0f, 0.0f, 90.0f}, {1.0f, 1.0f, 0.85f}));
    return m;
}

MeshData LatheAlongY(std::initializer_list<Vector2> control, int segments, float crease) {
    std::vector<Vector2> pts(control);
    // The crease angle has two jobs. Below 30 the control points are used as they are, giving the
    // flat facets of the jewel (10); from 30 up they are smoothed first, as for the drop (60). It
    // is then passed on to the lathe as well. Profiles begin and end at radius 0, so the shape
    // closes without caps.
    std::vector<Vector2> smooth = crease < 30.0f ? pts : meshgen::SmoothProfile(pts, 3);
    return meshgen::Lathe(smooth, {.segments = segments, .creaseAngleDegrees = crease});
}

MeshData Drop() {
    return LatheAlongY({{0.0f, -0.03f}, {0.018f, -0.026f}, {0.026f, -0.012f}, {0.024f, 0.004f}, {0.014f, 0.02f},
                        {0.004f, 0.034f}, {0.0f, 0.037f}},
                       10, 60.0f);
}

MeshData Jewel() {
    return LatheAlongY({{0.0f, -0.026f}, {0.03f, 0.004f}, {0.022f, 0.018f}, {0.0f, 0.02f}}, 8, 10.0f);
}

MeshData Flame() {
    // The loop below pushes points above the centre sideways with the square of their height:
    // nothing at y = 0, about 0.0046 at the tip of 0.038. The lower half stays symmetrical.
    MeshData m = LatheAlongY({{0.0f, -0.028f}, {0.02f, -0.02f}, {0.024f, -0.004f}, {0.015f, 0.016f}, {0.005f, 0.031f},
                              {0.0f, 0.038f}},
                             12, 60.0f);
    // The tip leans over like a flicker.
    for (Vector3& p : m.positions) p.x += 0.12f * std::max(p.y, 0.0f) * std::max(p.y, 0.0f) / 0.038f;
    return m;
}

MeshData Worm() {
    std::vector<Vector3> path;
    std::vector<float> radii;
    for (int i = 0; i <= 10; ++i) {
        const float t = static_cast<float>(i) / 10.0f;
        // Eleven points along X from -0.032 to 0.032, bending through one full wave 0.008 high.
        // The radius grows from about 0.0071 at the ends to 0.0095 in the middle. The capsule in
        // the table is straight and does not follow the bends.
        path.push_back({-0.032f + 0.064f * t, 0.008f * std::sin(t * 6.2831853f), 0.0f});
        radii.push_back(0.0095f * (0.75f + 0.25f * std::sin(t * 3.1415926f)));
    }
    return meshgen::Tube(path, radii, {.radialSegments = 8, .cap = meshgen::TubeCap::Round, .roundCapRings = 2});
}

MeshData Lollipop() {
    MeshData m = meshgen::Cylinder(0.033f, 0.016f, 14, true);
    // Turns the disc so that its flat faces look along Z; CoarseCylinderZ must turn the same way,
    // or hull and drawing would disagree.
    meshgen::Transform(m, Art::TRS({}, {0.0f, 90.0f, 0.0f}));
    return m;
}

MeshData CoarseCylinderZ(float r, float h) {
    MeshData m = meshgen::Cylinder(r, h, 10, true);
    meshgen::Transform(m, Art::TRS({}, {0.0f, 90.0f, 0.0f}));
    return m;
}

const std::vector<CandyLook>& Looks() {
    // A local static, built on first use and never resized afterwards. The prefab builders keep
    // pointers to its elements and rely on that.
    static const std::vector<CandyLook> looks = {
        {"candies.bear", Bear, Body::Capsule, {0.02f, 0.072f, 1.0f}, nullptr,
         {{"#FF3E6C", "#FF8FA8", "#FFD1DC"}, {"#3FCF6A", "#B6F25A", "#E4FFD0"}, {"#FF9A1F", "#FFD43B", "#FFF1C2"},
          {"#8A5CFF", "#D08CFF", "#F1E3FF"}},
         72},
        {"candies.bean", Bean, Body::Capsule, {0.016f, 0.062f, 0.0f}, nullptr,
         {{"#FF5C93", "#FFB3CF", "#FFFFFF"}, {"#28C4D8", "#9EF0FF", "#FFFFFF"}, {"#FFC531", "#FFF0A0", "#FFFFFF"},
          {"#49D37A", "#C7F7A0", "#FFFFFF"}},
         74},
        {"candies.star", [] { return meshgen::Star(5, 0.037f, 0.017f, 0.022f); }, Body::Hull, {}, nullptr,
         {{"#FFB000", "#FFE45C", "#FFF6CF"}, {"#FF6FB1", "#FFC2E0", "#FFFFFF"}, {"#6BC6FF", "#C9EEFF", "#FFFFFF"}},
         79},
        {"candies.heart", [] { return meshgen::Heart(0.07f, 0.026f, 16); }, Body::Hull, {},
         [] { return meshgen::Heart(0.07f, 0.026f, 10); },
         {{"#FF2E63", "#FF7FA3", "#FFD6E2"}, {"#C04CFF", "#F09CFF", "#FCE3FF"}, {"#FF7A45", "#FFC09A", "#FFF0E6"}},
         77},
        {"candies.drop", Drop, Body::Hull, {}, [] {
             // Four of the drop's seven control points with 8 sides. The crease of 10 also skips
             // the smoothing, which would add points again.
             return LatheAlongY({{0.0f, -0.03f}, {0.026f, -0.012f}, {0.024f, 0.004f}, {0.0f, 0.037f}}, 8, 10.0f);
         },
         {{"#33C9B5", "#A6FFEE", "#FFFFFF"}, {"#FF8C42", "#FFD0A6", "#FFFFFF"}, {"#9B7BFF", "#D9CCFF", "#FFFFFF"}},
         81},
        {"candies.cube", [] { return meshgen::RoundedBox(Vector3(0.05f), 0.009f, 2); }, Body::Box, Vector3(0.05f), nullptr,
         {{"#FF4F81", "#FFFFFF", "#FFE0EA"}, {"#3DB9FF", "#FFFFFF", "#DDF3FF"}, {"#7BD94B", "#FFFFFF", "#E9FFD9"}},
         69},
        {"candies.ring", [] { return meshgen::Torus(0.024f, 0.011f, 14, 6); }, Body::Hull, {},
         [] { return meshgen::Torus(0.024f, 0.011f, 8, 4); },
         {{"#FF6F61", "#FFD36E", "#FFF5D6"}, {"#6FD6FF", "#FFB5E8", "#FFFFFF"}, {"#B8F36B", "#FFF07A", "#FFFFFF"}},
         84},
        {"candies.swirl", Lollipop, Body::Hull, {}, [] { return CoarseCylinderZ(0.033f, 0.016f); },
         {{"#FF5C93", "#FFFFFF", "#FFE0EE"}, {"#28C4D8", "#FFFFFF", "#DDF8FF"}, {"#FFA21F", "#FFFFFF", "#FFF0D9"}},
         86},
        {"candies.worm", Worm, Body::Capsule, {0.0105f, 0.075f, 0.0f}, nullptr,
         {{"#FF3D7F", "#FFD23F", "#FFFFFF"}, {"#3DDC84", "#FFEE58", "#FFFFFF"}, {"#40C4FF", "#FF80AB", "#FFFFFF"}},
         67},
        {"candies.special.queen.jewel", Jewel, Body::Hull, {}, nullptr,
         {{"#C2185B", "#FF80C0", "#FFE3F2"}, {"#7E57C2", "#D1B3FF", "#F3EBFF"}},
         88},
        {"candies.special.dragon.flame", Flame, Body::Hull, {}, nullptr,
         {{"#FF3D00", "#FFD600", "#FFF3C4"}, {"#2EBD59", "#B8FF6B", "#EEFFD9"}},
         64},
    };
    return looks;
}

// Hull points per look, built once (they do not depend on a renderer).
std::shared_ptr<const CollisionMesh> HullOf(const CandyLook& look) {
    static std::map<std::string, std::shared_ptr<const CollisionMesh>> cache;
    // Creates an empty slot for a new id, which is filled once; candies of one kind then share the
    // same points. Only positions are kept, since a convex hull needs no triangles. Rows without a
    // hull function use the points of the drawn mesh.
    auto& slot = cache[look.id];
    if (!slot) {
        auto m = std::make_shared<CollisionMesh>();
        m->positions = (look.hull ? look.hull() : look.mesh()).positions;
        slot = m;
    }
    return slot;
}

// A short knock with a bright tick on top: the candy landing on glass or on candies.
AudioClip LandingClip(const CandyLook& look) {
    static std::map<std::string, AudioClip> cache;
    AudioClip& clip = cache[look.id];
    if (!clip) {
        // Falls back to 48000 when no sample rate is reported. The clip is cached, so the rate of
        // the first call stays with it.
        const int rate = Audio::sampleRate() > 0 ? Audio::sampleRate() : 48000;
        synth::ClipBuilder b(0.12f, rate, static_cast<uint32_t>(look.midi));
        // The knock slides down to 80 % of its pitch within 20 ms. For the cube's note 69 that is
        // from 440 Hz to 352 Hz.
        const float hz = synth::MidiToHz(static_cast<float>(look.midi));
        b.Add({.wave = synth::Wave::Sine, .frequency = hz, .endFrequency = hz * 0.8f, .duration = 0.02f,
               .envelope = {.attack = 0.001f, .decay = 0.03f, .sustain = 0.1f, .release = 0.05f}, .volume = 0.7f});
        b.Add({.wave = synth::Wave::Noise, .duration = 0.006f,
               .envelope = {.attack = 0.0005f, .decay = 0.005f, .sustain = 0.1f, .release = 0.01f}, .volume = 0.35f,
               .lowPassHz = 6000.0f});
        // Normalising to one peak gives the different pitches the same peak level.
        clip = b.FadeOut(0.01f).Normalize(0.6f).Build(std::string(look.id) + ".land");
    }
    return clip;
}

// Candies come in piles of 35: a few hundred triangles each keeps a full bottle cheap.
GameObject* BuildCandy(const CandyLook& look, Transform* parent) {
    GameObject* root = GameObject::Create(look.id, parent);
    // Shapes and collider sizes in the table are both written in unscaled units, so they have to
    // be changed together; this scale sits on the object that carries both.
    root->transform()->SetLocalScale(Vector3(kCandyScale));
    auto* renderer = root->AddComponent<MeshRenderer>();
    renderer->mesh = Art::CachedMesh(std::string("candy.") + look.id, look.mesh);
    // One material name for all candies, so a colour set here would affect every kind; the colours
    // go through CandyColor instead.
    renderer->materials = {Art::ShaderMaterial("candy", "candy")};

    PhysicMaterial material{.bounciness = 0.3f, .friction = 0.5f, .rollingFriction = 0.01f};
    switch (look.body) {
    case Body::Sphere: {
        auto* c = root->AddComponent<SphereCollider>();
        c->radius = look.size.x;
        c->material = material;
        break;
    }
    case Body::Capsule: {
        auto* c = root->AddComponent<CapsuleCollider>();
        c->radius = look.size.x;
        c->height = look.size.y;
        // Turns the axis number stored in size.z back into an index.
        c->direction = static_cast<int>(look.size.z);
        c->material = material;
        break;
    }
    case Body::Box: {
        auto* c = root->AddComponent<BoxCollider>();
        c->size = look.size;
        c->material = material;
        break;
    }
    case Body::Hull: {
        auto* c = root->AddComponent<MeshCollider>();
        // HullOf supplies points without triangles, so the collider has to be convex. A convex
        // hull also fills the hole of the ring, so nothing can pass through it.
        c->convex = true;
        c->mesh = HullOf(look);
        c->material = material;
        break;
    }
    }
    auto* body = root->AddComponent<Rigidbody>();
    // The same mass whatever the shape, so no kind of candy pushes the others aside more by
    // weight.
    body->mass = 1.0f;
    body->drag = 0.05f;
    body->angularDrag = 0.3f;
    // Candies are small and the glass is thin: at 60 steps a second, a speed above 2.1 units a
    // second covers the 0.035 wall in a single step, and a check at step ends alone could miss it.
    body->collisionDetection = CollisionDetection::Continuous;

    root->AddComponent<SfxTag>()->_audio = LandingClip(look);
    root->AddComponent<CandyLanding>();

    // A short streak while it falls, gone as soon as it rests.
    auto* trail = root->AddComponent<TrailRenderer>();
    trail->time = 0.22f;
    trail->startWidth = 0.05f; // about a candy across
    // Tapers to nothing, so the streak has no visible cut at its tail.
    trail->endWidth = 0.0f;
    trail->startColor = Color(1.0f, 1.0f, 1.0f, 0.7f);
    trail->minVertexDistance = 0.02f;
    trail->maxPoints = 12;

    auto* colour = root->AddComponent<CandyColor>();
    // Gets both the renderer and the trail, so the component can reach the streak along with the
    // candy.
    colour->_renderer = renderer;
    colour->_trail = trail;
    // One option per colour set, in table order; the bear, for example, ends up with four. A row
    // without colours would leave the list empty.
    for (const Tone2& t : look.colours)
        colour->_options.push_back({.FresnelColor = Color::FromHex(t.rim, 0.7f),
                                    .ColorA = Color::FromHex(t.a),
                                    .ColorB = Color::FromHex(t.b),
                                    .UseColor = true});
    return root;
}

} // namespace

const std::vector<std::string>& CandyPrefabNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const CandyLook& l : Looks()) n.emplace_back(l.id);
        return n;
    }();
    return names;
}

void RegisterCandyPrefabs() {
    for (const CandyLook& look : Looks()) {
        // The pointer stays valid because the table behind Looks() is static, so a builder can run
        // long after this loop ends.
        const CandyLook* l = &look;
        Prefabs::Register(look.id, [l](Transform* parent) { return BuildCandy(*l, parent); });
    }
}

} // namespace Tessary::Content
