/*
 * Models wearable accessories out of simple coloured solids and hands them out as scene objects
 * paired with ids. Trinket and Hand each gather pieces in an Assembly and return one mesh;
 * BuildTrinkets and BuildHands pass them to CachedMesh as builders, under keys made from the same
 * ids they return. Each object comes back inactive, so nothing shows until its entry is activated.
 */
#include "content/art/accessory_art.h"

#include <cmath>

#include "content/art/art_kit.h"
#include "content/art/shapes.h"

namespace Tessary::Content::Art {

namespace {

using eng::Color;
using eng::MeshData;
using eng::Vector3;
namespace mg = eng::meshgen;

// kPinkBow also colours the jar's lid, the cap's dome and the gloves' cuff, so changing it
// recolours those too.
const Color kInkDark = Color::FromHex("#3A2C4A");
const Color kPinkBow = Color::FromHex("#FF5C93");
const Color kGlassJar = Color::FromHex("#CFEFFF");

// Pieces stand on or near y = 0, and front details sit towards −Z, such as the jar's label and the
// cap's brim. Later pieces are placed by numbers taken from earlier ones, so resizing one usually
// means moving its neighbours.
MeshData Trinket(const std::string& name) {
    Assembly a;
    if (name == "tips") {
        // The offset 0.11 is half the jar's height of 0.22, which puts its foot at 0; the lid's
        // 0.235 is that height plus half its own 0.03.
        a.Add(mg::Cylinder(0.11f, 0.22f, 16), TRS({0.0f, 0.11f, 0.0f}), kGlassJar);
        a.Add(mg::Cylinder(0.1f, 0.08f, 16), TRS({0.0f, 0.05f, 0.0f}), Palette::Gold);
        // The three discs land at x = -0.04, 0 and 0.04, with i % 2 lifting the middle one from
        // 0.12 to 0.14.
        for (int i = 0; i < 3; ++i)
            a.Add(mg::Cylinder(0.035f, 0.012f, 10), TRS({-0.04f + 0.04f * static_cast<float>(i), 0.12f + 0.02f * static_cast<float>(i % 2), -0.06f},
                                                         {0.0f, 70.0f, 0.0f}),
                  Palette::Gold);
        a.Add(mg::Cylinder(0.12f, 0.03f, 16), TRS({0.0f, 0.235f, 0.0f}), kPinkBow);
        a.Add(mg::RoundedBox({0.12f, 0.05f, 0.01f}, 0.01f, 1), TRS({0.0f, 0.16f, -0.11f}), Color::White());
    } else if (name == "bow") {
        // Two equal cones turned opposite ways form the wings, and the ball at the same height
        // covers the place where they meet.
        a.Add(Cone(0.08f, 0.16f, 10), TRS({-0.02f, 0.12f, 0.0f}, {0.0f, 0.0f, 90.0f}), kPinkBow);
        a.Add(Cone(0.08f, 0.16f, 10), TRS({0.02f, 0.12f, 0.0f}, {0.0f, 0.0f, -90.0f}), kPinkBow);
        a.Add(mg::Sphere(0.045f, 10, 6), TRS({0.0f, 0.12f, 0.0f}), Color::FromHex("#E0487D"));
        a.Add(mg::RoundedBox({0.04f, 0.1f, 0.02f}, 0.01f, 1), TRS({0.0f, 0.04f, 0.0f}), Color::FromHex("#E0487D"));
    } else if (name == "glasses") {
        // Rim and lens share one transform so they stay concentric; the lens radius of 0.05 falls
        // inside the rim's 0.055.
        for (float x : {-0.075f, 0.075f}) {
            a.Add(mg::Torus(0.055f, 0.012f, 16, 6), TRS({x, 0.1f, 0.0f}, {0.0f, 90.0f, 0.0f}), kInkDark);
            a.Add(mg::Cylinder(0.05f, 0.008f, 16), TRS({x, 0.1f, 0.0f}, {0.0f, 90.0f, 0.0f}), Color::FromHex("#5B6CFF"));
        }
        a.Add(mg::RoundedBox({0.05f, 0.015f, 0.015f}, 0.005f, 1), TRS({0.0f, 0.12f, 0.0f}), kInkDark);
        a.Add(mg::RoundedBox({0.28f, 0.02f, 0.02f}, 0.008f, 1), TRS({0.0f, 0.03f, 0.06f}, {0.0f, 0.0f, 0.0f}), kInkDark);
    } else if (name == "cap") {
        a.Add(SphereCap(0.13f, 90.0f, 16, 5), TRS({0.0f, 0.0f, 0.0f}), kPinkBow);
        a.Add(mg::RoundedBox({0.2f, 0.015f, 0.13f}, 0.006f, 1), TRS({0.0f, 0.008f, -0.14f}), Color::FromHex("#E0487D"));
        // The height 0.13 equals the dome's radius, which puts the button on its top.
        a.Add(mg::Sphere(0.02f, 8, 5), TRS({0.0f, 0.13f, 0.0f}), Color::White());
    } else if (name == "flower") {
        a.Add(mg::Cylinder(0.012f, 0.18f, 6), TRS({0.0f, 0.09f, 0.0f}), Palette::Green);
        for (int i = 0; i < 5; ++i) {
            // 6.2832 is a full turn in radians, so the petals are 72 degrees apart. For i = 1 the
            // offsets are about 0.015 across and 0.048 up, giving a height near 0.248. The ring
            // stands upright in X and Y, and the 0.5 scale flattens each petal front to back.
            const float t = 6.2832f / 5.0f * static_cast<float>(i);
            a.Add(mg::Sphere(0.045f, 10, 6), TRS({std::cos(t) * 0.05f, 0.2f + std::sin(t) * 0.05f, 0.0f}, {}, {1.0f, 1.0f, 0.5f}),
                  Color::FromHex("#FF8DB6"));
        }
        // Shifted towards −Z so that the flower's heart stands out in front of the petals.
        a.Add(mg::Sphere(0.035f, 10, 6), TRS({0.0f, 0.2f, -0.015f}), Palette::Star);
        a.Add(mg::Cylinder(0.05f, 0.06f, 12), TRS({0.0f, 0.03f, 0.0f}), Color::FromHex("#E8B06A"));
    } else if (name == "headphones") {
        MeshData band = mg::Torus(0.11f, 0.016f, 20, 6);
        a.Add(std::move(band), TRS({0.0f, 0.1f, 0.0f}, {0.0f, 90.0f, 0.0f}, {1.0f, 1.0f, 1.0f}), kInkDark);
        // The cups sit at the band's own radius, 0.11, so they meet its sides.
        for (float x : {-0.11f, 0.11f}) a.Add(mg::Cylinder(0.045f, 0.04f, 14), TRS({x, 0.08f, 0.0f}, {0.0f, 0.0f, 90.0f}), Palette::Aqua);
    } else if (name == "special.queen") {
        a.Add(mg::Cylinder(0.11f, 0.05f, 16), TRS({0.0f, 0.025f, 0.0f}), Palette::Gold);
        for (int i = 0; i < 5; ++i) {
            // Here the angle runs through X and Z, so the ring lies flat around the crown,
            // starting at +Z. The gem at −Z falls midway between the points at 144 and 216
            // degrees.
            const float t = 6.2832f / 5.0f * static_cast<float>(i);
            a.Add(Cone(0.03f, 0.1f, 6), TRS({std::sin(t) * 0.1f, 0.05f, std::cos(t) * 0.1f}), Palette::Gold);
        }
        a.Add(mg::Sphere(0.025f, 8, 5), TRS({0.0f, 0.04f, -0.11f}), Palette::Pink);
    } else if (name == "special.dragon") {
        // The sign of x flips the tilt, making the horns mirror images.
        for (float x : {-0.08f, 0.08f})
            a.Add(Cone(0.045f, 0.22f, 8), TRS({x, 0.0f, 0.0f}, {0.0f, 0.0f, x > 0.0f ? -14.0f : 14.0f}), Color::FromHex("#FF6B3D"));
        a.Add(mg::RoundedBox({0.26f, 0.04f, 0.08f}, 0.015f, 1), TRS({0.0f, 0.02f, 0.0f}), Color::FromHex("#8A4B2A"));
    }
    // A name that matches no branch arrives here with no pieces added, so the branches and the
    // list in BuildTrinkets must be kept in step.
    return a.Build();
}

// The name does double duty: it ends the accessory's id and selects extra details in Hand. Without
// fingers the hand gets one rounded front instead of four capsules.
struct HandLook {
    const char* name;
    Color skin;
    bool fingers;
};

// BuildHands captures references to these entries in its mesh builders, so the table needs static
// storage.
const HandLook kHands[] = {
    {"gloves", Color::White(), true},
    {"mittens", Color::FromHex("#FF5C93"), false},
    {"claws", Color::FromHex("#74DDBB"), true},
    {"robot", Color::FromHex("#C9C3D6"), true},
    {"paws", Color::FromHex("#C98B5E"), false},
};

// A hand lying palm down, fingers towards −Z; mirrored for the left hand.
MeshData Hand(const HandLook& h, bool left) {
    Assembly a;
    // Only the thumb uses this sign, as the other pieces are symmetric in x. The left hand's thumb
    // is at +0.09 and the right's at -0.09, so the thumbs face each other once BuildHands puts the
    // left hand at negative x.
    const float side = left ? -1.0f : 1.0f;
    a.Add(mg::RoundedBox({0.16f, 0.06f, 0.16f}, 0.03f, 2), TRS({0.0f, 0.03f, 0.0f}), h.skin);
    a.Add(mg::Cylinder(0.06f, 0.12f, 12), TRS({0.0f, 0.035f, 0.12f}, {0.0f, 90.0f, 0.0f}), Darker(h.skin, 0.12f));
    if (h.fingers) {
        for (int i = 0; i < 4; ++i) {
            // Gives -0.06, -0.02, 0.02 and 0.06, spacing the fingers evenly about the middle.
            const float x = -0.06f + 0.04f * static_cast<float>(i);
            a.Add(mg::Capsule(0.018f, 0.1f, 8, 2), TRS({x, 0.025f, -0.11f}, {0.0f, 90.0f, 0.0f}), h.skin);
            // Wrapped in std::string because comparing a char pointer with a literal would compare
            // addresses, not letters.
            if (std::string(h.name) == "claws")
                a.Add(Cone(0.014f, 0.04f, 6), TRS({x, 0.025f, -0.17f}, {0.0f, -90.0f, 0.0f}), Color::White());
        }
    } else {
        a.Add(mg::Sphere(0.085f, 12, 8), TRS({0.0f, 0.035f, -0.08f}, {}, {1.0f, 0.45f, 0.9f}), h.skin);
    }
    a.Add(mg::Capsule(0.024f, 0.09f, 8, 2), TRS({-0.09f * side, 0.03f, -0.03f}, {0.0f, 90.0f, 0.0f}, {1.0f, 1.0f, 1.0f}), h.skin);
    // The palm's top is at 0.06, its centre at 0.03 plus half its thickness, so dots centred at
    // 0.065 stay visible.
    if (std::string(h.name) == "robot")
        for (float x : {-0.04f, 0.04f}) a.Add(mg::Sphere(0.012f, 6, 4), TRS({x, 0.065f, 0.02f}), Color::FromHex("#7D7791"));
    if (std::string(h.name) == "paws")
        for (float x : {-0.035f, 0.0f, 0.035f}) a.Add(mg::Sphere(0.016f, 6, 4), TRS({x, 0.06f, -0.11f}), Color::FromHex("#FFB3D1"));
    // A radius of 0.066 against the wrist's 0.06 keeps the band outside it instead of buried.
    if (std::string(h.name) == "gloves") a.Add(mg::Cylinder(0.066f, 0.02f, 12), TRS({0.0f, 0.035f, 0.09f}, {0.0f, 90.0f, 0.0f}), kPinkBow);
    return a.Build();
}

} // namespace

std::vector<AccessoryObject> BuildTrinkets(eng::Transform* parent) {
    static const char* const kNames[] = {"tips", "bow", "glasses", "cap", "flower", "headphones", "special.queen", "special.dragon"};
    std::vector<AccessoryObject> out;
    for (const char* name : kNames) {
        const std::string id = std::string("customize.trinket.") + name;
        // The id is part of the cache key, so names must stay unique or two trinkets would ask for
        // the same mesh. The builder copies the name pointer, which refers to a literal and stays
        // valid.
        eng::MeshRenderer* r = MeshNode("Trinket_" + std::string(name), parent, CachedMesh("accessory." + id, [name] { return Trinket(name); }),
                                        VertexToon());
        r->gameObject()->SetActive(false);
        out.push_back({id, r->gameObject()});
    }
    return out;
}

// The spread is the distance between the two hands' origins: 0.3 puts them at -0.15 and 0.15, with
// opposite turns of 12 degrees.
std::vector<AccessoryObject> BuildHands(eng::Transform* parent, float spread) {
    std::vector<AccessoryObject> out;
    for (const HandLook& h : kHands) {
        const std::string id = std::string("customize.hands.") + h.name;
        // One parent holds both hands, so a single SetActive shows or hides the pair and one id
        // stands for both.
        eng::GameObject* pair = Node("Hands_" + std::string(h.name), parent);
        for (bool left : {true, false})
            MeshNode(left ? "Left" : "Right", pair->transform(),
                     CachedMesh("accessory." + id + (left ? ".left" : ".right"), [&h, left] { return Hand(h, left); }), VertexToon(),
                     {left ? -spread * 0.5f : spread * 0.5f, 0.0f, 0.0f}, {left ? 12.0f : -12.0f, 0.0f, 0.0f});
        pair->SetActive(false);
        out.push_back({id, pair});
    }
    return out;
}

} // namespace Tessary::Content::Art
