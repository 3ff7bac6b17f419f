/*
 * Turns tinted rectangles, sprites and partial fills into draw commands for one frame. Populate
 * asks FinalColor for the colour, ToDrawSpace for the rectangle and Emit for a command that
 * already carries the context's clip and transform, then fills in the rest. Commands are appended
 * back to front, so the order of the Emit calls is the order of the layers. Colour fades keep no
 * per-frame state: starting one stores its ends and its start time, and each later read works out
 * the value from the unscaled clock.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/debug.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/detail/ui_system.h"

namespace eng::ui {

namespace {

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Maps a point of r to the matching point of uv. The tiny floor on the size keeps an empty
// rectangle from dividing by zero.
Vector2 UvAt(const Rect& r, const Rect& uv, Vector2 p) {
    const Vector2 t((p.x - r.x) / std::max(r.width, 1e-6f), (p.y - r.y) / std::max(r.height, 1e-6f));
    return {uv.x + t.x * uv.width, uv.y + t.y * uv.height};
}

// Rectangles that don't overlap give a zero size, not a negative one.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Radii, outlines and blurs are single numbers, so under uneven scale they follow the smaller
// axis; the absolute values keep a mirrored graphic's sizes positive.
float MinScale(const DrawContext& ctx) { return std::min(std::fabs(ctx.scale.x), std::fabs(ctx.scale.y)); }

} // namespace

// ----------------------------------------------------------------------------- Graphic

void Graphic::OnAttached() {
    if (RectTransform* rt = detail::SlotOwner(this, "Graphic")) {
        // A second graphic is reported but not refused: it takes over the slot, and the earlier
        // one stays attached without it.
        if (rt->uiSlots().graphic)
            Debug::LogWarning("\"" + gameObject()->name() + "\" already has a graphic; the newest one draws.");
        rt->uiSlots().graphic = this;
    }
}

// Walks up from this object itself; a disabled canvas is passed over and the search goes on above
// it.
Canvas* Graphic::canvas() const {
    for (const Transform* t = transform(); t; t = t->parent())
        if (const RectTransform* rt = RectTransform::Of(t))
            if (Canvas* c = rt->uiSlots().canvas.get(); c && c->enabled()) return c;
    return nullptr;
}

void Graphic::CrossFadeColor(Color target, float duration) {
    // Must be read before the fields below change: a fade interrupted halfway then goes on from
    // the tint shown at that moment instead of jumping.
    tintFrom_ = tint();
    tintTo_ = target;
    tintStart_ = Time::unscaledTime();
    tintDuration_ = std::max(0.0f, duration);
}

Color Graphic::tint() const {
    // Instant fades return here, which also keeps the division below away from a zero duration.
    if (tintDuration_ <= 0.0f) return tintTo_;
    const float k = (Time::unscaledTime() - tintStart_) / tintDuration_;
    return k >= 1.0f ? tintTo_ : Color::Lerp(tintFrom_, tintTo_, k);
}

void Graphic::CrossFadeReplacement(Color replacement, float weight, float duration) {
    replFrom_ = ReplacementWeight();
    replTo_ = Mathf::Clamp01(weight);
    // A fade back to weight 0 keeps the old replacement colour, because FinalColor still blends
    // with it until the weight runs out.
    if (replTo_ > 0.0f) replacement_ = replacement;
    replStart_ = Time::unscaledTime();
    replDuration_ = std::max(0.0f, duration);
}

float Graphic::ReplacementWeight() const {
    if (replDuration_ <= 0.0f) return replTo_;
    const float k = (Time::unscaledTime() - replStart_) / replDuration_;
    return k >= 1.0f ? replTo_ : Mathf::Lerp(replFrom_, replTo_, k);
}

// Group alpha comes last so that it also fades the replacement colour: at weight 1 the result is
// the replacement with its own alpha times groupAlpha.
Color Graphic::FinalColor(float groupAlpha) const {
    Color c = Multiply(color, tint());
    if (const float w = ReplacementWeight(); w > 0.0f) c = Color::Lerp(c, replacement_, w);
    c.a *= groupAlpha;
    return c;
}

Vector2 Graphic::preferredSize() const {
    const RectTransform* rt = rectTransform();
    return rt ? rt->size() : Vector2(0.0f);
}

Rect Graphic::ToDrawSpace(const Rect& local, const DrawContext& ctx) {
    if (ctx.transform >= 0) return local;
    const Vector2 a = Vector2(ctx.world * Vector4(local.x, local.y, 0.0f, 1.0f)) + ctx.offset;
    // Without rotation two opposite corners are enough; min and max put them back in order when a
    // negative scale has swapped them.
    const Vector2 b = Vector2(ctx.world * Vector4(local.xMax(), local.yMax(), 0.0f, 1.0f)) + ctx.offset;
    const Vector2 mn = glm::min(a, b), mx = glm::max(a, b);
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

// Fill in the returned command before emitting another, since a growing list may move its
// elements.
DrawCommand& Graphic::Emit(DrawList& out, DrawKind kind, const DrawContext& ctx) const {
    DrawCommand& c = out.commands.emplace_back();
    c.kind = kind;
    c.transform = ctx.transform;
    c.clip = ctx.clip;
    c.source = this;
    return c;
}

// ------------------------------------------------------------------------------- Image

void Image::SetNativeSize() {
    if (RectTransform* rt = rectTransform(); rt && sprite.size.x > 0.0f && sprite.size.y > 0.0f)
        rt->SetSizeDelta(sprite.size);
}

Vector2 Image::preferredSize() const {
    if (sprite.size.x > 0.0f && sprite.size.y > 0.0f) return sprite.size;
    return Graphic::preferredSize();
}

Rect Image::DrawnRect() const {
    const RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    if (!preserveAspect || type == ImageType::Sliced || sprite.size.x <= 0.0f || sprite.size.y <= 0.0f ||
        r.width <= 0.0f || r.height <= 0.0f)
        return r;
    // Fit the sprite's aspect inside, keeping the pivot's point fixed.
    const Vector2 pivot = rt->pivot();
    const float spriteAspect = sprite.size.x / sprite.size.y;
    const float rectAspect = r.width / r.height;
    // A 200x100 sprite in a 100x100 rectangle has aspect 2 against 1, so the height becomes 50;
    // with pivot y 0.5 the picture moves up by 25 and sits centred.
    if (spriteAspect > rectAspect) {
        const float h = r.width / spriteAspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        const float w = r.height * spriteAspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

void Image::Populate(DrawList& out, const DrawContext& ctx) const {
    const Rect local = DrawnRect();
    if (local.width <= 0.0f || local.height <= 0.0f) return;
    const Color face = FinalColor(ctx.alpha);
    const float s = MinScale(ctx);

    RectStyle style;
    // Style sizes go from local units to screen pixels here. Outline and shadow colours follow the
    // group alpha but not the tint.
    style.radius = cornerRadius * s;
    style.outlineWidth = outlineWidth * s;
    style.outlineColor = outlineColor;
    style.outlineColor.a *= ctx.alpha;
    style.shadow.color = shadow.color;
    style.shadow.color.a *= ctx.alpha;
    style.shadow.offset = shadow.offset * s;
    style.shadow.blur = shadow.blur * s;
    const bool hasShadow = style.shadow.color.a > 0.0f;
    const bool hasOutline = style.outlineWidth > 0.0f && style.outlineColor.a > 0.0f;

    // The lip stays where the unpressed face's bottom band would be; it carries the
    // shadow because it is the lowest layer.
    if (lipHeight > 0.0f) {
        Rect lipLocal = local;
        lipLocal.y -= lipHeight;
        Rect lip = ToDrawSpace(lipLocal, ctx);
        // ToDrawSpace has added the whole offset, so this object's own share is taken out again
        // and the lip stays put while the face moves; offsets from objects above still apply.
        // Rotated graphics had no offset added, so there is nothing to remove.
        if (ctx.transform < 0) {
            lip.x -= ctx.ownOffset.x;
            lip.y -= ctx.ownOffset.y;
        }
        Color lc = lipColor.a > 0.0f ? Multiply(lipColor, tint())
                                     : Color(face.r * 0.8f, face.g * 0.8f, face.b * 0.8f, 1.0f);
        // Group alpha is applied once, here. Taking face.a would count it twice: an opaque image
        // in a group at 0.5 would get a lip at 0.25.
        lc.a = (lipColor.a > 0.0f ? lc.a : color.a * tint().a) * ctx.alpha;
        DrawCommand& c = Emit(out, DrawKind::Rect, ctx);
        c.rect = lip;
        c.color = lc;
        c.style.radius = style.radius;
        c.style.shadow = style.shadow;
        // The layers below copy style.shadow, so clearing it keeps the face from casting a second
        // shadow over the lip.
        style.shadow.color = Color::Clear();
    }

    Rect shown = local;          // local rectangle drawn
    Rect uv = sprite.uv;         // its uv
    int clip = ctx.clip;         // fills of rounded shapes cut the full shape instead
    if (type == ImageType::Filled) {
        const float f = fillAmount_;
        if (f <= 0.0f) return;
        // A full circle skips the fan and takes the ordinary path, which keeps the rounded corners
        // and the outline that the fan doesn't draw.
        if (fillMethod == FillMethod::Radial360 && f < 1.0f) {
            if (hasShadow) {
                DrawCommand& sc = Emit(out, DrawKind::Rect, ctx);
                sc.rect = ToDrawSpace(local, ctx);
                sc.color = Color::Clear();
                sc.style.radius = style.radius;
                sc.style.shadow = style.shadow;
            }
            EmitRadial(out, ctx, local, face);
            return;
        }
        if (fillMethod != FillMethod::Radial360 && f < 1.0f) {
            const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
            Rect part = local;
            Rect partUv = uv;
            if (axis == 0) {
                // Rectangle and uv shrink by the same share, so the picture is cut, not squeezed.
                // At 0.25 a 200 wide image draws 50; from the right origin it starts 150 in, and
                // the uv starts three quarters along.
                part.width *= f;
                partUv.width *= f;
                if (fillOrigin == static_cast<int>(OriginHorizontal::Right)) {
                    part.x = local.xMax() - part.width;
                    partUv.x = uv.x + uv.width - partUv.width;
                }
            } else {
                part.height *= f;
                partUv.height *= f;
                if (fillOrigin == static_cast<int>(OriginVertical::Top)) {
                    part.y = local.yMax() - part.height;
                    partUv.y = uv.y + uv.height - partUv.height;
                }
            }
            // Cutting with a clip leaves the full rounded shape behind a straight edge, where a
            // shortened rectangle would round the cut edge too. The clip is an upright screen
            // rectangle and can't follow a rotation, so rotated graphics are shortened instead.
            if (style.radius > 0.0f && ctx.transform < 0) {
                const Rect cut = ToDrawSpace(part, ctx);
                // Intersecting with the inherited clip keeps the fill inside whatever already
                // limits this graphic.
                clip = out.AddClip(ctx.clip >= 0 ? Intersect(out.clips[static_cast<size_t>(ctx.clip)], cut) : cut);
            } else {
                shown = part;
                uv = partUv;
            }
        }
    }

    const Rect r = ToDrawSpace(shown, ctx);
    if (sprite.texture) {
        // The image command gets only the radius from the style, so shadow and outline become
        // clear-faced rectangles of their own, one before the picture and one after it.
        if (hasShadow) {
            DrawCommand& sc = Emit(out, DrawKind::Rect, ctx);
            sc.rect = r;
            sc.color = Color::Clear();
            sc.style.radius = style.radius;
            sc.style.shadow = style.shadow;
        }
        DrawCommand& c = Emit(out, DrawKind::Image, ctx);
        c.clip = clip;
        c.rect = r;
        c.color = face;
        c.texture = sprite.texture;
        c.uv = uv;
        c.style.radius = style.radius;
        if (hasOutline) {
            DrawCommand& oc = Emit(out, DrawKind::Rect, ctx);
            oc.clip = clip;
            oc.rect = r;
            oc.color = Color::Clear();
            oc.style.radius = style.radius;
            oc.style.outlineWidth = style.outlineWidth;
            oc.style.outlineColor = style.outlineColor;
        }
        return;
    }
    // A transparent face still needs its command when it carries a shadow or an outline.
    if (face.a <= 0.0f && !hasShadow && !hasOutline) return;
    DrawCommand& c = Emit(out, DrawKind::Rect, ctx);
    c.clip = clip;
    c.rect = r;
    c.color = face;
    c.style = style;
}

// On a 100x100 square filled clockwise from the top at 0.25, start is 90 degrees and the sweep 90.
// The top right corner lies 45 degrees along and is passed, the others lie at 135 or more. The fan
// runs top midpoint, top right corner, right midpoint, and gives two quads.
void Image::EmitRadial(DrawList& out, const DrawContext& ctx, const Rect& r, Color c) const {
    // A fan from the centre: the boundary from the origin edge's midpoint, through the
    // corners passed, to where the cut ray leaves the rectangle; one triangle per quad
    // (the fourth corner repeats the third).
    const Vector2 centre = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f}; // Bottom, Right, Top, Left
    const float start = kStart[std::clamp(fillOrigin, 0, 3)] * kDeg2Rad;
    const float dir = fillClockwise ? -1.0f : 1.0f;
    const float sweep = fillAmount_ * 2.0f * kPi;
    // Distance along the ray to the nearer pair of sides; a ray parallel to one pair gets a huge
    // distance there, so the other pair decides.
    auto boundary = [&](float a) {
        const Vector2 d(std::cos(a), std::sin(a));
        const float tx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
        const float ty = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
        return centre + d * std::min(tx, ty);
    };
    // Corners by their angular distance from the start along the sweep.
    float cornerDist[4];
    Vector2 corners[4] = {{r.xMax(), r.yMax()}, {r.x, r.yMax()}, {r.x, r.y}, {r.xMax(), r.y}};
    for (int i = 0; i < 4; ++i) {
        const Vector2 d = corners[i] - centre;
        float a = (std::atan2(d.y, d.x) - start) * dir;
        a = std::fmod(a, 2.0f * kPi);
        // fmod keeps the sign of its input, so negative distances are wrapped into the range from
        // 0 to a full turn.
        if (a < 0.0f) a += 2.0f * kPi;
        cornerDist[i] = a;
    }
    // Room for the start point, up to four corners and the end point.
    Vector2 fan[6];
    int n = 0;
    fan[n++] = boundary(start);
    for (int pass = 0; pass < 4; ++pass) {
        int best = -1;
        for (int i = 0; i < 4; ++i)
            if (cornerDist[i] < sweep && (best < 0 || cornerDist[i] < cornerDist[best])) best = i;
        if (best < 0) break;
        fan[n++] = corners[best];
        // A used corner is pushed beyond any sweep, so the next pass picks the next nearest one.
        cornerDist[best] = 1e30f;
    }
    fan[n++] = boundary(start + dir * sweep);

    const Matrix4 m = ctx.world;
    auto toSpace = [&](Vector2 p) {
        if (ctx.transform >= 0) return p;
        return Vector2(m * Vector4(p, 0.0f, 1.0f)) + ctx.offset;
    };
    for (int i = 0; i + 1 < n; ++i) {
        DrawCommand& q = Emit(out, DrawKind::Quad, ctx);
        q.color = c;
        q.texture = sprite.texture;
        const Vector2 pts[4] = {centre, fan[i], fan[i + 1], fan[i + 1]};
        Vector2 mn = toSpace(pts[0]), mx = mn;
        for (int k = 0; k < 4; ++k) {
            q.corners[static_cast<size_t>(k)] = toSpace(pts[k]);
            // The uv comes from the untransformed point, so the picture stays in place while the
            // cut moves over it.
            q.uvs[static_cast<size_t>(k)] = UvAt(r, sprite.uv, pts[k]);
            mn = glm::min(mn, q.corners[static_cast<size_t>(k)]);
            mx = glm::max(mx, q.corners[static_cast<size_t>(k)]);
        }
        // The quad's rect is the bounding box of its corners in draw space.
        q.rect = {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    }
}

// ---------------------------------------------------------------------------- RawImage

void RawImage::Populate(DrawList& out, const DrawContext& ctx) const {
    const RectTransform* rt = rectTransform();
    // A missing or empty rectangle adds no command, and neither does a fully transparent colour.
    if (!rt || rt->rect().width <= 0.0f || rt->rect().height <= 0.0f) return;
    const Color c = FinalColor(ctx.alpha);
    if (c.a <= 0.0f) return;
    DrawCommand& cmd = Emit(out, texture ? DrawKind::Image : DrawKind::Rect, ctx);
    cmd.rect = ToDrawSpace(rt->rect(), ctx);
    cmd.color = c;
    cmd.texture = texture;
    cmd.uv = uvRect;
}

} // namespace eng::ui
