/*
 * Turns a fixed table of looks into bottle prefabs whose geometry is computed from lathe profiles.
 * Registration stores one builder per table row, and running a builder creates the object tree and
 * fills in the BottleItem at its root. The outer profile is the single source: the inner wall,
 * shoulder height, liquid, overlay, hand anchors and candy places are derived from it, so a change
 * to a profile moves them together. Meshes and materials are fetched by name from shared caches,
 * so heavy geometry is worked out only on a cache miss, while layout figures are recomputed for
 * each bottle. Bonus looks take a second path, with morph shapes and a driver in place of the
 * squeeze.
 */
#include "content/bottles/bottle_templates.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "content/art/art_kit.h"
#include "engine/anim/anim.h"
#include "engine/render/meshgen/meshgen.h"
#include "game/bottle/blendshape_driver.h"
#include "game/bottle/bottle_item.h"

namespace Tessary::Content {

using namespace eng;
using Tessary::HyperCasual::Glacimel::BlendshapeDriver;
using Tessary::HyperCasual::Glacimel::BottleItem;

namespace {

// Picks the branch in CapMesh. Round has no case of its own there and is drawn by the default
// branch; None is filtered out by the callers, so it must not reach CapMesh, which would draw a
// round cap for it.
enum class CapKind { None, Round, Star, Crown, Dome };

// One row of the table. Rows are filled by position, so the order of the fields matters. The id is
// also the prefab name, the root object's name and part of the mesh and material cache keys, so
// two rows with the same id would share geometry.
struct BottleLook {
    const char* id;
    meshgen::BottleShape shape;
    float width = 1.0f;              // radius scale
    // Scales the lathe's round section along X and Z: {1.0, 0.62} gives a bottle 62 % as deep as
    // it is wide. Hand anchors and candy places need the same factors to stay in line with the
    // glass.
    Vector2 crossSection{1.0f, 1.0f};
    Color tint;                      // the glass
    CapKind cap = CapKind::Round;
    Color capColor = Color::FromHex("#FF5C93");
    // Chooses the blend shapes: three morphs when true, one squeeze when false. It also decides
    // whether the bottle gets a BlendshapeDriver and a bonus liquid material.
    bool bonus = false;
};

// Table order is the order BottlePrefabNames reports. The registered builders keep pointers to
// these rows, so the array must live as long as the prefabs do.
const BottleLook kLooks[] = {
    {"bottles.classic1", meshgen::BottleShape::Classic, 1.0f, {1.0f, 1.0f}, Color::FromHex("#DBF1FF", 0.14f), CapKind::Round,
     Color::FromHex("#FF5C93")},
    {"bottles.round", meshgen::BottleShape::Round, 1.0f, {1.0f, 1.0f}, Color::FromHex("#E6F7FF", 0.14f), CapKind::Dome,
     Color::FromHex("#28C4D8")},
    {"bottles.tall", meshgen::BottleShape::Tall, 1.1f, {1.0f, 1.0f}, Color::FromHex("#E9F0FF", 0.14f), CapKind::Round,
     Color::FromHex("#B59BFF")},
    {"bottles.heart", meshgen::BottleShape::Heart, 1.0f, {1.0f, 0.62f}, Color::FromHex("#FFE3EE", 0.18f), CapKind::Round,
     Color::FromHex("#FF8DB6")},
    {"bottles.star", meshgen::BottleShape::StarCap, 1.0f, {1.0f, 1.0f}, Color::FromHex("#FFF6D8", 0.16f), CapKind::Star,
     Color::FromHex("#FFC531")},
    {"bottles.chubby", meshgen::BottleShape::Round, 1.2f, {1.0f, 1.0f}, Color::FromHex("#E3FFF4", 0.16f), CapKind::Dome,
     Color::FromHex("#74DDBB")},
    {"bottles.frost", meshgen::BottleShape::Classic, 1.0f, {1.0f, 1.0f}, Color::FromHex("#F4FBFF", 0.3f), CapKind::Dome,
     Color::FromHex("#9ED8FF")},
    {"bottles.slim", meshgen::BottleShape::Tall, 0.85f, {1.0f, 1.0f}, Color::FromHex("#F0E9FF", 0.14f), CapKind::Round,
     Color::FromHex("#FFA21F")},
    {"bottles.bonus.cow", meshgen::BottleShape::Round, 1.1f, {1.0f, 1.0f}, Color::FromHex("#FFFFFF", 0.22f), CapKind::None,
     Color::FromHex("#FFFFFF"), true},
    {"bottles.bonus.skull", meshgen::BottleShape::Round, 1.0f, {1.0f, 0.9f}, Color::FromHex("#F2F0FF", 0.22f), CapKind::None,
     Color::FromHex("#FFFFFF"), true},
    {"bottles.bonus.puke", meshgen::BottleShape::Classic, 1.05f, {1.0f, 1.0f}, Color::FromHex("#EAFFD9", 0.22f), CapKind::None,
     Color::FromHex("#FFFFFF"), true},
    {"bottles.special.queen", meshgen::BottleShape::Heart, 1.05f, {1.0f, 0.7f}, Color::FromHex("#FFF0F8", 0.18f), CapKind::Crown,
     Color::FromHex("#FFC531")},
    {"bottles.special.dragon", meshgen::BottleShape::Round, 1.0f, {1.0f, 0.95f}, Color::FromHex("#E6FFE9", 0.18f), CapKind::Star,
     Color::FromHex("#49D37A")},
};

constexpr int kSegments = 32;
constexpr float kWall = 0.035f;       // glass thickness, world units
constexpr float kFloor = 0.05f;       // glass thickness at the base
constexpr float kShoulderShare = 0.9f; // the liquid fills the inside up to this share of the neck's start
// Passed to OffsetProfile with a minus sign, because a positive distance moves the profile
// inwards, as kWall does.
constexpr float kOverlayLift = 0.006f; // the stencil overlay floats just outside the glass

// The outer profile of a look in world units.
std::vector<Vector2> OuterProfile(const BottleLook& look) {
    std::vector<Vector2> p = meshgen::BottleProfile(look.shape);
    // Width touches the radius only, so every look keeps the same height. With width 1.1, a
    // profile point (0.2, 0.5) becomes (0.297, 0.675).
    for (Vector2& v : p) v = Vector2(v.x * kBottleHeight * look.width, v.y * kBottleHeight);
    return p;
}

// Height where the body narrows into the shoulder: the highest point still at 80 % of
// the widest radius.
float ShoulderHeight(std::span<const Vector2> profile) {
    // Looks at profile points only, without interpolating between them. With radii 0.3, 0.25 and
    // 0.2 at heights 0.2, 0.8 and 1.0 the limit is 0.24, so the result is 0.8. An empty profile
    // gives 0.
    float widest = 0.0f;
    for (Vector2 v : profile) widest = std::max(widest, v.x);
    float h = 0.0f;
    for (Vector2 v : profile)
        if (v.x >= widest * 0.8f) h = std::max(h, v.y);
    return h;
}

// The inner wall from the floor to the mouth.
std::vector<Vector2> InnerProfile(std::span<const Vector2> outer) {
    std::vector<Vector2> inner = meshgen::OffsetProfile(outer, kWall);
    std::vector<Vector2> out;
    for (Vector2 v : inner)
        if (v.y >= kFloor) out.push_back(v);
    // Dropping the points below the floor can leave the wall starting too high, so a point is
    // added exactly at kFloor with the radius of the lowest one kept: (0.2, 0.08) gets (0.2, 0.05)
    // in front of it. If nothing was kept the result stays empty, and callers have to allow for
    // that.
    if (!out.empty() && out.front().y > kFloor) out.insert(out.begin(), Vector2(out.front().x, kFloor));
    return out;
}

// The squeeze pinches the body at its middle and stretches it a little upwards.
Vector3 SqueezeOffset(Vector3 p, float bodyMid, float bodyHalf) {
    // t is 0 at the middle of the body and ±1 at its floor and shoulder. The pinch is 0.42 in the
    // middle, leaving 58 % of the radius, and fades to about 0.057 at t = ±1, so foot and neck
    // hardly move. The result is an offset to add to p, not a new position. bodyHalf must not be
    // zero.
    const float t = (p.y - bodyMid) / bodyHalf;
    const float pinch = 0.42f * std::exp(-t * t * 2.0f);
    return Vector3(-p.x * pinch, p.y * 0.06f, -p.z * pinch);
}

// The bonus morph's shapes: a wide belly, a squash and a tall stretch.
Vector3 MorphOffset(int shape, Vector3 p, float height) {
    // Shares of the full height, so glass and liquid vertices at the same height get the same
    // treatment. Points at y = 0 never move vertically, which keeps the bottle standing on its
    // base.
    const float h = p.y / height;
    switch (shape) {
    case 0: {
        // Half a sine wave over the height: nothing at base and mouth, 30 % wider halfway up. The
        // clamp keeps a point outside 0..1 from getting a negative bulge.
        const float belly = 0.3f * std::sin(std::clamp(h, 0.0f, 1.0f) * 3.14159f);
        return Vector3(p.x * belly, 0.0f, p.z * belly);
    }
    case 1: return Vector3(p.x * 0.2f, -p.y * 0.18f, p.z * 0.2f);
    default: return Vector3(-p.x * 0.15f, p.y * 0.2f, -p.z * 0.15f);
    }
}

// Adds one offset per vertex, in vertex order, so it must run after the mesh has its final
// vertices. Glass and liquid are given the same middle and half height, which makes them pinch
// together.
void AddSqueezeShape(MeshData& m, float bodyMid, float bodyHalf) {
    BlendShape s{.name = "Squeeze"};
    s.deltaPositions.reserve(m.positions.size());
    for (Vector3 p : m.positions) s.deltaPositions.push_back(SqueezeOffset(p, bodyMid, bodyHalf));
    m.blendShapes.push_back(std::move(s));
}

void AddMorphShapes(MeshData& m, float height) {
    // The position in this list is the shape number handed to MorphOffset, so names and switch
    // cases must be reordered together.
    const char* names[] = {"Belly", "Squash", "Stretch"};
    for (int k = 0; k < 3; ++k) {
        BlendShape s{.name = names[k]};
        for (Vector3 p : m.positions) s.deltaPositions.push_back(MorphOffset(k, p, height));
        m.blendShapes.push_back(std::move(s));
    }
}

// v of a lathe at profile height y: arc length from the first point, normalised.
float ArcV(std::span<const Vector2> profile, float y) {
    float total = 0.0f, upTo = 0.0f;
    for (size_t i = 1; i < profile.size(); ++i) {
        const float len = glm::length(profile[i] - profile[i - 1]);
        total += len;
        // Takes the length up to the last point not above y, so the answer snaps to a profile
        // point. If the whole profile is 2.0 long and that point lies 0.5 along it, v is 0.25.
        if (profile[i].y <= y) upTo = total;
    }
    return total > 0.0f ? upTo / total : 0.0f;
}

// Everything BuildMeshes derives from one look. The cap stays empty for looks with CapKind::None.
struct BottleMeshes {
    MeshData glass, liquid, overlay, cap;
    std::vector<Vector2> inner;
    float shoulder = 0.0f;
    Vector2 stencilBand{0.0f, 1.0f}; // the body's v range on the glass
};

MeshData CapMesh(const BottleLook& look, float mouthRadius) {
    // Slightly wider than the mouth, so the cap covers the rim. The other measures are multiples
    // of r, so a cap scales with its bottle's neck.
    const float r = mouthRadius + 0.02f;
    switch (look.cap) {
    case CapKind::Star: {
        MeshData star = meshgen::Star(5, r * 2.1f, r * 1.0f, r * 0.9f);
        meshgen::Transform(star, Art::TRS({0.0f, r * 1.6f, 0.0f}));
        MeshData base = meshgen::Cylinder(r, r * 0.9f, 16);
        // Raising the cylinder by half its height puts its bottom at y = 0, the level that is
        // later placed at the mouth. The crown and round caps do the same.
        meshgen::Transform(base, Art::TRS({0.0f, r * 0.45f, 0.0f}));
        meshgen::Append(base, star);
        return base;
    }
    case CapKind::Crown: {
        MeshData base = meshgen::Cylinder(r * 1.1f, r * 0.8f, 16);
        meshgen::Transform(base, Art::TRS({0.0f, r * 0.4f, 0.0f}));
        for (int i = 0; i < 5; ++i) {
            // Five balls, 72 degrees apart, on a circle of radius r along the top of the band.
            const float a = static_cast<float>(i) / 5.0f * 6.2831853f;
            MeshData spike = meshgen::Sphere(r * 0.28f, 8, 5);
            meshgen::Append(base, spike, Art::TRS({std::cos(a) * r, r * 1.05f, std::sin(a) * r}));
        }
        return base;
    }
    case CapKind::Dome: {
        MeshData dome = meshgen::Sphere(r * 1.05f, 16, 8);
        // Centred at 0.5 r and squashed to 0.84 r in half height, the dome reaches from -0.34 r to
        // 1.34 r, so its lower part sits inside the neck.
        meshgen::Transform(dome, Art::TRS({0.0f, r * 0.5f, 0.0f}, {}, {1.0f, 0.8f, 1.0f}));
        return dome;
    }
    default: {
        MeshData cap = meshgen::Cylinder(r, r * 1.3f, 16);
        meshgen::Transform(cap, Art::TRS({0.0f, r * 0.65f, 0.0f}));
        MeshData knob = meshgen::Sphere(r * 0.45f, 10, 6);
        meshgen::Append(cap, knob, Art::TRS({0.0f, r * 1.35f, 0.0f}));
        return cap;
    }
    }
}

BottleMeshes BuildMeshes(const BottleLook& look) {
    BottleMeshes m;
    const std::vector<Vector2> outer = OuterProfile(look);
    // Only the start is capped: the base is closed and the mouth stays open. The liquid below is
    // capped at both ends because its surface is visible.
    const meshgen::LatheDesc lathe{.segments = kSegments, .capStart = true, .crossSectionScale = look.crossSection};
    m.glass = meshgen::Lathe(outer, lathe);
    m.inner = InnerProfile(outer);
    m.shoulder = ShoulderHeight(outer);
    // Starts from the floor, goes 90 % of the way to the shoulder and adds a quarter of the neck's
    // height. With a shoulder at 0.95 and a mouth at 1.35 that is 0.05 + 0.81 + 0.1 = 0.96. The
    // liquid then ends at the highest inner point not above this height.
    const float liquidTop = kFloor + (m.shoulder - kFloor) * kShoulderShare + (outer.back().y - m.shoulder) * 0.25f;
    std::vector<Vector2> body;
    for (Vector2 v : m.inner)
        if (v.y <= liquidTop) body.push_back(v);
    m.liquid = meshgen::Lathe(body, {.segments = kSegments, .capStart = true, .capEnd = true,
                                     .crossSectionScale = look.crossSection});
    // The overlay covers the body from just above the foot to the shoulder.
    std::vector<Vector2> band;
    for (Vector2 v : meshgen::OffsetProfile(outer, -kOverlayLift))
        if (v.y >= kBottleHeight * 0.08f && v.y <= m.shoulder) band.push_back(v);
    m.overlay = meshgen::Lathe(band, {.segments = kSegments, .crossSectionScale = look.crossSection});
    // Uses the same two heights as the overlay band above, so the range on the glass matches the
    // part the overlay covers.
    m.stencilBand = Vector2(ArcV(outer, kBottleHeight * 0.08f), ArcV(outer, m.shoulder));
    if (look.bonus) {
        AddMorphShapes(m.glass, kBottleHeight);
        AddMorphShapes(m.liquid, kBottleHeight);
    } else {
        // Centre and half length of the body between floor and shoulder. A shoulder at 0.95 gives
        // 0.5 and 0.45.
        const float mid = (kFloor + m.shoulder) * 0.5f, half = (m.shoulder - kFloor) * 0.5f;
        AddSqueezeShape(m.glass, mid, half);
        AddSqueezeShape(m.liquid, mid, half);
    }
    // The profile runs from base to mouth, so its last point holds the mouth radius.
    if (look.cap != CapKind::None) m.cap = CapMesh(look, outer.back().x);
    return m;
}

// The cap pops: up and tilted back over 0.35 s, then it stays there.
std::shared_ptr<AnimatorController> CapController(Ref<Transform> cap, Vector3 rest) {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("Open", AnimatorParameterType::Trigger);
    auto pose = [cap, rest](float t) {
        if (!cap) return;
        // OutBack runs past 1 before settling, so the cap swings a little beyond its final pose
        // and comes back. At the end it rests 0.28 higher, 0.08 to the side and rolled by 40
        // degrees.
        const float e = Ease::Tween(EaseType::OutBack, 0.0f, 1.0f, t);
        cap->SetLocalPosition(rest + Vector3(0.08f * e, 0.28f * e, 0.0f));
        cap->SetLocalRotation(Art::YawPitchRoll({0.0f, 0.0f, -40.0f * e}));
    };
    // Ignores its time and keeps writing the rest pose, so the cap sits still until the trigger
    // fires.
    AnimatorState closed{.name = "Closed", .clip = AnimationClip(0.1f, true, [pose](float) { pose(0.0f); })};
    AnimatorState open{.name = "Open", .clip = AnimationClip(0.35f, false, [pose](float t) { pose(std::min(t, 1.0f)); })};
    c->AddState(closed);
    c->AddState(open);
    // The only transition: nothing leads back to Closed, so an opened cap stays open.
    c->AddTransition("Closed", {.destination = "Open", .conditions = {AnimatorCondition::If("Open")}});
    return c;
}

SkinnedMeshRenderer* SkinnedNode(const char* name, Transform* parent, MeshHandle mesh, MaterialHandle material) {
    GameObject* go = Art::Node(name, parent);
    auto* smr = go->AddComponent<SkinnedMeshRenderer>();
    smr->mesh = mesh;
    smr->materials = {material};
    return smr;
}

MaterialHandle GlassMaterial(const BottleLook& look, Vector2 stencilBand) {
    // The look's id is in the material name because tint and band differ per bottle; a shared name
    // would mix them up. Look and band are captured by value, so the setup does not depend on this
    // call's locals.
    return Art::ShaderMaterial(std::string("bottle.glass.") + look.id, "glass", [look, stencilBand](Renderer& r, MaterialHandle m) {
        r.SetColor(m, PropertyToID("_Color"), look.tint);
        r.SetVector(m, PropertyToID("_StencilBand"), Vector4(stencilBand, 0.0f, 0.0f));
    });
}

GameObject* BuildBottle(const BottleLook& look, Transform* parent) {
    GameObject* root = GameObject::Create(look.id, parent);
    // Meshes are built once per renderer; the cache asks for them only the first time.
    BottleMeshes meshes;
    bool built = false;
    // The mesh requests below share one BuildMeshes result, so a first build does the work once
    // and not once per part. The lambda refers to locals, so it may run only while this function
    // does.
    auto lazy = [&]() -> BottleMeshes& {
        if (!built) {
            meshes = BuildMeshes(look);
            built = true;
        }
        return meshes;
    };
    const std::string key = std::string("bottle.") + look.id;
    MeshHandle glassMesh = Art::CachedMesh(key + ".glass", [&] { return lazy().glass; });
    MeshHandle liquidMesh = Art::CachedMesh(key + ".liquid", [&] { return lazy().liquid; });
    MeshHandle overlayMesh = Art::CachedMesh(key + ".overlay", [&] { return lazy().overlay; });
    // Layout figures are cheap: always worked out (the meshes above may come from the cache).
    const std::vector<Vector2> outer = OuterProfile(look);
    const std::vector<Vector2> inner = InnerProfile(outer);
    const float shoulder = ShoulderHeight(outer);
    // Has to use the same heights as the overlay band in BuildMeshes, or the glass's stencil range
    // and the overlay drift apart.
    const Vector2 stencilBand(ArcV(outer, kBottleHeight * 0.08f), ArcV(outer, shoulder));

    auto* item = root->AddComponent<BottleItem>();
    item->_bottle = SkinnedNode("Glass", root->transform(), glassMesh, GlassMaterial(look, stencilBand));
    item->_liquidFill = SkinnedNode("Liquid", root->transform(), liquidMesh, Art::ShaderMaterial("bottle.liquid", "liquid"));
    item->_stencil = SkinnedNode("Stencil", root->transform(), overlayMesh, Art::ShaderMaterial("bottle.stencil", "stencil_overlay"));
    item->_maskPaintMaterial = Art::ShaderMaterial("bottle.maskPaint", "mask_paint");
    item->_maskPaintDilationMaterial = Art::ShaderMaterial("bottle.maskDilate", "mask_dilate");

    float widest = 0.0f;
    for (Vector2 v : inner) widest = std::max(widest, v.x);
    // The widest inner radius before crossSection is applied; a flattened bottle is narrower than
    // this along Z.
    item->_radius = widest;
    const float mouth = outer.back().y;

    if (look.cap != CapKind::None) {
        MeshHandle capMesh = Art::CachedMesh(key + ".cap", [&] {
            // Works on a copy, leaving the shared build result unpainted. The colour goes into the
            // vertices, which lets differently coloured caps use one material.
            MeshData cap = lazy().cap;
            meshgen::SetColor(cap, look.capColor);
            return cap;
        });
        // Sinks the cap 0.03 below the lip. Node and controller receive the same rest position; if
        // they differed, the cap would jump when the Closed state first plays.
        const Vector3 rest(0.0f, mouth - 0.03f, 0.0f);
        MeshRenderer* cap = Art::MeshNode("Cap", root->transform(), capMesh, Art::VertexToon(), rest);
        cap->gameObject()->AddComponent<Animator>()->SetController(CapController(cap->transform(), rest));
        item->_cap = cap->gameObject();
    }

    if (look.bonus) {
        // The driver sits on the liquid with the glass as its follower. Both meshes carry the same
        // three morphs in the same order, so one shape number means the same deformation on each.
        auto* driver = item->_liquidFill->gameObject()->AddComponent<BlendshapeDriver>();
        driver->_followers = {item->_bottle};
        item->_driver = driver;
        item->_liquidIndexes = {0};
        item->_bonusMat = Art::ShaderMaterial(key + ".bonusLiquid", "liquid", [](Renderer& r, MaterialHandle m) {
            r.SetColor(m, PropertyToID("_MeniscusColor"), Color::FromHex("#FFFFFF", 0.8f));
            r.SetFloat(m, PropertyToID("_HighlightSmoothness"), 0.95f);
        });
    }

    // Resting places of kept candies: a ring low in the body, where it is wide enough,
    // and one above its middle.
    item->_inside.profile = inner;
    GameObject* positions = Art::Node("Positions", root->transform());
    // Starts at 0.11 and rises only if the bottle is narrow at the bottom. With a widest radius of
    // 0.3, the lowest point at least 0.18 wide counts: found at y = 0.12, it lifts the ring to
    // 0.16.
    float restY = kFloor + 0.06f;
    for (Vector2 v : inner)
        if (v.x >= widest * 0.6f) {
            restY = std::max(restY, v.y + 0.04f);
            break;
        }
    const float ring = item->_inside.RadiusAt(restY) * 0.5f;
    for (int i = 0; i < 5; ++i) {
        // Five places 72 degrees apart at half the inner radius. For a ring of 0.12 and a
        // cross-section of {1.0, 0.62}, place 1 lies at x = 0.037 and z = 0.071.
        const float a = static_cast<float>(i) / 5.0f * 6.2831853f;
        Art::Node("Position" + std::to_string(i), positions->transform(),
                  {std::cos(a) * ring * look.crossSection.x, restY, std::sin(a) * ring * look.crossSection.y});
    }
    Art::Node("Position5", positions->transform(), {0.0f, restY + 0.12f, 0.0f});
    item->_positions = positions->transform();

    item->_tubePos = Art::Node("TubePos", root->transform(), {0.0f, mouth + 0.02f, 0.0f})->transform();
    const float handY = kBottleHeight * 0.4f;
    float handR = 0.0f;
    // There is no break, so the last point not above handY (0.54) wins and its radius puts the
    // hands on the outer wall.
    for (Vector2 v : outer)
        if (v.y <= handY) handR = v.x;
    item->_leftHand = Art::Node("LeftHand", root->transform(), {-handR * look.crossSection.x, handY, 0.0f})->transform();
    item->_rightHand = Art::Node("RightHand", root->transform(), {handR * look.crossSection.x, handY, 0.0f})->transform();
    item->_finalOffset = Vector3(0.0f);

    // The same cross-section, segment count and floor as the drawn glass, so the inside agrees
    // with what is seen.
    item->_inside.crossSectionScale = look.crossSection;
    item->_inside.segments = kSegments;
    item->_inside.floorHeight = kFloor;
    // front() on an empty vector is undefined, hence the fallback to 0.
    item->_inside.floorRadius = inner.empty() ? 0.0f : inner.front().x;
    item->_inside.floorThickness = 0.2f;
    return root;
}

} // namespace

const std::vector<std::string>& BottlePrefabNames() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const BottleLook& l : kLooks) n.emplace_back(l.id);
        return n;
    }();
    return names;
}

void RegisterBottlePrefabs() {
    for (const BottleLook& look : kLooks) {
        // The builder runs later, so it captures a pointer into the static table and copies no
        // row.
        const BottleLook* l = &look;
        Prefabs::Register(look.id, [l](Transform* parent) { return BuildBottle(*l, parent); });
    }
}

} // namespace Tessary::Content
