// The customer figures: a capsule body with crisp clothing bands, a round head with big
// eyes, simple arms and legs on pivots, one accessory each, and the components the game
// expects on a customer (animator, targets, eyes).
#include "content/customers/customers.h"

#include <cmath>

#include "content/art/art_kit.h"
#include "content/art/shapes.h"
#include "content/customers/customer_looks.h"
#include "content/customers/customer_reactions.h"
#include "content/customers/customer_rig.h"
#include "content/customers/head_surface.h"
#include "engine/anim/anim.h"
#include "game/characters/character_targets.h"
#include "game/characters/davir_eyes.h"
#include "game/stages/ending/character_events.h"
#include "game/stages/ending/hands_target.h"

namespace Tessary::Content {

namespace {

using namespace Art;
using eng::Color;
using eng::MeshData;
using eng::Transform;
using eng::Vector3;
namespace mg = eng::meshgen;

// Figure proportions (model space: feet on y = 0, facing +Z).
constexpr float kHipHeight = 0.38f;
// In model space the body sits at hip height, so the neck is at 0.38 + 0.74 = 1.12, the head's
// centre at 1.42 and its crown at 1.76.
constexpr Vector3 kHeadPivot{0.0f, 0.74f, 0.0f};   // body-local, the neck
constexpr Vector3 kHeadCentre{0.0f, 0.30f, 0.0f};  // head-local
constexpr float kHeadRadius = 0.34f;
constexpr float kEyeRadius = 0.10f;
constexpr float kEyeX = 0.12f, kEyeY = 0.33f, kEyeZ = 0.25f;
constexpr Vector3 kShoulder{0.30f, 0.60f, 0.0f};   // body-local, right side (mirrored for the left)
// Torso uses this height both as a profile row and as the colour threshold, which keeps the
// trouser line on an edge of the mesh.
constexpr float kWaist = 0.12f;                    // body-local height where the top meets the bottom
// The two arm lengths place the elbow and hand nodes. The capsule meshes have their own sizes, so
// a change here needs the arm meshes in BuildCustomer checked too.
constexpr float kUpperArm = 0.22f;                 // shoulder to elbow
constexpr float kForearm = 0.24f;                  // elbow to the hand's centre

const Color kInk = Palette::Ink;
const Color kBlush = Color::FromHex("#FF9DB8");

// The drawn head, the wrapped face parts and the reaction props share this one sphere. Changing
// its centre or radius moves them together.
const HeadSphere kHead{kHeadCentre, kHeadRadius};

Vector3 OnHead(float x, float y, float lift = 0.0f) { return kHead.OnFront(x, y, lift); }

// The yaw and pitch that turn +Z onto the outward normal at a head surface point.
Vector3 FacingOut(Vector3 p) {
    // Expects a point away from the head's centre, since a zero vector has no direction. Pitch is
    // negated because a negative pitch turns +Z upwards. The right blush spot, 0.2 across and 0.08
    // below the centre, gives a yaw of about 37 and a pitch of about +14 degrees, facing slightly
    // down.
    const Vector3 n = glm::normalize(p - kHeadCentre);
    return {glm::degrees(std::atan2(n.x, n.z)), -glm::degrees(std::asin(n.y)), 0.0f};
}

// A line of ink or wire along the head: a tube through front-view points, laid on the skin.
MeshData HeadLine(const std::vector<Vector3>& frontPath, float radius, float lift) {
    // The path is drawn flat at z = 0. Wrap reads z as height above the skin, so the tube's own
    // thickness survives the bend and spans lift - radius to lift + radius. The smile, with radius
    // 0.016 and lift -0.005, therefore runs from 0.021 under the skin to 0.011 above it.
    const float radii[] = {radius};
    MeshData m = mg::Tube(frontPath, radii, {.radialSegments = 6, .roundCapRings = 2});
    kHead.Wrap(m, lift);
    return m;
}

// Round spectacles: a rim round each eye, a bridge over the nose and the arms back to the
// ears, all resting just above the skin so they hug the head from every side.
MeshData Glasses() {
    // The rim is slightly wider than the 0.10 eyeball, so it frames the eye. Lift minus wire
    // radius leaves the inner side of the wire 0.016 clear of the skin.
    constexpr float kRim = 0.106f, kWire = 0.014f, kLift = 0.03f;
    Assembly a;
    for (float side : {-1.0f, 1.0f}) {
        std::vector<Vector3> rim;
        // 25 points for 24 steps: the last repeats the first, which closes the ring.
        for (int i = 0; i <= 24; ++i) {
            const float t = 6.2831853f * static_cast<float>(i) / 24.0f;
            rim.push_back({kEyeX * side + kRim * std::cos(t), kEyeY + kRim * std::sin(t), 0.0f});
        }
        a.AddColored(HeadLine(rim, kWire, kLift));
        // The arm runs from the rim's outer edge round the side of the head.
        const Vector3 hinge = glm::normalize(OnHead((kEyeX + kRim) * side, kEyeY) - kHeadCentre);
        // The absolute value lets both sides share one positive sweep; `yaw * side` below puts the
        // sign back. The hinge at x = 0.226 starts near 42 degrees.
        const float yaw0 = glm::degrees(std::atan2(std::fabs(hinge.x), hinge.z));
        const float pitch = glm::degrees(std::asin(hinge.y));
        std::vector<Vector3> arm;
        for (int i = 0; i <= 8; ++i) {
            // Sweeps from the hinge to 95 degrees, just past the side of the head, while dropping
            // 4 degrees. OnFront reaches no further than the silhouette, so these points come from
            // At.
            const float yaw = yaw0 + (95.0f - yaw0) * static_cast<float>(i) / 8.0f;
            arm.push_back(kHead.At(yaw * side, pitch - 4.0f * static_cast<float>(i) / 8.0f, kLift));
        }
        const float radii[] = {kWire};
        // These points already lie on the sphere in three dimensions. Passing them through
        // HeadLine would take their z for a height and push the arm off the head.
        a.AddColored(mg::Tube(arm, radii, {.radialSegments = 6, .roundCapRings = 2}));
    }
    std::vector<Vector3> bridge;
    for (int i = 0; i <= 4; ++i) {
        const float u = static_cast<float>(i) / 2.0f - 1.0f;
        // Spans the gap between the rims' inner edges, x = -0.014 to 0.014, arching from 0.332 at
        // the ends to 0.342 in the middle.
        bridge.push_back({(kEyeX - kRim) * u, kEyeY + 0.012f - 0.01f * u * u, 0.0f});
    }
    a.AddColored(HeadLine(bridge, kWire * 0.8f, kLift));
    return a.Build();
}

MeshData Torso(const CustomerLook& look) {
    std::vector<float> rows = {kWaist};
    if (look.stripes)
        for (float y = kWaist + 0.11f; y < 0.72f; y += 0.11f) rows.push_back(y);
    MeshData m = LatheSmooth(EggProfile(0.33f, 0.27f, -0.08f, 0.80f, 5, rows), 18);
    // Flattens front to back. Heights stay as they were, so the colour tests below still line up
    // with the rows.
    mg::Transform(m, glm::scale(eng::Matrix4(1.0f), Vector3(1.0f, 1.0f, 0.88f)));
    ColorBy(m, [&look](Vector3 p) {
        if (p.y < kWaist) return look.bottom;
        // The 0.11 must match the row spacing above. A point at 0.15 falls in band 0 and takes
        // accent2, one at 0.25 in band 1 and takes the top's colour, and so on upwards.
        if (look.stripes) return static_cast<int>((p.y - kWaist) / 0.11f) % 2 == 0 ? look.accent2 : look.top;
        return look.top;
    });
    return m;
}

// Adds to the head's assembly in head-local space, in the same mesh as the accessory's head parts.
void AddFace(Assembly& head, const CustomerLook& look) {
    head.Add(mg::Sphere(kHeadRadius, 22, 12), TRS(kHeadCentre), look.skin);
    // The smile: a thin line half sunk into the skin, like a drawn one.
    std::vector<Vector3> smile;
    for (int i = 0; i <= 8; ++i) {
        const float u = static_cast<float>(i) / 4.0f - 1.0f;
        // The ends sit at 0.20 and the middle at 0.165, so the corners turn up. BuildCustomer uses
        // the same 0.165 for the tube anchor and the reaction props' mouth; move them together.
        smile.push_back({0.085f * u, 0.165f + 0.035f * u * u, 0.0f});
    }
    // The identity matrix is right here: Wrap has already left the line in head-local space.
    head.Add(HeadLine(smile, 0.016f, -0.005f), eng::Matrix4(1.0f), kInk);
    if (look.blush)
        for (float side : {-1.0f, 1.0f}) {
            const Vector3 p = OnHead(0.2f * side, 0.22f, -0.01f);
            // Flattened to 0.3 along its own z, which FacingOut turns onto the skin's normal, so
            // the spot lies like a disc. It is 0.0165 deep each way and its centre is sunk 0.01,
            // leaving about 0.0065 showing.
            head.Add(mg::Sphere(0.055f, 10, 6), TRS(p, FacingOut(p), {1.0f, 0.62f, 0.3f}), kBlush);
        }
}

// Parts go into one of two assemblies: `head` takes head-local parts that turn with the head,
// `body` takes body-local parts that stay with the torso. Rotations are yaw, pitch, roll in
// degrees, and a negative pitch tips a part's top backwards. Parts here are baked into a mesh, so
// anything that moves by itself needs its own node, as the propeller has.
void AddAccessory(Assembly& head, Assembly& body, const CustomerLook& look) {
    const Vector3 c = kHeadCentre;
    switch (look.accessory) {
    case Accessory::CowboyHat: {
        const Vector3 tilt{0.0f, -9.0f, 0.0f};
        head.Add(mg::Cylinder(0.47f, 0.03f, 24), TRS(c + Vector3(0.0f, 0.22f, -0.02f), tilt, {1.0f, 1.0f, 0.9f}), look.accent);
        // The outline rises to 0.225 and falls back to 0.2 on the axis, which dents the top of the
        // crown.
        const std::vector<eng::Vector2> crown = {{0.24f, 0.0f}, {0.245f, 0.1f}, {0.22f, 0.19f}, {0.13f, 0.225f}, {0.0f, 0.2f}};
        head.Add(mg::Lathe(crown, {.segments = 18, .capStart = true}), TRS(c + Vector3(0.0f, 0.22f, -0.02f), tilt), look.accent);
        // The band's 0.25 radius clears the crown's 0.24 to 0.245 at its foot, so it shows outside
        // it.
        head.Add(mg::Cylinder(0.25f, 0.05f, 18, false), TRS(c + Vector3(0.0f, 0.26f, -0.02f), tilt), look.accent2);
        break;
    }
    case Accessory::BunAndGlasses: {
        // The extra 0.018 holds the hair off the skin; at equal radii the two surfaces would
        // flicker through each other. Tipping it back uncovers the face.
        head.Add(SphereCap(kHeadRadius + 0.018f, 82.0f, 20, 6), TRS(c, {0.0f, -22.0f, 0.0f}), look.accent);
        head.Add(mg::Sphere(0.14f, 14, 8), TRS(c + Vector3(0.0f, 0.24f, -0.22f)), look.accent);
        head.Add(Glasses(), eng::Matrix4(1.0f), look.accent2);
        break;
    }
    case Accessory::Antenna: {
        head.Add(mg::Cylinder(0.022f, 0.2f, 8), TRS(c + Vector3(0.0f, 0.4f, 0.0f)), Palette::Metal);
        head.Add(mg::Sphere(0.058f, 12, 6), TRS(c + Vector3(0.0f, 0.53f, 0.0f)), look.accent);
        for (float side : {-1.0f, 1.0f})
            head.Add(mg::Cylinder(0.075f, 0.09f, 12), TRS(c + Vector3(0.33f * side, 0.0f, 0.0f), {0.0f, 0.0f, 90.0f}), look.accent2);
        body.Add(mg::RoundedBox({0.3f, 0.2f, 0.06f}, 0.03f, 1), TRS({0.0f, 0.42f, 0.26f}, {0.0f, -6.0f, 0.0f}), Color::FromHex("#5A6478"));
        const Color lights[] = {Color::FromHex("#FF5C6C"), Color::FromHex("#FFD457"), Color::FromHex("#49D37A")};
        // The panel's front is near z = 0.29, so lamps centred at 0.295 sit about half sunk in it.
        for (int i = 0; i < 3; ++i)
            body.Add(mg::Sphere(0.026f, 8, 5), TRS({-0.08f + 0.08f * static_cast<float>(i), 0.43f, 0.295f}), lights[i]);
        break;
    }
    case Accessory::ChefHat: {
        head.Add(mg::Cylinder(0.25f, 0.14f, 20), TRS(c + Vector3(0.0f, 0.27f, 0.0f)), look.accent);
        head.Add(mg::Sphere(0.18f, 14, 8), TRS(c + Vector3(0.0f, 0.47f, 0.0f)), look.accent);
        for (int i = 0; i < 4; ++i) {
            // Quarter turns offset by an eighth put the four puffs on the diagonals around the
            // large middle one.
            const float a = 1.5707963f * static_cast<float>(i) + 0.785f;
            head.Add(mg::Sphere(0.14f, 12, 7), TRS(c + Vector3(0.13f * std::sin(a), 0.42f, 0.13f * std::cos(a))), look.accent);
        }
        for (float side : {-1.0f, 1.0f})
            for (int i = 0; i < 3; ++i)
                body.Add(mg::Sphere(0.024f, 8, 5), TRS({0.075f * side, 0.28f + 0.13f * static_cast<float>(i), 0.285f}), look.accent2);
        break;
    }
    case Accessory::Bandana: {
        // Same shell method as the hair above: slightly larger than the head and tipped back off
        // the brow.
        head.Add(SphereCap(kHeadRadius + 0.014f, 74.0f, 20, 6), TRS(c, {0.0f, -14.0f, 0.0f}), look.accent);
        head.Add(mg::Sphere(0.065f, 10, 6), TRS(c + Vector3(0.1f, 0.12f, -0.31f)), look.accent);
        head.Add(mg::Sphere(0.06f, 10, 6), TRS(c + Vector3(0.15f, 0.0f, -0.32f), {0.0f, 0.0f, 30.0f}, {0.7f, 1.6f, 0.5f}), look.accent);
        head.Add(mg::Torus(0.035f, 0.01f, 12, 5), TRS(c + Vector3(0.335f, -0.12f, 0.0f), {0.0f, 0.0f, 90.0f}), Palette::Gold);
        break;
    }
    case Accessory::Mohawk: {
        for (int i = 0; i < 5; ++i) {
            // Runs from 35 degrees forward of the crown to 53 behind it, in steps of 22. The same
            // angle is used as the cone's pitch, so each spike stands straight out of the skull.
            const float phi = glm::radians(35.0f - 22.0f * static_cast<float>(i));
            // Bases sit 0.03 inside the skin, so no gap opens under a flat base on the curved
            // head.
            const Vector3 p = c + Vector3(0.0f, std::cos(phi), std::sin(phi)) * (kHeadRadius - 0.03f);
            head.Add(Cone(0.1f, 0.3f - 0.02f * std::fabs(static_cast<float>(i) - 1.5f), 10),
                     TRS(p, {0.0f, glm::degrees(phi), 0.0f}, {0.5f, 1.0f, 1.15f}), i % 2 ? look.accent2 : look.accent);
        }
        break;
    }
    case Accessory::PropellerCap:
    case Accessory::GiftBox: {
        // Both accessories share the cap. The gift's accent colours go to the box and ribbon, so
        // its cap borrows the bottom's colour.
        const Color cap = look.accessory == Accessory::GiftBox ? look.bottom : look.accent;
        head.Add(SphereCap(kHeadRadius + 0.016f, 56.0f, 20, 5), TRS(c, {0.0f, -6.0f, 0.0f}), cap);
        head.Add(mg::Cylinder(0.2f, 0.025f, 20), TRS(c + Vector3(0.0f, 0.22f, 0.29f), {0.0f, -18.0f, 0.0f}, {1.0f, 1.0f, 0.72f}), cap);
        if (look.accessory == Accessory::GiftBox) {
            const Vector3 box{0.0f, 0.34f, 0.47f};
            body.Add(mg::RoundedBox({0.62f, 0.4f, 0.4f}, 0.045f, 2), TRS(box), look.accent);
            // Each ribbon is 0.01 to 0.02 larger than the box on the faces it wraps, which keeps
            // it visible there. Resizing the box means resizing both ribbons.
            body.Add(mg::RoundedBox({0.64f, 0.41f, 0.09f}, 0.02f, 1), TRS(box), look.accent2);
            body.Add(mg::RoundedBox({0.1f, 0.41f, 0.42f}, 0.02f, 1), TRS(box), look.accent2);
            for (float side : {-1.0f, 1.0f})
                body.Add(mg::Sphere(0.075f, 10, 6), TRS(box + Vector3(0.07f * side, 0.23f, 0.0f), {0.0f, 0.0f, 35.0f * side}, {1.3f, 0.65f, 0.7f}),
                         look.accent2);
        }
        break;
    }
    case Accessory::WizardHat: {
        // Brim and cone share one tilt and one origin, so they lean as a single piece.
        const Vector3 tilt{0.0f, -12.0f, 8.0f};
        head.Add(mg::Cylinder(0.45f, 0.03f, 24), TRS(c + Vector3(0.0f, 0.22f, -0.02f), tilt), look.accent);
        const std::vector<eng::Vector2> cone = {{0.27f, 0.0f}, {0.21f, 0.18f}, {0.12f, 0.4f}, {0.0f, 0.64f}};
        head.Add(mg::Lathe(cone, {.segments = 18, .capStart = true}), TRS(c + Vector3(0.0f, 0.22f, -0.02f), tilt), look.accent);
        head.Add(mg::Star(5, 0.075f, 0.034f, 0.03f), TRS(c + Vector3(0.03f, 0.42f, 0.17f), {0.0f, -20.0f, 8.0f}), look.accent2);
        break;
    }
    case Accessory::QueenGown: {
        head.Add(SphereCap(kHeadRadius + 0.02f, 96.0f, 20, 7), TRS(c, {0.0f, -28.0f, 0.0f}), look.accent);
        head.Add(mg::Sphere(0.3f, 16, 8), TRS(c + Vector3(0.0f, -0.14f, -0.17f), {}, {1.05f, 1.15f, 0.62f}), look.accent);
        // Body-local heights: with the body at 0.38 the hem hangs 0.02 above the ground and covers
        // the legs. The skirt belongs to the torso, so it does not swing with them.
        const std::vector<eng::Vector2> skirt = {{0.47f, -0.36f}, {0.41f, -0.2f}, {0.34f, 0.0f}, {0.31f, 0.16f}};
        body.Add(mg::Lathe(skirt, {.segments = 20, .capStart = true}), eng::Matrix4(1.0f), look.top);
        body.Add(mg::Torus(0.46f, 0.03f, 24, 6), TRS({0.0f, -0.33f, 0.0f}), look.accent2);
        for (int i = 0; i < 9; ++i) {
            // Nine pearls from -64 to 64 degrees. The middle one hangs lowest, at 0.64, and
            // furthest forward, so the string dips at the front.
            const float a = glm::radians(-64.0f + 16.0f * static_cast<float>(i));
            body.Add(mg::Sphere(0.03f, 8, 5), TRS({0.2f * std::sin(a), 0.69f - 0.05f * std::cos(a), 0.19f * std::cos(a) + 0.02f}),
                     look.accent2);
        }
        break;
    }
    case Accessory::DragonHorns: {
        for (float side : {-1.0f, 1.0f})
            head.Add(Cone(0.08f, 0.24f, 10), TRS(c + Vector3(0.25f * side, 0.17f, -0.06f), {0.0f, -12.0f, -42.0f * side}), look.accent);
        for (int i = 0; i < 3; ++i)
            body.Add(Cone(0.075f, 0.15f, 8), TRS({0.0f, 0.22f + 0.2f * static_cast<float>(i), -0.27f}, {0.0f, -80.0f, 0.0f}), look.bottom);
        body.Add(mg::Sphere(0.25f, 16, 8), TRS({0.0f, 0.3f, 0.19f}, {}, {0.92f, 1.2f, 0.52f}), look.accent2);
        const std::vector<Vector3> tail = {{0.0f, 0.08f, -0.22f}, {0.0f, -0.08f, -0.45f}, {0.1f, -0.22f, -0.66f}, {0.26f, -0.3f, -0.8f}};
        // One radius for each point of the tail's path, so the two lists must keep the same
        // length.
        const float radii[] = {0.13f, 0.095f, 0.06f, 0.025f};
        body.Add(mg::Tube(tail, radii, {.radialSegments = 10}), eng::Matrix4(1.0f), look.top);
        body.Add(Cone(0.06f, 0.14f, 8), TRS({0.3f, -0.31f, -0.83f}, {55.0f, -80.0f, 0.0f}), look.bottom);
        break;
    }
    }
}

// One eye: a white ball with a dark pupil (and its highlight) that DavirEyes turns.
void BuildEye(const char* name, Transform* head, float side, HyperCasual::Glacimel::DavirEyes& eyes) {
    const std::string key = std::string("customer.eye.") + name;
    // The eye meshes' keys carry no customer name, so all customers share them. Nothing taken from
    // a CustomerLook may go into these two builders.
    eng::MeshHandle ball = CachedMesh("customer.eye.ball", [] {
        MeshData m = mg::Sphere(kEyeRadius, 14, 8);
        mg::SetColor(m, Color::White());
        return m;
    });
    eng::MeshHandle pupil = CachedMesh("customer.eye.pupil", [] {
        Assembly a;
        a.Add(mg::Sphere(0.062f, 12, 6), TRS({}, {}, {1.0f, 1.0f, 0.42f}), kInk);
        // The highlight is centred at 0.024, just inside the pupil's 0.026 front, so that it pokes
        // through on the upper +X side.
        a.Add(mg::Sphere(0.02f, 6, 4), TRS({0.022f, 0.024f, 0.024f}, {}, {1.0f, 1.0f, 0.5f}), Color::White());
        return a.Build();
    });
    eng::MeshRenderer* eye = MeshNode(name, head, ball, VertexToon(), {kEyeX * side, kEyeY, kEyeZ});
    // The pupil is a child of the eyeball and starts at its centre, hidden inside it. Its
    // transform is handed to `eyes` below.
    eng::MeshRenderer* p = MeshNode(std::string(name) + "Pupil", eye->transform(), pupil, VertexToon());
    // Left is the -X side, the figure's own left as the arms and legs also use it.
    if (side < 0.0f) {
        eyes._leftEye = eye;
        eyes._leftPupil = p->transform();
    } else {
        eyes._rightEye = eye;
        eyes._rightPupil = p->transform();
    }
}

// Builds the node tree root > Model > legs and Body, with arms and head under Body, then adds the
// components that refer to it. Order matters: joints are stored in the rig before CaptureRest, and
// rig and motion exist before the controller is built from them.
eng::GameObject* BuildCustomer(const CustomerLook& look, Transform* parent) {
    // Prefix for this look's mesh keys. Two looks with the same name would share meshes, so names
    // in the table must differ.
    const std::string k = "customer." + look.name + ".";
    eng::GameObject* root = eng::GameObject::Create(look.name, parent);
    Transform* model = Node("Model", root->transform())->transform();

    // A child of the root rather than of Model, so moving Model leaves the shadow on the ground.
    // It is raised 0.01 to keep it from flickering against the floor.
    eng::MeshRenderer* shadow = MeshNode("Shadow", root->transform(), CachedMesh("shadow.blob", BlobShadowMesh),
                                         Soft("soft.shadow"), {0.0f, 0.01f, 0.05f}, {}, {0.52f, 1.0f, 0.46f});
    shadow->sortingOrder = -1;

    auto* rig = root->AddComponent<CustomerRig>();
    // Legs on hip pivots.
    eng::MeshHandle leg = CachedMesh(k + "leg", [&look] {
        Assembly a;
        // Leg parts hang below the origin, which is the hip, so turning the pivot swings the whole
        // leg.
        a.Add(mg::Capsule(0.105f, 0.42f, 12, 3), TRS({0.0f, -0.16f, 0.0f}), look.bottom);
        // The shoe's underside is 0.31 + 0.12 × 0.62 = 0.384 below the hip, which brings the feet
        // to the ground at y = 0.
        a.Add(mg::Sphere(0.12f, 12, 7), TRS({0.0f, -0.31f, 0.05f}, {}, {0.92f, 0.62f, 1.3f}), look.shoes);
        return a.Build();
    });
    for (float side : {-1.0f, 1.0f}) {
        Transform* pivot = Node(side < 0 ? "LegL" : "LegR", model, {0.13f * side, kHipHeight, 0.0f})->transform();
        MeshNode("Leg", pivot, leg, VertexToon());
        (side < 0 ? rig->legL : rig->legR) = pivot;
    }

    Transform* body = Node("Body", model, {0.0f, kHipHeight, 0.0f})->transform();
    rig->body = body;
    // Filled before either mesh is built, because the accessory may add to both: `bodyParts` goes
    // into the torso mesh and `headParts` into the head mesh further down.
    Assembly headParts, bodyParts;
    AddFace(headParts, look);
    AddAccessory(headParts, bodyParts, look);
    eng::MeshHandle torso = CachedMesh(k + "torso", [&look, &bodyParts] {
        Assembly a;
        a.AddColored(Torso(look));
        MeshData m = a.Build();
        // Several accessories, such as the cowboy hat, add nothing to the body, so the append is
        // skipped for them.
        if (!bodyParts.empty()) mg::Append(m, bodyParts.Build());
        return m;
    });
    MeshNode("Torso", body, torso, VertexToon());

    // Arms in two bones: the upper arm on the shoulder pivot, the forearm and hand on the
    // elbow, so the ending's reach can bend them round the bottle.
    eng::MeshHandle upperArm = CachedMesh(k + "arm.upper", [&look] {
        Assembly a;
        a.Add(mg::Capsule(0.078f, 0.27f, 10, 3), TRS({0.0f, -0.1f, 0.0f}), look.top);
        return a.Build();
    });
    eng::MeshHandle forearm = CachedMesh(k + "arm.lower", [&look] {
        Assembly a;
        a.Add(mg::Capsule(0.074f, 0.26f, 10, 3), TRS({0.0f, -0.09f, 0.0f}), look.top);
        // The hand ball is centred on the same point as the HandL and HandR nodes, so what follows
        // the node stays with the drawn hand.
        a.Add(mg::Sphere(0.092f, 12, 7), TRS({0.0f, -kForearm, 0.0f}), look.skin);
        return a.Build();
    });
    // Index 0 is the left hand and 1 the right. The reaction props and the HandsTarget loop below
    // rely on this order.
    Transform* handEnd[2] = {nullptr, nullptr};
    for (float side : {-1.0f, 1.0f}) {
        // The roll of 7 degrees, signed by side, lets both arms hang slightly away from the body.
        Transform* pivot = Node(side < 0 ? "ArmL" : "ArmR", body, {kShoulder.x * side, kShoulder.y, kShoulder.z},
                                {0.0f, 0.0f, 7.0f * side})->transform();
        MeshNode("UpperArm", pivot, upperArm, VertexToon());
        Transform* elbow = Node(side < 0 ? "ElbowL" : "ElbowR", pivot, {0.0f, -kUpperArm, 0.0f})->transform();
        MeshNode("Forearm", elbow, forearm, VertexToon());
        handEnd[side < 0 ? 0 : 1] = Node(side < 0 ? "HandL" : "HandR", elbow, {0.0f, -kForearm, 0.0f})->transform();
        (side < 0 ? rig->armL : rig->armR) = pivot;
        (side < 0 ? rig->elbowL : rig->elbowR) = elbow;
    }

    Transform* head = Node("Head", body, kHeadPivot)->transform();
    rig->head = head;
    eng::MeshHandle headMesh = CachedMesh(k + "head", [&headParts] { return headParts.Build(); });
    MeshNode("HeadMesh", head, headMesh, VertexToon());
    auto* eyes = head->gameObject()->AddComponent<HyperCasual::Glacimel::DavirEyes>();
    eyes->_eyeRadius = kEyeRadius * 0.9f;
    eyes->lookLeftRight = 0.5f;
    BuildEye("EyeL", head, -1.0f, *eyes);
    BuildEye("EyeR", head, 1.0f, *eyes);
    // Midway between the eyes, at their height and depth.
    eyes->optionalFaceCenterTransform = Node("FaceCentre", head, {0.0f, kEyeY, kEyeZ})->transform();

    // The propeller turns by itself, so it gets its own node instead of being baked into the head
    // mesh with the cap.
    if (look.accessory == Accessory::PropellerCap) {
        // Sits at 0.66 head-local, just above the cap shell's top at 0.656.
        eng::GameObject* rotor = Node("Propeller", head, kHeadCentre + Vector3(0.0f, kHeadRadius + 0.02f, 0.0f));
        eng::MeshHandle mesh = CachedMesh(k + "propeller", [&look] {
            Assembly a;
            a.Add(mg::Cylinder(0.018f, 0.08f, 8), TRS({0.0f, 0.03f, 0.0f}), look.accent2);
            a.Add(mg::Sphere(0.035f, 8, 5), TRS({0.0f, 0.075f, 0.0f}), Palette::Star);
            // The two crossed blades are tipped about different axes, 6 degrees each.
            a.Add(mg::RoundedBox({0.36f, 0.018f, 0.075f}, 0.008f, 1), TRS({0.0f, 0.075f, 0.0f}, {0.0f, 0.0f, 6.0f}), look.accent2);
            a.Add(mg::RoundedBox({0.075f, 0.018f, 0.36f}, 0.008f, 1), TRS({0.0f, 0.075f, 0.0f}, {0.0f, 6.0f, 0.0f}), Palette::Aqua);
            return a.Build();
        });
        MeshNode("Rotor", rotor->transform(), mesh, VertexToon());
        // One turn takes about 1.4 seconds.
        rotor->AddComponent<Spinner>()->degreesPerSecond = 260.0f;
    }

    // Anchors and reaction props for the later scenes, hidden until they are used.
    auto* targets = root->AddComponent<HyperCasual::Glacimel::CharacterTargets>();
    // 0.04 below the crown, so a hat placed here sits down onto the head rather than on its
    // topmost point.
    targets->_hatBone = Node("HatBone", head, kHeadCentre + Vector3(0.0f, kHeadRadius - 0.04f, 0.0f))->transform();
    targets->_bottlePos = Node("BottlePos", body, {0.16f, 0.36f, 0.42f})->transform();
    // Over the middle of the smile, 0.02 off the skin. The props' mouth below is the same point at
    // skin level.
    targets->_tubePos = Node("TubePos", head, OnHead(0.0f, 0.165f, 0.02f))->transform();
    targets->_inTarget = Node("InTarget", body, {0.0f, 0.4f, 0.36f})->transform();
    AddReactionProps(*targets, {.root = root->transform(), .head = head, .rightHand = handEnd[1], .surface = kHead, .mouth = OnHead(0.0f, 0.165f, 0.0f)});

    // Must stay below the last joint assignment and above any code that poses the figure, so the
    // rig is captured as built here.
    rig->CaptureRest();
    auto* motion = root->AddComponent<CustomerMotion>();
    // Motion gets Model, not the root, so it can move the figure without shifting the placed root
    // or the shadow.
    motion->model = model;
    auto* animator = root->AddComponent<eng::Animator>();
    animator->SetController(BuildController(rig, motion, look.style));
    // Added after the animator, so they run after it each frame.
    for (int i = 0; i < 2; ++i) {
        auto* hand = root->AddComponent<HyperCasual::Glacimel::HandsTarget>();
        // The same index picks the side, shoulder, elbow and hand end; mixing sides would bend one
        // arm towards the other's hand.
        hand->_hand = i == 0 ? HyperCasual::Glacimel::HandType::Left : HyperCasual::Glacimel::HandType::Right;
        hand->_shoulder = i == 0 ? rig->armL : rig->armR;
        hand->_elbow = i == 0 ? rig->elbowL : rig->elbowR;
        hand->_handEnd = handEnd[i];
    }
    root->AddComponent<HyperCasual::Glacimel::CharacterEvents>();
    return root;
}

} // namespace

// Stores one factory for each look and builds nothing yet; BuildCustomer runs when a prefab is
// instantiated.
void RegisterCustomers() {
    for (const CustomerLook& look : CustomerLooks()) {
        const CustomerLook* l = &look; // the table is static: the factory may keep a pointer
        eng::Prefabs::Register(look.name, [l](Transform* parent) { return BuildCustomer(*l, parent); });
    }
}

// Refers to the prefabs by the names registered above, in table order. AuthoredOrder indexes this
// list, so reordering the table changes who appears.
std::vector<eng::PrefabRef> CustomerPrefabs() {
    std::vector<eng::PrefabRef> out;
    for (const CustomerLook& look : CustomerLooks()) out.emplace_back(look.name);
    return out;
}

std::vector<int> AuthoredOrder() {
    // 0 Cowboy, 1 Granny, 2 Robot, 3 Chef, 4 Pirate, 5 Punk, 6 Kid, 7 Wizard,
    // 8 Special_Queen, 9 Special_Dragon, 10 GiftGuy.
    return {0, 1, 2, 3, 8, 6, 4, 10, 5, 7, 1, 9, 2, 0, 3, 10, 6, 4, 7, 8, 5, 1, 2, 0, 10, 3, 6, 9, 7, 4, 5, 1};
}

// Returns a copy, so a caller can lay parts on the same sphere without being able to change it.
HeadSphere CustomerHead() { return kHead; }

} // namespace Tessary::Content
