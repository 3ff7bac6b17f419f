// The stencil pictures, drawn here: strips that wrap once around a bottle's body, four
// motifs across, each a flat shape with a darker rim so it reads on clear glass and on
// frost. Registered by texture name ("tex.stencil.<name>") per renderer.
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "content/art/art_kit.h"
#include "content/stages/stage_builders.h"
#include "engine/render/meshgen/meshgen.h"
#include "engine/render/scene/scene_render.h"
#include "game/stages/stencil/stencil_textures.h"

namespace Tessary::Content::Stages {

using eng::Color;
using eng::Vector2;

namespace {

constexpr int kTile = 128;   // pixels per motif, square
constexpr int kRepeats = 4;  // motifs around the bottle
constexpr int kRows = kTile; // the strip is one motif high

// Paint at a point of one tile (x, y in −1..1): its colour, alpha 0 for none.
using Motif = std::function<Color(Vector2)>;

// An even-odd test: a ray from p towards +x flips the result at each edge it crosses, so the
// winding of the outline does not matter. The strict > on both ends gives a vertex shared by two
// edges to one side consistently and skips horizontal edges, which would otherwise divide by zero.
// An empty outline gives false.
bool InPolygon(std::span<const Vector2> poly, Vector2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

const Color kNone(0.0f, 0.0f, 0.0f, 0.0f);

// A shape in colour c with a rim: inside(p) tested at p and at points around it.
Color Rimmed(const std::function<bool(Vector2)>& inside, Vector2 p, Color c) {
    // The rim is cut out of the shape, not added round it: p itself must be inside, and turns dark
    // when one of eight points 0.07 away, 45° apart, falls outside.
    if (!inside(p)) return kNone;
    constexpr float kRim = 0.07f;
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 0.785398f;
        if (!inside(p + Vector2(std::cos(a), std::sin(a)) * kRim)) return Art::Darker(c, 0.3f);
    }
    return c;
}

// The outlines are built on the first call and kept, because Paint calls a motif 65,536 times per
// strip (128 × 128 pixels, four samples each). The big star is tried first, so it wins wherever
// both could paint.
Color Stars(Vector2 p) {
    static const std::vector<Vector2> big = eng::meshgen::StarOutline(5, 0.62f, 0.28f);
    static const std::vector<Vector2> small = eng::meshgen::StarOutline(5, 0.26f, 0.12f);
    Color c = Rimmed([](Vector2 q) { return InPolygon(big, q - Vector2(-0.18f, -0.12f)); }, p, Color::FromHex("#FFC531"));
    if (c.a > 0.0f) return c;
    return Rimmed([](Vector2 q) { return InPolygon(small, q - Vector2(0.6f, 0.58f)); }, p, Color::FromHex("#FFE14D"));
}

Color Hearts(Vector2 p) {
    static const std::vector<Vector2> heart = eng::meshgen::HeartOutline(1.3f, 48);
    static const std::vector<Vector2> tiny = eng::meshgen::HeartOutline(0.5f, 32);
    Color c = Rimmed([](Vector2 q) { return InPolygon(heart, q - Vector2(-0.1f, -0.1f)); }, p, Color::FromHex("#FF5C93"));
    if (c.a > 0.0f) return c;
    return Rimmed([](Vector2 q) { return InPolygon(tiny, q - Vector2(0.62f, 0.62f)); }, p, Color::FromHex("#FF8DB6"));
}

Color Dots(Vector2 p) {
    const Color colours[] = {Color::FromHex("#FF8DB6"), Color::FromHex("#74DDBB"), Color::FromHex("#FFD457"),
                             Color::FromHex("#B59BFF")};
    const Vector2 centres[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        const Vector2 c = centres[i];
        const Color col = Rimmed([c](Vector2 q) { return glm::length(q - c) < 0.3f; }, p, colours[i]);
        if (col.a > 0.0f) return col;
    }
    return kNone;
}

Color Stripes(Vector2 p) {
    // Diagonal bands that continue from tile to tile (the period divides the tile).
    const float s = p.x + p.y;
    // Subtracting the floor keeps f in 0..1 for negative s as well. At s = −0.5 the product is
    // −0.75 and its floor −1, so f = 0.25: inside the band and clear of its dark edges, hence the
    // lighter colour.
    const float f = s * 1.5f - std::floor(s * 1.5f);
    if (f < 0.42f) return f < 0.06f || f > 0.36f ? Color::FromHex("#1FA6B8") : Color::FromHex("#28C4D8");
    return kNone;
}

Color Snowflakes(Vector2 p) {
    auto inside = [](Vector2 q) {
        const float r = glm::length(q);
        if (r > 0.82f) return false;
        // The angle is folded into one 60° wedge centred on an arm, so the tests below describe a
        // single arm and hold for all six. A full turn is added first because atan2 can be
        // negative and fmod keeps that sign. Straight up, a = π/2 folds to 0, so an arm points
        // that way.
        const float a = std::atan2(q.y, q.x);
        // Six arms, each with a pair of ticks.
        const float sector = std::fmod(a + 6.2831853f, 1.0471976f) - 0.5235988f;
        const Vector2 local(r * std::cos(sector), r * std::sin(sector));
        const bool arm = std::abs(local.y) < 0.07f;
        // The absolute y mirrors the tick, so one test yields both of the pair.
        const Vector2 t(local.x - 0.5f, std::abs(local.y));
        const bool tick = std::abs(t.y - t.x * 0.8f) < 0.06f && t.x > 0.0f && t.x < 0.2f;
        return arm || tick || r < 0.14f;
    };
    return Rimmed(inside, p, Color::FromHex("#E6F6FF"));
}

Color Smiles(Vector2 p) {
    const Color face = Rimmed([](Vector2 q) { return glm::length(q) < 0.7f; }, p, Color::FromHex("#FFD457"));
    if (face.a <= 0.0f) return kNone;
    const Color ink = Color::FromHex("#3A2C4A");
    if (glm::length(p - Vector2(-0.24f, 0.2f)) < 0.1f || glm::length(p - Vector2(0.24f, 0.2f)) < 0.1f) return ink;
    const float r = glm::length(p - Vector2(0.0f, 0.05f));
    // The mouth is the part of a ring of radius 0.38 lying below y = −0.05; without the height
    // test it would be a full circle.
    if (p.y < -0.05f && std::abs(r - 0.38f) < 0.06f) return ink;
    return face;
}

Color Zigzag(Vector2 p) {
    // A band that zigzags across, joining up with the neighbouring tiles.
    const float x = p.x * 2.0f;
    // x is wrapped into −1..1 and its absolute value makes a triangle wave, scaled to −0.45..0.45.
    // At p.x = 0 the wave is at −0.45; at p.x = 0.5, x = 1 wraps to −1 and gives 0.45.
    const float wave = std::abs(x - 2.0f * std::floor((x + 1.0f) * 0.5f)) * 0.9f - 0.45f;
    const float d = std::abs(p.y - wave);
    if (d < 0.16f) return d > 0.11f ? Color::FromHex("#8C6BE8") : Color::FromHex("#B59BFF");
    return kNone;
}

Color Crowns(Vector2 p) {
    static const std::vector<Vector2> crown{{-0.7f, -0.5f}, {0.7f, -0.5f}, {0.75f, 0.45f}, {0.38f, 0.05f},
                                            {0.0f, 0.6f},   {-0.38f, 0.05f}, {-0.75f, 0.45f}};
    if (glm::length(p - Vector2(0.0f, 0.72f)) < 0.1f) return Color::FromHex("#FF5C93");
    return Rimmed([](Vector2 q) { return InPolygon(crown, q); }, p, Color::FromHex("#FFC531"));
}

Color Flames(Vector2 p) {
    auto flame = [](Vector2 q, float s) {
        q /= s;
        // A drop pointing up with a wavy tip.
        const bool body = glm::length(q - Vector2(0.0f, -0.3f)) < 0.45f;
        // The half-width falls in a straight line from 0.45 at y = −0.3 to 0 at y = 0.75, while
        // the sine sways the centre line.
        const bool tip = q.y > -0.3f && q.y < 0.75f && std::abs(q.x + 0.12f * std::sin(q.y * 5.0f)) < 0.45f * (0.75f - q.y) / 1.05f;
        return body || tip;
    };
    Color c = Rimmed([&](Vector2 q) { return flame(q, 1.0f); }, p, Color::FromHex("#FF9A3D"));
    if (c.a <= 0.0f) return kNone;
    // The bright core is the same shape at half size, tried only where the outer flame has paint,
    // so it cannot spill past it.
    if (flame(p - Vector2(0.0f, -0.12f), 0.5f)) return Color::FromHex("#FFE14D");
    return c;
}

struct StencilArt {
    const char* texture;
    Motif motif;
};

const StencilArt kArt[] = {
    {"tex.stencil.star", Stars},           {"tex.stencil.heart", Hearts},   {"tex.stencil.dots", Dots},
    {"tex.stencil.stripes", Stripes},      {"tex.stencil.snowflake", Snowflakes}, {"tex.stencil.smile", Smiles},
    {"tex.stencil.zigzag", Zigzag},        {"tex.stencil.special.queen", Crowns}, {"tex.stencil.special.dragon", Flames},
};

// The strip's RGBA8 pixels.
std::vector<uint8_t> Paint(const StencilArt& art) {
    constexpr int kWidth = kTile * kRepeats;
    std::vector<uint8_t> px(static_cast<size_t>(kWidth * kRows * 4), 0);
    std::vector<Color> tile(static_cast<size_t>(kTile * kTile));
    // One tile at 2 × 2 samples a pixel, repeated across.
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            Color sum(0.0f, 0.0f, 0.0f, 0.0f);
            for (int s = 0; s < 4; ++s) {
                const Vector2 p((static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s & 1)) / kTile * 2.0f - 1.0f,
                                (static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s >> 1)) / kTile * 2.0f - 1.0f);
                const Color c = art.motif(p * 1.08f);
                // Colours are summed weighted by alpha, so the black of empty samples does not
                // darken the edges. Dividing by the summed alpha restores the colour: with two of
                // four samples opaque, sum.a = 2 gives the full colour at alpha 0.5.
                sum = Color(sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a);
            }
            tile[static_cast<size_t>(y * kTile + x)] =
                sum.a > 0.0f ? Color(sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a * 0.25f) : kNone;
        }
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Color c = tile[static_cast<size_t>(y * kTile + x % kTile)];
            uint8_t* o = &px[static_cast<size_t>((y * kWidth + x) * 4)];
            // Adding 0.5 rounds to nearest: 1.0 becomes 255.5 and truncates to 255. Channels must
            // stay within 0..1 to fit the byte.
            o[0] = static_cast<uint8_t>(c.r * 255.0f + 0.5f);
            o[1] = static_cast<uint8_t>(c.g * 255.0f + 0.5f);
            o[2] = static_cast<uint8_t>(c.b * 255.0f + 0.5f);
            o[3] = static_cast<uint8_t>(c.a * 255.0f + 0.5f);
        }
    return px;
}

} // namespace

void RegisterStencilArt() {
    eng::Renderer* r = eng::RenderSystem::renderer();
    if (!r) return;
    using HyperCasual::Glacimel::StencilTextures;
    // Only names that are unregistered, or whose texture is not valid in the current renderer, are
    // painted, so repeated calls cost little. The pointers stay good because kArt is a static
    // array.
    std::vector<const StencilArt*> missing;
    for (const StencilArt& art : kArt)
        if (!StencilTextures::Has(art.texture) || !r->IsValid(StencilTextures::Get(art.texture))) missing.push_back(&art);
    // Headless nothing is drawn: the strips stay blank.
    std::vector<std::vector<uint8_t>> pixels(missing.size());
    // Each job writes only its own element of a vector sized beforehand, so the jobs need no lock
    // among themselves. All must be finished when this returns, as the loop below reads the
    // pixels.
    if (!r->headless()) Art::PaintInParallel(missing.size(), [&](size_t i) { pixels[i] = Paint(*missing[i]); });
    for (size_t i = 0; i < missing.size(); ++i)
        StencilTextures::Register(missing[i]->texture,
                                  r->CreateTexture({.width = kTile * kRepeats, .height = kRows, .wrap = eng::WrapMode::Repeat,
                                                    .name = missing[i]->texture, .keepPixels = false},
                                                   pixels[i].empty() ? nullptr : pixels[i].data()));
}

} // namespace Tessary::Content::Stages
