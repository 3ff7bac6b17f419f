/*
 * Paints item icons as outlined stickers and registers their textures. RegisterItemIcons queues a
 * few fixed pictures and the items of the data table; Queue drops the ones already present and has
 * Design choose a drawing by the id. A drawing function adds layers to a Sticker, each an inside
 * test with a colour, from back to front. PaintAll then turns the stickers into pixels on several
 * threads, and the textures are created afterwards on the calling thread. The tests run long after
 * the drawing function has returned, so they capture their numbers by value.
 */
#include "content/art/item_icons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "content/art/art_kit.h"
#include "engine/render/meshgen/meshgen.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "gameplay/icons.h"
#include "template/data/data_files.h"

namespace Tessary::Content::Art {

namespace {

using eng::Color;
using eng::Vector2;
using Inside = std::function<bool(Vector2)>;

constexpr int kSize = 96;
constexpr int kSamples = kSize * 2; // 2 × 2 samples per pixel
constexpr int kOutline = 6;         // ink outline, in samples
const Color kInk = Color::FromHex("#3A2C4A");

// ---------------------------------------------------------------- shape tests (p in −1..1, y up)

bool Circle(Vector2 p, Vector2 c, float r) { return glm::length(p - c) < r; }
// Dividing by the radii turns the ellipse into a unit circle; both radii must be above zero.
bool Ellipse(Vector2 p, Vector2 c, Vector2 r) {
    const Vector2 q = (p - c) / r;
    return glm::dot(q, q) < 1.0f;
}
// A signed distance to a rounded box. The corner radius is taken out of half, so half is the full
// extent: on the right edge q.x equals r, and the distance comes to r − r = 0. Keep r no larger
// than the smaller half extent.
bool Box(Vector2 p, Vector2 c, Vector2 half, float r) {
    const Vector2 q = glm::abs(p - c) - half + Vector2(r);
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r < 0.0f;
}
// Finds the nearest point on the segment, with t clamped so the ends become round caps. a and b
// must differ, or the division is by zero.
bool Capsule(Vector2 p, Vector2 a, Vector2 b, float r) {
    const Vector2 ab = b - a;
    const float t = eng::Mathf::Clamp01(glm::dot(p - a, ab) / glm::dot(ab, ab));
    return glm::length(p - (a + ab * t)) < r;
}
// A span, not a vector: the drawings pass their corners as braced lists, and a vector
// parameter would allocate one for every sample.
bool Polygon(std::span<const Vector2> poly, Vector2 p) {
    // Counts the edges crossed by a ray to the right; an odd count means inside. A horizontal edge
    // has both ends on the same side and is skipped before the division. An empty outline runs no
    // loop and returns false.
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) && p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}
// Lets the drawings write corners in braces. The list lives until the call ends, which is as long
// as the span is read.
bool Polygon(std::initializer_list<Vector2> poly, Vector2 p) { return Polygon(std::span<const Vector2>(poly.begin(), poly.size()), p); }
// Built on first use, which may happen on several painting threads at once; C++ guarantees one
// initialisation of a local static, and afterwards the outline is only read.
const std::vector<Vector2>& Star() {
    static const std::vector<Vector2> s = eng::meshgen::StarOutline(5, 1.0f, 0.46f);
    return s;
}
const std::vector<Vector2>& Heart() {
    static const std::vector<Vector2> h = eng::meshgen::HeartOutline(2.0f, 48);
    return h;
}
// Moves and scales the point into the outline's own space, so one cached outline serves stars of
// any size.
bool InStar(Vector2 p, Vector2 c, float r) { return Polygon(Star(), (p - c) / r); }
bool InHeart(Vector2 p, Vector2 c, float r) { return Polygon(Heart(), (p - c) / r); }

// ---------------------------------------------------------------- the sticker painter

struct Layer {
    Inside inside;
    Color color;
    bool shaded = true; // lit from the upper left; flat for small details
};

// A stack of shapes in which later layers cover earlier ones. Paint changes nothing in the
// sticker, and different stickers can be painted at the same time.
class Sticker {
public:
    Sticker& Add(Inside inside, Color color, bool shaded = true) {
        layers_.push_back({std::move(inside), color, shaded});
        return *this;
    }
    // RGBA8, row 0 at the bottom.
    std::vector<uint8_t> Paint() const {
        // Holds the index of the topmost layer at each sample, or −1 for none. The search runs
        // from the last layer down and stops at the first hit, so hidden layers are not tested and
        // colours never blend between layers.
        std::vector<int> top(static_cast<size_t>(kSamples * kSamples), -1);
        for (int sy = 0; sy < kSamples; ++sy)
            for (int sx = 0; sx < kSamples; ++sx) {
                const Vector2 p = SamplePoint(sx, sy);
                for (int i = static_cast<int>(layers_.size()) - 1; i >= 0; --i)
                    if (layers_[static_cast<size_t>(i)].inside(p)) {
                        top[static_cast<size_t>(sy * kSamples + sx)] = i;
                        break;
                    }
            }
        // The outline: samples outside every shape but near one (a square dilation).
        std::vector<uint8_t> rowNear(static_cast<size_t>(kSamples * kSamples), 0), nearShape(rowNear.size(), 0);
        // The square is grown in two passes, first along the row and then along the column. That
        // takes at most 13 + 13 looks per sample instead of 13 × 13.
        for (int sy = 0; sy < kSamples; ++sy)
            for (int sx = 0; sx < kSamples; ++sx)
                for (int d = -kOutline; d <= kOutline && !rowNear[static_cast<size_t>(sy * kSamples + sx)]; ++d) {
                    const int x = sx + d;
                    // Samples beyond the picture's border count as empty; without the range check
                    // the index would run into the neighbouring row.
                    if (x >= 0 && x < kSamples && top[static_cast<size_t>(sy * kSamples + x)] >= 0) rowNear[static_cast<size_t>(sy * kSamples + sx)] = 1;
                }
        // Reads rowNear rather than top, up to 6 rows above and below, so the first pass must have
        // finished for the whole picture.
        for (int sy = 0; sy < kSamples; ++sy)
            for (int sx = 0; sx < kSamples; ++sx)
                for (int d = -kOutline; d <= kOutline && !nearShape[static_cast<size_t>(sy * kSamples + sx)]; ++d) {
                    const int y = sy + d;
                    if (y >= 0 && y < kSamples && rowNear[static_cast<size_t>(y * kSamples + sx)]) nearShape[static_cast<size_t>(sy * kSamples + sx)] = 1;
                }
        std::vector<uint8_t> pixels(static_cast<size_t>(kSize * kSize * 4), 0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
                for (int s = 0; s < 4; ++s) {
                    // Pixel 10 covers samples 20 and 21; the low bit of s picks the column, the
                    // high bit the row.
                    const int sx = x * 2 + (s & 1), sy = y * 2 + (s >> 1);
                    const size_t k = static_cast<size_t>(sy * kSamples + sx);
                    Color c = Color::Clear();
                    // The layer is tested before the outline because nearShape is also set inside
                    // the shapes. Ink therefore lands only on samples that no layer covers.
                    if (top[k] >= 0) c = Shade(layers_[static_cast<size_t>(top[k])], SamplePoint(sx, sy));
                    else if (nearShape[k]) c = kInk;
                    else continue;
                    r += c.r * 0.25f;
                    g += c.g * 0.25f;
                    b += c.b * 0.25f;
                    // Ink and layer samples both count as fully opaque. Three covered samples give
                    // a = 0.75 and a stored alpha of 191.
                    a += 0.25f;
                }
                if (a <= 0.0f) continue;
                uint8_t* px = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
                // Colour stored unpremultiplied: average over the covered samples only.
                px[0] = static_cast<uint8_t>(std::min(1.0f, r / a) * 255.0f + 0.5f);
                px[1] = static_cast<uint8_t>(std::min(1.0f, g / a) * 255.0f + 0.5f);
                px[2] = static_cast<uint8_t>(std::min(1.0f, b / a) * 255.0f + 0.5f);
                px[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
            }
        return pixels;
    }

private:
    // The drawing stays inside 92 % of the square, leaving room for the outline.
    static Vector2 SamplePoint(int sx, int sy) {
        // A shape edge at 1 lands at 0.92 of the half width. The remaining 0.08 of 96 samples is
        // about 7.7, which holds the 6 samples of outline; shapes drawn much beyond 1 would lose
        // theirs.
        return Vector2((static_cast<float>(sx) + 0.5f) / kSamples * 2.0f - 1.0f, (static_cast<float>(sy) + 0.5f) / kSamples * 2.0f - 1.0f) /
               0.92f;
    }
    static Color Shade(const Layer& l, Vector2 p) {
        if (!l.shaded) return l.color;
        // The centre keeps its colour. At (−1, 1) the sum is 1.208 and is held at 1.14; at (1, −1)
        // it is 0.792. The limits keep strong colours from washing out or turning muddy.
        const float light = eng::Mathf::Clamp(1.0f + 0.16f * (-p.x * 0.5f + p.y * 0.8f), 0.78f, 1.14f);
        // Brightening can push a channel above 1, which would overflow the byte later. Alpha is
        // set to 1, so a layer's own alpha has no effect when shaded.
        return {std::min(1.0f, l.color.r * light), std::min(1.0f, l.color.g * light), std::min(1.0f, l.color.b * light), 1.0f};
    }
    std::vector<Layer> layers_;
};

// ---------------------------------------------------------------- designs

const Color kGlass = Color::FromHex("#DDF3FF");
const Color kShine = Color::FromHex("#FFFFFF");

// Matches the word anywhere in the id, prefix included, and is case-sensitive. A new word must not
// occur inside other ids that reach the same function.
bool Has(const std::string& id, const char* part) { return id.find(part) != std::string::npos; }

// Settles the measurements and colours first and adds the layers afterwards, so that neck, liquid,
// decoration and cap all follow the chosen body.
void Bottle(const std::string& id, Sticker& s) {
    // Body shape by the bottle's name; liquid in its lower part; neck and cap on top.
    Vector2 half{0.46f, 0.5f};
    float round = 0.26f, bodyY = -0.3f;
    Color liquid = Color::FromHex("#FF8DB6"), cap = Color::FromHex("#FF5C93"), glass = kGlass;
    enum class Body { Box, Round, Heart } body = Body::Box;
    if (Has(id, "round")) body = Body::Round;
    else if (Has(id, "heart")) body = Body::Heart, liquid = Color::FromHex("#FF4D6D");
    else if (Has(id, "tall")) half = {0.32f, 0.62f}, bodyY = -0.22f, liquid = Color::FromHex("#5B6CFF");
    else if (Has(id, "chubby")) half = {0.62f, 0.46f}, round = 0.4f, liquid = Color::FromHex("#FF9A3D");
    else if (Has(id, "slim")) half = {0.24f, 0.64f}, round = 0.2f, bodyY = -0.2f, liquid = Color::FromHex("#3EE0A1");
    else if (Has(id, "frost")) liquid = Color::FromHex("#9EE6FF"), glass = Color::FromHex("#EEF9FF");
    // These tests are separate from the chain above and come later, so they override its colours
    // but not its shape: an id with both heart and cow keeps the heart body and gets white liquid.
    if (Has(id, "cow")) liquid = Color::White(), cap = Color::FromHex("#FF8DB6");
    if (Has(id, "skull")) liquid = Color::FromHex("#A45BFF"), cap = Color::FromHex("#4A4458");
    if (Has(id, "puke")) liquid = Color::FromHex("#9BE15D"), cap = Color::FromHex("#49D37A");
    if (Has(id, "queen")) liquid = Color::FromHex("#FFB3D1"), cap = Color::FromHex("#FFC531");
    if (Has(id, "dragon")) liquid = Color::FromHex("#49D37A"), cap = Color::FromHex("#FF6B3D");
    const float top = bodyY + half.y;
    Inside inBody;
    switch (body) {
    case Body::Round: inBody = [](Vector2 p) { return Circle(p, {0.0f, -0.3f}, 0.56f); }; break;
    case Body::Heart: inBody = [](Vector2 p) { return InHeart(p, {0.0f, -0.32f}, 0.62f); }; break;
    case Body::Box: inBody = [=](Vector2 p) { return Box(p, {0.0f, bodyY}, half, round); }; break;
    }
    // The round and heart bodies have fixed sizes that ignore half, so their neck height is fixed
    // too. For the default box it is −0.3 + 0.5 = 0.2.
    const float neckY = body == Body::Box ? top : 0.18f;
    // Reaches 0.04 below neckY and is added before the body, which hides the foot of the neck and
    // leaves no gap.
    s.Add([=](Vector2 p) { return Box(p, {0.0f, neckY + 0.16f}, {0.17f, 0.2f}, 0.05f); }, glass);
    s.Add(inBody, glass);
    // The body's own test is cut off at the liquid level, so the liquid follows any shape. The
    // default box fills up to −0.3 + 0.125 = −0.175. inBody is copied into the lambda.
    s.Add([=](Vector2 p) { return inBody(p) && p.y < bodyY + (body == Body::Box ? half.y * 0.25f : 0.05f); }, liquid);
    if (Has(id, "cow"))
        s.Add([=](Vector2 p) { return inBody(p) && (Circle(p, {-0.2f, -0.45f}, 0.13f) || Circle(p, {0.22f, -0.2f}, 0.1f) || Circle(p, {0.12f, -0.62f}, 0.08f)); },
              kInk, false);
    if (Has(id, "skull")) {
        // A circle and a small box below it form one layer, so no shading edge or seam shows
        // between them; the eyes follow as a second layer.
        s.Add([](Vector2 p) { return Circle(p, {0.0f, -0.28f}, 0.26f) || Box(p, {0.0f, -0.5f}, {0.14f, 0.08f}, 0.03f); }, Color::White(), false);
        s.Add([](Vector2 p) { return Circle(p, {-0.1f, -0.28f}, 0.07f) || Circle(p, {0.1f, -0.28f}, 0.07f); }, kInk, false);
    }
    if (Has(id, "puke"))
        s.Add([](Vector2 p) { return Capsule(p, {-0.2f, -0.05f}, {-0.2f, -0.3f}, 0.06f) || Capsule(p, {0.15f, -0.05f}, {0.15f, -0.4f}, 0.06f); },
              Color::FromHex("#9BE15D"));
    // Diagonal streaks cover about 0.25 of each 1.7 step, and only the upper half of the body.
    // fmod keeps the sign of its input, so without fabs negative values would all pass the test.
    if (Has(id, "frost"))
        s.Add([=](Vector2 p) { return inBody(p) && std::fmod(std::fabs(p.x * 7.0f + p.y * 11.0f), 1.7f) < 0.25f && p.y > bodyY; },
              Color::White(), false);
    if (Has(id, "dragon"))
        for (int i = 0; i < 3; ++i) {
            // Three spikes 0.28 apart; with the default body they sit at −0.5, −0.22 and 0.06.
            const float y = bodyY - 0.2f + 0.28f * static_cast<float>(i);
            // The base starts 0.05 inside the right side, so spike and body touch without a gap.
            s.Add([=](Vector2 p) { return Polygon({{half.x - 0.05f, y - 0.1f}, {half.x + 0.2f, y}, {half.x - 0.05f, y + 0.1f}}, p); },
                  Color::FromHex("#FF6B3D"));
        }
    // A shine on the glass.
    s.Add([=](Vector2 p) { return inBody(p) && Capsule(p, {-0.26f, bodyY - 0.05f}, {-0.26f, bodyY + 0.25f}, 0.05f); }, kShine, false);
    // One of three tops goes above the neck. The star keeps its own yellow, while the crown and
    // the plain lid use cap. The lid's lower edge at neckY + 0.32 overlaps the neck, which ends at
    // neckY + 0.36.
    if (Has(id, "star")) s.Add([=](Vector2 p) { return InStar(p, {0.0f, neckY + 0.5f}, 0.3f); }, Color::FromHex("#FFC531"));
    else if (Has(id, "queen"))
        s.Add([=](Vector2 p) {
            return Polygon({{-0.3f, neckY + 0.3f}, {0.3f, neckY + 0.3f}, {0.34f, neckY + 0.72f}, {0.15f, neckY + 0.5f}, {0.0f, neckY + 0.78f},
                            {-0.15f, neckY + 0.5f}, {-0.34f, neckY + 0.72f}},
                           p);
        }, cap);
    else s.Add([=](Vector2 p) { return Box(p, {0.0f, neckY + 0.42f}, {0.25f, 0.1f}, 0.06f); }, cap);
}

// Draws a white plate with a coloured rim and puts one pattern on it. The first matching word
// picks the pattern; an id without one gets two slanted strokes.
void Stencil(const std::string& id, Sticker& s) {
    const Color aqua = Color::FromHex("#28C4D8");
    s.Add([](Vector2 p) { return Box(p, {0.0f, 0.0f}, {0.82f, 0.82f}, 0.22f); }, Color::White());
    // A box minus a smaller box leaves a rim 0.12 wide and lets the white plate show inside it.
    s.Add([](Vector2 p) { return Box(p, {0.0f, 0.0f}, {0.82f, 0.82f}, 0.22f) && !Box(p, {0.0f, 0.0f}, {0.7f, 0.7f}, 0.14f); }, aqua);
    Inside pattern;
    if (Has(id, "star")) pattern = [](Vector2 p) { return InStar(p, {0.0f, 0.0f}, 0.5f); };
    else if (Has(id, "heart")) pattern = [](Vector2 p) { return InHeart(p, {0.0f, -0.05f}, 0.5f); };
    else if (Has(id, "dots"))
        pattern = [](Vector2 p) {
            const Vector2 q = glm::abs(p);
            // The modulo repeats one dot in cells of 0.45. The shift of 0.9 is two whole cells, so
            // the grid stays centred: dots sit at ±0.225, and those at ±0.675 show only a slice
            // before the limit of 0.6.
            return q.x < 0.6f && q.y < 0.6f && Circle(glm::mod(p + Vector2(0.9f), Vector2(0.45f)), {0.225f, 0.225f}, 0.12f);
        };
    else if (Has(id, "stripes"))
        pattern = [](Vector2 p) { return glm::abs(p).x < 0.62f && glm::abs(p).y < 0.62f && std::fmod(p.x + p.y + 4.0f, 0.4f) < 0.18f; };
    else if (Has(id, "snowflake"))
        pattern = [](Vector2 p) {
            // Three bars through the centre, 60° apart, make six arms.
            for (int i = 0; i < 3; ++i) {
                const float a = 3.14159f / 3.0f * static_cast<float>(i);
                const Vector2 d(std::cos(a) * 0.55f, std::sin(a) * 0.55f);
                if (Capsule(p, -d, d, 0.07f)) return true;
            }
            return false;
        };
    else if (Has(id, "smile"))
        pattern = [](Vector2 p) {
            const bool ring = Circle(p, {}, 0.55f) && !Circle(p, {}, 0.43f);
            const bool eyes = Circle(p, {-0.18f, 0.14f}, 0.08f) || Circle(p, {0.18f, 0.14f}, 0.08f);
            // A crescent: the circle taken away is smaller and 0.06 higher, so the mouth is 0.12
            // thick at the bottom and thins out towards the ends. The cut at −0.06 removes the
            // rest of the ring.
            const bool mouth = Circle(p, {0.0f, -0.02f}, 0.3f) && !Circle(p, {0.0f, 0.04f}, 0.24f) && p.y < -0.06f;
            return ring || eyes || mouth;
        };
    else if (Has(id, "zigzag"))
        pattern = [](Vector2 p) {
            for (float y : {-0.3f, 0.3f})
                for (int i = 0; i < 4; ++i) {
                    // Four strokes of 0.3 run from −0.6 to 0.6. Odd strokes are flipped, so each
                    // one starts at the height where the previous one ended.
                    const float x0 = -0.6f + 0.3f * static_cast<float>(i);
                    const Vector2 a(x0, y + (i % 2 ? 0.12f : -0.12f)), b(x0 + 0.3f, y + (i % 2 ? -0.12f : 0.12f));
                    if (Capsule(p, a, b, 0.07f)) return true;
                }
            return false;
        };
    else pattern = [](Vector2 p) { return Capsule(p, {-0.4f, -0.1f}, {-0.1f, 0.4f}, 0.06f) || Capsule(p, {-0.1f, -0.35f}, {0.35f, 0.1f}, 0.06f); };
    // Added once for whichever pattern was chosen, flat so that it looks printed. The word clear
    // changes only the colour.
    s.Add(pattern, Has(id, "clear") ? Color::FromHex("#BDEFF6") : aqua, false);
}

// The first matching word decides the drawing. An id without a known word adds no layers, and its
// picture stays clear.
void Trinket(const std::string& id, Sticker& s) {
    if (Has(id, "tips")) {
        s.Add([](Vector2 p) { return Box(p, {0.0f, -0.15f}, {0.5f, 0.6f}, 0.2f); }, kGlass);
        // Repeats the jar's outline and cuts it at −0.25, so the filling follows the rounded
        // bottom.
        s.Add([](Vector2 p) { return Box(p, {0.0f, -0.15f}, {0.5f, 0.6f}, 0.2f) && p.y < -0.25f; }, Color::FromHex("#FFC633"));
        // Three coins at x = −0.22, 0 and 0.22 straddle the filling's level; the middle one sits
        // 0.1 higher to break the straight line.
        for (int i = 0; i < 3; ++i)
            s.Add([i](Vector2 p) { return Circle(p, {-0.22f + 0.22f * static_cast<float>(i), -0.22f + (i == 1 ? 0.1f : 0.0f)}, 0.13f); },
                  Color::FromHex("#FFD457"));
        s.Add([](Vector2 p) { return Box(p, {0.0f, 0.52f}, {0.56f, 0.1f}, 0.06f); }, Color::FromHex("#FF5C93"));
        s.Add([](Vector2 p) { return Box(p, {0.0f, 0.1f}, {0.3f, 0.12f}, 0.05f); }, Color::White(), false);
    } else if (Has(id, "bow")) {
        s.Add([](Vector2 p) { return Polygon({{0.0f, 0.0f}, {-0.85f, 0.5f}, {-0.85f, -0.5f}}, p) || Polygon({{0.0f, 0.0f}, {0.85f, 0.5f}, {0.85f, -0.5f}}, p); },
              Color::FromHex("#FF5C93"));
        // The knot is added last and covers the point where the two loops meet.
        s.Add([](Vector2 p) { return Circle(p, {}, 0.22f); }, Color::FromHex("#E0487D"));
    } else if (Has(id, "glasses")) {
        s.Add([](Vector2 p) { return Circle(p, {-0.42f, 0.0f}, 0.36f) || Circle(p, {0.42f, 0.0f}, 0.36f) || Box(p, {0.0f, 0.08f}, {0.2f, 0.05f}, 0.03f); }, kInk);
        // The lenses lie on the dark frame with a radius smaller by 0.09, which is the width of
        // rim left visible.
        s.Add([](Vector2 p) { return Circle(p, {-0.42f, 0.0f}, 0.27f) || Circle(p, {0.42f, 0.0f}, 0.27f); }, Color::FromHex("#5B6CFF"));
        s.Add([](Vector2 p) { return Circle(p, {-0.5f, 0.1f}, 0.08f) || Circle(p, {0.34f, 0.1f}, 0.08f); }, kShine, false);
    } else if (Has(id, "cap")) {
        // The brim goes first, so the dome covers its inner part and it seems to come from
        // underneath.
        s.Add([](Vector2 p) { return Ellipse(p, {0.35f, -0.2f}, {0.55f, 0.14f}); }, Color::FromHex("#E0487D"));
        s.Add([](Vector2 p) { return Circle(p, {-0.05f, -0.2f}, 0.62f) && p.y > -0.2f; }, Color::FromHex("#FF5C93"));
        s.Add([](Vector2 p) { return Circle(p, {-0.05f, 0.45f}, 0.08f); }, Color::White(), false);
    } else if (Has(id, "flower")) {
        for (int i = 0; i < 5; ++i) {
            // Petals are 72° apart, and the offset of 1.57, a quarter turn, puts the first one at
            // the top.
            const float a = 6.2832f / 5.0f * static_cast<float>(i) + 1.57f;
            s.Add([a](Vector2 p) { return Circle(p, {std::cos(a) * 0.45f, std::sin(a) * 0.45f}, 0.34f); }, Color::FromHex("#FF8DB6"));
        }
        s.Add([](Vector2 p) { return Circle(p, {}, 0.28f); }, Color::FromHex("#FFC531"));
    } else if (Has(id, "headphones")) {
        // Half of a ring, cut at y = −0.1. The ear cups reach up to 0.05 and are added later, so
        // they hide the cut ends.
        s.Add([](Vector2 p) { return Circle(p, {0.0f, 0.0f}, 0.72f) && !Circle(p, {0.0f, 0.0f}, 0.56f) && p.y > -0.1f; }, kInk);
        s.Add([](Vector2 p) { return Box(p, {-0.62f, -0.25f}, {0.18f, 0.3f}, 0.12f) || Box(p, {0.62f, -0.25f}, {0.18f, 0.3f}, 0.12f); },
              Color::FromHex("#28C4D8"));
    } else if (Has(id, "queen")) {
        s.Add([](Vector2 p) {
            return Polygon({{-0.8f, -0.4f}, {0.8f, -0.4f}, {0.9f, 0.35f}, {0.45f, 0.0f}, {0.0f, 0.6f}, {-0.45f, 0.0f}, {-0.9f, 0.35f}}, p);
        }, Color::FromHex("#FFC531"));
        s.Add([](Vector2 p) { return Circle(p, {0.0f, -0.12f}, 0.14f); }, Color::FromHex("#FF5C93"), false);
        s.Add([](Vector2 p) { return Circle(p, {-0.45f, -0.2f}, 0.09f) || Circle(p, {0.45f, -0.2f}, 0.09f); }, Color::FromHex("#53D8FF"), false);
    } else if (Has(id, "dragon")) {
        s.Add([](Vector2 p) {
            return Polygon({{-0.75f, -0.6f}, {-0.2f, -0.6f}, {-0.55f, 0.85f}}, p) || Polygon({{0.2f, -0.6f}, {0.75f, -0.6f}, {0.55f, 0.85f}}, p);
        }, Color::FromHex("#FF6B3D"));
        // The band spans −0.72 to −0.52 and covers the flat bases of the horns at −0.6.
        s.Add([](Vector2 p) { return Box(p, {0.0f, -0.62f}, {0.85f, 0.1f}, 0.08f); }, Color::FromHex("#8A4B2A"));
    }
}

// Layers go from the wrist and thumb over the fingers to the palm, and the markings of each kind
// come last. The palm hides the roots of thumb and fingers, so it has to follow them.
void Hands(const std::string& id, Sticker& s) {
    Color skin = Color::White();
    if (Has(id, "mittens")) skin = Color::FromHex("#FF5C93");
    else if (Has(id, "claws")) skin = Color::FromHex("#74DDBB");
    else if (Has(id, "robot")) skin = Color::FromHex("#C9C3D6");
    else if (Has(id, "paws")) skin = Color::FromHex("#C98B5E");
    // Mittens and paws get one rounded shape in place of four fingers.
    const bool fingers = !Has(id, "mittens") && !Has(id, "paws");
    s.Add([](Vector2 p) { return Box(p, {0.0f, -0.72f}, {0.36f, 0.16f}, 0.08f); }, Darker(skin, 0.15f));
    s.Add([](Vector2 p) { return Capsule(p, {-0.42f, -0.25f}, {-0.72f, 0.15f}, 0.16f); }, skin);
    if (fingers)
        for (int i = 0; i < 4; ++i) {
            // Fingers stand at x = −0.27, −0.09, 0.09 and 0.27. The outer two are 0.12 shorter, so
            // with the round cap they end at 0.53 instead of 0.65.
            const float x = -0.27f + 0.18f * static_cast<float>(i);
            s.Add([x, i](Vector2 p) { return Capsule(p, {x, 0.0f}, {x, 0.55f - (i == 0 || i == 3 ? 0.12f : 0.0f)}, 0.1f); }, skin);
        }
    else s.Add([](Vector2 p) { return Ellipse(p, {0.0f, 0.2f}, {0.4f, 0.42f}); }, skin);
    s.Add([](Vector2 p) { return Box(p, {0.0f, -0.2f}, {0.4f, 0.42f}, 0.2f); }, skin);
    if (Has(id, "claws"))
        for (int i = 0; i < 4; ++i) {
            // Uses the fingers' spacing and shortening; change both together. The claws start at
            // 0.62 or 0.5, which is 0.03 below the fingertips, so they look attached.
            const float x = -0.27f + 0.18f * static_cast<float>(i), y = 0.62f - (i == 0 || i == 3 ? 0.12f : 0.0f);
            s.Add([x, y](Vector2 p) { return Polygon({{x - 0.07f, y}, {x + 0.07f, y}, {x, y + 0.2f}}, p); }, Color::White());
        }
    if (Has(id, "robot"))
        s.Add([](Vector2 p) { return Circle(p, {-0.2f, -0.3f}, 0.06f) || Circle(p, {0.2f, -0.3f}, 0.06f) || Circle(p, {0.0f, -0.05f}, 0.06f); },
              Color::FromHex("#7D7791"), false);
    if (Has(id, "paws"))
        s.Add([](Vector2 p) {
            return Ellipse(p, {0.0f, -0.2f}, {0.2f, 0.16f}) || Circle(p, {-0.22f, 0.22f}, 0.09f) || Circle(p, {0.0f, 0.32f}, 0.09f) ||
                   Circle(p, {0.22f, 0.22f}, 0.09f);
        }, Color::FromHex("#FFB3D1"), false);
    if (Has(id, "gloves")) s.Add([](Vector2 p) { return Box(p, {0.0f, -0.62f}, {0.38f, 0.05f}, 0.02f); }, Color::FromHex("#FF5C93"), false);
}

// The truck from the side, cab to the left: shape from the shape id, paint from the skin.
void TruckSide(const std::string& shape, Color paint, Sticker& s) {
    // length and height are half extents, as Box takes them: the default body is 1.6 wide and 0.84
    // tall.
    float length = 0.8f, height = 0.42f, roofR = 0.12f;
    // Independent tests, so words in one id can combine; where two set the same value, the later
    // one wins.
    if (Has(shape, "long")) length = 0.95f;
    if (Has(shape, "van")) roofR = 0.36f, height = 0.46f;
    if (Has(shape, "bus")) height = 0.62f, length = 0.88f;
    if (Has(shape, "dome")) height = 0.34f;
    // The underside stays at −0.42 whatever the height, so wheels and trim fit all shapes. The
    // default gives cy = 0, the bus cy = 0.2.
    const float base = -0.42f, cy = base + height;
    s.Add([=](Vector2 p) { return Box(p, {0.0f, cy}, {length, height}, roofR); }, paint);
    // The upper part of an ellipse centred on the roof line; it starts 0.02 below the roof so that
    // no gap opens between the two.
    if (Has(shape, "dome")) s.Add([=](Vector2 p) { return Ellipse(p, {0.1f, cy + height}, {0.5f, 0.36f}) && p.y > cy + height - 0.02f; }, Lighter(paint, 0.5f));
    // Windows: the cab's, the serving window with its striped awning.
    s.Add([=](Vector2 p) { return Box(p, {-length + 0.2f, cy + height * 0.35f}, {0.13f, height * 0.3f}, 0.05f); }, Color::FromHex("#6F8FCB"));
    s.Add([=](Vector2 p) { return Box(p, {0.18f, cy + height * 0.1f}, {0.36f, height * 0.32f}, 0.06f); }, Color::FromHex("#5B4B73"));
    s.Add([=](Vector2 p) {
        // Stripes 0.1 wide in steps of 0.2. Adding 4 keeps the value positive, as fmod would
        // return negative results left of the centre and the stripes would merge there.
        return Box(p, {0.18f, cy + height * 0.5f}, {0.44f, 0.08f}, 0.04f) && std::fmod(p.x + 4.0f, 0.2f) < 0.1f;
    }, Color::White(), false);
    s.Add([=](Vector2 p) {
        // The same box with the opposite test fills exactly the stripes the white layer leaves
        // open.
        return Box(p, {0.18f, cy + height * 0.5f}, {0.44f, 0.08f}, 0.04f) && std::fmod(p.x + 4.0f, 0.2f) >= 0.1f;
    }, Lighter(paint, 0.45f), false);
    if (Has(shape, "bus"))
        s.Add([=](Vector2 p) {
            // A row of windows 0.22 wide with gaps of 0.12, ending 0.15 before the front and back.
            return p.y > cy + height * 0.55f && p.y < cy + height * 0.85f && glm::abs(p.x) < length - 0.15f && std::fmod(p.x + 4.0f, 0.34f) < 0.22f;
        }, Color::FromHex("#6F8FCB"), false);
    s.Add([=](Vector2 p) { return Box(p, {0.0f, base + 0.12f}, {length + 0.02f, 0.05f}, 0.03f); }, Color::White(), false);
    // Wheels are centred on the underside, so half of each hangs below the body. x is captured by
    // value because the loop variable is gone when the test runs.
    for (float x : {-length + 0.32f, length - 0.32f}) {
        s.Add([=](Vector2 p) { return Circle(p, {x, base}, 0.2f); }, Color::FromHex("#4A4458"));
        s.Add([=](Vector2 p) { return Circle(p, {x, base}, 0.08f); }, Color::FromHex("#D9D6E3"), false);
    }
}

// Draws the post first, so that the emblem above covers its upper end.
void Sign(const std::string& id, Sticker& s) {
    if (Has(id, "none")) {
        s.Add([](Vector2 p) { return Circle(p, {}, 0.66f) && !Circle(p, {}, 0.5f); }, Color::FromHex("#B8B3C4"));
        // The bar's ends would reach about 0.64 from the centre; the circle of 0.58 cuts them off
        // inside the ring.
        s.Add([](Vector2 p) { return Circle(p, {}, 0.58f) && Capsule(p, {-0.4f, 0.4f}, {0.4f, -0.4f}, 0.07f); }, Color::FromHex("#B8B3C4"));
        // The empty sign has no post, so it leaves before the shared part.
        return;
    }
    s.Add([](Vector2 p) { return Box(p, {0.0f, -0.7f}, {0.08f, 0.2f}, 0.03f); }, Color::FromHex("#D9D6E3"));
    if (Has(id, "cone")) {
        s.Add([](Vector2 p) { return Polygon({{-0.34f, 0.1f}, {0.34f, 0.1f}, {0.0f, -0.6f}}, p); }, Color::FromHex("#E8B06A"));
        // The scoop reaches down to −0.04 and is added after the cone, whose straight upper edge
        // at 0.1 it hides.
        s.Add([](Vector2 p) { return Circle(p, {0.0f, 0.32f}, 0.36f); }, Color::FromHex("#FF8DB6"));
        s.Add([](Vector2 p) { return Circle(p, {0.0f, 0.7f}, 0.1f); }, Color::FromHex("#FF4D6D"));
    } else if (Has(id, "star")) {
        s.Add([](Vector2 p) { return InStar(p, {0.0f, 0.05f}, 0.7f); }, Color::FromHex("#FFC531"));
    } else if (Has(id, "heart")) {
        s.Add([](Vector2 p) { return InHeart(p, {0.0f, 0.0f}, 0.7f); }, Color::FromHex("#FF4D6D"));
    } else {
        s.Add([](Vector2 p) {
            for (int i = 0; i < 3; ++i) {
                // The extra 0.5236 is 30°, which puts the bars at 30°, 90° and 150°, so one stands
                // upright. Ids without any of the words above get this emblem too.
                const float a = 3.14159f / 3.0f * static_cast<float>(i) + 0.5236f;
                const Vector2 d(std::cos(a) * 0.62f, std::sin(a) * 0.62f);
                if (Capsule(p, Vector2(0.0f, 0.05f) - d, Vector2(0.0f, 0.05f) + d, 0.1f)) return true;
            }
            return false;
        }, Color::FromHex("#53D8FF"));
    }
}

// Blue is the fallback, used both for the blue skin and for ids with no known colour.
Color Paint(const std::string& skinId) {
    if (Has(skinId, "pink")) return Color::FromHex("#FF8DB6");
    if (Has(skinId, "mint")) return Color::FromHex("#74DDBB");
    if (Has(skinId, "lemon")) return Color::FromHex("#FFD457");
    if (Has(skinId, "lilac")) return Color::FromHex("#B59BFF");
    return Color::FromHex("#4FA8EE");
}

// Takes no id, so all items with the tools prefix share this picture.
void Nitrogen(Sticker& s) {
    s.Add([](Vector2 p) { return Box(p, {0.0f, -0.15f}, {0.38f, 0.66f}, 0.34f); }, Color::FromHex("#9ED8FF"));
    s.Add([](Vector2 p) { return Box(p, {0.0f, 0.62f}, {0.14f, 0.14f}, 0.04f); }, Color::FromHex("#7D7791"));
    s.Add([](Vector2 p) { return Box(p, {0.0f, -0.1f}, {0.3f, 0.1f}, 0.04f); }, Color::White(), false);
    s.Add([](Vector2 p) { return Circle(p, {0.45f, 0.75f}, 0.12f) || Circle(p, {0.62f, 0.55f}, 0.08f); }, Color::White());
}

// A tall two-door cabinet with its handles and a snowflake on the upper door.
void Freezer(Sticker& s) {
    s.Add([](Vector2 p) { return Box(p, {0.0f, -0.04f}, {0.5f, 0.86f}, 0.16f); }, Color::FromHex("#DDEFFF"));
    // The seam between the doors, with sharp corners since its radius is 0. One handle lies above
    // it and one below, so moving the seam means moving both.
    s.Add([](Vector2 p) { return Box(p, {0.0f, 0.3f}, {0.5f, 0.025f}, 0.0f); }, Color::FromHex("#9FC7EE"), false);
    s.Add([](Vector2 p) { return Box(p, {0.32f, 0.52f}, {0.045f, 0.14f}, 0.04f) || Box(p, {0.32f, -0.02f}, {0.045f, 0.2f}, 0.04f); },
          Color::FromHex("#7D7791"));
    s.Add(
        [](Vector2 p) {
            // Shifts the point so that the snowflake is computed around its own centre on the
            // upper door.
            const Vector2 q = p - Vector2(-0.12f, 0.58f);
            bool arm = false;
            for (int k = 0; k < 3; ++k) {
                const float a = static_cast<float>(k) * 1.0471976f; // 60°
                const Vector2 d(std::cos(a), std::sin(a));
                arm = arm || Capsule(q, -0.17f * d, 0.17f * d, 0.035f);
            }
            return arm;
        },
        Color::FromHex("#28C4D8"), false);
    s.Add([](Vector2 p) { return Box(p, {0.0f, -0.86f}, {0.42f, 0.06f}, 0.04f); }, Color::FromHex("#9FC7EE"));
}

// The drawing for an item id; false when it is not one drawn here.
bool Design(const std::string& id, Sticker& s) {
    // Exact names are compared before the prefixes. Both names get the same drop and differ only
    // in colour.
    if (id == kSyrupShapeIcon || id == kSyrupTabIcon) {
        const Color c = id == kSyrupTabIcon ? Color::FromHex("#FF4D6D") : Color::FromHex("#F4F4F4");
        // At y = −0.05 the circle is 0.54 wide to each side, just more than the triangle's 0.52,
        // so the triangle's corners stay hidden and the drop has a smooth side.
        s.Add([](Vector2 p) { return Circle(p, {0.0f, -0.25f}, 0.58f) || Polygon({{-0.52f, -0.05f}, {0.52f, -0.05f}, {0.0f, 0.9f}}, p); }, c);
        s.Add([](Vector2 p) { return Ellipse(p, {-0.22f, -0.08f}, {0.1f, 0.2f}); }, Color::White(), false);
        return true;
    }
    if (id == kFreezerIcon) {
        Freezer(s);
        return true;
    }
    // rfind with position 0 tests only the start of the id. A truck shape is shown in blue, and a
    // skin on the small truck, so that each picture varies in one thing.
    if (id.rfind("bottles.", 0) == 0) Bottle(id, s);
    else if (id.rfind("stencil.", 0) == 0) Stencil(id, s);
    else if (id.rfind("customize.trinket.", 0) == 0) Trinket(id, s);
    else if (id.rfind("customize.hands.", 0) == 0) Hands(id, s);
    else if (id.rfind("truck.shape.", 0) == 0) TruckSide(id, Paint("truck.skin.blue"), s);
    else if (id.rfind("truck.skin.", 0) == 0) TruckSide("truck.shape.small", Paint(id), s);
    else if (id.rfind("truck.sign.", 0) == 0) Sign(id, s);
    else if (id.rfind("tools.", 0) == 0) Nitrogen(s);
    else return false;
    return true;
}

// One icon to make: its name, its item and (once painted) its pixels.
struct IconJob {
    std::string icon;
    std::string id;
    Sticker sticker;
    // Stays empty when nothing is painted, which the texture creation takes as no pixel data.
    std::vector<uint8_t> pixels;
};

// Adds a job unless it would be useless: no icon name, a picture that is still valid, a name
// already queued, or an id without a drawing.
void Queue(eng::Renderer& r, std::vector<IconJob>& jobs, const std::string& icon, const std::string& id) {
    if (icon.empty()) return;
    if (HyperCasual::Gameplay::Icons::Has(icon) && r.IsValid(HyperCasual::Gameplay::Icons::Get(icon).texture)) return;
    // Items may share an icon name; the first one queued decides the picture.
    for (const IconJob& j : jobs)
        if (j.icon == icon) return;
    IconJob job{.icon = icon, .id = id};
    if (Design(id, job.sticker)) jobs.push_back(std::move(job));
}

// Headless nothing is drawn, so the textures stay blank.
void PaintAll(std::vector<IconJob>& jobs, bool headless) {
    if (headless) return;
    // Each call writes only to its own job and the vector does not change size meanwhile, so no
    // lock is needed.
    PaintInParallel(jobs.size(), [&jobs](size_t i) { jobs[i].pixels = jobs[i].sticker.Paint(); });
}

} // namespace

void RegisterItemIcons() {
    eng::Renderer* r = eng::RenderSystem::renderer();
    if (!r) return;
    std::vector<IconJob> jobs;
    // The fixed pictures use one name as both icon and id. They are queued first and so win over a
    // table item with the same icon name.
    Queue(*r, jobs, kSyrupShapeIcon, kSyrupShapeIcon);
    Queue(*r, jobs, kSyrupTabIcon, kSyrupTabIcon);
    Queue(*r, jobs, kFreezerIcon, kFreezerIcon);
    // If reading the table throws, the jobs queued up to then are kept and still painted.
    try {
        for (const auto& item : HyperCasual::Template::DataFiles::Items()) Queue(*r, jobs, item.Icon, item.Id);
    } catch (const std::exception& e) {
        // The tables are validated at start; a broken one only loses its pictures here.
        eng::Debug::LogWarning(std::string("Item icons: ") + e.what());
    }
    // All painting is finished before the loop below, which alone creates textures, so the
    // renderer is not called from the painting threads.
    PaintAll(jobs, r->headless());
    for (const IconJob& j : jobs) {
        const eng::TextureHandle tex =
            r->CreateTexture({.width = kSize, .height = kSize, .name = "icon:" + j.id, .keepPixels = false}, j.pixels.empty() ? nullptr : j.pixels.data());
        HyperCasual::Gameplay::Icons::Register(j.icon, {.texture = tex, .size = {static_cast<float>(kSize), static_cast<float>(kSize)}});
    }
}

} // namespace Tessary::Content::Art
