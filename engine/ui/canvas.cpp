/*
 * Keeps root canvases fitted to the screen, orders canvases for drawing and answers group queries
 * by walking up the transforms. Components register themselves in their RectTransform's slots when
 * attached, and the walks read those slots. Enabled canvases also sit in one shared registry,
 * which both the update and the sorting go through. For each root, the scaler's factor sets the
 * scale and rectangle, and only then is the tree below laid out.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/detail/ui_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/screen.h"

namespace eng::ui {

namespace {

// Enabled canvases of the world (OnEnable adds, OnDisable removes).
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> r;
    return r;
}
uint64_t gSequence = 0;

// A disabled group counts as no group at all, so its ignoreParentGroups doesn't cut the chain
// either.
const CanvasGroup* GroupOf(const Transform* t) {
    const RectTransform* rt = RectTransform::Of(t);
    if (!rt) return nullptr;
    const CanvasGroup* g = rt->uiSlots().group.get();
    return g && g->enabled() ? g : nullptr;
}

} // namespace

// ------------------------------------------------------------------------------ Canvas

void Canvas::OnAttached() {
    if (RectTransform* rt = detail::SlotOwner(this, "Canvas")) rt->uiSlots().canvas = this;
}

void Canvas::Awake() {
    // Taken once in Awake, so disabling and enabling a canvas changes its place in the registry
    // but not its rank among equal sorting orders.
    sequence_ = ++gSequence;
    // Paired with the release in OnDestroy.
    detail::RetainUiSystem();
}

void Canvas::OnEnable() {
    Registry().push_back(this);
    // Sizes the rectangle at once, so it is usable before the next ForceUpdateCanvases.
    if (isRootCanvas()) UpdateRootRect();
}

void Canvas::OnDisable() { std::erase(Registry(), this); }

void Canvas::OnDestroy() { detail::ReleaseUiSystem(); }

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (const RectTransform* rt = RectTransform::Of(t))
            if (const Canvas* c = rt->uiSlots().canvas.get(); c && c->enabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // The walk goes on to the top instead of stopping at the first match, so the last canvas found
    // is the outermost.
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (const RectTransform* rt = RectTransform::Of(t))
            if (Canvas* c = rt->uiSlots().canvas.get(); c && c->enabled()) root = c;
    return root;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // Reads the scale that UpdateRootRect last wrote; x and y are equal there.
    return root->transform()->localScale().x;
}

void Canvas::UpdateRootRect() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Vector2 screen = Screen::size();
    const CanvasScaler* scaler = rt->uiSlots().scaler.get();
    float scale = scaler && scaler->enabled() ? scaler->ComputeScaleFactor(screen) : 1.0f;
    // The negated test also catches NaN. A zero factor, as from a constant scale of 0, falls back
    // to 1 because the screen size is divided by it below. At scale 0.5 a 1080 x 1920 screen gets
    // a 2160 x 3840 rectangle, which scales back to cover the screen.
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
    if (rt->localScale() != Vector3(scale, scale, 1.0f)) rt->SetLocalScale(Vector3(scale, scale, 1.0f));
    // Without a parent rectangle the anchored position is the local position: the
    // pivot (the centre) sits at the middle of the screen.
    rt->SetLayout({0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, screen * 0.5f, screen / scale);
}

void Canvas::ForceUpdateCanvases() {
    std::vector<Canvas*>& all = Registry();
    for (size_t i = 0; i < all.size(); ++i) {
        Canvas* c = all[i];
        if (!c->gameObject()->activeInHierarchy() || !c->isRootCanvas()) continue;
        // The root rectangle comes first because layout works within it.
        c->UpdateRootRect();
        if (RectTransform* rt = c->rectTransform()) detail::LayoutTree(rt);
    }
}

void Canvas::GetSortedCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Registry())
        if (c->gameObject()->activeInHierarchy() && c->sortsOnItsOwn()) out.push_back(c);
    // Insertion sort: a handful of canvases, mostly in order already, and unlike
    // stable_sort it never allocates a buffer.
    auto before = [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // Sequence numbers differ between canvases, so equal sorting orders still give one fixed
        // result.
        return a->sequence_ < b->sequence_;
    };
    // Each canvas moves down past those it should precede: orders 0, 5, 2 swap once to 0, 2, 5.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

// ------------------------------------------------------------------------ CanvasScaler

// Every root canvas reads its scaler twice a frame: from its slot, not a search.
void CanvasScaler::OnAttached() {
    // The first scaler attached keeps the slot; a later one doesn't replace it.
    if (RectTransform* rt = RectTransform::Of(transform()); rt && !rt->uiSlots().scaler) rt->uiSlots().scaler = this;
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // Guards the divisions below against an unset reference size.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    const float sx = screen.x / referenceResolution.x;
    const float sy = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
    case ScreenMatchMode::MatchWidthOrHeight: {
        // Log space keeps the blend symmetric: halfway between ×2 and ×0.5 is ×1.
        const float w = Mathf::Clamp01(matchWidthOrHeight);
        // With a 1080 x 1920 reference and a 2160 x 1920 screen, sx is 2 and sy is 1. The logs 1
        // and 0 blend at w = 0.5 to 0.5, a factor of about 1.41.
        return std::exp2(Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), w));
    }
    // The smaller factor leaves the canvas at least as large as the reference on both axes; the
    // larger one, in Shrink, leaves it no larger.
    case ScreenMatchMode::Expand: return std::min(sx, sy);
    case ScreenMatchMode::Shrink: return std::max(sx, sy);
    }
    return 1.0f;
}

// ------------------------------------------------------------------------- CanvasGroup

void CanvasGroup::OnAttached() {
    if (RectTransform* rt = detail::SlotOwner(this, "CanvasGroup")) rt->uiSlots().group = this;
}

float CanvasGroup::effectiveAlpha() const { return GroupAlpha(transform()); }

void RectMask2D::OnAttached() {
    if (RectTransform* rt = detail::SlotOwner(this, "RectMask2D")) rt->uiSlots().mask = this;
}

// Starts at t itself, so a node's own group counts. Nested alphas of 0.5 and 0.5 give 0.25, and no
// groups give 1.
float GroupAlpha(const Transform* t) {
    float a = 1.0f;
    for (; t; t = t->parent())
        if (const CanvasGroup* g = GroupOf(t)) {
            a *= Mathf::Clamp01(g->alpha);
            // Tested after the multiplication: the group that cuts the chain still applies its own
            // alpha.
            if (g->ignoreParentGroups) break;
        }
    return a;
}

bool GroupsAllowInteraction(const Transform* t) {
    for (; t; t = t->parent())
        if (const CanvasGroup* g = GroupOf(t)) {
            // The switch is checked before ignoreParentGroups, so a group can cut off its parents
            // but not its own refusal.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    return true;
}

// Same walk as GroupsAllowInteraction but on a separate switch, so a subtree can refuse
// interaction and still block raycasts.
bool GroupsBlockRaycasts(const Transform* t) {
    for (; t; t = t->parent())
        if (const CanvasGroup* g = GroupOf(t)) {
            if (!g->blocksRaycasts) return false;
            if (g->ignoreParentGroups) break;
        }
    return true;
}

} // namespace eng::ui
