// Font: a TrueType font baked lazily into one signed-distance-field atlas, so one atlas
// serves every size and outlines cost nothing extra. Measuring and wrapping work without
// a GPU (the atlas texture is made only when a Renderer is given).
//
// Sizes are em sizes in pixels (a 44 px font has an em 44 px tall). Positions are y up:
// the pen sits on the baseline, ascent above it is positive, descent negative.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_types.h"

namespace eng {

class Renderer;

struct FontDesc {
    float bakeSize = 56.0f;   // em size glyphs are rasterised at
    int spread = 8;           // distance range of the field, in atlas pixels each side
    int atlasWidth = 1024;
    int atlasHeight = 1024;   // grows (doubles) when full
    bool prebakeLatin1 = true;
};

// One baked glyph, in atlas pixels at bake size.
struct GlyphInfo {
    uint32_t codepoint = 0;
    float advance = 0.0f;     // pen advance at bake size
    // Quad relative to the pen on the baseline, at bake size, y up (includes the spread).
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    // Atlas pixel rectangle (row 0 = bottom).
    int ax = 0, ay = 0, aw = 0, ah = 0;
    bool empty = true;        // space and other inkless glyphs
};

// One line produced by WrapLines: bytes [begin, end) of the text, without the break.
struct TextLine {
    size_t begin = 0;
    size_t end = 0;
    float width = 0.0f;
};

enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextVAlign : uint8_t { Top, Middle, Bottom };

// Decodes one UTF-8 code point at text[i], advancing i; malformed bytes yield U+FFFD.
uint32_t DecodeUtf8(std::string_view text, size_t& i);

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // renderer may be null (measuring only). The font may outlive its renderer: it then
    // stops drawing (texture() answers null) and frees nothing. Null and error set for
    // unreadable or malformed font files.
    static std::unique_ptr<Font> Load(Renderer* renderer, const std::string& path, std::string* error = nullptr,
                                      const FontDesc& desc = {});
    static std::unique_ptr<Font> LoadFromMemory(Renderer* renderer, std::vector<uint8_t> bytes,
                                                std::string* error = nullptr, const FontDesc& desc = {});

    const FontDesc& desc() const;
    float Ascent(float size) const;
    float Descent(float size) const;      // negative
    float LineHeight(float size) const;   // ascent − descent + line gap
    float Advance(uint32_t codepoint, float size) const;
    float Kerning(uint32_t left, uint32_t right, float size) const;
    bool HasGlyph(uint32_t codepoint) const;

    // Width of one line (stops at the first '\n').
    float MeasureLine(std::string_view utf8, float size) const;
    // Width of the widest line and the height of all lines; maxWidth > 0 wraps.
    Vector2 Measure(std::string_view utf8, float size, float maxWidth = 0.0f, float lineSpacing = 1.0f) const;
    // Breaks at '\n' and, when maxWidth > 0, at spaces (a word longer than a line is cut
    // between characters). Clears out first; keeps its capacity.
    void WrapLines(std::string_view utf8, float size, float maxWidth, std::vector<TextLine>& out) const;

    // The glyph, baked on first use (a missing glyph falls back to '?').
    const GlyphInfo& Glyph(uint32_t codepoint) const;
    // Atlas as a texture, uploading new glyphs once per frame at most; null without renderer.
    TextureHandle texture() const;
    int atlasWidth() const;
    int atlasHeight() const;
    // Distance-field units per atlas pixel: (value − 0.5) × 2 × spread = atlas pixels.
    float spread() const;
    int bakedGlyphCount() const;

private:
    Font();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
