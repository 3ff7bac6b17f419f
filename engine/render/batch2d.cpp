// Batch2D: building interface quads.
#include "engine/render/batch2d.h"

#include <algorithm>

namespace eng {

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool IsIdentity(const Matrix4& m) { return m == Matrix4(1.0f); }

} // namespace

void Batch2D::Begin(Vector2 canvasSize) {
    canvasSize_ = canvasSize;
    vertices_.clear();
    segments_.clear();
    clips_.clear();
    transform_ = Matrix4(1.0f);
    transformed_ = false;
}

void Batch2D::PushClip(const Rect& rect) { clips_.push_back(clips_.empty() ? rect : Intersect(clips_.back(), rect)); }

void Batch2D::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}

void Batch2D::SetTransform(const Matrix4& transform) {
    transform_ = transform;
    transformed_ = !IsIdentity(transform);
}

void Batch2D::AddToSegment(TextureHandle texture, bool samples, bool masked) {
    uint32_t quad = static_cast<uint32_t>(quadCount());
    if (segments_.empty()) segments_.push_back(Segment{samples ? texture : TextureHandle{}, quad, 0});
    Segment* s = &segments_.back();
    if (samples) {
        // Quads that sample nothing join any run; a run takes the first texture it meets.
        if (!s->texture.IsSet()) {
            s->texture = texture;
        } else if (!(s->texture == texture)) {
            segments_.push_back(Segment{texture, quad, 0});
            s = &segments_.back();
        }
    }
    ++s->quadCount;
    s->masked = s->masked || masked;
}

void Batch2D::PushQuad(TextureHandle texture, bool samples, Rect r, float pad, Rect uv, uint32_t color, uint32_t outline,
                       Vector4 shape, Vector2 centre, Vector4 extra) {
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    // Grow the quad, extrapolating uv so the texture keeps its place.
    float du = uv.width / r.width, dv = uv.height / r.height;
    Rect q{r.x - pad, r.y - pad, r.width + 2.0f * pad, r.height + 2.0f * pad};
    Rect quv{uv.x - pad * du, uv.y - pad * dv, uv.width + 2.0f * pad * du, uv.height + 2.0f * pad * dv};
    if (!clips_.empty() && !transformed_) {
        // Exact cut: every attribute is affine across the quad.
        Rect c = Intersect(q, clips_.back());
        if (c.width <= 0.0f || c.height <= 0.0f) return;
        float fu = quv.width / q.width, fv = quv.height / q.height;
        quv = {quv.x + (c.x - q.x) * fu, quv.y + (c.y - q.y) * fv, c.width * fu, c.height * fv};
        q = c;
    }
    Vector2 corners[4] = {{q.x, q.y}, {q.xMax(), q.y}, {q.xMax(), q.yMax()}, {q.x, q.yMax()}};
    Vector2 uvs[4] = {{quv.x, quv.y}, {quv.xMax(), quv.y}, {quv.xMax(), quv.yMax()}, {quv.x, quv.yMax()}};
    Vector2 placed[4];
    for (int i = 0; i < 4; ++i)
        placed[i] = transformed_ ? Vector2(transform_ * Vector4(corners[i], 0.0f, 1.0f)) : corners[i];
    if (!clips_.empty() && transformed_) {
        // Transformed quads are kept or dropped whole.
        const Rect& c = clips_.back();
        Vector2 mn = placed[0], mx = placed[0];
        for (const Vector2& p : placed) {
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        if (mx.x <= c.x || mn.x >= c.xMax() || mx.y <= c.y || mn.y >= c.yMax()) return;
    }
    AddToSegment(texture, samples, extra.x == static_cast<float>(Mode::MaskedShadow));
    // Without an outline the edge blends towards the fill itself (the shader always mixes).
    if (shape.w <= 0.0f) outline = color;
    for (int i = 0; i < 4; ++i) {
        UiVertex v;
        v.position = placed[i];
        v.uv = uvs[i];
        v.color = color;
        v.outlineColor = outline;
        v.local = corners[i] - centre;
        v.shape = shape;
        v.extra = extra;
        vertices_.push_back(v);
    }
}

void Batch2D::PushRect(const Rect& rect, Color fill, const RectStyle& style) {
    if (rect.width <= 0.0f || rect.height <= 0.0f) return;
    float radius = std::clamp(style.radius, 0.0f, 0.5f * std::min(rect.width, rect.height));
    const ShadowStyle& sh = style.shadow;
    if (sh.color.a > 0.0f) {
        Rect s{rect.x + sh.offset.x, rect.y + sh.offset.y, rect.width, rect.height};
        float blur = std::max(sh.blur, 0.5f);
        Vector4 shape(s.width * 0.5f, s.height * 0.5f, radius, 0.0f);
        uint32_t c = PackColor(sh.color);
        const Rect full{0.0f, 0.0f, 1.0f, 1.0f};
        Rect q{s.x - blur - 1.0f, s.y - blur - 1.0f, s.width + 2.0f * blur + 2.0f, s.height + 2.0f * blur + 2.0f};
        Rect h = Intersect(q, rect);
        // Small panels keep their one shadow quad: cutting would save next to nothing.
        if (fill.a < 0.9f || h.width < 4.0f * blur || h.height < 4.0f * blur) {
            PushQuad({}, false, q, 0.0f, full, c, 0, shape, s.center(), Vector4(static_cast<float>(Mode::Shadow), blur, 0.0f, 0.0f));
        } else {
            // Under a (nearly) opaque panel its shadow cannot be seen, and a full-screen
            // popup would pay for two full-screen layers. So no shadow is drawn under the
            // panel at all: the frame around it, plus the panel's corner squares, where the
            // shader masks out the panel's own rounded shape (so there is no edge to see).
            Vector4 masked(static_cast<float>(Mode::MaskedShadow), blur, sh.offset.x, sh.offset.y);
            Rect strips[4] = {Rect{q.x, q.y, q.width, h.y - q.y}, Rect{q.x, h.yMax(), q.width, q.yMax() - h.yMax()},
                              Rect{q.x, h.y, h.x - q.x, h.height}, Rect{h.xMax(), h.y, q.xMax() - h.xMax(), h.height}};
            for (const Rect& strip : strips) PushQuad({}, false, strip, 0.0f, full, c, 0, shape, s.center(), masked);
            if (radius > 0.0f) {
                Rect corners[4] = {Rect{rect.x, rect.y, radius, radius}, Rect{rect.xMax() - radius, rect.y, radius, radius},
                                   Rect{rect.x, rect.yMax() - radius, radius, radius},
                                   Rect{rect.xMax() - radius, rect.yMax() - radius, radius, radius}};
                for (const Rect& corner : corners)
                    PushQuad({}, false, Intersect(corner, q), 0.0f, full, c, 0, shape, s.center(), masked);
            }
        }
    }
    float outline = std::max(0.0f, style.outlineWidth);
    if (fill.a <= 0.0f && (outline <= 0.0f || style.outlineColor.a <= 0.0f)) return;
    PushQuad({}, false, rect, 1.0f, Rect{0.0f, 0.0f, 1.0f, 1.0f}, PackColor(fill), PackColor(style.outlineColor),
             Vector4(rect.width * 0.5f, rect.height * 0.5f, radius, outline), rect.center(),
             Vector4(static_cast<float>(Mode::Shape), 0.0f, 0.0f, 0.0f));
}

void Batch2D::PushImage(TextureHandle texture, const Rect& rect, Color tint, const Rect& uv, float radius) {
    if (rect.width <= 0.0f || rect.height <= 0.0f) return;
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(rect.width, rect.height));
    PushQuad(texture, true, rect, radius > 0.0f ? 1.0f : 0.0f, uv, PackColor(tint), 0,
             Vector4(rect.width * 0.5f, rect.height * 0.5f, radius, 0.0f), rect.center(),
             Vector4(static_cast<float>(Mode::Image), 0.0f, 0.0f, 0.0f));
}

float Batch2D::PushTextRun(const Font& font, std::string_view utf8, Vector2 baseline, float size, Color color,
                           float outlinePixels, Color outlineColor) {
    // Bake every glyph first: baking may grow the atlas, and glyph uvs are atlas pixels,
    // so quads pushed earlier stay right either way.
    for (size_t i = 0; i < utf8.size();) font.Glyph(DecodeUtf8(utf8, i));
    TextureHandle tex = font.texture();
    float scale = size / font.desc().bakeSize;
    // Canvas pixels per distance-field unit (the field spans 2 × spread atlas texels).
    float unitPixels = 2.0f * font.spread() * scale;
    uint32_t packed = PackColor(color), packedOutline = PackColor(outlineColor);
    Vector2 pen = baseline;
    float widest = 0.0f;
    uint32_t prev = 0;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = DecodeUtf8(utf8, i);
        if (cp == '\n') {
            widest = std::max(widest, pen.x - baseline.x);
            pen.x = baseline.x;
            pen.y -= font.LineHeight(size);
            prev = 0;
            continue;
        }
        if (prev) pen.x += font.Kerning(prev, cp, size);
        const GlyphInfo& g = font.Glyph(cp);
        if (!g.empty) {
            Rect r{pen.x + g.x0 * scale, pen.y + g.y0 * scale, (g.x1 - g.x0) * scale, (g.y1 - g.y0) * scale};
            Rect uv{static_cast<float>(g.ax), static_cast<float>(g.ay), static_cast<float>(g.aw), static_cast<float>(g.ah)};
            PushQuad(tex, true, r, 0.0f, uv, packed, packedOutline, Vector4(0.0f, 0.0f, 0.0f, outlinePixels), r.center(),
                     Vector4(static_cast<float>(Mode::Glyph), 0.0f, unitPixels, 0.0f));
        }
        pen.x += font.Advance(cp, size);
        prev = cp;
    }
    return std::max(widest, pen.x - baseline.x);
}

float Batch2D::PushText(const Font& font, std::string_view utf8, Vector2 baseline, float size, Color color,
                        const TextStyle& style) {
    if (size <= 0.0f) return 0.0f;
    // The field reaches `spread` atlas texels beyond the ink. An outline must end a full
    // antialiasing pixel before that, or the quad's edge keeps a little of the outline
    // colour and the text sits in a faint box.
    float maxOutline = std::max(0.0f, font.spread() * size / font.desc().bakeSize - 1.0f);
    float outline = 0.0f;
    if (style.outlineWidth > 0.0f && style.outlineColor.a > 0.0f) outline = std::min(style.outlineWidth, maxOutline);
    if (style.shadow.color.a > 0.0f)
        PushTextRun(font, utf8, baseline + style.shadow.offset, size, style.shadow.color, outline, style.shadow.color);
    return PushTextRun(font, utf8, baseline, size, color, outline, style.outlineColor);
}

float Batch2D::PushTextBox(const Font& font, std::string_view utf8, const Rect& box, float size, Color color,
                           TextAlign align, TextVAlign valign, bool wrap, const TextStyle& style) {
    font.WrapLines(utf8, size, wrap ? box.width : 0.0f, lines_);
    float lineH = font.LineHeight(size) * style.lineSpacing;
    float ascent = font.Ascent(size), descent = font.Descent(size);
    float total = static_cast<float>(lines_.size() > 0 ? lines_.size() - 1 : 0) * lineH + (ascent - descent);
    float top = box.yMax();
    if (valign == TextVAlign::Middle) top = box.center().y + total * 0.5f;
    else if (valign == TextVAlign::Bottom) top = box.y + total;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const TextLine& line = lines_[i];
        float x = box.x;
        if (align == TextAlign::Center) x = box.x + (box.width - line.width) * 0.5f;
        else if (align == TextAlign::Right) x = box.xMax() - line.width;
        float y = top - ascent - static_cast<float>(i) * lineH;
        PushText(font, utf8.substr(line.begin, line.end - line.begin), Vector2(x, y), size, color, style);
    }
    return total;
}

} // namespace eng
