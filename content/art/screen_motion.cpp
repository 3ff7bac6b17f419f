/*
 * Moves and scales interface elements from per-frame callbacks: one follows a scene point, one
 * plays a scale-in after each enable, one switches places with the window's shape. Each also acts
 * in OnEnable, so an element is set up before its first per-frame update.
 */
#include "content/art/screen_motion.h"

#include "engine/anim/curve.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace Tessary::Content::Art {

void BubbleAnchor::Place() {
    auto* rt = eng::ui::RectTransform::Of(transform());
    const eng::SceneCamera* camera = eng::SceneCamera::main();
    // With the rect, target or camera absent, the element keeps its last place.
    if (!rt || !target || !camera) return;
    const eng::Vector3 screen = camera->WorldToScreenPoint(target->position() + worldOffset);
    const eng::ui::Canvas* canvas = nullptr;
    for (eng::Transform* t = transform(); t && !canvas; t = t->parent()) canvas = t->gameObject()->GetComponent<eng::ui::Canvas>();
    // The nearest canvas up the tree converts pixels to canvas units: at scale 2, pixel 1000
    // becomes unit 500.
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    rt->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rt->SetAnchoredPosition(eng::Vector2(screen.x, screen.y) / (scale > 0.0f ? scale : 1.0f) + screenOffset);
}

void PopIn::SetScale(float s) {
    // A panel kept inside a small window takes the pop-in on top of its fitting.
    if (auto* fit = GetComponent<eng::ui::FitInParent>()) {
        fit->animationScale = s;
        fit->Apply();
    } else {
        transform()->SetLocalScale(eng::Vector3(s, s, 1.0f));
    }
}

void PopIn::OnEnable() {
    t_ = 0.0f;
    // Set at once, so the element does not show at its old size before the first Update.
    SetScale(from);
    if (fade)
        if (auto* group = GetComponent<eng::ui::CanvasGroup>()) group->alpha = 0.0f;
}

void PopIn::Update() {
    if (t_ >= seconds) return;
    t_ += eng::Time::unscaledDeltaTime();
    // Clamping makes the last step land exactly on f = 1, where OutBack returns 1 and the scale is
    // full.
    const float f = seconds > 0.0f ? eng::Mathf::Clamp01(t_ / seconds) : 1.0f;
    SetScale(from + (1.0f - from) * eng::Ease::OutBack(f));
    if (fade)
        if (auto* group = GetComponent<eng::ui::CanvasGroup>()) group->alpha = f;
}

void OrientationPlacement::Apply() {
    const eng::Vector2 screen = eng::Screen::size();
    const int wide = screen.x > screen.y ? 1 : 0;
    // applied_ starts at −1, so the first call always goes on; later ones act only on a change,
    // which leaves other code free to move the element in between. A square window counts as
    // portrait.
    if (wide == applied_) return;
    applied_ = wide;
    const Place& p = wide ? landscape : portrait;
    if (auto* rt = eng::ui::RectTransform::Of(transform())) {
        rt->SetAnchors(p.anchor, p.anchor);
        rt->SetAnchoredPosition(p.position);
    }
}

} // namespace Tessary::Content::Art
