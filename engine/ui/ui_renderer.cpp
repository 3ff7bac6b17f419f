/*
 * Draws the interface in two steps: a depth-first walk over the canvas trees records primitives in
 * a DrawList, then the list is replayed in order into a Batch2D. SubmitFrame drives both steps and
 * keeps the list and the batch in one static FrameState. During the walk, opacity, clip and offset
 * travel down in a WalkState passed by value, so a node affects its descendants but not its
 * siblings. Commands name their clip and transform by index into the list, with -1 for none, so
 * they mean nothing apart from it.
 */
#include "engine/ui/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/render.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/screen.h"
#include "engine/ui/selectable.h"

namespace eng::ui {

namespace {

struct WalkState {
    float alpha = 1.0f;
    int clip = -1;
    Vector2 offset{0.0f};
};

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Compares each axis's stray component with its main one, so the test does not depend on scale.
// Mirrored axes pass and keep their negative sign in ctx.scale; a quarter turn fails and takes the
// transform path.
bool AxisAligned(const Matrix4& m) {
    const float tol = 1e-5f;
    return std::fabs(m[0].y) <= tol * std::fabs(m[0].x) && std::fabs(m[1].x) <= tol * std::fabs(m[1].y);
}

void DrawNode(Transform* t, const Canvas* pass, WalkState ws, DrawList& out) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    if (RectTransform* rt = RectTransform::Of(t)) {
        const detail::UiSlots& s = rt->uiSlots();
        // A canvas that sorts on its own gets its own AppendCanvas pass, so it is left out of its
        // parent's walk. The test against pass lets that canvas through when it is the root of the
        // current walk.
        if (const Canvas* c = s.canvas.get(); c && c != pass && c->enabled() && c->overrideSorting) return;
        if (const CanvasGroup* g = s.group.get(); g && g->enabled())
            ws.alpha = g->ignoreParentGroups ? Mathf::Clamp01(g->alpha) : ws.alpha * Mathf::Clamp01(g->alpha);
        const Matrix4& m = rt->localToWorldMatrix();
        Vector2 own(0.0f);
        if (const Selectable* sel = s.selectable.get(); sel && sel->enabled()) {
            const Vector2 local = sel->visualOffset();
            // With w = 0 the matrix's translation drops out: under a scale of 2, a local offset of
            // (0, -3) becomes (0, -6).
            if (local != Vector2(0.0f)) own = Vector2(m * Vector4(local, 0.0f, 0.0f));
        }
        // Added before the children are visited, so a label moves together with its button.
        ws.offset += own;
        if (const Graphic* g = s.graphic.get(); g && g->enabled()) {
            DrawContext ctx;
            ctx.world = m;
            ctx.offset = ws.offset;
            ctx.ownOffset = own;
            ctx.alpha = ws.alpha;
            ctx.clip = ws.clip;
            if (AxisAligned(m)) {
                ctx.scale = {m[0].x, m[1].y};
            } else {
                ctx.scale = {glm::length(Vector2(m[0])), glm::length(Vector2(m[1]))};
                // The translation is multiplied on the left, so it applies after m; on the other
                // side the offset, already in world space, would be rotated and scaled again.
                ctx.transform = out.AddTransform(glm::translate(Matrix4(1.0f), Vector3(ws.offset, 0.0f)) * m);
            }
            g->Populate(out, ctx);
        }
        // Comes after the node's own graphic, so a mask cuts its descendants and not itself. The
        // new clip is already intersected with the enclosing one, which FillBatch relies on.
        if (const RectMask2D* mask = s.mask.get(); mask && mask->enabled()) {
            Rect r = rt->worldRect();
            r.x += ws.offset.x;
            r.y += ws.offset.y;
            ws.clip = out.AddClip(ws.clip >= 0 ? Intersect(out.clips[static_cast<size_t>(ws.clip)], r) : r);
        }
    }
    for (Transform* c : t->children()) DrawNode(c, pass, ws, out);
}

// Triangle a, b, c filled with thin axis-aligned strips: the batch has no free-form quads.
void PushTriangleStrips(Batch2D& batch, const DrawCommand& q) {
    const Vector2 p[3] = {q.corners[0], q.corners[1], q.corners[2]};
    const Vector2 uv[3] = {q.uvs[0], q.uvs[1], q.uvs[2]};
    const float y0 = std::min({p[0].y, p[1].y, p[2].y}), y1 = std::max({p[0].y, p[1].y, p[2].y});
    const float x0 = std::min({p[0].x, p[1].x, p[2].x}), x1 = std::max({p[0].x, p[1].x, p[2].x});
    if (y1 - y0 <= 0.0f || x1 - x0 <= 0.0f) return;
    // uv is affine in position over a triangle: solve it once.
    const Vector2 e1 = p[1] - p[0], e2 = p[2] - p[0];
    // Twice the signed area. Near zero the corners lie on a line and the divisions in uvAt would
    // blow up.
    const float det = e1.x * e2.y - e2.x * e1.y;
    if (std::fabs(det) < 1e-8f) return;
    auto uvAt = [&](Vector2 pt) {
        const Vector2 d = pt - p[0];
        const float u = (d.x * e2.y - e2.x * d.y) / det, v = (e1.x * d.y - d.x * e1.y) / det;
        return uv[0] + (uv[1] - uv[0]) * u + (uv[2] - uv[0]) * v;
    };
    const float step = 2.0f;
    for (float y = y0; y < y1; y += step) {
        // Edges are sampled at the strip's middle. For y from 0 to 5 the strips start at 0, 2 and
        // 4 and sample at 1, 3 and 4.5; the last is only 1 high.
        const float ym = std::min(y + step * 0.5f, (y + y1) * 0.5f);
        float lo = 1e30f, hi = -1e30f;
        for (int i = 0; i < 3; ++i) {
            const Vector2 a = p[i], b = p[(i + 1) % 3];
            if ((a.y <= ym && b.y >= ym) || (b.y <= ym && a.y >= ym)) {
                // A level edge has no slope to divide by, so both of its ends count instead of one
                // crossing point.
                const float x = std::fabs(b.y - a.y) < 1e-6f ? std::min(a.x, b.x) : a.x + (ym - a.y) / (b.y - a.y) * (b.x - a.x);
                const float x2 = std::fabs(b.y - a.y) < 1e-6f ? std::max(a.x, b.x) : x;
                lo = std::min(lo, x);
                hi = std::max(hi, x2);
            }
        }
        if (hi <= lo) continue;
        const Rect r{lo, y, hi - lo, std::min(step, y1 - y)};
        const Vector2 uvA = uvAt({r.x, r.y}), uvB = uvAt({r.xMax(), r.yMax()});
        batch.PushImage(q.texture, r, q.color, {uvA.x, uvA.y, uvB.x - uvA.x, uvB.y - uvA.y});
    }
}

// BuildDrawList loops over this shared vector while the trees are drawn, so nothing reached from
// that walk may call BuildDrawList again.
std::vector<Canvas*>& SortedScratch() {
    static std::vector<Canvas*> s;
    return s;
}

struct FrameState {
    DrawList list;
    Batch2D batch;
    const Renderer* renderer = nullptr;
    int64_t frame = -1;
};

FrameState& F() {
    static FrameState f;
    return f;
}

} // namespace

void UiRenderer::AppendCanvas(const Canvas& canvas, DrawList& out) {
    Transform* t = canvas.transform();
    WalkState ws;
    // DrawNode applies the canvas's own group and mask, so the alpha and the clip gathered here
    // both start from the parent.
    ws.alpha = GroupAlpha(t->parent());
    // Masks above a nested canvas still cut it.
    for (const Transform* a = t->parent(); a; a = a->parent())
        if (const RectTransform* rt = RectTransform::Of(a))
            if (const RectMask2D* m = rt->uiSlots().mask.get(); m && m->enabled()) {
                const Rect r = rt->worldRect();
                ws.clip = out.AddClip(ws.clip >= 0 ? Intersect(out.clips[static_cast<size_t>(ws.clip)], r) : r);
            }
    DrawNode(t, &canvas, ws, out);
}

void UiRenderer::BuildDrawList(DrawList& out) {
    out.Clear();
    std::vector<Canvas*>& canvases = SortedScratch();
    Canvas::GetSortedCanvases(canvases);
    for (const Canvas* c : canvases) AppendCanvas(*c, out);
    // The controller's focus ring and cursor go over everything.
    if (const EventSystem* es = EventSystem::current()) es->focus().AppendDrawing(out);
}

void UiRenderer::FillBatch(const DrawList& list, Batch2D& batch) {
    int clip = -1;
    int transform = -1;
    for (const DrawCommand& c : list.commands) {
        if (c.clip != clip) {
            // One clip at a time is enough, because each already includes its parents. Clips -1,
            // 0, 0, 1 give push 0, pop, push 1 and the final pop.
            if (clip >= 0) batch.PopClip();
            if (c.clip >= 0) batch.PushClip(list.clips[static_cast<size_t>(c.clip)]);
            clip = c.clip;
        }
        if (c.transform != transform) {
            batch.SetTransform(c.transform >= 0 ? list.transforms[static_cast<size_t>(c.transform)] : Matrix4(1.0f));
            transform = c.transform;
        }
        switch (c.kind) {
        case DrawKind::Rect: batch.PushRect(c.rect, c.color, c.style); break;
        case DrawKind::Image: batch.PushImage(c.texture, c.rect, c.color, c.uv, c.style.radius); break;
        case DrawKind::Text:
            if (c.font && !c.text.empty()) batch.PushText(*c.font, c.text, c.baseline, c.fontSize, c.color, c.textStyle);
            break;
        case DrawKind::Quad: PushTriangleStrips(batch, c); break;
        }
    }
    // Leaves the batch without a clip and with the identity transform, so whatever the caller
    // pushes next is unaffected.
    if (clip >= 0) batch.PopClip();
    if (transform >= 0) batch.SetTransform(Matrix4(1.0f));
}

void UiRenderer::SubmitFrame() {
    Renderer* r = Renderer::Current();
    // Headless nothing is drawn: building the frame's quads would only cost time.
    if (!r || !r->inFrame() || r->headless()) return;
    FrameState& f = F();
    // Both are compared because another renderer may be at the same frame index. They are recorded
    // before the build, so a nested call during it returns here.
    if (f.renderer == r && f.frame == r->frameIndex()) return;
    f.renderer = r;
    f.frame = r->frameIndex();
    BuildDrawList(f.list);
    f.batch.Begin(Screen::size()); // canvas pixels are screen pixels; the batch maps them onto the target
    FillBatch(f.list, f.batch);
    if (!f.batch.empty()) r->SubmitOverlay(f.batch);
}

// This reference and the one below point at static storage that the next frame built by
// SubmitFrame overwrites; copy what must last longer.
const DrawList& UiRenderer::lastDrawList() { return F().list; }
const Batch2D& UiRenderer::lastBatch() { return F().batch; }

} // namespace eng::ui
