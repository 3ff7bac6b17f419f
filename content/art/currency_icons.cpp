/*
 * Draws a coin and a gem on the CPU and registers them as icons. RegisterCurrencyIcons passes a
 * name and a colour function to Ensure, which skips icons that still have a valid texture and
 * otherwise has Draw sample the function into a 64 × 64 texture.
 */
#include "content/art/currency_icons.h"

#include <cmath>
#include <functional>
#include <vector>

#include "content/art/art_kit.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "gameplay/icons.h"

namespace Tessary::Content::Art {

namespace {

using eng::Color;
using eng::Vector2;

constexpr int kSize = 64;

// The colour at a point of the unit square (−1..1, y up); alpha 0 outside the shape.
using Paint = std::function<Color(Vector2)>;

eng::TextureHandle Draw(eng::Renderer& r, const char* name, const Paint& paint) {
    std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // 2 × 2 samples per pixel for smooth edges.
            float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int s = 0; s < 4; ++s) {
                // The low bit of s picks the column and the high bit the row, a quarter and three
                // quarters into the pixel. Row 0 maps to y near −1, so the picture's first row is
                // its bottom.
                const Vector2 p((x + 0.25f + 0.5f * (s & 1)) / kSize * 2.0f - 1.0f, (y + 0.25f + 0.5f * (s >> 1)) / kSize * 2.0f - 1.0f);
                const Color c = paint(p);
                // Colours are weighted by alpha, so clear samples do not darken the edge.
                acc[0] += c.r * c.a;
                acc[1] += c.g * c.a;
                acc[2] += c.b * c.a;
                acc[3] += c.a;
            }
            uint8_t* px = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
            const float a = acc[3] / 4.0f;
            // Dividing by the summed alpha undoes the weighting. With two of four samples covered,
            // alpha becomes 128 while the colour stays that of the shape. A pixel without coverage
            // skips the division by zero.
            for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(a > 0.0f ? std::min(1.0f, acc[k] / acc[3]) * 255.0f + 0.5f : 0.0f);
            px[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
        }
    return r.CreateTexture({.width = kSize, .height = kSize, .name = name, .keepPixels = false}, pixels.data());
}

// The first test that matches wins, so the tests run from the outside in. The highlight comes
// before the inner ring and therefore covers part of it.
Color Coin(Vector2 p) {
    const float d = glm::length(p);
    if (d > 0.92f) return Color::Clear();
    if (d > 0.76f) return Palette::GoldRim;
    if (glm::length(p - Vector2(-0.3f, 0.32f)) < 0.18f) return Lighter(Palette::Gold, 0.6f);
    if (d > 0.5f && d < 0.58f) return Darker(Palette::Gold, 0.12f);
    return Palette::Gold;
}

Color Gem(Vector2 p) {
    // A cut gem: a flat top (the table) over a point, with lighter and darker facets.
    const Color gem = Color::FromHex("#53D8FF"), rim = Color::FromHex("#2A8FD6");
    const float top = 0.45f, bottom = -0.88f, halfWidth = 0.9f;
    if (p.y > top || p.y < bottom) return Color::Clear();
    // Both halves meet at y = 0.1 with a half width of 0.9; it shrinks to 0.62 at the top and to 0
    // at the point.
    const float w = p.y > 0.1f ? halfWidth - (p.y - 0.1f) * 0.8f : halfWidth * (p.y - bottom) / (0.1f - bottom);
    if (std::abs(p.x) > w) return Color::Clear();
    if (std::abs(p.x) > w - 0.12f || p.y > top - 0.1f) return rim;
    if (p.y > 0.1f) return Lighter(gem, 0.45f);
    return p.x < 0.0f ? gem : Darker(gem, 0.15f);
}

void Ensure(eng::Renderer& r, const char* name, const Paint& paint) {
    using HyperCasual::Gameplay::Icons;
    if (Icons::Has(name) && r.IsValid(Icons::Get(name).texture)) return;
    Icons::Register(name, {.texture = Draw(r, name, paint), .size = {static_cast<float>(kSize), static_cast<float>(kSize)}});
}

} // namespace

void RegisterCurrencyIcons() {
    eng::Renderer* r = eng::RenderSystem::renderer();
    if (!r) return;
    Ensure(*r, "icon.coins", Coin);
    Ensure(*r, "icon.gems", Gem);
}

} // namespace Tessary::Content::Art
