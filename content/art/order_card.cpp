/*
 * Builds the order bubble that floats over a spot in the world: a canvas holding a card, with a
 * tail and a white panel that stacks a caption above the hint. One candy cell and one syrup cell
 * are built from factories, their images are wired into HintUI, and both are then switched off to
 * serve as templates. Sizes travel upwards, from cells to rows to hint to panel, through layout
 * groups and fitters, so a change to a cell reshapes the whole bubble. The returned OrderCard
 * gives the caller the root, the card and the hint.
 */
#include "content/art/order_card.h"

#include <algorithm>

#include "content/art/art_kit.h"
#include "content/art/screen_motion.h"
#include "engine/ui/ui.h"
#include "game/data/data.h"
#include "game/order/hint_ui.h"
#include "template/data/data_files.h"

namespace Tessary::Content::Art {

namespace {

using eng::Vector2;
using eng::ui::RectTransform;

constexpr float kCardWidth = 500.0f;
// Side of the square candy cell, and the least width of a syrup card.
constexpr float kCell = 116.0f;
constexpr float kLabelSize = 36.0f; // the art guide's smallest text
// Extra height a syrup card gets for its name, making it 116 + 48 = 164 tall.
constexpr float kLabelRow = 48.0f;

eng::GameObject* UiNode(std::string name, eng::Transform* parent, Vector2 size) {
    eng::GameObject* go = eng::GameObject::Create<RectTransform>(std::move(name), parent);
    RectTransform::Of(go->transform())->SetSizeDelta(size);
    return go;
}

// Takes no pointer hits, so the bubble never blocks input to what lies behind it. The image is
// returned for callers to add outlines and shadows.
eng::ui::Image* Panel(eng::GameObject* go, eng::Color color, float radius) {
    auto* img = go->AddComponent<eng::ui::Image>();
    img->color = color;
    img->cornerRadius = radius;
    img->raycastTarget = false;
    return img;
}

// The widest syrup name of the table at the label size, so every syrup card fits its name.
float SyrupLabelWidth(float fontSize) {
    // Stays 0 without a font or with an empty table, and the syrup card then falls back to kCell
    // wide.
    float widest = 0.0f;
    if (const eng::Font* font = eng::ui::DefaultFont())
        for (const auto& syrup : HyperCasual::Glacimel::Data::Syrup()) {
            const auto* item = HyperCasual::Template::DataFiles::FindItem(syrup.Id);
            // A syrup missing from the item table is measured by its id instead.
            widest = std::max(widest, font->MeasureLine(item ? item->Name : syrup.Id, fontSize));
        }
    return widest;
}

// A cell template: a white rounded frame with the picture inside. The factory lets
// HintUI copy it as list entries. A syrup's cell is a card as wide as the longest syrup
// name, the round swatch at its top and the name under it, inside the card.
eng::GameObject::Factory CellFactory(std::string cellName, std::string pictureName, bool round) {
    // Measured once when the factory is made and captured by value, so every copy gets the same
    // width without measuring again. The table and font must therefore be ready before this call.
    const float labelWidth = round ? SyrupLabelWidth(kLabelSize) : 0.0f;
    return [cellName, pictureName, round, labelWidth](eng::Transform* parent) {
        // A widest name of 150 gives a card of 182 by 164, while one of 60 would give 92 and is
        // raised to 116.
        const Vector2 size = round ? Vector2(std::max(kCell, labelWidth + 32.0f), kCell + kLabelRow) : Vector2(kCell);
        eng::GameObject* cell = UiNode(cellName, parent, size);
        eng::ui::Image* frame = Panel(cell, eng::Color::White(), 34.0f);
        frame->outlineWidth = 5.0f;
        frame->outlineColor = Lighter(Palette::Pink, 0.45f);
        frame->shadow = {.offset = {0.0f, -6.0f}, .blur = 10.0f, .color = Palette::Ink.WithAlpha(0.12f)};
        eng::GameObject* picture = UiNode(pictureName, cell->transform(), round ? Vector2(80.0f) : Vector2(92.0f));
        // Half of the 80 unit swatch as radius makes it a circle, while candy pictures only get
        // softened corners.
        eng::ui::Image* img = Panel(picture, eng::Color::White(), round ? 40.0f : 12.0f);
        img->preserveAspect = true;
        if (round) {
            auto* prt = RectTransform::Of(picture->transform());
            prt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
            // Puts the swatch 58 below the top edge, the middle of the upper 116 square, which
            // leaves the lower part of the card to the name.
            prt->SetAnchoredPosition({0.0f, -kCell * 0.5f});
            img->outlineWidth = 4.0f;
            img->outlineColor = eng::Color(1.0f, 1.0f, 1.0f, 0.35f);
            // Syrups are named under their swatch: colour is never the only cue.
            eng::GameObject* label = UiNode("Name", cell->transform(), {size.x - 16.0f, kLabelRow});
            auto* lrt = RectTransform::Of(label->transform());
            lrt->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
            lrt->SetAnchoredPosition({0.0f, kLabelRow * 0.5f + 6.0f});
            auto* text = label->AddComponent<eng::ui::Text>();
            text->fontSize = kLabelSize;
            text->color = Palette::Ink;
            text->alignment = eng::ui::TextAnchor::MiddleCenter;
            // Keeps a name on one line even if it is wider than its box. The text itself is not
            // set here.
            text->horizontalOverflow = eng::ui::HorizontalWrapMode::Overflow;
            text->raycastTarget = false;
        }
        return cell;
    };
}

// A row of cells as wide as they are (an empty row takes no room).
eng::GameObject* Row(const char* name, eng::Transform* parent) {
    eng::GameObject* row = UiNode(name, parent, {0.0f, 0.0f});
    auto* layout = row->AddComponent<eng::ui::HorizontalLayoutGroup>();
    layout->spacing = 18.0f;
    layout->childAlignment = eng::ui::TextAnchor::MiddleCenter;
    auto* fit = row->AddComponent<eng::ui::ContentSizeFitter>();
    fit->horizontalFit = eng::ui::ContentSizeFitter::FitMode::PreferredSize;
    fit->verticalFit = eng::ui::ContentSizeFitter::FitMode::PreferredSize;
    return row;
}

} // namespace

// The root is created without a parent, so the returned struct is the caller's handle for showing
// or removing the card. The spot is kept as the anchor's target and not just read once.
OrderCard BuildOrderCard(eng::Transform* spot) {
    OrderCard out;
    out.root = eng::GameObject::Create<RectTransform>("OrderCardCanvas");
    auto* canvas = out.root->AddComponent<eng::ui::Canvas>();
    canvas->sortingOrder = -5; // under every menu screen
    out.root->AddComponent<eng::ui::CanvasScaler>();

    out.card = UiNode("OrderCard", out.root->transform(), {kCardWidth, 300.0f});
    auto* cardRt = RectTransform::Of(out.card->transform());
    // With the pivot at the bottom centre, the card stands on its anchor point and does not cover
    // it.
    cardRt->SetPivot({0.5f, 0.0f});
    auto* anchor = out.card->AddComponent<BubbleAnchor>();
    anchor->target = spot;
    anchor->worldOffset = {0.0f, 1.95f, 0.0f};
    out.card->AddComponent<PopIn>();

    // The tail first: the panel is drawn over its upper half.
    eng::GameObject* tail = UiNode("Tail", out.card->transform(), {54.0f, 54.0f});
    auto* tailRt = RectTransform::Of(tail->transform());
    tailRt->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    // The tail's centre sits at the height of the panel's lower edge. Turned by 45 degrees, the 54
    // square reaches about 38 down from there, so its tip stays just above the card's bottom at 0.
    tailRt->SetAnchoredPosition({0.0f, 40.0f});
    tail->transform()->SetLocalRotation(glm::angleAxis(glm::radians(45.0f), eng::Vector3(0.0f, 0.0f, 1.0f)));
    Panel(tail, eng::Color(1.0f, 1.0f, 1.0f, 0.96f), 8.0f);

    eng::GameObject* panel = UiNode("Panel", out.card->transform(), {kCardWidth, 200.0f});
    auto* panelRt = RectTransform::Of(panel->transform());
    panelRt->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    // The bottom edge is the fixed one: when more cells make the panel taller it grows upwards and
    // stays joined to the tail.
    panelRt->SetPivot({0.5f, 0.0f});
    // Must match the tail's height above, or the two come apart or overlap too far.
    panelRt->SetAnchoredPosition({0.0f, 40.0f});
    eng::ui::Image* bubble = Panel(panel, eng::Color(1.0f, 1.0f, 1.0f, 0.96f), 56.0f);
    bubble->shadow = {.offset = {0.0f, -16.0f}, .blur = 24.0f, .color = Palette::Ink.WithAlpha(0.18f)};
    auto* column = panel->AddComponent<eng::ui::VerticalLayoutGroup>();
    column->padding = {24.0f, 24.0f, 26.0f, 30.0f};
    column->spacing = 12.0f;
    column->childAlignment = eng::ui::TextAnchor::UpperCenter;
    // Replaces the starting size of 500 by 200 with whatever the caption and hint ask for plus
    // padding.
    auto* fit = panel->AddComponent<eng::ui::ContentSizeFitter>();
    fit->horizontalFit = eng::ui::ContentSizeFitter::FitMode::PreferredSize;
    fit->verticalFit = eng::ui::ContentSizeFitter::FitMode::PreferredSize;

    eng::GameObject* caption = UiNode("Caption", panel->transform(), {kCardWidth - 48.0f, 56.0f});
    auto* text = caption->AddComponent<eng::ui::Text>();
    text->SetText("One treat, please!");
    text->fontSize = 40.0f;
    text->alignment = eng::ui::TextAnchor::MiddleCenter;
    text->horizontalOverflow = eng::ui::HorizontalWrapMode::Overflow;
    text->color = Palette::Ink;
    text->raycastTarget = false;
    // Caption width 452 plus 24 of padding on each side gives 500, so a short or empty hint does
    // not narrow the bubble below kCardWidth. Wider rows can still stretch it.
    auto* captionSize = caption->AddComponent<eng::ui::LayoutElement>();
    captionSize->preferredWidth = kCardWidth - 48.0f;
    captionSize->preferredHeight = 56.0f;

    // The hint grows with its rows, and the bubble with the hint: cells and names always fit.
    eng::GameObject* hint = UiNode("Hint", panel->transform(), {kCardWidth - 48.0f, kCell + 8.0f});
    auto* rows = hint->AddComponent<eng::ui::VerticalLayoutGroup>();
    rows->childAlignment = eng::ui::TextAnchor::UpperCenter;
    rows->padding = {0.0f, 0.0f, 4.0f, 4.0f};
    auto* hintFit = hint->AddComponent<eng::ui::ContentSizeFitter>();
    hintFit->horizontalFit = eng::ui::ContentSizeFitter::FitMode::PreferredSize;
    hintFit->verticalFit = eng::ui::ContentSizeFitter::FitMode::PreferredSize;
    out.hint = hint->AddComponent<HyperCasual::Glacimel::HintUI>();
    // Creation order is display order in the vertical group: candies above syrups.
    eng::GameObject* candyRow = Row("CandyRow", hint->transform());
    eng::GameObject* syrupRow = Row("SyrupRow", hint->transform());
    eng::GameObject* candyCell = eng::Instantiate(CellFactory("CandyCell", "CandyIcon", false), candyRow->transform());
    eng::GameObject* syrupCell = eng::Instantiate(CellFactory("SyrupCell", "SyrupSwatch", true), syrupRow->transform());
    // The names looked up here have to equal the picture names given to CellFactory, because the
    // result of Find is used without a check.
    out.hint->_candy = candyCell->transform()->Find("CandyIcon")->gameObject()->GetComponent<eng::ui::Image>();
    out.hint->_syrup = syrupCell->transform()->Find("SyrupSwatch")->gameObject()->GetComponent<eng::ui::Image>();
    // Hidden once they are wired, so no blank template cell shows in the bubble before an order
    // fills the hint.
    candyCell->SetActive(false);
    syrupCell->SetActive(false);
    return out;
}

} // namespace Tessary::Content::Art
