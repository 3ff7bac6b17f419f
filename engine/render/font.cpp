// Font: stb_truetype rasterisation, a distance field by exact Euclidean distance
// transforms (Felzenszwalb), shelf packing into one R8 atlas, measuring and wrapping.
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <unordered_map>

#include "engine/render/render.h"

// Static: keeps stb's symbols private to this file, so another module may use stb too.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace eng {

// Decodes one code point at s[i] and moves i past it. The caller must ensure i < s.size(). At
// least one byte is always consumed, so loops over malformed text still end. For example E2 82 AC
// starts with cp = 2, becomes 0x82 and then 0x20AC, the euro sign.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    constexpr uint32_t kReplacement = 0xFFFD;
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = byte(i++);
    if (c < 0x80) return c;
    int extra = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1Fu; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0Fu; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07u; }
    else return kReplacement;
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so a truncated sequence followed by an ordinary
        // letter yields one replacement character and then the letter.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (byte(i++) & 0x3Fu);
    }
    // Overlong forms, surrogates and out-of-range values are malformed.
    static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the number of continuation bytes. C0 80 decodes to 0, below the 0x80
    // minimum for two bytes, and is therefore rejected.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

namespace {

// Large but finite on purpose: subtracting two such samples in Edt1d gives 0, where real
// infinities would give NaN.
constexpr float kInf = 1e20f;

// One-dimensional squared distance transform of f (n samples) into d.
void Edt1d(const float* f, float* d, int* v, float* z, int n) {
    int k = 0;
    v[0] = 0;
    z[0] = -kInf;
    z[1] = kInf;
    for (int q = 1; q < n; ++q) {
        float s = ((f[q] + static_cast<float>(q * q)) - (f[v[k]] + static_cast<float>(v[k] * v[k]))) /
                  static_cast<float>(2 * q - 2 * v[k]);
        // A new parabola that crosses at or before the last border hides the previous one, which
        // is dropped. The divisor is at least 2, so with samples between 0 and kInf the crossing
        // stays above z[0] = -kInf and k cannot go below 0.
        while (s <= z[k]) {
            --k;
            s = ((f[q] + static_cast<float>(q * q)) - (f[v[k]] + static_cast<float>(v[k] * v[k]))) /
                static_cast<float>(2 * q - 2 * v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kInf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        float dq = static_cast<float>(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

} // namespace

// Holds the font data, the CPU atlas and the scratch buffers. Glyphs are baked into the atlas on
// demand, and only Font::texture() sends it to the GPU, so baking works without a renderer.
struct Font::Impl {
    std::vector<uint8_t> ttf;
    stbtt_fontinfo info{};
    FontDesc desc;
    // Pixels per font unit at the bake size. Glyph metrics are stored at this scale, while the
    // measuring functions scale from font units for the size they are asked about.
    float bakeScale = 1.0f;
    int ascent = 0, descent = 0, lineGap = 0; // font units
    Renderer* renderer = nullptr;
    uint64_t rendererId = 0;          // checked before every use: the renderer may be gone
    TextureHandle texture;
    std::vector<uint8_t> atlas; // R8, row 0 at the bottom
    int atlasW = 0, atlasH = 0;
    // Shelf packer state: the next free corner and the tallest block on the current shelf.
    // Starting at 1 leaves a one-texel margin at the atlas edge.
    int penX = 1, penY = 1, rowH = 0;
    // dirty means the pixels changed, resized that the atlas also grew; texture() reads both to
    // choose the upload and then resets them.
    bool dirty = true;
    bool resized = false;
    std::unordered_map<uint32_t, GlyphInfo> glyphs;
    // Scratch kept between bakes to avoid allocating per glyph. Because of it, two bakes on one
    // font must not run at the same time.
    std::vector<float> outer, inner, f, d, z;
    std::vector<int> v;
    std::vector<uint8_t> bitmap;

    float EmScale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }

    // Replaces a grid of squared seed distances with the squared distance to the nearest seed.
    // Squared Euclidean distance separates by axis, so a column pass followed by a row pass is
    // exact. With a zero seed at (0, 0), the column pass gives 16 at (0, 4) and the row pass then
    // gives 9 + 16 = 25 at (3, 4).
    void Distance(std::vector<float>& grid, int w, int h) {
        int n = std::max(w, h);
        f.resize(static_cast<size_t>(n));
        d.resize(static_cast<size_t>(n));
        v.resize(static_cast<size_t>(n));
        z.resize(static_cast<size_t>(n) + 1);
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) f[static_cast<size_t>(y)] = grid[static_cast<size_t>(y * w + x)];
            Edt1d(f.data(), d.data(), v.data(), z.data(), h);
            for (int y = 0; y < h; ++y) grid[static_cast<size_t>(y * w + x)] = d[static_cast<size_t>(y)];
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) f[static_cast<size_t>(x)] = grid[static_cast<size_t>(y * w + x)];
            Edt1d(f.data(), d.data(), v.data(), z.data(), w);
            for (int x = 0; x < w; ++x) grid[static_cast<size_t>(y * w + x)] = d[static_cast<size_t>(x)];
        }
    }

    // Finds room for a w × h block; grows the atlas upwards (new rows on top keep every
    // placed glyph's pixel position).
    bool Place(int w, int h, int& ax, int& ay) {
        // The block needs a free texel on each side, and the width never grows, so one that is too
        // wide can never fit.
        if (w + 2 > atlasW) return false;
        // Closes the shelf and opens one above its tallest block. In a 64-wide atlas, blocks 30
        // wide land at x = 1 and x = 32; a third would need 63 + 31 texels and starts a new shelf.
        if (penX + w + 1 > atlasW) {
            penX = 1;
            penY += rowH + 1;
            rowH = 0;
        }
        while (penY + h + 1 > atlasH) {
            if (atlasH >= 8192) return false;
            atlasH *= 2;
            // Appending rows keeps existing texels in place only because the width is fixed: the
            // index y * atlasW + x stays the same.
            atlas.resize(static_cast<size_t>(atlasW) * static_cast<size_t>(atlasH), 0);
            resized = true;
        }
        ax = penX;
        ay = penY;
        penX += w + 1;
        rowH = std::max(rowH, h);
        return true;
    }

    // Rasterises one glyph at the bake size, turns its coverage into a signed distance field and
    // packs that into the atlas. It does not store the result in glyphs; Glyph() does.
    GlyphInfo Bake(uint32_t cp) {
        GlyphInfo g;
        g.codepoint = cp;
        int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        // A character the font lacks borrows the glyph of '?', under its own code point. Excluding
        // '?' itself stops the recursion when the font has no question mark either.
        if (index == 0 && cp != '?') {
            GlyphInfo q = glyphs.count('?') ? glyphs['?'] : Bake('?');
            q.codepoint = cp;
            return q;
        }
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
        g.advance = static_cast<float>(adv) * bakeScale;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, index, bakeScale, bakeScale, &x0, &y0, &x1, &y1);
        int gw = x1 - x0, gh = y1 - y0;
        if (gw <= 0 || gh <= 0) return g; // inkless
        int pad = desc.spread;
        // The padding leaves room for the field to fade out over spread pixels on every side.
        int w = gw + 2 * pad, h = gh + 2 * pad;
        bitmap.assign(static_cast<size_t>(gw) * static_cast<size_t>(gh), 0);
        stbtt_MakeGlyphBitmap(&info, bitmap.data(), gw, gh, gw, bakeScale, bakeScale, index);
        size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
        // These defaults describe a texel with no ink: distance to the shape unknown, distance to
        // the outside zero. The padding keeps them until the transform runs.
        outer.assign(n, kInf);
        inner.assign(n, 0.0f);
        // Coverage seeds both fields with sub-pixel edge distances.
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                float a = bitmap[static_cast<size_t>(y * gw + x)] / 255.0f;
                size_t k = static_cast<size_t>((y + pad) * w + x + pad);
                if (a >= 1.0f) {
                    outer[k] = 0.0f;
                    inner[k] = kInf;
                } else if (a > 0.0f) {
                    // Treats coverage as the edge's position within the pixel. A coverage of 0.25
                    // seeds outer with 0.25² and inner with 0, so the edge lies a quarter pixel
                    // away; 0.75 gives the mirror image.
                    float o = std::max(0.0f, 0.5f - a), in = std::max(0.0f, a - 0.5f);
                    outer[k] = o * o;
                    inner[k] = in * in;
                }
            }
        Distance(outer, w, h);
        Distance(inner, w, h);
        int ax = 0, ay = 0;
        // With no room in the atlas the glyph keeps its advance but gets no rectangle, so text
        // still lays out with the right spacing.
        if (!Place(w, h, ax, ay)) return g;
        float range = 2.0f * static_cast<float>(pad);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t k = static_cast<size_t>(y * w + x);
                float dist = std::sqrt(outer[k]) - std::sqrt(inner[k]); // > 0 outside
                // Maps the distance so that the outline sits at 0.5. With a spread of 4 the range
                // is 8: a texel on the edge stores 128, one 4 pixels outside stores 0, and one 4
                // pixels inside stores 255.
                float value = std::clamp(0.5f - dist / range, 0.0f, 1.0f);
                // Bitmap rows run top-down; atlas rows bottom-up.
                size_t at = static_cast<size_t>(ay + (h - 1 - y)) * static_cast<size_t>(atlasW) + static_cast<size_t>(ax + x);
                atlas[at] = static_cast<uint8_t>(value * 255.0f + 0.5f);
            }
        g.empty = false;
        g.x0 = static_cast<float>(x0 - pad);
        g.x1 = static_cast<float>(x1 + pad);
        // stb's box has y pointing down, while these metrics point up from the baseline, so the
        // two ends swap and change sign. For y0 = -10, y1 = 0 and a pad of 4 the glyph spans -4 to
        // 14, which matches h = 18.
        g.y0 = static_cast<float>(-y1 - pad);
        g.y1 = static_cast<float>(-y0 + pad);
        g.ax = ax;
        g.ay = ay;
        g.aw = w;
        g.ah = h;
        dirty = true;
        return g;
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}

Font::~Font() {
    // Looks the renderer up by id instead of using the stored pointer, which may dangle if the
    // renderer was destroyed first.
    Renderer* r = Renderer::FromId(impl_->rendererId);
    if (r && impl_->texture.IsSet() && r->IsValid(impl_->texture)) r->DestroyTexture(impl_->texture);
}

std::unique_ptr<Font> Font::Load(Renderer* renderer, const std::string& path, std::string* error, const FontDesc& desc) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read font " + path;
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto font = LoadFromMemory(renderer, std::move(bytes), &why, desc);
    if (!font && error) *error = path + ": " + why;
    return font;
}

// Returns null, with a reason in error, when the data is not accepted. A null renderer is allowed:
// measuring and baking work, and texture() gives an empty handle.
std::unique_ptr<Font> Font::LoadFromMemory(Renderer* renderer, std::vector<uint8_t> bytes, std::string* error,
                                           const FontDesc& desc) {
    std::unique_ptr<Font> font(new Font());
    Impl& m = *font->impl_;
    // The bytes must reach their final home before stbtt_InitFont, because info keeps a pointer
    // into them. m.ttf must not be changed or reallocated afterwards.
    m.ttf = std::move(bytes);
    // stb_truetype trusts the tables it reads; check the header before handing it data.
    // Our fonts are shipped assets, not user input.
    if (m.ttf.size() < 12 || stbtt_GetFontOffsetForIndex(m.ttf.data(), 0) < 0 ||
        !stbtt_InitFont(&m.info, m.ttf.data(), stbtt_GetFontOffsetForIndex(m.ttf.data(), 0))) {
        if (error) *error = "not a TrueType font";
        return nullptr;
    }
    m.desc = desc;
    m.desc.bakeSize = std::max(8.0f, desc.bakeSize);
    // A spread of at least 1 also keeps Bake from dividing by a zero range.
    m.desc.spread = std::clamp(desc.spread, 1, 32);
    // Must follow the clamping of bakeSize and the initialisation of info, since it depends on
    // both, and must come before the first Glyph call.
    m.bakeScale = m.EmScale(m.desc.bakeSize);
    stbtt_GetFontVMetrics(&m.info, &m.ascent, &m.descent, &m.lineGap);
    m.renderer = renderer;
    m.rendererId = renderer ? renderer->id() : 0;
    m.atlasW = std::max(64, desc.atlasWidth);
    m.atlasH = std::max(64, desc.atlasHeight);
    m.atlas.assign(static_cast<size_t>(m.atlasW) * static_cast<size_t>(m.atlasH), 0);
    if (desc.prebakeLatin1) {
        // Bakes the printable ASCII and upper Latin-1 ranges, skipping the control codes between
        // them.
        for (uint32_t c = 32; c < 127; ++c) font->Glyph(c);
        for (uint32_t c = 160; c < 256; ++c) font->Glyph(c);
    }
    return font;
}

const FontDesc& Font::desc() const { return impl_->desc; }
float Font::Ascent(float size) const { return static_cast<float>(impl_->ascent) * impl_->EmScale(size); }
float Font::Descent(float size) const { return static_cast<float>(impl_->descent) * impl_->EmScale(size); }
float Font::LineHeight(float size) const {
    // Descent is normally negative in font units, so subtracting it adds the part below the
    // baseline: 800, -200 and a gap of 100 make 1100 units.
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->EmScale(size);
}

float Font::Advance(uint32_t cp, float size) const {
    int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
    // Uses the same '?' fallback as Bake, so the measured width agrees with the glyph that gets
    // drawn.
    if (index == 0) index = stbtt_FindGlyphIndex(&impl_->info, '?');
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &adv, &lsb);
    return static_cast<float>(adv) * impl_->EmScale(size);
}

float Font::Kerning(uint32_t left, uint32_t right, float size) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right))) *
           impl_->EmScale(size);
}

bool Font::HasGlyph(uint32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0; }

// Measures up to the first newline or the end. The zero in prev marks the start of the line, where
// there is no pair to kern.
float Font::MeasureLine(std::string_view s, float size) const {
    float w = 0.0f;
    uint32_t prev = 0;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = DecodeUtf8(s, i);
        if (cp == '\n') break;
        if (prev) w += Kerning(prev, cp, size);
        w += Advance(cp, size);
        prev = cp;
    }
    return w;
}

// Greedy wrapping in one pass. Lines are byte ranges into s, so they are only meaningful while the
// text is unchanged. With advances of 10, no kerning and maxWidth 45, "ab cde" overflows at 'd'
// (40 + 10): the first line is bytes 0 to 2 with width 20, and the second restarts at byte 3.
void Font::WrapLines(std::string_view s, float size, float maxWidth, std::vector<TextLine>& out) const {
    out.clear();
    size_t lineStart = 0;
    size_t lastBreak = std::string_view::npos;
    float width = 0.0f, widthAtBreak = 0.0f;
    uint32_t prev = 0;
    for (size_t i = 0; i < s.size();) {
        size_t at = i;
        uint32_t cp = DecodeUtf8(s, i);
        if (cp == '\n') {
            out.push_back(TextLine{lineStart, at, width});
            lineStart = i;
            width = 0.0f;
            lastBreak = std::string_view::npos;
            prev = 0;
            continue;
        }
        uint32_t before = prev;
        float adv = Advance(cp, size) + (before ? Kerning(before, cp, size) : 0.0f);
        // A maxWidth of zero or less turns wrapping off, leaving only the newlines. Spaces never
        // trigger a break, so trailing ones may hang past the edge. Requiring at > lineStart puts
        // at least one character on every line, however narrow the limit.
        if (maxWidth > 0.0f && cp != ' ' && width + adv > maxWidth && at > lineStart) {
            if (lastBreak != std::string_view::npos) {
                // Break at the last space; the space itself is dropped.
                out.push_back(TextLine{lineStart, lastBreak, widthAtBreak});
                lineStart = lastBreak + 1;
                // The characters after the space have already been passed, so their width is
                // measured again from the new line start, without the kerning against the dropped
                // space.
                width = MeasureLine(s.substr(lineStart, at - lineStart), size);
                prev = 0;
                // If the current character opens the new line, the one before it was the dropped
                // space, and kerning against that no longer applies.
                adv = Advance(cp, size) + (at > lineStart && before ? Kerning(before, cp, size) : 0.0f);
            } else {
                // One word wider than the line: cut it between characters.
                out.push_back(TextLine{lineStart, at, width});
                lineStart = at;
                width = 0.0f;
                adv = Advance(cp, size);
            }
            lastBreak = std::string_view::npos;
        }
        if (cp == ' ') {
            lastBreak = at;
            // The width is saved before the space is added, so a line broken here does not count
            // it.
            widthAtBreak = width;
        }
        width += adv;
        prev = cp;
    }
    // Runs even for empty text or after a final newline, so out always holds at least one line;
    // Measure relies on this.
    out.push_back(TextLine{lineStart, s.size(), width});
}

Vector2 Font::Measure(std::string_view s, float size, float maxWidth, float lineSpacing) const {
    // Reused per thread to avoid an allocation per call; WrapLines clears it first.
    thread_local std::vector<TextLine> lines;
    WrapLines(s, size, maxWidth, lines);
    float w = 0.0f;
    for (const TextLine& l : lines) w = std::max(w, l.width);
    // Baselines are one spaced line height apart, so n lines take n - 1 steps plus the ascent and
    // descent of a single line. Spacing does not affect one-line text.
    float h = static_cast<float>(lines.size() - 1) * LineHeight(size) * lineSpacing + Ascent(size) - Descent(size);
    return {w, h};
}

// Bakes on first use and caches the result, failures included. The returned reference survives
// later insertions, as unordered_map does not move its elements. A call may change or grow the
// atlas, so fetch texture() after the glyphs it must contain.
const GlyphInfo& Font::Glyph(uint32_t cp) const {
    auto it = impl_->glyphs.find(cp);
    if (it != impl_->glyphs.end()) return it->second;
    GlyphInfo g = impl_->Bake(cp);
    return impl_->glyphs.emplace(cp, g).first->second;
}

TextureHandle Font::texture() const {
    Impl& m = *impl_;
    // Compares the renderer found by id with the stored pointer before touching it; a font whose
    // renderer is gone yields an empty handle.
    if (!m.renderer || Renderer::FromId(m.rendererId) != m.renderer) return {};
    // Also covers a texture destroyed elsewhere: the CPU atlas is complete, so the texture can be
    // rebuilt from it at any time.
    if (!m.texture.IsSet() || !m.renderer->IsValid(m.texture)) {
        TextureDesc d;
        d.width = m.atlasW;
        d.height = m.atlasH;
        d.format = TextureFormat::R8;
        d.filter = FilterMode::Bilinear;
        d.name = "font atlas";
        m.texture = m.renderer->CreateTexture(d, m.atlas.data());
        m.dirty = false;
        m.resized = false;
    } else if (m.resized) {
        m.renderer->ResizeTexture(m.texture, m.atlasW, m.atlasH, m.atlas.data());
        m.resized = false;
        m.dirty = false;
    } else if (m.dirty) {
        m.renderer->SetPixels(m.texture, m.atlas.data());
        m.renderer->ApplyTexture(m.texture);
        m.dirty = false;
    }
    return m.texture;
}

int Font::atlasWidth() const { return impl_->atlasW; }
int Font::atlasHeight() const { return impl_->atlasH; }
float Font::spread() const { return static_cast<float>(impl_->desc.spread); }
// Counts cached code points, including inkless ones and those that fell back to '?', so it can
// exceed the number of rectangles in the atlas.
int Font::bakedGlyphCount() const { return static_cast<int>(impl_->glyphs.size()); }

} // namespace eng
