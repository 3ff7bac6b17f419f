/*
 * Draws the menu icons in code and hands them to the gameplay icon registry. For each pixel, Draw
 * picks a shape function that combines signed distances into a silhouette and an inner detail, and
 * RasterMenuIcon turns those two distances into alpha and grey. RegisterMenuIcons uploads the
 * result under the name from MenuIconName. MakeMenuIcon only looks a sprite up by that same name
 * and draws nothing itself, so registration has to come first.
 */
#include "content/art/menu_icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "gameplay/icons.h"

namespace Tessary::Content::Art {

namespace {

using eng::Vector2;

constexpr int kSize = 128;
// Points are divided by this before drawing and distances multiplied by it afterwards, so a shape
// edge at 0.98 lands at 0.882 of the square.
constexpr float kFill = 0.9f;
constexpr float kPi = 3.14159265f;

// Signed distances in the icon's unit square (−1..1, y up): negative inside.
float Circle(Vector2 p, Vector2 c, float r) { return glm::length(p - c) - r; }

// half already includes the rounding: the box is shrunk by r and then grown back, so r rounds the
// corners without making the box larger. With half 0.8 and r 0.16, the side still lies at 0.8.
float Box(Vector2 p, Vector2 c, Vector2 half, float r) {
    const Vector2 q = glm::abs(p - c) - half + Vector2(r);
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float Capsule(Vector2 p, Vector2 a, Vector2 b, float r) {
    const Vector2 ab = b - a;
    // Clamping the projection to the segment gives the round ends. The ends must differ, since a
    // zero-length segment divides by zero.
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) - r;
}

// Any simple polygon: distance to the nearest edge, negative inside (even-odd).
float Polygon(Vector2 p, const std::vector<Vector2>& v) {
    // Squared distances are compared through the loop, so one square root at the end is enough.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const Vector2 e = v[j] - v[i], w = p - v[i];
        const Vector2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // The sign flips for each edge that crosses the point's height on one side of it. The
        // pairing of >= with < counts a corner shared by two edges once, and both windings work.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Min joins, max intersects, and max with a negated distance subtracts b from a. The zero edge
// stays right, though farther away the value may only be a bound on the distance.
float Union(float a, float b) { return std::min(a, b); }
float Cut(float a, float b) { return std::max(a, -b); }
float Both(float a, float b) { return std::max(a, b); }

std::vector<Vector2> Star(Vector2 c, float outer, float inner) {
    std::vector<Vector2> v;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up and steps 36 degrees, so even points are the tips and odd ones the
        // notches between them.
        const float a = kPi * 0.5f + static_cast<float>(i) * kPi / 5.0f;
        const float r = (i % 2 == 0) ? outer : inner;
        v.push_back(c + Vector2(std::cos(a), std::sin(a)) * r);
    }
    return v;
}

// An icon: its whole shape, and the darker detail inside it.
struct Shape {
    // Decides the alpha alone, so detail that lies outside it stays invisible.
    float base;
    // A huge value such as 1e9 means there is no detail.
    float detail;
};

Shape TShirt(Vector2 p) {
    static const std::vector<Vector2> shirt = {{-0.32f, 0.66f}, {-0.8f, 0.46f},  {-0.98f, 0.04f}, {-0.66f, -0.1f},
                                               {-0.52f, 0.16f}, {-0.52f, -0.82f}, {0.52f, -0.82f},  {0.52f, 0.16f},
                                               {0.66f, -0.1f},  {0.98f, 0.04f},  {0.8f, 0.46f},   {0.32f, 0.66f}};
    // Subtracting 0.04 swells the outline and rounds its corners. The neck is cut afterwards, so
    // it keeps its exact radius.
    const float body = Cut(Polygon(p, shirt) - 0.04f, Circle(p, {0.0f, 0.72f}, 0.28f));
    return {body, Both(body, Box(p, {0.0f, -0.14f}, {1.0f, 0.1f}, 0.0f))};
}

Shape Truck(Vector2 p) {
    const Vector2 wheels[2] = {{-0.46f, -0.44f}, {0.5f, -0.44f}};
    float body = Union(Box(p, {-0.16f, 0.08f}, {0.66f, 0.4f}, 0.1f), Box(p, {0.62f, -0.04f}, {0.3f, 0.28f}, 0.12f));
    // The arch is cut before its wheel is added, or the cut would remove the wheel too. Radii 0.3
    // and 0.21 leave a clear gap of 0.09.
    for (Vector2 w : wheels) body = Union(Cut(body, Circle(p, w, 0.3f)), Circle(p, w, 0.21f));
    float detail = Union(Box(p, {0.68f, 0.08f}, {0.15f, 0.1f}, 0.04f), Both(body, Box(p, {-0.16f, 0.36f}, {0.66f, 0.07f}, 0.0f)));
    for (Vector2 w : wheels) detail = Union(detail, Circle(p, w, 0.08f));
    return {body, detail};
}

Shape Calendar(Vector2 p) {
    const float page = Box(p, {0.0f, -0.08f}, {0.8f, 0.76f}, 0.16f);
    const float rings = Union(Capsule(p, {-0.4f, 0.55f}, {-0.4f, 0.9f}, 0.09f), Capsule(p, {0.4f, 0.55f}, {0.4f, 0.9f}, 0.09f));
    // The strip above y = 0.4 is darkened. Adding 0.05 thins the rings from radius 0.09 to 0.04,
    // so just their cores stay white within the strip.
    return {Union(page, rings), Cut(Both(page, 0.4f - p.y), rings + 0.05f)};
}

Shape Trophy(Vector2 p) {
    const float bowl = Both(Circle(p, {0.0f, 0.42f}, 0.52f), p.y - 0.78f);
    float handles = 1e9f;
    // Taking the absolute value of the circle's distance turns it into a ring, here from radius
    // 0.15 to 0.29. The 1e9 start is neutral for Union.
    for (float side : {-1.0f, 1.0f}) handles = Union(handles, std::abs(Circle(p, {0.5f * side, 0.46f}, 0.22f)) - 0.07f);
    const float stem = Box(p, {0.0f, -0.24f}, {0.1f, 0.24f}, 0.0f);
    const float foot = Box(p, {0.0f, -0.62f}, {0.44f, 0.13f}, 0.06f);
    const float base = Union(Union(bowl, handles), Union(stem, foot));
    static const std::vector<Vector2> star = Star({0.0f, 0.42f}, 0.26f, 0.11f);
    return {base, Polygon(p, star)};
}

Shape Gallery(Vector2 p) {
    const float frame = Box(p, {0.0f, 0.0f}, {0.86f, 0.72f}, 0.12f);
    const float picture = Box(p, {0.0f, 0.0f}, {0.68f, 0.54f}, 0.04f);
    const float hill = Both(Circle(p, {-0.2f, -1.0f}, 0.9f), picture);
    const float farHill = Both(Circle(p, {0.5f, -1.05f}, 0.8f), picture);
    const float sun = Circle(p, {0.36f, 0.22f}, 0.15f);
    // The far hill is darkened only where the near one does not cover it, which keeps the two
    // apart. The sky stays transparent.
    return {Union(Cut(frame, picture), Union(Union(hill, farHill), sun)), Cut(farHill, hill)};
}

Shape Gear(Vector2 p) {
    const float r = glm::length(p);
    const float tooth = kPi / 4.0f;
    const float a = std::atan2(p.y, p.x) + tooth * 0.5f;
    // Folds the angle into one 45 degree sector and measures from its middle: 50 degrees becomes
    // 72.5, then 27.5, then 5. Multiplying by r makes it an arc length, so teeth do not fan out
    // towards the rim.
    const float arc = std::abs(a - tooth * std::floor(a / tooth) - tooth * 0.5f) * r; // to the nearest tooth's centre line
    const float teeth = Both(r - 0.92f, arc - 0.17f);
    const float gear = Cut(Union(Circle(p, {}, 0.66f), teeth), Circle(p, {}, 0.26f));
    return {gear, Both(gear, std::abs(r - 0.4f) - 0.07f)};
}

Shape Video(Vector2 p) {
    const float screen = Box(p, {0.0f, 0.0f}, {0.9f, 0.62f}, 0.24f);
    static const std::vector<Vector2> triangle = {{-0.22f, 0.34f}, {-0.22f, -0.34f}, {0.36f, 0.0f}};
    const float play = Polygon(p, triangle) - 0.03f;
    return {Cut(screen, play), 1e9f};
}

Shape Close(Vector2 p) {
    const float bars = Union(Capsule(p, {-0.56f, -0.56f}, {0.56f, 0.56f}, 0.17f), Capsule(p, {-0.56f, 0.56f}, {0.56f, -0.56f}, 0.17f));
    return {bars, 1e9f};
}

Shape Draw(MenuIcon icon, Vector2 p) {
    switch (icon) {
    case MenuIcon::Customize: return TShirt(p);
    case MenuIcon::Truck: return Truck(p);
    case MenuIcon::Daily: return Calendar(p);
    case MenuIcon::Goals: return Trophy(p);
    case MenuIcon::Gallery: return Gallery(p);
    case MenuIcon::Settings: return Gear(p);
    case MenuIcon::Video: return Video(p);
    case MenuIcon::Close: return Close(p);
    }
    return {1e9f, 1e9f};
}

} // namespace

eng::Image RasterMenuIcon(MenuIcon icon, int size) {
    eng::Image out;
    out.width = out.height = size;
    out.pixels.assign(static_cast<size_t>(size * size * 4), 0);
    const float pixel = 2.0f / static_cast<float>(size); // one pixel in the unit square: the antialiasing width
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The shapes fill 0.9 of the square: a margin keeps the edge texels clear.
            const Vector2 p((x + 0.5f) * pixel - 1.0f, (y + 0.5f) * pixel - 1.0f);
            const Shape s = Draw(icon, p / kFill);
            // The distance is scaled back to the square and counted in pixels: an edge through the
            // pixel centre gives 0.5, and half a pixel inside gives full cover.
            const float cover = std::clamp(0.5f - s.base * kFill / pixel, 0.0f, 1.0f);
            const float detail = std::clamp(0.5f - s.detail * kFill / pixel, 0.0f, 1.0f);
            const float grey = 1.0f - 0.2f * detail;
            uint8_t* px = &out.pixels[static_cast<size_t>((y * size + x) * 4)];
            // Colour is written even where alpha is 0, so blending neighbouring texels at the rim
            // does not pull in black from the cleared buffer.
            px[0] = px[1] = px[2] = static_cast<uint8_t>(grey * 255.0f + 0.5f);
            px[3] = static_cast<uint8_t>(cover * 255.0f + 0.5f);
        }
    return out;
}

namespace {

// RegisterMenuIcons walks this list. A new icon needs an entry here as well as cases in Draw and
// MenuIconName, whose fallbacks are an empty picture and the close icon's name.
constexpr std::array kIcons = {MenuIcon::Customize, MenuIcon::Truck, MenuIcon::Daily, MenuIcon::Goals,
                               MenuIcon::Gallery,   MenuIcon::Settings, MenuIcon::Video, MenuIcon::Close};

} // namespace

std::string MenuIconName(MenuIcon icon) {
    switch (icon) {
    case MenuIcon::Customize: return "icon.customize";
    case MenuIcon::Truck: return "icon.truck";
    case MenuIcon::Daily: return "icon.daily";
    case MenuIcon::Goals: return "icon.goals";
    case MenuIcon::Gallery: return "icon.gallery";
    case MenuIcon::Settings: return "icon.settings";
    case MenuIcon::Video: return "icon.video";
    case MenuIcon::Close: return "icon.close";
    }
    return "icon.close";
}

void RegisterMenuIcons() {
    using HyperCasual::Gameplay::Icons;
    eng::Renderer* r = eng::RenderSystem::renderer();
    if (!r) r = eng::Renderer::Current();
    if (!r) return;
    for (MenuIcon icon : kIcons) {
        const std::string name = MenuIconName(icon);
        // The name alone is not enough: an entry whose texture is no longer valid on this renderer
        // is drawn and registered again.
        if (Icons::Has(name) && r->IsValid(Icons::Get(name).texture)) continue;
        const eng::Image img = RasterMenuIcon(icon, kSize);
        const eng::TextureHandle tex = r->CreateTexture({.width = kSize, .height = kSize, .name = name, .keepPixels = false}, img.pixels.data());
        Icons::Register(name, {.texture = tex, .size = {static_cast<float>(kSize), static_cast<float>(kSize)}});
    }
}

eng::ui::Image* MakeMenuIcon(eng::Transform* parent, MenuIcon icon, float size) {
    eng::GameObject* go = eng::GameObject::Create<eng::ui::RectTransform>("Icon", parent);
    eng::ui::RectTransform::Of(go->transform())->SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {size, size});
    auto* image = go->AddComponent<eng::ui::Image>();
    image->sprite = HyperCasual::Gameplay::Icons::Get(MenuIconName(icon));
    // Lets pointer hits pass through to whatever control the icon decorates.
    image->raycastTarget = false;
    return image;
}

} // namespace Tessary::Content::Art
