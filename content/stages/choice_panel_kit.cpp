/*
 * Builds the shared UI of the choice panels: the scrolling strip, the cards on it, the finger
 * hints and the marker that shows a press. MakeChoicePanel returns the parts a stage needs, and
 * BuildChoiceCard later fills cards placed under its content row. Their small glyphs come from
 * point-in-shape tests, which ShapeSprite turns into textures and keeps in a cache shared by cards
 * and hints. Panels and hints are returned inactive, so they have to be activated to appear. The
 * marker stays active and is hidden by its animator's pose instead.
 */
#include "content/stages/choice_panel_kit.h"

#include <functional>
#include <map>
#include <vector>

#include "content/art/art_kit.h"
#include "content/ui_kit.h"
#include "engine/render/scene/scene_render.h"
#include "engine/anim/animator.h"
#include "engine/anim/curve.h"
#include "game/stages/common/finger_hint.h"
#include "gameplay/pointer_handler.h"

namespace Tessary::Content::Stages {

using namespace eng;

namespace {

// Sets both the card size and the strip's padding. With kSpacing, neighbouring cards sit 240 + 28
// = 268 apart.
constexpr float kCard = 240.0f;
constexpr float kSpacing = 28.0f;
constexpr float kStripHeight = 330.0f;
constexpr float kStripY = 300.0f; // the strip's centre above the bottom edge

// A small drawn picture (white on clear, 2 × 2 samples a pixel), made once per renderer.
ui::Sprite ShapeSprite(const std::string& name, const std::function<bool(Vector2)>& inside) {
    // Keyed by name alone, so one name must go with one shape. The renderer's id is stored beside
    // the handle because a handle means nothing to another renderer.
    static std::map<std::string, std::pair<uint64_t, TextureHandle>> cache;
    Renderer* r = RenderSystem::renderer();
    // Nothing is cached here, so a later call with a renderer still draws the shape.
    if (!r) return {};
    auto it = cache.find(name);
    if (it != cache.end() && it->second.first == r->id() && r->IsValid(it->second.second))
        return {.texture = it->second.second, .size = {64.0f, 64.0f}};
    constexpr int kSize = 64;
    std::vector<uint8_t> px(kSize * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int hits = 0;
            for (int s = 0; s < 4; ++s) {
                // The two bits of s pick the quarter points of the pixel, mapped to −1..1: x = 0
                // with s = 0 gives 0.25 / 64 · 2 − 1 ≈ −0.992. Row 0 is the shape's lowest y, the
                // bottom of the glyph.
                const Vector2 p((static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s & 1)) / kSize * 2.0f - 1.0f,
                                (static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s >> 1)) / kSize * 2.0f - 1.0f);
                hits += inside(p) ? 1 : 0;
            }
            uint8_t* o = &px[static_cast<size_t>((y * kSize + x) * 4)];
            // Clear pixels are white too, so blending at the edge brings in no dark fringe and the
            // image's colour can tint the glyph. Coverage goes into alpha alone: 2 hits of 4 give
            // 510 / 4 = 127.
            o[0] = o[1] = o[2] = 255;
            o[3] = static_cast<uint8_t>(hits * 255 / 4);
        }
    TextureHandle t = r->CreateTexture({.width = kSize, .height = kSize, .name = "shape:" + name, .keepPixels = false}, px.data());
    // Also replaces an entry left from another renderer or whose texture is no longer valid.
    cache[name] = {r->id(), t};
    return {.texture = t, .size = {64.0f, 64.0f}};
}

bool InPlay(Vector2 p) {
    // A play triangle pointing right.
    return p.x > -0.45f && p.x < 0.65f && std::abs(p.y) < (0.65f - p.x) * 0.62f;
}

bool InPadlock(Vector2 p) {
    const bool body = std::abs(p.x) < 0.62f && p.y > -0.8f && p.y < 0.12f;
    const float d = glm::length(p - Vector2(0.0f, 0.18f));
    // The ring's cut at 0.1 lies below the body's top at 0.12, so the two overlap and leave no
    // gap.
    const bool shackle = p.y > 0.1f && d < 0.48f && d > 0.3f;
    const bool keyhole = glm::length(p - Vector2(0.0f, -0.3f)) < 0.13f;
    return (body && !keyhole) || shackle;
}

// A finger pointing up with a round fingertip, the hint's hand glyph.
bool InFinger(Vector2 p) {
    const bool finger = std::abs(p.x) < 0.2f && p.y > -0.2f && p.y < 0.62f;
    // The circle's radius equals the finger's half width and its centre is on the finger's end, so
    // the sides run smoothly into the tip.
    const bool tip = glm::length(p - Vector2(0.0f, 0.62f)) < 0.2f;
    const bool palm = std::abs(p.x + 0.12f) < 0.42f && p.y > -0.85f && p.y < 0.05f;
    const bool knuckle = glm::length(p - Vector2(-0.42f, -0.02f)) < 0.16f;
    return finger || tip || palm || knuckle;
}

ui::Image* Picture(const std::string& name, Transform* parent, ui::Sprite sprite, Vector2 anchor, Vector2 pos, Vector2 size,
                   Color color) {
    auto* rt = Kit::MakeRect(name, parent, anchor, pos, size);
    auto* img = rt->gameObject()->AddComponent<ui::Image>();
    img->sprite = sprite;
    img->color = color;
    img->raycastTarget = false;
    return img;
}

} // namespace

ChoicePanelParts MakeChoicePanel(const std::string& name, Transform* canvas, bool withOk) {
    ChoicePanelParts parts;
    auto* screen = Kit::MakeFill(name + "Screen", canvas);
    parts.screen = screen->gameObject();

    // The strip: full width, anchored to the bottom; it slides along x.
    auto* strip = Kit::MakeRect(name + "Panel", screen, {0.5f, 0.0f}, {0.0f, kStripY}, {1080.0f, kStripHeight});
    auto* back = strip->gameObject()->AddComponent<ui::Image>();
    back->color = Kit::Palette::Panel;
    back->cornerRadius = 56.0f;
    back->shadow.color = Kit::Palette::Shadow;
    back->shadow.offset = {0.0f, -24.0f};
    strip->gameObject()->AddComponent<ui::RectMask2D>();

    auto* viewport = Kit::MakeFill("Viewport", strip);
    auto* content = Kit::MakeRect("Content", viewport, {0.0f, 0.5f}, {0.0f, 0.0f}, {1080.0f, kStripHeight}, {0.0f, 0.5f});
    auto* row = content->gameObject()->AddComponent<ui::HorizontalLayoutGroup>();
    // Padding centres the first and the last card when the list rests at its ends.
    const float pad = (1080.0f - kCard) * 0.5f;
    // With these sizes the sides get (1080 − 240) / 2 = 420 and top and bottom (330 − 240) / 2 =
    // 45.
    row->padding = {pad, pad, (kStripHeight - kCard) * 0.5f, (kStripHeight - kCard) * 0.5f};
    row->spacing = kSpacing;
    row->childAlignment = ui::TextAnchor::MiddleLeft;
    // The content's width follows its cards, which gives the scroll its range. Three cards need
    // 840 + 720 + 56 = 1616, leaving 536 beyond the 1080 viewport, exactly two steps of 268; a
    // single card leaves none.
    auto* fit = content->gameObject()->AddComponent<ui::ContentSizeFitter>();
    fit->horizontalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    parts.content = content;

    auto* scroll = strip->gameObject()->AddComponent<ui::ScrollRect>();
    scroll->content = content;
    scroll->viewport = viewport;
    scroll->vertical = false;
    // Without inertia the row has no drift of its own to work against the snapping.
    scroll->inertia = false;
    parts.snap = strip->gameObject()->AddComponent<HyperCasual::ScrollRectSnap>();
    parts.snap->snapInV = false;

    if (withOk) {
        // Named apart from the popups' "OK": this one confirms a choice, after it is made.
        parts.ok = Kit::MakeButton("Confirm", screen, "OK", {1.0f, 0.0f}, {-250.0f, kStripY + kStripHeight * 0.5f + 130.0f},
                                   {360.0f, 160.0f}, Kit::Palette::Primary, 64.0f);
        // Has its own switch, so activating the screen does not reveal it; it must be activated
        // separately.
        parts.ok->gameObject()->SetActive(false);
    }
    screen->gameObject()->SetActive(false);
    return parts;
}

GameObject* MakeFingerHint(const std::string& name, Transform* parent, const std::string& caption, Vector2 anchor,
                           Vector2 position) {
    auto* root = Kit::MakeRect(name, parent, anchor, position, {520.0f, 300.0f});
    auto* glyph = Picture("Hand", root, ShapeSprite("finger", InFinger), {0.5f, 1.0f}, {0.0f, -90.0f}, {170.0f, 170.0f},
                          Color::White());
    // The caption's row is wider than the hint: a caption is one line under the hand, and a
    // row as narrow as the hand would wrap the longer ones into lines it has no room for.
    ui::Text* text = Kit::MakeSceneText("Caption", Kit::MakeRect("CaptionRow", root, {0.5f, 0.0f}, {0.0f, 50.0f}, {900.0f, 90.0f}),
                                        caption, 48.0f);
    // The hand from Picture ignores raycasts as well, so the hint does not block taps on what lies
    // under it.
    text->raycastTarget = false;
    auto* hint = root->gameObject()->AddComponent<HyperCasual::Glacimel::FingerHint>();
    hint->_glyph = glyph->transform();
    root->gameObject()->SetActive(false);
    return root->gameObject();
}

GameObject* MakeFingerMarker(Transform* parent) {
    constexpr float kSize = 150.0f;
    // The ring is a child so that its animated scale stays apart from the root, which carries the
    // PointerHandler.
    auto* root = Kit::MakeRect("FingerMarker", parent, {0.5f, 0.5f}, {0.0f, 0.0f}, {kSize, kSize});
    auto* ringRect = Kit::MakeRect("Ring", root, {0.5f, 0.5f}, {0.0f, 0.0f}, {kSize, kSize});
    auto* ring = ringRect->gameObject()->AddComponent<ui::Image>();
    ring->cornerRadius = kSize * 0.5f;
    ring->outlineWidth = 12.0f;
    ring->outlineColor = Color::White();
    ring->raycastTarget = false;
    // Pressed: the ring pops to full size (0.1 s, a little overshoot) with a faint fill;
    // released: it fades out growing a touch, like a ripple.
    const Ref<ui::Image> image = ring;
    const Ref<Transform> ringTransform = ringRect;
    // Both clips draw through this one function. The references are tested on every call, so a
    // part that is gone is skipped.
    auto pose = [image, ringTransform](float scale, float alpha) {
        if (ringTransform) ringTransform->SetLocalScale(Vector3(scale, scale, 1.0f));
        if (image) {
            image->color = Color::White().WithAlpha(0.22f * alpha);
            image->outlineColor = Color::White().WithAlpha(0.9f * alpha);
        }
    };
    AnimatorController controller;
    controller.AddParameter("Down", AnimatorParameterType::Bool);
    // Runs from pose(1, 1) to pose(1.25, 0); halfway the ring is at scale 1.125 and half faded.
    AnimatorState up{.name = "Up", .clip = AnimationClip(0.2f, false, [pose](float t) { pose(1.0f + 0.25f * t, 1.0f - t); })};
    // Scale goes from 0.55 to 1, passing 1 on the way, while alpha is already full at half the
    // clip, after 0.06 s.
    AnimatorState down{.name = "Down", .clip = AnimationClip(0.12f, false, [pose](float t) {
        pose(0.55f + 0.45f * Ease::OutBack(t), std::min(1.0f, t * 2.0f));
    })};
    controller.AddState(std::move(up));
    controller.AddState(std::move(down));
    // The condition names the bool parameter, not the state of the same name. The two conditions
    // are opposites, so the ring settles in the state matching the current value.
    controller.AddTransition("Up", {.destination = "Down", .conditions = {AnimatorCondition::If("Down")}});
    controller.AddTransition("Down", {.destination = "Up", .conditions = {AnimatorCondition::IfNot("Down")}});
    auto* animator = ringRect->gameObject()->AddComponent<Animator>();
    animator->SetController(std::move(controller));
    // Starting at time 0 would flash a full ring fading out, since that is the clip's first pose.
    animator->Play("Up", 0, 1.0f); // hidden until the first press
    root->gameObject()->AddComponent<HyperCasual::Gameplay::PointerHandler>();
    return root->gameObject();
}

void BuildChoiceCard(GameObject* card, HyperCasual::Glacimel::ChoiceItem& entry, bool withVideoBadge, bool withCaption) {
    auto* rt = ui::RectTransform::Of(card->transform());
    rt->SetLayout({0.0f, 0.5f}, {0.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {kCard, kCard});
    auto* face = card->AddComponent<ui::Image>();
    face->color = Color::FromHex("#F4F1FA");
    face->cornerRadius = 36.0f;
    auto* button = card->AddComponent<ui::Button>();
    // The face takes the taps: the ring, icon, shade and badge laid over it all turn raycasts off.
    button->targetGraphic = face;
    entry._button = button;

    auto* marker = Kit::MakeFill("Selected", card->transform());
    auto* ring = marker->gameObject()->AddComponent<ui::Image>();
    ring->color = Color::Clear();
    ring->cornerRadius = 36.0f;
    ring->outlineWidth = 10.0f;
    ring->outlineColor = Kit::Palette::Secondary;
    ring->raycastTarget = false;
    entry._background = marker->gameObject();

    // Raised, the icon spans −53 to 97 about the card's centre and clears the name row, whose top
    // is at −61. Unraised it would reach down to −75 and overlap the name.
    const float iconY = withCaption ? 22.0f : 0.0f;
    entry._image = Picture("Icon", card->transform(), {}, {0.5f, 0.5f}, {0.0f, iconY}, {150.0f, 150.0f}, Color::White());
    if (withCaption) {
        entry._caption = Kit::MakeText("Name", Kit::MakeRect("NameRow", card->transform(), {0.5f, 0.0f}, {0.0f, 34.0f}, {230.0f, 50.0f}),
                                       "", 36.0f, Kit::Palette::Text);
        entry._caption->resizeTextForBestFit = true;
        entry._caption->resizeTextMinSize = 28.0f;
        entry._caption->resizeTextMaxSize = 36.0f;
    }

    auto* lock = Kit::MakeRect("Lock", card->transform(), {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    // Replaces the zero size above, so the shade covers the whole card.
    lock->SetStretch();
    auto* shade = lock->gameObject()->AddComponent<ui::Image>();
    shade->color = Color::FromHex("#B8B3C4", 0.6f);
    shade->cornerRadius = 36.0f;
    shade->raycastTarget = false;
    Picture("Padlock", lock, ShapeSprite("padlock", InPadlock), {1.0f, 1.0f}, {-44.0f, -44.0f}, {70.0f, 70.0f},
            Color::FromHex("#7D7791"));
    entry._lock = lock->gameObject();

    if (withVideoBadge) {
        // Shares the upper right corner with the padlock and is made after it, so it draws on top
        // when both are active.
        auto* badge = Kit::MakePanel("Video", card->transform(), {1.0f, 1.0f}, {-40.0f, -36.0f}, {84.0f, 64.0f},
                                     Kit::Palette::Warning, 18.0f);
        badge->raycastTarget = false;
        // The triangle's centre of mass is at x ≈ −0.08, about 1.8 units left at this size; the
        // shift of 2 makes it look centred.
        Picture("Play", badge->transform(), ShapeSprite("play", InPlay), {0.5f, 0.5f}, {2.0f, 0.0f}, {44.0f, 44.0f},
                Color::White());
        entry._ads = badge->gameObject();
    }
}

} // namespace Tessary::Content::Stages
