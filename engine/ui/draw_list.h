// DrawList: the interface's frame as a flat list of 2D primitives in painter's order,
// built without any GPU (tests read it) and turned into a Batch2D for drawing.
//
// Rectangles are screen pixels, y up, unless the command names a transform: then they
// are in the graphic's local space and the transform maps them to the screen (rotated
// graphics; the batch then keeps or drops them whole at clip edges).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/batch2d.h"
#include "engine/render/font.h"
#include "engine/render/render_types.h"

namespace eng::ui {

class Graphic;

enum class DrawKind : uint8_t {
    Rect,  // rounded rectangle: fill, outline, drop shadow
    Image, // textured rectangle with a uv rectangle, optionally rounded
    Text,  // one line of text from a font, pen on the baseline
    Quad,  // free quadrilateral with per-corner uv (fill pieces)
};

struct DrawCommand {
    DrawKind kind = DrawKind::Rect;
    Rect rect;                 // Rect/Image: the rectangle; Text: the line's box (for bounds)
    int transform = -1;        // index into DrawList::transforms; -1: rect is in screen pixels
    int clip = -1;             // index into DrawList::clips (screen pixels); -1: unclipped
    Color color = Color::White();
    RectStyle style;           // Rect: all of it; Image: radius only
    TextureHandle texture;     // Image/Quad; null samples white
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
    // Text.
    const Font* font = nullptr;
    std::string_view text;     // points into the Text component's string; valid this frame
    Vector2 baseline{0.0f};
    float fontSize = 0.0f;     // pixels in the command's space
    TextStyle textStyle;
    // Quad: corners bottom-left, bottom-right, top-right, top-left and their uvs.
    std::array<Vector2, 4> corners{};
    std::array<Vector2, 4> uvs{};
    const Graphic* source = nullptr; // who emitted it
};

struct DrawList {
    std::vector<DrawCommand> commands;
    std::vector<Rect> clips;
    std::vector<Matrix4> transforms;

    // Empties the lists, keeping their capacity (no allocation in a steady frame).
    void Clear() {
        commands.clear();
        clips.clear();
        transforms.clear();
    }
    int AddClip(const Rect& r) {
        clips.push_back(r);
        return static_cast<int>(clips.size()) - 1;
    }
    int AddTransform(const Matrix4& m) {
        transforms.push_back(m);
        return static_cast<int>(transforms.size()) - 1;
    }
    // Commands emitted by one graphic, in order (tests and tools).
    size_t CountFrom(const Graphic* g) const {
        size_t n = 0;
        for (const DrawCommand& c : commands) n += c.source == g ? 1 : 0;
        return n;
    }
};

} // namespace eng::ui
