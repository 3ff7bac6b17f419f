/*
 * Draws a 64 × 64 picture in code for each icon name of the data tables that has no live texture
 * yet, and registers it under that name. RegisterPlaceholderIcons walks the tables and passes
 * their rows to Ensure; where a picture is needed, Draw gets a colour and an inside test from
 * Design and turns them into pixels. Shapes live in a square from −1 to 1 with y up, so row 0 of
 * the pixels is the bottom. The id decides how a picture looks, the icon name only where it is
 * stored.
 */
#include "content/art/placeholder_icons.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/art/art_kit.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "game/data/data.h"
#include "gameplay/icons.h"
#include "template/data/data_files.h"

namespace Tessary::Content::Art {

namespace {

using eng::Color;
using eng::Vector2;
using Inside = std::function<bool(Vector2)>;

constexpr int kSize = 64;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Even-odd test: a ray from p towards +x flips the result at each edge it crosses, so concave
// outlines such as the star work. The two > comparisons also keep the division from running on a
// level edge.
bool InPolygon(const std::vector<Vector2>& poly, Vector2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

bool InCircle(Vector2 p, Vector2 c, float r) { return glm::length(p - c) < r; }

// Signed distance, negative inside; half includes the corner radius. With half 0.72 and r 0.22 the
// point (0.7, 0.7) gives q = (0.2, 0.2), and 0.283 − 0.22 is positive, so the rounded corner
// leaves it out.
bool InRoundRect(Vector2 p, Vector2 half, float r) {
    const Vector2 q = glm::abs(p) - half + Vector2(r);
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r < 0.0f;
}

// Compares r with the distance to the nearest point of the segment; clamping t rounds the ends. a
// and b must differ, or t is 0 / 0.
bool InCapsule(Vector2 p, Vector2 a, Vector2 b, float r) {
    const Vector2 ab = b - a;
    const float t = eng::Mathf::Clamp01(glm::dot(p - a, ab) / glm::dot(ab, ab));
    return glm::length(p - (a + ab * t)) < r;
}

// The silhouette and colour of an item, from the words in its id.
void Design(const std::string& id, Inside& inside, Color& color) {
    // Static, so the lambdas can use the outlines without a capture and after Design has returned.
    static const std::vector<Vector2> star = eng::meshgen::StarOutline(5, 0.92f, 0.42f);
    static const std::vector<Vector2> heart = eng::meshgen::HeartOutline(1.8f, 48);
    color = Color::FromHex("#B59BFF");
    // These are substring tests and the first match wins, so their order matters. Every path must
    // set inside: Draw calls it unchecked, and an empty std::function throws.
    if (Contains(id, "candies.")) {
        if (Contains(id, "bear")) {
            color = Color::FromHex("#FF9A3D");
            inside = [](Vector2 p) {
                return InCircle(p, {0.0f, -0.12f}, 0.62f) || InCircle(p, {-0.5f, 0.5f}, 0.26f) || InCircle(p, {0.5f, 0.5f}, 0.26f);
            };
        } else if (Contains(id, "star")) {
            color = Color::FromHex("#FFC531");
            inside = [](Vector2 p) { return InPolygon(star, p); };
        } else if (Contains(id, "heart")) {
            color = Color::FromHex("#FF4D6D");
            inside = [](Vector2 p) { return InPolygon(heart, p); };
        } else if (Contains(id, "drop") || Contains(id, "flame")) {
            color = Contains(id, "flame") ? Color::FromHex("#FF9A3D") : Color::FromHex("#5B6CFF");
            inside = [](Vector2 p) {
                return InCircle(p, {0.0f, -0.28f}, 0.56f) || InPolygon({{-0.5f, -0.12f}, {0.5f, -0.12f}, {0.0f, 0.92f}}, p);
            };
        } else if (Contains(id, "cube")) {
            color = Color::FromHex("#3EE0A1");
            inside = [](Vector2 p) { return InRoundRect(p, {0.72f, 0.72f}, 0.22f); };
        } else if (Contains(id, "ring")) {
            color = Color::FromHex("#A45BFF");
            inside = [](Vector2 p) { return InCircle(p, {}, 0.86f) && !InCircle(p, {}, 0.4f); };
        } else if (Contains(id, "worm")) {
            color = Color::FromHex("#49D37A");
            inside = [](Vector2 p) { return InCapsule(p, {-0.6f, -0.35f}, {0.6f, 0.35f}, 0.3f); };
        } else if (Contains(id, "jewel")) {
            color = Color::FromHex("#53D8FF");
            inside = [](Vector2 p) { return InPolygon({{0.0f, -0.9f}, {0.8f, 0.15f}, {0.5f, 0.6f}, {-0.5f, 0.6f}, {-0.8f, 0.15f}}, p); };
        } else {
            color = Contains(id, "swirl") ? Color::FromHex("#FF8DB6") : Color::FromHex("#FF5C93");
            // An ellipse tilted by about 30 degrees, with half axes √0.74 ≈ 0.86 and √0.3 ≈ 0.55.
            inside = [](Vector2 p) {
                const Vector2 r(p.x * 0.87f + p.y * 0.5f, -p.x * 0.5f + p.y * 0.87f);
                return (r.x * r.x) / 0.74f + (r.y * r.y) / 0.3f < 1.0f;
            };
        }
    } else if (Contains(id, "bottles.")) {
        color = Contains(id, "bonus.") ? Color::FromHex("#FFC531") : Contains(id, "special.") ? Color::FromHex("#FF8DB6")
                                                                                                : Color::FromHex("#7FD1F5");
        inside = [](Vector2 p) {
            return InRoundRect(p - Vector2(0.0f, -0.28f), {0.52f, 0.6f}, 0.3f) || InRoundRect(p - Vector2(0.0f, 0.48f), {0.2f, 0.3f}, 0.06f) ||
                   InRoundRect(p - Vector2(0.0f, 0.8f), {0.28f, 0.1f}, 0.05f);
        };
    } else if (Contains(id, "stencil")) {
        color = Color::FromHex("#28C4D8");
        // Scaling p up by 1.5 shrinks the star hole to two thirds of its size.
        inside = [](Vector2 p) { return InRoundRect(p, {0.8f, 0.8f}, 0.24f) && !InPolygon(star, p * 1.5f); };
    } else {
        if (Contains(id, "truck")) color = Color::FromHex("#4FA8EE");
        else if (Contains(id, "customize")) color = Color::FromHex("#FF8DB6");
        inside = [](Vector2 p) { return InRoundRect(p, {0.8f, 0.8f}, 0.3f); };
    }
}

eng::TextureHandle Draw(eng::Renderer& r, const std::string& id) {
    Inside inside;
    Color color;
    Design(id, inside, color);
    // The silhouette at 2 × 2 samples per pixel, tested once per sample.
    constexpr int kSamples = kSize * 2;
    constexpr int kRimSamples = 5; // rim width, in samples
    std::vector<uint8_t> mask(kSamples * kSamples, 0);
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
            const Vector2 p((static_cast<float>(sx) + 0.5f) / kSamples * 2.0f - 1.0f, (static_cast<float>(sy) + 0.5f) / kSamples * 2.0f - 1.0f);
            // The factor 1.06 shrinks the shape a little to leave a margin: an outline point at
            // 0.92 lands at about 0.87 of the half width.
            mask[static_cast<size_t>(sy * kSamples + sx)] = inside(p * 1.06f) ? 1 : 0;
        }
    auto at = [&mask](int sx, int sy) {
        // Beyond the picture counts as outside, so a shape that touches the border still gets its
        // rim there.
        if (sx < 0 || sy < 0 || sx >= kSamples || sy >= kSamples) return false;
        return mask[static_cast<size_t>(sy * kSamples + sx)] != 0;
    };
    std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
    const Color rim = Darker(color, 0.35f);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float cover = 0.0f, edge = 0.0f;
            for (int s = 0; s < 4; ++s) {
                const int sx = x * 2 + (s & 1), sy = y * 2 + (s >> 1);
                if (!at(sx, sy)) continue;
                cover += 0.25f;
                // A covered sample belongs to the rim if a step of 5 samples (2.5 pixels) along
                // either axis leaves the shape. Edge grows only together with cover, so edge /
                // cover stays within 0 to 1: 3 covered samples with 2 on the rim give alpha 0.75
                // and a two-thirds rim blend.
                if (!at(sx + kRimSamples, sy) || !at(sx - kRimSamples, sy) || !at(sx, sy + kRimSamples) || !at(sx, sy - kRimSamples))
                    edge += 0.25f;
            }
            if (cover <= 0.0f) continue;
            const Vector2 centre((static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f, (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f);
            // Lit from the upper left, a white highlight spot, a darker rim.
            const float light = eng::Mathf::Clamp(0.92f + 0.22f * (-centre.x * 0.5f + centre.y * 0.7f), 0.7f, 1.15f);
            // Light can reach 1.15, so the channels are capped at 1 to keep the byte conversion
            // below in range.
            Color c(std::min(1.0f, color.r * light), std::min(1.0f, color.g * light), std::min(1.0f, color.b * light), 1.0f);
            if (glm::length(centre - Vector2(-0.32f, 0.36f)) < 0.16f) c = Lighter(c, 0.7f);
            if (edge > 0.0f) c = Color::Lerp(c, rim, edge / cover);
            uint8_t* px = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
            px[0] = static_cast<uint8_t>(c.r * 255.0f + 0.5f);
            px[1] = static_cast<uint8_t>(c.g * 255.0f + 0.5f);
            px[2] = static_cast<uint8_t>(c.b * 255.0f + 0.5f);
            px[3] = static_cast<uint8_t>(cover * 255.0f + 0.5f);
        }
    return r.CreateTexture({.width = kSize, .height = kSize, .name = "icon:" + id, .keepPixels = false}, pixels.data());
}

// Rows may share an icon name: the first one draws it and later ones find it registered. A
// registered icon whose texture is no longer valid on this renderer is drawn again.
void Ensure(eng::Renderer& r, const std::string& icon, const std::string& id) {
    if (icon.empty()) return;
    if (HyperCasual::Gameplay::Icons::Has(icon) && r.IsValid(HyperCasual::Gameplay::Icons::Get(icon).texture)) return;
    const eng::TextureHandle tex = Draw(r, id);
    HyperCasual::Gameplay::Icons::Register(icon, {.texture = tex, .size = {static_cast<float>(kSize), static_cast<float>(kSize)}});
}

} // namespace

void RegisterPlaceholderIcons() {
    eng::Renderer* r = eng::RenderSystem::renderer();
    if (!r) return;
    using HyperCasual::Glacimel::Data;
    // One try covers all four tables, so a throw also skips those after it: if Candies() throws,
    // the bottle icons stay registered, but stencils and items get none in this call.
    try {
        for (const auto& b : Data::Bottles()) Ensure(*r, b.Icon, b.Id);
        for (const auto& c : Data::Candies()) Ensure(*r, c.Icon, c.Id);
        for (const auto& s : Data::Stencil()) Ensure(*r, s.Icon, s.Id);
        for (const auto& i : HyperCasual::Template::DataFiles::Items()) Ensure(*r, i.Icon, i.Id);
    } catch (const std::exception& e) {
        // The tables are validated at start; a broken one only loses its placeholders here.
        eng::Debug::LogWarning(std::string("Placeholder icons: ") + e.what());
    }
}

} // namespace Tessary::Content::Art
