/*
 * Builds interface objects in code, each helper creating a game object with a rect under the given
 * parent and returning the component a caller is likely to adjust further. The larger pieces are
 * layered on the smaller ones: a button is a panel with a lip and a caption, a panel is an image
 * on a fixed-size rect, and scene text is ordinary text with an outline. Colours come from the
 * shared palette or from the caller.
 */
#include "content/ui_kit.h"

namespace Tessary::Content::Kit {

using namespace eng;

namespace {
// f is the share of brightness kept, so 0.8 darkens by a fifth; alpha is left alone.
Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
} // namespace

ui::Canvas* MakeCanvas(const std::string& name, int sortingOrder, Transform* parent) {
    GameObject* go = GameObject::Create<ui::RectTransform>(name, parent);
    auto* canvas = go->AddComponent<ui::Canvas>();
    canvas->sortingOrder = sortingOrder;
    go->AddComponent<ui::CanvasScaler>();
    return canvas;
}

ui::RectTransform* MakeRect(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size,
                            Vector2 pivot) {
    GameObject* go = GameObject::Create<ui::RectTransform>(name, parent);
    auto* rt = ui::RectTransform::Of(go->transform());
    // The same anchor serves as minimum and maximum, so the rect keeps its given size instead of
    // stretching with the parent.
    rt->SetLayout(anchor, anchor, pivot, position, size);
    return rt;
}

void KeepInside(ui::Image* panel) {
    auto* fit = panel->gameObject()->AddComponent<ui::FitInParent>();
    fit->margin = {.left = 24.0f, .right = 24.0f, .top = 24.0f, .bottom = 150.0f};
}

ui::RectTransform* MakeFill(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create<ui::RectTransform>(name, parent);
    auto* rt = ui::RectTransform::Of(go->transform());
    rt->SetStretch();
    return rt;
}

ui::Image* MakePanel(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size, Color color,
                     float radius) {
    auto* rt = MakeRect(name, parent, anchor, position, size);
    auto* img = rt->gameObject()->AddComponent<ui::Image>();
    img->color = color;
    img->type = ui::ImageType::Sliced;
    img->cornerRadius = radius;
    img->shadow.color = Palette::Shadow;
    return img;
}

ui::Text* MakeText(const std::string& name, Transform* parent, const std::string& text, float fontSize, Color color,
                   ui::TextAnchor alignment) {
    GameObject* go = GameObject::Create<ui::RectTransform>(name, parent);
    ui::RectTransform::Of(go->transform())->SetStretch();
    auto* t = go->AddComponent<ui::Text>();
    t->SetText(text);
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    // Text ignores raycasts, so a press on a button's caption reaches the button's image beneath
    // it.
    t->raycastTarget = false;
    return t;
}

ui::Text* MakeSceneText(const std::string& name, Transform* parent, const std::string& text, float fontSize) {
    auto* t = MakeText(name, parent, text, fontSize, Color::White());
    t->outlineWidth = 6.0f;
    return t;
}

ui::Button* MakeButton(const std::string& name, Transform* parent, const std::string& caption, Vector2 anchor, Vector2 position,
                       Vector2 size, Color face, float fontSize) {
    // The radius is capped at half the height, so low buttons become pills: one 60 high gets 30,
    // not 44.
    auto* img = MakePanel(name, parent, anchor, position, size, face, std::min(44.0f, size.y * 0.5f));
    img->lipHeight = 10.0f;
    img->lipColor = Darker(face, 0.8f);
    img->shadow.offset = {0.0f, -12.0f};
    auto* button = img->gameObject()->AddComponent<ui::Button>();
    button->targetGraphic = img;
    // An empty caption creates no text object at all.
    if (!caption.empty()) MakeText("Caption", img->transform(), caption, fontSize, Color::White());
    return button;
}

ui::Image* MakeDim(Transform* parent) {
    auto* rt = MakeFill("Dim", parent);
    auto* img = rt->gameObject()->AddComponent<ui::Image>();
    img->color = Palette::Dim;
    return img;
}

} // namespace Tessary::Content::Kit
