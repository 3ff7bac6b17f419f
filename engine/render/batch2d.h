// Batch2D: the interface's geometry for one frame — rounded panels (signed-distance
// rectangles with outline and soft drop shadow), images and text glyphs — as quads in one
// vertex array. The renderer draws it with one draw per change of texture; shapes that
// sample nothing never break a batch.
//
// Coordinates are canvas pixels, origin bottom-left, y up; the canvas maps onto the whole
// target. Begin clears and keeps capacity: refilling every frame does not allocate.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/render_device.h"
#include "engine/render/render_types.h"

namespace eng {

struct ShadowStyle {
    Vector2 offset{0.0f, -24.0f}; // canvas pixels (negative y: below)
    float blur = 24.0f;           // soft edge width
    Color color = Color::Clear(); // alpha 0: no shadow
};

struct RectStyle {
    float radius = 0.0f;          // corner radius, clamped to half the smaller side
    float outlineWidth = 0.0f;    // inside the rect's edge
    Color outlineColor = Color::Clear();
    ShadowStyle shadow;
};

struct TextStyle {
    float outlineWidth = 0.0f;    // canvas pixels around the glyphs (up to ~0.9 × spread × size / bakeSize)
    Color outlineColor = Color::Black();
    ShadowStyle shadow;           // offset copy of the text, blur ignored
    float lineSpacing = 1.0f;     // × the font's line height
};

class Batch2D {
public:
    // MaskedShadow: a shadow cut away under its own panel (extra.zw: the shadow offset).
    enum class Mode : int { Image = 0, Shape = 1, Glyph = 2, Shadow = 3, MaskedShadow = 4 };

    // One run of quads sharing a texture (null: samples nothing).
    struct Segment {
        TextureHandle texture;
        uint32_t firstQuad = 0;
        uint32_t quadCount = 0;
        bool masked = false; // holds a MaskedShadow quad (its shader then needs the panel's distance)
    };

    // Starts a new frame of geometry for a canvas of this size.
    void Begin(Vector2 canvasSize);
    Vector2 canvasSize() const { return canvasSize_; }

    // Clip rectangles nest (each intersects the current one). Axis-aligned quads are cut
    // exactly on the CPU; transformed quads are only kept or dropped whole.
    void PushClip(const Rect& rect);
    void PopClip();
    // 2D affine transform (x, y of the matrix) applied to every following quad; identity
    // to reset. Shapes keep their exact corners and edges under it.
    void SetTransform(const Matrix4& transform);

    // A filled rounded rectangle, with its shadow and outline when set.
    void PushRect(const Rect& rect, Color fill, const RectStyle& style = {});
    // A textured rectangle (uv in 0..1 of the texture, y up), tinted; radius rounds it.
    void PushImage(TextureHandle texture, const Rect& rect, Color tint = Color::White(),
                   const Rect& uv = {0.0f, 0.0f, 1.0f, 1.0f}, float radius = 0.0f);
    // One line of text with the pen starting at baseline (y up). Answers the advance.
    float PushText(const Font& font, std::string_view utf8, Vector2 baseline, float size, Color color,
                   const TextStyle& style = {});
    // Text laid out in a box: wrapped when wrap is set, aligned both ways. Answers the
    // height it took.
    float PushTextBox(const Font& font, std::string_view utf8, const Rect& box, float size, Color color,
                      TextAlign align = TextAlign::Left, TextVAlign valign = TextVAlign::Top, bool wrap = true,
                      const TextStyle& style = {});

    size_t quadCount() const { return vertices_.size() / 4; }
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<Segment>& segments() const { return segments_; }
    bool empty() const { return vertices_.empty(); }

private:
    // rect grown by pad on each side (uv extrapolated) so edge antialiasing has room;
    // local coordinates are measured from centre before the transform.
    void PushQuad(TextureHandle texture, bool samples, Rect rect, float pad, Rect uv, uint32_t color, uint32_t outline,
                  Vector4 shape, Vector2 centre, Vector4 extra);
    void AddToSegment(TextureHandle texture, bool samples, bool masked);
    float PushTextRun(const Font& font, std::string_view utf8, Vector2 baseline, float size, Color color,
                      float outlinePixels, Color outlineColor);

    Vector2 canvasSize_{0.0f};
    std::vector<UiVertex> vertices_;
    std::vector<Segment> segments_;
    std::vector<Rect> clips_;
    std::vector<TextLine> lines_;
    Matrix4 transform_{1.0f};
    bool transformed_ = false;
};

} // namespace eng
