/*
 * Builds the food truck and the themed counter interiors from procedural meshes, and keeps the
 * truck's look in step with the selected items. Static tables of shapes, skins and themes drive
 * the mesh functions, the id lists and the lookups. BuildFoodTruck creates the shapes and signs
 * under one root, records them in a TruckRig, dresses them through Apply and then adds selectors
 * that read the filled rig. Later changes only switch objects and materials, while LateUpdate
 * moves the sign and trinket mounts to suit the visible shape. RegisterTruckArt registers one
 * prefab factory per theme, under the names TruckArtPrefabs returns.
 */
#include "content/art/truck_art.h"

#include <algorithm>
#include <cmath>

#include "content/art/accessory_art.h"
#include "content/art/art_kit.h"
#include "content/art/shapes.h"
#include "template/save/save_data.h"
#include "template/screens/item_selectors.h"

namespace Tessary::Content::Art {

namespace {

using eng::Color;
using eng::MeshData;
using eng::Vector3;
namespace mg = eng::meshgen;

// Flat adds a raised panel on the roof, Round drops the white roof rim, Double adds an upper deck
// of windows, and Dome adds a separate mesh and raises RoofHeight.
enum class Roof { Flat, Round, Double, Dome };

struct TruckShapeDims {
    const char* id;
    float length;
    float height;   // of the body box
    float corner;   // body corner radius
    Roof roof;
};

// Adding a row is enough to offer a new shape: TruckShapes, BuildFoodTruck and the shape selector
// all work from this table. Ids must be unique, because they also form the mesh cache keys.
const TruckShapeDims kShapes[] = {
    {"truck.shape.small", 3.5f, 1.85f, 0.22f, Roof::Flat},
    {"truck.shape.long", 4.4f, 1.85f, 0.22f, Roof::Flat},
    {"truck.shape.van", 3.7f, 2.05f, 0.5f, Roof::Round},
    {"truck.shape.bus", 4.1f, 2.9f, 0.28f, Roof::Double},
    {"truck.shape.dome", 3.5f, 1.55f, 0.22f, Roof::Dome},
};

struct SkinSpec {
    const char* id;
    const char* hex;
};
// The first row doubles as the fallback colour in SkinColor.
const SkinSpec kSkins[] = {
    {"truck.skin.blue", "#4FA8EE"}, {"truck.skin.pink", "#FF8DB6"}, {"truck.skin.mint", "#74DDBB"},
    {"truck.skin.lemon", "#FFD457"}, {"truck.skin.lilac", "#B59BFF"},
};

constexpr float kWidth = 1.9f;
constexpr float kBottom = 0.42f;   // underside of the body, above the road
constexpr float kWheelRadius = 0.36f;

const Color kInterior = Color::FromHex("#5B4B73");
const Color kCounter = Color::FromHex("#FFF6EC");
const Color kLamp = Color::FromHex("#FFF4B8");
const Color kTail = Color::FromHex("#FF6B7D");

// Returns the part after the last dot, so "truck.shape.small" gives "small"; an id without a dot
// comes back whole.
std::string Suffix(const std::string& id) {
    const size_t dot = id.rfind('.');
    return dot == std::string::npos ? id : id.substr(dot + 1);
}

// Where the serving window sits along the body, and how wide it is.
float WindowX(const TruckShapeDims& s) { return s.length * 0.08f; }
// The cap keeps long bodies from getting an oversized window: small gives 3.5 * 0.4 = 1.4, while
// long would give 1.76 and is held at 1.6.
float WindowWidth(const TruckShapeDims& s) { return std::min(1.6f, s.length * 0.4f); }
float WindowBottom() { return kBottom + 0.72f; }
constexpr float kWindowHeight = 0.72f;

// Height at which the sign mount stands. The dome's 0.62 comes from Dome: its 0.7 vertical scale
// less the 0.08 it is sunk into the body. For truck.shape.dome that is 0.42 + 1.55 + 0.62 = 2.59.
// Change the two together, or the sign floats or sinks.
float RoofHeight(const TruckShapeDims& s) {
    const float top = kBottom + s.height;
    return s.roof == Roof::Dome ? top + 0.62f : top;
}

// The mesh is plain white because the skin colour comes from the material that Apply assigns, so
// one cached shell serves all the skins.
MeshData PaintedShell(const TruckShapeDims& s) {
    Assembly a;
    const float top = kBottom + s.height;
    a.Add(mg::RoundedBox({s.length, s.height, kWidth}, s.corner, 3), TRS({0.0f, kBottom + s.height * 0.5f, 0.0f}), Color::White());
    if (s.roof == Roof::Flat)
        a.Add(mg::RoundedBox({s.length * 0.55f, 0.16f, kWidth * 0.7f}, 0.07f, 2), TRS({s.length * 0.08f, top + 0.04f, 0.0f}), Color::White());
    return a.Build();
}

// Called twice per shape, since the two sets of stripes use different materials: white = false
// keeps strips 0, 2, 4 and 6, white = true keeps 1, 3 and 5. The left TRS places and tilts the
// hinge, and the right one then shifts along the tilted awning, so the order of the product
// matters. TRS angles run yaw, pitch, roll, which makes the -20 a pitch about X.
MeshData AwningTint(const TruckShapeDims& s, bool white) {
    // Stripes across the awning: even ones tinted, odd ones white (the trim).
    Assembly a;
    // The awning overhangs the window by 0.2 on both sides. For the small truck w is 1.8 and a
    // strip is about 0.257 wide.
    const float w = WindowWidth(s) + 0.4f;
    const int strips = 7;
    const float stripW = w / strips;
    const float y = WindowBottom() + kWindowHeight + 0.12f;
    for (int i = 0; i < strips; ++i) {
        if ((i % 2 == 1) != white) continue;
        // Centre of strip i, counted from the awning's left end; the added 0.5 moves from the
        // strip's edge to its middle.
        const float x = WindowX(s) - w * 0.5f + stripW * (static_cast<float>(i) + 0.5f);
        // Hinged at the wall, drooping outwards.
        a.Add(mg::RoundedBox({stripW + 0.002f, 0.045f, 0.62f}, 0.018f, 1),
              TRS({x, y, -kWidth * 0.5f}, {0.0f, -20.0f, 0.0f}) * TRS({0.0f, 0.0f, -0.3f}), Color::White());
        // The scalloped edge.
        a.Add(mg::Cylinder(stripW * 0.5f, 0.035f, 12),
              TRS({x, y, -kWidth * 0.5f}, {0.0f, -20.0f, 0.0f}) * TRS({0.0f, -0.02f, -0.6f}, {0.0f, 90.0f, 0.0f}), Color::White());
    }
    return a.Build();
}

// Wheels are seen side-on right under the serving window, so they get enough columns to
// read as round and a rounded tyre shoulder; both are lathed about Y (turned onto Z).
constexpr int kWheelSegments = 40;
constexpr float kTyreWidth = 0.28f;
constexpr float kHubRadius = 0.19f;

// Points are (radius, position along the axle), listed from one sidewall to the other. The profile
// starts and ends at radius 0.18, just inside the hub's 0.19, so the open bore is covered by the
// hub.
MeshData Tyre() {
    const float w = kTyreWidth * 0.5f, r = kWheelRadius, shoulder = 0.07f;
    std::vector<eng::Vector2> p = {{kHubRadius - 0.01f, -w}};
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i <= 4; ++i) {
            // A quarter round from the sidewall onto the tread, then from the tread off it.
            const float a = glm::radians(22.5f * static_cast<float>(i)) + (side < 0.0f ? 0.0f : glm::radians(90.0f));
            const float c = std::cos(a), sn = std::sin(a);
            // With w = 0.14 and r = 0.36, the first side runs from (0.29, -0.14) to (0.36, -0.07).
            // The second mirrors it from (0.36, 0.07) to (0.29, 0.14), and the flat tread is the
            // span between the two arcs.
            p.push_back({r - shoulder + shoulder * sn, side * (w - shoulder) - c * shoulder});
        }
    p.push_back({kHubRadius - 0.01f, w});
    return LatheSmooth(p, kWheelSegments);
}

// A domed hub cap with a rim, the same from both sides of the truck.
MeshData Hub() {
    // Slightly wider than the tyre, 0.152 against 0.14 from the middle, so the cap stands proud of
    // the sidewall.
    const float w = kTyreWidth * 0.5f + 0.012f;
    const std::vector<eng::Vector2> p = {{0.0f, -w - 0.02f}, {0.09f, -w - 0.012f}, {0.15f, -w}, {kHubRadius, -w + 0.02f},
                                         {kHubRadius, w - 0.02f}, {0.15f, w}, {0.09f, w + 0.012f}, {0.0f, w + 0.02f}};
    return LatheSmooth(p, kWheelSegments - 12);
}

// Collects all the parts whose colour does not depend on the skin into one vertex-coloured mesh.
// The cab is at -X and the serving side at -Z. Parts on a wall are pushed out a few millimetres or
// more so that their faces don't coincide with the body's and flicker.
MeshData Trim(const TruckShapeDims& s) {
    Assembly a;
    const float half = s.length * 0.5f, top = kBottom + s.height;
    const float zFront = -kWidth * 0.5f;
    // A white band around the lower body and the roof rim.
    a.Add(mg::RoundedBox({s.length + 0.03f, 0.14f, kWidth + 0.03f}, 0.07f, 1), TRS({0.0f, kBottom + 0.32f, 0.0f}), Color::White());
    // The round body's 0.5 corner has already curved inwards at this height, so a full-size rim
    // would hang clear of it.
    if (s.roof != Roof::Round)
        a.Add(mg::RoundedBox({s.length + 0.02f, 0.08f, kWidth + 0.02f}, 0.04f, 1), TRS({0.0f, top - 0.06f, 0.0f}), Color::White());
    // Bumpers, lights.
    for (float side : {-1.0f, 1.0f})
        a.Add(mg::RoundedBox({0.14f, 0.18f, kWidth * 0.95f}, 0.06f, 1), TRS({(half + 0.03f) * side, kBottom + 0.08f, 0.0f}),
              Palette::Metal);
    for (float z : {-0.62f, 0.62f}) {
        a.Add(mg::Sphere(0.1f, 12, 6), TRS({-half - 0.01f, kBottom + 0.45f, z}, {}, {0.5f, 1.0f, 1.0f}), kLamp);
        a.Add(mg::RoundedBox({0.05f, 0.12f, 0.2f}, 0.02f, 1), TRS({half + 0.01f, kBottom + 0.45f, z}), kTail);
    }
    // Windscreen and the cab's side window.
    a.Add(mg::RoundedBox({0.06f, 0.62f, kWidth * 0.82f}, 0.08f, 1), TRS({-half - 0.005f, top - 0.55f, 0.0f}), Palette::Glass);
    a.Add(mg::RoundedBox({0.62f, 0.56f, 0.06f}, 0.1f, 1), TRS({-half + 0.5f, top - 0.55f, zFront - 0.005f}), Palette::Glass);
    a.Add(mg::RoundedBox({0.62f, 0.56f, 0.06f}, 0.1f, 1), TRS({-half + 0.5f, top - 0.55f, -zFront + 0.005f}), Palette::Glass);
    if (s.roof == Roof::Double) {
        // The upper deck: a strip of windows along the serving side and the front.
        const float y = kBottom + s.height - 0.45f;
        a.Add(mg::RoundedBox({s.length * 0.8f, 0.5f, 0.06f}, 0.1f, 1), TRS({0.1f, y, zFront - 0.005f}), Palette::Glass);
        a.Add(mg::RoundedBox({s.length * 0.8f, 0.5f, 0.06f}, 0.1f, 1), TRS({0.1f, y, -zFront + 0.005f}), Palette::Glass);
        a.Add(mg::RoundedBox({0.06f, 0.5f, kWidth * 0.8f}, 0.1f, 1), TRS({-half - 0.005f, y, 0.0f}), Palette::Glass);
        a.Add(mg::RoundedBox({s.length + 0.03f, 0.1f, kWidth + 0.03f}, 0.05f, 1), TRS({0.0f, y - 0.38f, 0.0f}), Color::White());
    }
    // The serving window: dark inside, white frame, a counter.
    const float wx = WindowX(s), ww = WindowWidth(s), wy = WindowBottom();
    // The opening is not cut into the body: a dark panel on the wall stands in for the inside.
    a.Add(mg::RoundedBox({ww, kWindowHeight, 0.05f}, 0.06f, 1), TRS({wx, wy + kWindowHeight * 0.5f, zFront - 0.005f}), kInterior);
    for (float side : {-1.0f, 1.0f})
        a.Add(mg::RoundedBox({0.08f, kWindowHeight + 0.1f, 0.08f}, 0.03f, 1),
              TRS({wx + (ww * 0.5f + 0.02f) * side, wy + kWindowHeight * 0.5f, zFront - 0.02f}), Color::White());
    a.Add(mg::RoundedBox({ww + 0.12f, 0.08f, 0.08f}, 0.03f, 1), TRS({wx, wy + kWindowHeight + 0.02f, zFront - 0.02f}), Color::White());
    // The counter's top surface is at wy + 0.02, the same height BuildFoodTruck gives the trinket
    // in counterEnd. Move both together.
    a.Add(mg::RoundedBox({ww + 0.26f, 0.08f, 0.36f}, 0.035f, 1), TRS({wx, wy - 0.02f, zFront - 0.14f}), kCounter);
    // On the counter: a row of cones; inside, a menu board.
    for (int i = 0; i < 3; ++i) {
        // Spreads the cones around the window's centre. For the small truck, with wx = 0.28 and ww
        // = 1.4, they stand at -0.14, 0.28 and 0.70, leaving the left end of the counter to the
        // trinket.
        const float x = wx - ww * 0.3f + ww * 0.3f * static_cast<float>(i);
        // The 180 degree pitch turns the cone tip down, with the scoop sitting at its open end.
        a.Add(Cone(0.075f, 0.24f, 8), TRS({x, wy + 0.3f, zFront - 0.13f}, {0.0f, 180.0f, 0.0f}), Color::FromHex("#E9B46A"));
        const Color scoops[] = {Color::FromHex("#FF8DB6"), Color::FromHex("#74DDBB"), Color::FromHex("#FFE14D")};
        a.Add(mg::Sphere(0.09f, 10, 6), TRS({x, wy + 0.35f, zFront - 0.13f}), scoops[i]);
    }
    // The dark panel's front is at zFront - 0.03, exactly where the board's back begins. The board
    // therefore shows in front of the panel yet stays behind the front of the frame.
    a.Add(mg::RoundedBox({ww * 0.42f, 0.2f, 0.02f}, 0.03f, 1), TRS({wx + ww * 0.2f, wy + kWindowHeight - 0.2f, zFront - 0.04f}),
          Color::FromHex("#FFE6F2"));
    // A popsicle decal between the cab and the window.
    const float dx = (-half + 0.85f + wx - ww * 0.5f) * 0.5f;
    // dx is midway between the cab window and the serving window, and the decal is drawn only if
    // that gap is wider than 0.4. The small truck has 0.48: the gap runs from -0.9 to -0.42, so dx
    // is -0.66.
    if (dx + 0.2f < wx - ww * 0.5f) {
        a.Add(mg::RoundedBox({0.06f, 0.2f, 0.03f}, 0.02f, 1), TRS({dx, kBottom + 0.62f, zFront - 0.015f}), Color::FromHex("#E9B46A"));
        a.Add(mg::RoundedBox({0.3f, 0.42f, 0.04f}, 0.13f, 1), TRS({dx, kBottom + 0.9f, zFront - 0.02f}), Palette::Pink);
        a.Add(mg::RoundedBox({0.3f, 0.12f, 0.045f}, 0.05f, 1), TRS({dx, kBottom + 1.05f, zFront - 0.022f}), Color::White());
    }
    // Wheels.
    const MeshData tyre = Tyre(), hub = Hub();
    // Wheels are centred at kWheelRadius above the ground, so they touch y = 0, and reach 0.08
    // beyond the body's sides.
    for (float x : {-half + 0.75f, half - 0.75f})
        for (float z : {-kWidth * 0.5f + 0.06f, kWidth * 0.5f - 0.06f}) {
            a.Add(tyre, TRS({x, kWheelRadius, z}, {0.0f, 90.0f, 0.0f}), Palette::Tyre);
            a.Add(hub, TRS({x, kWheelRadius, z}, {0.0f, 90.0f, 0.0f}), Palette::Metal);
        }
    return a.Build();
}

// A unit cap stretched to a little less than the body's length and width, and sunk 0.08 into the
// roof so no gap shows at its edge. It is a mesh of its own because it takes the awning tint
// instead of the body paint.
MeshData Dome(const TruckShapeDims& s) {
    MeshData m = SphereCap(1.0f, 90.0f, 20, 6);
    mg::Transform(m, TRS({0.0f, kBottom + s.height - 0.08f, 0.0f}, {}, {s.length * 0.46f, 0.7f, kWidth * 0.46f}));
    return m;
}

// The origin is the sign's foot, which rests on the mount. "none" yields an empty mesh, and a name
// with no branch below yields just the foot and post.
MeshData SignMesh(const std::string& id) {
    Assembly a;
    const std::string name = Suffix(id);
    if (name == "none") return a.Build();
    a.Add(mg::RoundedBox({0.5f, 0.1f, 0.4f}, 0.04f, 1), TRS({0.0f, 0.05f, 0.0f}), Palette::Metal);
    a.Add(mg::Cylinder(0.04f, 0.25f, 8), TRS({0.0f, 0.2f, 0.0f}), Palette::Metal);
    if (name == "cone") {
        a.Add(Cone(0.24f, 0.62f, 14), TRS({0.0f, 0.95f, 0.0f}, {0.0f, 180.0f, 0.0f}), Color::FromHex("#E9B46A"));
        a.Add(mg::Sphere(0.27f, 16, 9), TRS({0.0f, 1.05f, 0.0f}), Color::FromHex("#FF8DB6"));
        a.Add(mg::Sphere(0.22f, 14, 8), TRS({0.0f, 1.33f, 0.0f}), Color::FromHex("#74DDBB"));
        a.Add(mg::Sphere(0.07f, 8, 5), TRS({0.04f, 1.58f, 0.0f}), Color::FromHex("#FF4D6D"));
    } else if (name == "star") {
        a.Add(mg::Star(5, 0.48f, 0.22f, 0.14f), TRS({0.0f, 0.78f, 0.0f}), Palette::Star);
    } else if (name == "heart") {
        a.Add(mg::Heart(0.9f, 0.16f, 32), TRS({0.0f, 0.75f, 0.0f}), Palette::Pink);
    } else if (name == "snow") {
        // Three bars through one centre, rolled by 0, 60 and 120 degrees, make the six arms.
        for (int i = 0; i < 3; ++i) {
            const float roll = 60.0f * static_cast<float>(i);
            a.Add(mg::RoundedBox({0.08f, 0.9f, 0.08f}, 0.035f, 1), TRS({0.0f, 0.78f, 0.0f}, {0.0f, 0.0f, roll}), Color::FromHex("#BFE6FF"));
            // Four twigs per bar. The transforms read left to right: take the bar's roll, go 0.28
            // out to one end, tilt 45 degrees, then slide 0.08 along the tilt. Multiplying the
            // angle by end as well mirrors the twigs at the opposite end, so they also point
            // outwards.
            for (float end : {-1.0f, 1.0f})
                for (float side : {-1.0f, 1.0f})
                    a.Add(mg::RoundedBox({0.05f, 0.2f, 0.05f}, 0.02f, 1),
                          TRS({0.0f, 0.78f, 0.0f}, {0.0f, 0.0f, roll}) * TRS({0.0f, 0.28f * end, 0.0f}, {0.0f, 0.0f, 45.0f * side * end}) *
                              TRS({0.0f, 0.08f * end, 0.0f}),
                          Color::White());
        }
        a.Add(mg::Sphere(0.1f, 10, 6), TRS({0.0f, 0.78f, 0.0f}), Color::White());
    }
    return a.Build();
}

bool Known(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// ---- gameplay-scene truck art

struct ArtTheme {
    // Serves as prefab name, root object name and part of the mesh cache key, so it must be
    // unique.
    const char* name;
    Color wall, counter, accent, accent2;
    int motif; // 0 default (cones), 1 queen (crowns, pearls), 2 dragon (flames, scales)
};

// Builds one theme's interior as a single vertex-coloured mesh, with the player's side towards -Z.
MeshData InteriorMesh(const ArtTheme& t) {
    Assembly a;
    // Counter top at y = 0, the back wall behind it, shelves, and the awning's edge above.
    a.Add(mg::RoundedBox({3.2f, 0.16f, 1.0f}, 0.05f, 2), TRS({0.0f, -0.08f, 0.2f}), t.counter);
    a.Add(mg::RoundedBox({3.2f, 0.9f, 0.9f}, 0.05f, 1), TRS({0.0f, -0.6f, 0.22f}), Darker(t.counter, 0.08f));
    a.Add(mg::RoundedBox({3.4f, 2.6f, 0.1f}, 0.05f, 1), TRS({0.0f, 1.2f, 1.0f}), t.wall);
    for (float y : {0.9f, 1.6f})
        a.Add(mg::RoundedBox({2.6f, 0.06f, 0.3f}, 0.02f, 1), TRS({0.0f, y, 0.85f}), Color::White());
    // Heights follow the shelves, whose tops are 0.03 above their centres: jars start at 0.93 on
    // the lower shelf and balls at 1.63 on the upper one. A new shelf height needs these changed
    // too.
    for (int i = 0; i < 7; ++i) {
        const float x = -1.05f + 0.35f * static_cast<float>(i);
        const Color jar = i % 2 ? t.accent : t.accent2;
        a.Add(mg::Cylinder(0.1f, 0.22f, 10), TRS({x, 1.04f, 0.85f}), Lighter(jar, 0.3f));
        a.Add(mg::Cylinder(0.105f, 0.04f, 10), TRS({x, 1.16f, 0.85f}), Darker(jar, 0.1f));
        a.Add(mg::Sphere(0.09f, 8, 5), TRS({x, 1.72f, 0.85f}), jar);
    }
    // Awning edge: alternating scallops across the top.
    for (int i = 0; i < 11; ++i) {
        // The 0.32 step equals a scallop's diameter, so the eleven touch edge to edge from -1.6 to
        // 1.6.
        const float x = -1.6f + 0.32f * static_cast<float>(i);
        a.Add(mg::Cylinder(0.16f, 0.05f, 12), TRS({x, 2.45f, 0.6f}, {0.0f, 90.0f, 0.0f}), i % 2 ? Color::White() : t.accent);
    }
    a.Add(mg::RoundedBox({3.4f, 0.22f, 0.3f}, 0.05f, 1), TRS({0.0f, 2.6f, 0.6f}), t.accent);
    // The motif on the wall.
    if (t.motif == 1) {
        a.Add(mg::Star(5, 0.36f, 0.2f, 0.06f), TRS({0.0f, 2.05f, 0.93f}, {}, {1.2f, 0.8f, 1.0f}), Palette::Gold);
        for (int i = 0; i < 12; ++i)
            a.Add(mg::Sphere(0.05f, 8, 5), TRS({-1.45f + 0.264f * static_cast<float>(i), 0.32f + 0.08f * std::sin(static_cast<float>(i)), 0.95f}),
                  Color::White());
    } else if (t.motif == 2) {
        for (int i = 0; i < 3; ++i) {
            const float x = -0.8f + 0.8f * static_cast<float>(i);
            a.Add(Cone(0.16f, 0.42f, 10), TRS({x, 1.88f, 0.93f}), Color::FromHex("#FF9A3D"));
            a.Add(Cone(0.09f, 0.26f, 8), TRS({x, 1.9f, 0.9f}), Color::FromHex("#FFE14D"));
        }
        for (int i = 0; i < 9; ++i)
            a.Add(mg::Sphere(0.12f, 8, 5), TRS({-1.4f + 0.35f * static_cast<float>(i), 0.3f, 0.95f}, {}, {1.0f, 0.6f, 0.3f}),
                  Darker(t.wall, 0.15f));
    } else {
        a.Add(Cone(0.16f, 0.45f, 12), TRS({0.0f, 2.2f, 0.93f}, {0.0f, 180.0f, 0.0f}), Color::FromHex("#E9B46A"));
        a.Add(mg::Sphere(0.19f, 12, 7), TRS({0.0f, 2.3f, 0.93f}), Palette::Pink);
    }
    return a.Build();
}

const ArtTheme kThemes[] = {
    {"TruckArt_Default", Color::FromHex("#FFE6F2"), Color::FromHex("#FFF6EC"), Color::FromHex("#4FA8EE"), Color::FromHex("#FF8DB6"), 0},
    {"TruckArt_Queen", Color::FromHex("#FFD6E8"), Color::FromHex("#FFF2F7"), Color::FromHex("#FF8DB6"), Color::FromHex("#FFC633"), 1},
    {"TruckArt_Dragon", Color::FromHex("#D6F5DC"), Color::FromHex("#F4FBEF"), Color::FromHex("#5CC06E"), Color::FromHex("#FF9A3D"), 2},
};

} // namespace

// Checks the three stored ids separately, so an id that is no longer known falls back to the
// default for that part alone.
TruckChoice StoredTruckChoice() {
    TruckChoice c;
    const std::string shape = HyperCasual::Items::GetSelected("truck.shape", c.shape);
    const std::string skin = HyperCasual::Items::GetSelected("truck.skin", c.skin);
    const std::string sign = HyperCasual::Items::GetSelected("truck.sign", c.sign);
    if (Known(TruckShapes(), shape)) c.shape = shape;
    if (Known(TruckSkins(), skin)) c.skin = skin;
    if (Known(TruckSigns(), sign)) c.sign = sign;
    return c;
}

// Built from the table on first use and kept for the program's lifetime, so callers may hold on to
// the reference.
const std::vector<std::string>& TruckShapes() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> v;
        for (const TruckShapeDims& s : kShapes) v.emplace_back(s.id);
        return v;
    }();
    return ids;
}

const std::vector<std::string>& TruckSkins() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> v;
        for (const SkinSpec& s : kSkins) v.emplace_back(s.id);
        return v;
    }();
    return ids;
}

const std::vector<std::string>& TruckSigns() {
    static const std::vector<std::string> ids = {"truck.sign.none", "truck.sign.cone", "truck.sign.star", "truck.sign.heart",
                                                 "truck.sign.snow"};
    return ids;
}

// An unknown id gets the first skin's colour instead of failing.
Color SkinColor(const std::string& skinId) {
    for (const SkinSpec& s : kSkins)
        if (skinId == s.id) return Color::FromHex(s.hex);
    return Color::FromHex(kSkins[0].hex);
}

namespace {

// The truck screen's selectors on the truck: shape and sign objects, the paint of the body
// and the lighter tint of the awnings. The sign mount follows the shape (TruckRig).
void AddTruckSelectors(TruckRig& rig) {
    using namespace HyperCasual::Template;
    eng::GameObject* root = rig.gameObject();
    auto objects = [root](const char* group, const std::vector<TruckRig::Option>& options) {
        auto* selector = root->AddComponent<TruckObjectSelector>();
        selector->_group = group;
        for (const auto& o : options) selector->_options.push_back({o.id, o.object});
    };
    objects("shape", rig.shapes);
    objects("sign", rig.signs);
    auto paints = [root](const std::vector<eng::Ref<eng::MeshRenderer>>& renderers, bool awning) {
        auto* selector = root->AddComponent<TruckSkinSelector>();
        selector->_group = "skin";
        selector->_renderers = renderers;
        // Names, colours and the 8.0 repeat those in TruckRig::Apply. Keep them in step, or the
        // paint will depend on which of the two dressed the truck.
        for (const std::string& id : TruckSkins())
            selector->_options.push_back({id, awning ? Toon("truck.awning." + id, Lighter(SkinColor(id), 0.5f)) : Toon("truck." + id, SkinColor(id), 8.0f)});
    };
    paints(rig.painted, false);
    paints(rig.awnings, true);
}

} // namespace

void TruckRig::Start() {
    // The shape selector starts with every shape off and shows the truck screen's choice
    // once it registers; without a truck screen (or before it knows a choice) the stored
    // choice is shown instead of no truck at all.
    for (const auto& o : shapes)
        if (o.object && o.object->activeSelf()) return;
    Apply(StoredTruckChoice());
}

void TruckRig::LateUpdate() {
    // A new shape from a selector: the sign stands on its roof, the trinket on its counter.
    for (const auto& o : shapes) {
        if (!o.object || !o.object->activeSelf()) continue;
        const eng::Vector3 sign{-0.25f, o.roofHeight, 0.0f};
        // Writes only on a change, so a still truck costs just the comparison. The -0.25 must
        // match the one in Apply, or the sign would jump after a shape is applied.
        if (signMount && signMount->localPosition() != sign) signMount->SetLocalPosition(sign);
        if (trinketMount && trinketMount->localPosition() != o.counterEnd) trinketMount->SetLocalPosition(o.counterEnd);
        return;
    }
}

// Routes an id to skin, shape or sign by its prefix; rfind with position 0 is a plain starts-with
// test. Ids that are not in the lists change nothing.
void TruckRig::Apply(const std::string& id) {
    if (id.rfind("truck.skin.", 0) == 0 && Known(TruckSkins(), id)) {
        const Color paint = SkinColor(id);
        const eng::MaterialHandle body = Toon("truck." + id, paint, 8.0f);
        const eng::MaterialHandle awning = Toon("truck.awning." + id, Lighter(paint, 0.5f));
        // Repaints the bodies of all shapes, hidden ones included, so a later change of shape
        // already shows the right skin.
        for (auto& r : painted)
            if (r) r->materials = {body};
        for (auto& r : awnings)
            if (r) r->materials = {awning};
    } else if (id.rfind("truck.shape.", 0) == 0 && Known(TruckShapes(), id)) {
        // Visits all the shapes so that the old one goes off as the new one comes on. The sign
        // mount moves at once, while the trinket mount waits for LateUpdate.
        for (auto& o : shapes) {
            if (o.object) o.object->SetActive(o.id == id);
            if (o.id == id && signMount) signMount->SetLocalPosition({-0.25f, o.roofHeight, 0.0f});
        }
    } else if (id.rfind("truck.sign.", 0) == 0 && Known(TruckSigns(), id)) {
        // "none" has an object without a mesh, so choosing it simply hides the other signs.
        for (auto& o : signs)
            if (o.object) o.object->SetActive(o.id == id);
    }
}

void TruckRig::Apply(const TruckChoice& choice) {
    Apply(choice.skin);
    Apply(choice.shape);
    Apply(choice.sign);
}

eng::GameObject* BuildFoodTruck(eng::Transform* parent, const TruckChoice& choice) {
    eng::GameObject* root = eng::GameObject::Create("FoodTruck", parent);
    auto* rig = root->AddComponent<TruckRig>();
    MeshNode("Shadow", root->transform(), CachedMesh("shadow.blob", BlobShadowMesh), Soft("soft.shadow"), {0.0f, 0.02f, 0.0f}, {},
             {2.6f, 1.0f, 1.35f});
    for (const TruckShapeDims& s : kShapes) {
        // The table id already starts with "truck.", so a key reads
        // "truck.truck.shape.small.shell". The mesh lambdas refer to static tables, which outlive
        // this call.
        const std::string key = std::string("truck.") + s.id;
        eng::GameObject* shape = Node("Shape_" + Suffix(s.id), root->transform());
        // Left without a material here; Apply fills it in through rig->painted.
        rig->painted.push_back(MeshNode("Body", shape->transform(), CachedMesh(key + ".shell", [&s] { return PaintedShell(s); }),
                                        eng::MaterialHandle{}));
        MeshNode("Trim", shape->transform(), CachedMesh(key + ".trim", [&s] { return Trim(s); }), VertexToon());
        rig->awnings.push_back(MeshNode("Awning", shape->transform(), CachedMesh(key + ".awning", [&s] { return AwningTint(s, false); }),
                                        eng::MaterialHandle{}));
        MeshNode("AwningStripes", shape->transform(), CachedMesh(key + ".stripes", [&s] { return AwningTint(s, true); }), VertexToon());
        if (s.roof == Roof::Dome)
            rig->awnings.push_back(MeshNode("Dome", shape->transform(), CachedMesh(key + ".dome", [&s] { return Dome(s); }),
                                            eng::MaterialHandle{}));
        // The last value is the trinket's place near the counter's left end. For the small truck
        // it is (-0.30, 1.16, -1.11).
        rig->shapes.push_back({s.id, shape, RoofHeight(s), {WindowX(s) - WindowWidth(s) * 0.5f + 0.12f, WindowBottom() + 0.02f, -kWidth * 0.5f - 0.16f}});
    }
    eng::GameObject* mount = Node("SignMount", root->transform());
    rig->signMount = mount->transform();
    for (const std::string& id : TruckSigns()) {
        eng::GameObject* sign = Node("Sign_" + Suffix(id), mount->transform());
        if (Suffix(id) != "none") MeshNode("Sign", sign->transform(), CachedMesh(id, [&id] { return SignMesh(id); }), VertexToon());
        rig->signs.push_back({id, sign});
    }
    // The worn trinket on the serving counter. The gameplay scene's counter carries the
    // trinket selector that steps aside for a gift; here it stays put.
    eng::GameObject* trinkets = Node("TrinketMount", root->transform(), Vector3(0.0f), {180.0f, 0.0f, 0.0f}, Vector3(1.5f));
    // The mount starts at the origin and reaches the counter the first time LateUpdate finds an
    // active shape.
    rig->trinketMount = trinkets->transform();
    auto* trinket = trinkets->AddComponent<HyperCasual::Template::SkinSelector>();
    trinket->_group = "trinket";
    for (const AccessoryObject& o : BuildTrinkets(trinkets->transform())) trinket->_options.push_back({o.id, o.object});
    // Every part is dressed once with the defaults, then with the choice.
    rig->Apply(TruckChoice{});
    // Apply ignores unknown ids, so a bad id in choice leaves the default in place instead of an
    // unpainted body or no shape.
    rig->Apply(choice);
    // Must follow the loops above, because it copies the rig's lists into the selectors as they
    // are now.
    AddTruckSelectors(*rig);
    return root;
}

void RegisterTruckArt() {
    for (const ArtTheme& theme : kThemes) {
        // Points into the static kThemes table, so the stored factory can still use it long after
        // this function returns.
        const ArtTheme* t = &theme;
        eng::Prefabs::Register(theme.name, [t](eng::Transform* parent) {
            eng::GameObject* root = eng::GameObject::Create(t->name, parent);
            MeshNode("Interior", root->transform(), CachedMesh(std::string("truckart.") + t->name, [t] { return InteriorMesh(*t); }),
                     VertexToon());
            // The worn trinket at the counter's left end, facing the player.
            eng::GameObject* trinkets = Node("Trinket", root->transform(), {-0.72f, 0.0f, -0.05f}, {180.0f, 0.0f, 0.0f}, Vector3(0.8f));
            auto* trinket = trinkets->AddComponent<HyperCasual::Template::SkinTrinketSelector>();
            trinket->_group = "trinket";
            for (const AccessoryObject& o : BuildTrinkets(trinkets->transform())) trinket->_options.push_back({o.id, o.object});
            return root;
        });
    }
}

// References by name in table order; they match the names RegisterTruckArt registers because both
// read kThemes.
std::vector<eng::PrefabRef> TruckArtPrefabs() {
    std::vector<eng::PrefabRef> out;
    for (const ArtTheme& t : kThemes) out.emplace_back(t.name);
    return out;
}

} // namespace Tessary::Content::Art
