// Layouts follow the art guide's shop screens at the 1080×1920 reference: cards of 250 with
// the picture in the middle, the price in a dark pill with the currency's disc, a tick for
// owned items, a padlock for locked ones, an orange video pill for video unlocks, an aqua
// ring for the worn item, and a soft "?" card for the places still to come.
#include "content/shop_ui.h"

#include <string>
#include <vector>

#include "content/art/item_icons.h"
#include "content/art/placeholder_icons.h"
#include "content/ui_kit.h"
#include "engine/core/prefab.h"
#include "engine/ui/ui.h"
#include "game/flow.h"
#include "gameplay/icons.h"
#include "template/screens/screens.h"
#include "template/ui/coin_burst.h"
#include "template/ui/item_ui.h"
#include "template/ui/shop_balance.h"

namespace Tessary::Content {

using namespace eng;
using namespace Tessary::HyperCasual;
using Template::ItemUI;
using ui::RectTransform;
namespace P = Kit::Palette;

namespace {

// Anchors are fractions of the parent with y pointing up, so a child of kTop moves down with a
// negative offset and a child of kBottom moves up with a positive one.
constexpr Vector2 kTop{0.5f, 1.0f};
constexpr Vector2 kBottom{0.5f, 0.0f};
constexpr Vector2 kCenter{0.5f, 0.5f};
// The side of a cell, from which the selection ring, the picture, the "?" card and both layouts
// take their sizes. Three columns need 3 × 250 + 2 × 36 = 822, which fits the 940 wide wells.
constexpr float kCell = 250.0f;
constexpr float kGap = 36.0f;

const Color kCard = Color::White();
const Color kTabFace = Color::FromHex("#F6EEF8");
const Color kPill = Color::FromHex("#3A2C4A", 0.92f);
const Color kGemRim = Color::FromHex("#2A8FD6");

// Takes off the shadow and stops the image catching pointer events, so decoration laid over a
// button doesn't swallow its presses. The same pointer comes back, which lets the call wrap a
// creation and feed further settings.
ui::Image* Flat(ui::Image* img) {
    img->shadow.color = Color::Clear();
    img->raycastTarget = false;
    return img;
}

// A coin or gem disc of the given diameter.
ui::Image* CurrencyDisc(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos, float size, bool gem) {
    // A coin's corner radius is half its size, giving a circle. A gem keeps a smaller radius and
    // is turned 45 degrees into a rounded diamond, so it spans more than its nominal size: 36 with
    // radius 10.8 measures about 42 across, close to the 44 coin in the price pill.
    auto* disc = Flat(Kit::MakePanel(name, parent, anchor, pos, {size, size}, gem ? P::Gem : P::Coin, gem ? size * 0.3f : size * 0.5f));
    disc->outlineWidth = size * 0.12f;
    disc->outlineColor = gem ? kGemRim : P::CoinRim;
    if (gem) disc->transform()->SetLocalRotation(glm::angleAxis(glm::radians(45.0f), Vector3(0.0f, 0.0f, 1.0f)));
    return disc;
}

// A padlock drawn from two shapes: the shackle ring behind the body.
void Padlock(Transform* parent, Vector2 pos, float scale) {
    // The clear face leaves only the outline visible, and the radius of half the width rounds the
    // top. At scale 1 the ring reaches down to -6 while the body reaches up to 19, so the body,
    // made later and drawn over it, hides the lower end.
    auto* shackle = Flat(Kit::MakePanel("Shackle", parent, kCenter, pos + Vector2(0.0f, 26.0f * scale), Vector2(56.0f, 64.0f) * scale,
                                        Color::Clear(), 28.0f * scale));
    shackle->outlineWidth = 12.0f * scale;
    shackle->outlineColor = Color::FromHex("#7D7791");
    auto* body = Flat(Kit::MakePanel("Body", parent, kCenter, pos + Vector2(0.0f, -14.0f * scale), Vector2(84.0f, 66.0f) * scale,
                                     Color::FromHex("#7D7791"), 14.0f * scale));
    // Parented to the body, so the offset counts from the body's center and not from the
    // padlock's.
    Flat(Kit::MakePanel("Keyhole", body->transform(), kCenter, {0.0f, 4.0f * scale}, Vector2(16.0f, 22.0f) * scale,
                        Color::FromHex("#B8B3C4"), 8.0f * scale));
}

// The item cell. Everything the ItemUI shows or hides is a child of the card; the card's
// button runs Select.
GameObject::Factory ItemCellFactory() {
    // The lambda captures nothing, so the factory stays usable after this function returns.
    // Siblings are drawn in the order they are made, so the order below is also the layering:
    // pictures, price and name, locked veil, badges, ring, and the "?" card on top.
    return [](Transform* parent) {
        auto* card = Kit::MakePanel("ItemCell", parent, kCenter, {0.0f, 0.0f}, {kCell, kCell}, kCard, 36.0f);
        card->shadow.offset = {0.0f, -8.0f};
        card->shadow.blur = 18.0f;
        Transform* t = card->transform();
        // Added before the children so that each part can be stored in its field as soon as it
        // exists.
        auto* cell = card->gameObject()->AddComponent<ItemUI>();

        auto* icon = Kit::MakeRect("Icon", t, kCenter, {0.0f, 22.0f}, {160.0f, 160.0f})->gameObject()->AddComponent<ui::Image>();
        icon->raycastTarget = false;
        cell->_icon = icon;
        auto* syrup = Kit::MakeRect("Syrup", t, kCenter, {0.0f, 22.0f}, {150.0f, 150.0f})->gameObject()->AddComponent<ui::Image>();
        // The sprite is looked up when the factory runs, which is why the screen builders register
        // the icons before they make a grid.
        syrup->sprite = Gameplay::Icons::Get(Art::kSyrupShapeIcon);
        syrup->preserveAspect = true;
        syrup->raycastTarget = false;
        cell->_syrupIcon = syrup;
        // Pictures of levels are portrait; the tile shows the middle square.
        auto* ss = Kit::MakeRect("Picture", t, kCenter, {0.0f, 24.0f}, {kCell - 26.0f, 170.0f})->gameObject()->AddComponent<ui::RawImage>();
        ss->uvRect = {0.0f, 0.24f, 1.0f, 0.47f};
        ss->raycastTarget = false;
        cell->_ss = ss;

        auto* pill = Flat(Kit::MakePanel("Price", t, kBottom, {0.0f, 44.0f}, {200.0f, 64.0f}, kPill, 32.0f));
        // Both discs are centered on the same spot, 34 from the pill's left edge, so they would
        // overlap if shown together. They are stored separately so each can be switched on its
        // own.
        cell->_coinIcon = CurrencyDisc(pill->transform(), "Coin", {0.0f, 0.5f}, {34.0f, 0.0f}, 44.0f, false)->gameObject();
        cell->_gemIcon = CurrencyDisc(pill->transform(), "Gem", {0.0f, 0.5f}, {34.0f, 0.0f}, 36.0f, true)->gameObject();
        // The price text sits right in the pill: hiding its parent hides the whole pill.
        cell->_amount = Kit::MakeText("Amount", pill->transform(), "0", 42.0f, Color::White());
        // The left inset of 56 is exactly where the coin disc ends: center 34 plus half of 44.
        // With 12 kept free on the right, the text has 200 - 56 - 12 = 132 for the number.
        RectTransform::Of(cell->_amount->transform())->SetOffsetMin({56.0f, 0.0f});
        RectTransform::Of(cell->_amount->transform())->SetOffsetMax({-12.0f, 0.0f});
        // The name covers heights 13 to 63 above the card's bottom edge and the price pill 12 to
        // 76, so the two share one place. The name hangs on the card and not on the pill, so
        // hiding the pill leaves it alone.
        auto* nameRect = Kit::MakeRect("Name", t, kBottom, {0.0f, 38.0f}, {kCell - 20.0f, 50.0f});
        cell->_name = Kit::MakeText("Text", nameRect, "", 36.0f, P::TextSecondary);

        auto* locked = Kit::MakeFill("Locked", t);
        // The veil is translucent so the item still shows through, and its corner radius below
        // repeats the card's 36 so that no corner sticks out.
        Flat(locked->gameObject()->AddComponent<ui::Image>())->color = Color::FromHex("#EDEAF2", 0.72f);
        locked->gameObject()->GetComponent<ui::Image>()->cornerRadius = 36.0f;
        // A child of the veil, so one switch shows or hides both. Raised by 30, its lower edge is
        // 17 below the card's center, clear of the price pill, whose top is 49 below it.
        Padlock(locked, {0.0f, 30.0f}, 1.0f);
        cell->_locked = locked->gameObject();

        // Takes the same place and height as the price pill and is made after it, so it lies over
        // the price when both are active.
        auto* rv = Flat(Kit::MakePanel("Video", t, kBottom, {0.0f, 44.0f}, {190.0f, 64.0f}, P::Warning, 32.0f));
        rv->outlineWidth = 4.0f;
        rv->outlineColor = Color::White();
        Kit::MakeText("Text", rv->transform(), "\u25B6 FREE", 38.0f, Color::White());
        cell->_rv = rv->gameObject();

        auto* owned = Flat(Kit::MakePanel("Owned", t, {1.0f, 1.0f}, {-34.0f, -34.0f}, {56.0f, 56.0f}, P::Success, 28.0f));
        owned->outlineWidth = 5.0f;
        owned->outlineColor = Color::White();
        Kit::MakeText("Tick", owned->transform(), "\u2713", 40.0f, Color::White());
        cell->_owned = owned->gameObject();

        // The ring is 12 larger than the card, 6 on each side, and its radius grows by the same 6,
        // from 36 to 42, which keeps the two corners concentric. Its clear face leaves the card
        // visible, and the badge is its child so they switch together.
        auto* ring = Flat(Kit::MakePanel("Selected", t, kCenter, {0.0f, 0.0f}, {kCell + 12.0f, kCell + 12.0f}, Color::Clear(), 42.0f));
        ring->outlineWidth = 10.0f;
        ring->outlineColor = P::Secondary;
        auto* worn = Flat(Kit::MakePanel("Badge", ring->transform(), kTop, {0.0f, -6.0f}, {150.0f, 48.0f}, P::Secondary, 24.0f));
        Kit::MakeText("Text", worn->transform(), "IN USE", 36.0f, Color::White());
        cell->_selected = ring->gameObject();

        // Same size and radius as the card, opaque and made last, so when active it hides
        // everything else in the cell.
        auto* soon = Flat(Kit::MakePanel("Soon", t, kCenter, {0.0f, 0.0f}, {kCell, kCell}, Color::FromHex("#F3EEF6"), 36.0f));
        soon->outlineWidth = 4.0f;
        soon->outlineColor = Color::FromHex("#E3DAEA");
        Kit::MakeText("Text", soon->transform(), "?", 110.0f, Color::FromHex("#CFC3DC"));
        cell->_soon = soon->gameObject();

        // Badges start hidden: a copy shows only what its Setup (or Soon) asks for.
        for (GameObject* badge : {locked->gameObject(), rv->gameObject(), owned->gameObject(), ring->gameObject(), soon->gameObject()})
            badge->SetActive(false);
        // These two lie over the icon's area, so they start hidden as well, while the icon itself
        // stays active.
        syrup->gameObject()->SetActive(false);
        ss->gameObject()->SetActive(false);

        auto* button = card->gameObject()->AddComponent<ui::Button>();
        // The images laid over the card all have raycastTarget off, so a press on any of them
        // reaches the card, which is also the graphic the button tints.
        button->targetGraphic = card;
        // The handler holds a Ref and tests it before use, so a click does nothing once the cell
        // is gone. A raw pointer would give no way to tell.
        eng::Ref<ItemUI> ref(cell);
        button->onClick.Add([ref] {
            if (ref) ref->Select();
        });
        return card->gameObject();
    };
}

// The coin and gem counters of a screen, over the menu's own (top right, stacked), so
// the purse stays where the player knows it; they count on purchases.
void Counters(Transform* parent, std::vector<eng::Ref<Template::ShopBalance>>& out) {
    // The first pass makes coins and the second gems, so `out` receives them in that order. Each
    // pill is 96 high; centers 110 and 220 below the top leave a gap of 14 and put the lower edge
    // of the gems at 268.
    const float width = 300.0f;
    for (int i = 0; i < 2; ++i) {
        const bool gem = i == 1;
        auto* pill = Kit::MakePanel(gem ? "Gems" : "Coins", parent, {1.0f, 1.0f}, {-190.0f, gem ? -220.0f : -110.0f}, {width, 96.0f},
                                    Color::FromHex("#FFFFFF", 0.98f), 48.0f);
        pill->raycastTarget = false;
        CurrencyDisc(pill->transform(), "Icon", {0.0f, 0.5f}, {44.0f, 0.0f}, gem ? 50.0f : 68.0f, gem);
        auto* rect = Kit::MakeRect("Amount", pill->transform(), kCenter, {30.0f, 0.0f}, {200.0f, 80.0f});
        auto* text = Kit::MakeText("Text", rect, "0", 52.0f, P::Text, ui::TextAnchor::MiddleRight);
        // The component learns its text and its purse here, and the caller's list gets a Ref to it
        // so the screen can reach its own counters.
        auto* balance = pill->gameObject()->AddComponent<Template::ShopBalance>();
        balance->_text = text;
        balance->_purse = gem ? Template::ShopBalance::Purse::Gems : Template::ShopBalance::Purse::Coins;
        out.emplace_back(balance);
    }
}

// A tab: face, the pink marker behind the icon and caption when current, and the pale
// veil over it when not. Answers the button.
ui::Button* Tab(Transform* parent, const std::string& name, const std::string& caption, const std::string& icon, Vector2 pos,
                Vector2 size, Template::ShopTab& tab, eng::Ref<GameObject>& notSelected) {
    auto* face = Kit::MakePanel(name, parent, kTop, pos, size, kTabFace, 32.0f);
    // The shadow is cleared by hand because Flat would also turn off raycasts, and the face has to
    // catch the presses for the button added below.
    face->shadow.color = Color::Clear();
    auto* marker = Flat(Kit::MakePanel("Marker", face->transform(), kCenter, {0.0f, 0.0f}, size, P::Primary, 32.0f));
    marker->lipHeight = 8.0f;
    // The marker and the veil go straight into the screen's own fields through the two reference
    // parameters. Both are left active here; choosing the current tab is not done in this
    // function.
    tab.marker = marker;
    // The icon is half the tab's height. On a 160 high tab it covers 58 to 138 from the bottom and
    // the caption 4 to 48, so they stay 10 apart.
    auto* pic = Kit::MakeRect("Icon", face->transform(), kCenter, {0.0f, 18.0f}, {size.y * 0.5f, size.y * 0.5f})
                    ->gameObject()->AddComponent<ui::Image>();
    pic->sprite = Gameplay::Icons::Get(icon);
    pic->preserveAspect = true;
    pic->raycastTarget = false;
    auto* label = Kit::MakeRect("Caption", face->transform(), kBottom, {0.0f, 26.0f}, {size.x, 44.0f});
    Kit::MakeText("Text", label, caption, 36.0f, P::Text);
    auto* veil = Flat(Kit::MakePanel("NotSelected", face->transform(), kCenter, {0.0f, 0.0f}, size, Color::FromHex("#FFFFFF", 0.45f), 32.0f));
    notSelected = veil->gameObject();
    auto* button = face->gameObject()->AddComponent<ui::Button>();
    button->targetGraphic = face;
    return button;
}

// A scrolling grid (or strip) whose content holds the template cell; answers the template.
ItemUI* CellGrid(Transform* parent, Vector2 anchor, Vector2 pos, Vector2 viewSize, bool strip) {
    auto* view = Kit::MakeRect("Grid", parent, anchor, pos, viewSize);
    view->gameObject()->AddComponent<ui::RectMask2D>();
    // ScrollRect needs something to catch drags in the gaps between cells. Flat switches raycasts
    // off, so the next line must come after it to switch them on again.
    Flat(view->gameObject()->AddComponent<ui::Image>())->color = Color::Clear();
    view->gameObject()->GetComponent<ui::Image>()->raycastTarget = true; // drags anywhere in the view
    // Anchor and pivot both sit on the edge where scrolling starts, the top for a grid and the
    // left for a strip, so content that grows extends away from that edge and the first cells stay
    // in place.
    auto* content = Kit::MakeRect("Content", view, strip ? Vector2(0.0f, 0.5f) : kTop, {0.0f, 0.0f}, viewSize,
                                  strip ? Vector2(0.0f, 0.5f) : Vector2(0.5f, 1.0f));
    auto* scroll = view->gameObject()->AddComponent<ui::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = strip;
    scroll->vertical = !strip;
    // Only the scrolling axis is fitted to the cells; the other keeps the view's size. Without the
    // fit the content would stay as large as the view and leave nothing to scroll.
    auto* fitter = content->gameObject()->AddComponent<ui::ContentSizeFitter>();
    if (strip) {
        auto* row = content->gameObject()->AddComponent<ui::HorizontalLayoutGroup>();
        row->spacing = 24.0f;
        // Four cells need 4 × 250 + 3 × 24 + 60 = 1132, more than the 1080 wide truck strip, so
        // scrolling starts there; three need 858.
        row->padding = {.left = 30.0f, .right = 30.0f, .top = 16.0f, .bottom = 16.0f};
        row->childAlignment = ui::TextAnchor::MiddleLeft;
        fitter->horizontalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    } else {
        auto* grid = content->gameObject()->AddComponent<ui::GridLayoutGroup>();
        grid->cellSize = {kCell, kCell};
        grid->spacing = {kGap, kGap + 8.0f};
        grid->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 3;
        grid->childAlignment = ui::TextAnchor::UpperCenter;
        // Padding counts toward the fitted height. Three rows take 3 × 250 + 2 × 44 + 64 = 902 and
        // fit the 910 customize view; a fourth makes it 1196 and the grid scrolls.
        grid->padding = {.left = 0.0f, .right = 0.0f, .top = 24.0f, .bottom = 40.0f};
        fitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    }
    GameObject* templ = Instantiate(ItemCellFactory(), content);
    // The template stays inactive so it never appears as an item of its own; the caller keeps its
    // ItemUI as the pattern for the real cells.
    templ->SetActive(false);
    return templ->GetComponent<ItemUI>();
}

// Builds the purchase effect as an inactive root holding one template coin, with the CoinBurst on
// the root pointing at that coin.
Template::CoinBurst* Burst(Transform* parent) {
    auto* root = Kit::MakeRect("PurchaseEffect", parent, kCenter, {0.0f, 0.0f}, {10.0f, 10.0f});
    auto* burst = root->gameObject()->AddComponent<Template::CoinBurst>();
    GameObject::Factory coin = [](Transform* p) {
        auto* c = Flat(Kit::MakePanel("Coin", p, kCenter, {0.0f, 0.0f}, {60.0f, 60.0f}, P::Coin, 30.0f));
        c->outlineWidth = 7.0f;
        c->outlineColor = P::CoinRim;
        return c->gameObject();
    };
    GameObject* templ = Instantiate(coin, root);
    // The coin has its own switch besides the root's, so activating the root for an effect doesn't
    // reveal the template.
    templ->SetActive(false);
    burst->_coin = templ;
    root->gameObject()->SetActive(false);
    return burst;
}

// A full-screen screen root with the dim; answers the root.
RectTransform* ScreenRoot(Transform* parent, const std::string& name, bool dim) {
    // The dim is made first, so whatever a builder adds to the root afterward is drawn above it.
    auto* root = Kit::MakeFill(name, parent);
    if (dim) Kit::MakeDim(root);
    return root;
}

// Works for any screen type with a Close method. The handler tests its Ref first, so a click after
// the screen is gone has no effect.
template <class TScreen>
void CloseButton(Transform* parent, TScreen* screen, Vector2 anchor, Vector2 pos, const std::string& caption) {
    auto* close = Kit::MakeButton("Close", parent, caption, anchor, pos, {480.0f, 150.0f}, P::Secondary);
    eng::Ref<TScreen> ref(screen);
    close->onClick.Add([ref] {
        if (ref) ref->Close();
    });
}

// The category is captured by value because callers pass a temporary string made from the tab
// table, which is gone long before the first click.
template <class TScreen>
void BindTab(ui::Button* button, TScreen* screen, const std::string& category) {
    eng::Ref<TScreen> ref(screen);
    button->onClick.Add([ref, category] {
        if (ref) ref->ChangeCategory(category);
    });
}

} // namespace

// Icons are registered first because the tabs and the cell template look up their sprites while
// being built.
Template::CustomizeUI* BuildCustomizeScreen(Transform* popups, Glacimel::Flow& flow) {
    Art::RegisterItemIcons();
    Art::RegisterPlaceholderIcons();
    RectTransform* root = ScreenRoot(popups, "CustomizeUI", true);
    auto* screen = root->gameObject()->AddComponent<Template::CustomizeUI>();
    screen->_gameInfo = &flow;
    // Read from the flow at this moment, so the flow must already have its currency UI when the
    // screen is built.
    screen->_currencyUI = flow._currencyUI;
    Counters(root, screen->_balances);

    // Between the counters and the banner strip at the bottom.
    const Vector2 panelSize{1000.0f, 1470.0f};
    // On the 1920 high reference the panel runs from 170 to 1640 above the bottom. That leaves 280
    // at the top, just below the counters that end at 268, and keeps it above the 150 banner
    // strip.
    auto* panel = Kit::MakePanel("Panel", root, kCenter, {0.0f, -55.0f}, panelSize);
    Kit::KeepInside(panel);
    Transform* p = panel->transform();
    Kit::MakeText("Text", Kit::MakeRect("Header", p, kTop, {0.0f, -78.0f}, {800.0f, 100.0f}), "Customize", 72.0f);

    // Pointers to members let each row name the screen fields its tab fills; `screen->*s.tab`
    // turns one into a reference that Tab can write to.
    struct TabSpec {
        const char* name;
        const char* caption;
        const char* icon;
        Template::ShopTab Template::CustomizeUI::*tab;
        eng::Ref<GameObject> Template::CustomizeUI::*veil;
    };
    // The name is more than a label: BindTab hands it to ChangeCategory unchanged. The caption is
    // the text the player sees, and the row order is the order from left to right.
    const TabSpec tabs[] = {
        {"bottles", "Bottles", "icon.bottles.classic1", &Template::CustomizeUI::_bottle, &Template::CustomizeUI::_notSelectBottle},
        {"candies", "Candies", "icon.candies.bear", &Template::CustomizeUI::_candies, &Template::CustomizeUI::_notSelectCandies},
        {"syrup", "Syrups", Art::kSyrupTabIcon, &Template::CustomizeUI::_syrup, &Template::CustomizeUI::_notSelectSyrup},
        {"stencil", "Stencils", "icon.stencil.star", &Template::CustomizeUI::_stencil, &Template::CustomizeUI::_notSelectStencil},
        {"customize", "Style", "icon.customize.trinket.bow", &Template::CustomizeUI::_skin, &Template::CustomizeUI::_notSelectSkin},
    };
    const Vector2 tabSize{176.0f, 160.0f};
    // The count of 5 and the middle index 2 below both depend on the table's length, so a new row
    // means changing both. The first tab sits at -2 × 186 = -372, and the whole row spans 920 of
    // the panel's 1000.
    for (int i = 0; i < 5; ++i) {
        const TabSpec& s = tabs[i];
        const float x = (static_cast<float>(i) - 2.0f) * (tabSize.x + 10.0f);
        ui::Button* b = Tab(p, std::string("Tab_") + s.name, s.caption, s.icon, {x, -230.0f}, tabSize, screen->*s.tab, screen->*s.veil);
        BindTab(b, screen, s.name);
    }
    // The backdrop has the same rectangle as the grid and is made first so it lies behind the
    // cells. It runs from 340 to 1250 below the panel's top, between the tabs ending at 310 and
    // the button starting at 1290.
    Flat(Kit::MakePanel("Well", p, kTop, {0.0f, -795.0f}, {940.0f, 910.0f}, Color::FromHex("#F7F2FA"), 40.0f));
    screen->_item = CellGrid(p, kTop, {0.0f, -795.0f}, {940.0f, 910.0f}, false);
    CloseButton(p, screen, kBottom, {0.0f, 105.0f}, "Done");
    // Parented to the root after the panel, so the coins are drawn over it.
    screen->_rewardEffect = Burst(root);
    return screen;
}

Template::TruckCustomizeScreen* BuildTruckScreen(Transform* popups, Glacimel::Flow& flow, GameObject* settingsButton) {
    Art::RegisterItemIcons();
    Art::RegisterPlaceholderIcons();
    // No dim here, since the truck has to stay clearly visible above the sheet.
    RectTransform* root = ScreenRoot(popups, "TruckUI", false);
    auto* screen = root->gameObject()->AddComponent<Template::TruckCustomizeScreen>();
    screen->_flow = &flow;
    screen->_currencyUI = flow._currencyUI;
    screen->_settingsButton = settingsButton;
    Counters(root, screen->_balances);

    // The bottom sheet: the truck shows above it; its controls stay clear of the banner
    // strip (the bottom 150 px).
    auto* sheet = Kit::MakePanel("Sheet", root, kBottom, {0.0f, 450.0f}, {1080.0f, 1000.0f}, Color::White(), 56.0f);
    // A positive offset throws the shadow upward, onto the scene above the sheet; the cells'
    // shadows use -8 and fall downward.
    sheet->shadow.offset = {0.0f, 8.0f};
    Transform* s = sheet->transform();
    struct TabSpec {
        const char* name;
        const char* caption;
        const char* icon;
        Template::ShopTab Template::TruckCustomizeScreen::*tab;
        eng::Ref<GameObject> Template::TruckCustomizeScreen::*veil;
    };
    const TabSpec tabs[] = {
        {"skin", "Paint", "icon.truck.skin.pink", &Template::TruckCustomizeScreen::_skin, &Template::TruckCustomizeScreen::_notSelectSkin},
        {"shape", "Shape", "icon.truck.shape.van", &Template::TruckCustomizeScreen::_shape, &Template::TruckCustomizeScreen::_notSelectShape},
        {"sign", "Sign", "icon.truck.sign.cone", &Template::TruckCustomizeScreen::_sign, &Template::TruckCustomizeScreen::_notSelectSign},
    };
    const Vector2 tabSize{300.0f, 150.0f};
    // As on the customize screen, the count and the middle index follow the table. The centers
    // come out at -320, 0 and 320.
    for (int i = 0; i < 3; ++i) {
        const TabSpec& t = tabs[i];
        ui::Button* b = Tab(s, std::string("Tab_") + t.name, t.caption, t.icon, {(static_cast<float>(i) - 1.0f) * (tabSize.x + 20.0f), -110.0f},
                            tabSize, screen->*t.tab, screen->*t.veil);
        BindTab(b, screen, t.name);
    }
    // The view is as wide as the sheet, so cells slide off at the screen's edges. Its height of
    // 310 leaves 278 after the row's padding, enough for a 250 cell.
    screen->_item = CellGrid(s, kTop, {0.0f, -380.0f}, {1080.0f, kCell + 60.0f}, true);
    // Measured from the sheet's bottom, which is 50 below the screen: the button covers 175 to 325
    // on screen and so clears the 150 banner strip.
    CloseButton(s, screen, kBottom, {0.0f, 300.0f}, "Done");
    screen->_rewardEffect = Burst(root);
    return screen;
}

// Uses the same panel and cell grid as the customize screen, but has no tabs, counters or coin
// burst, so only the item template and the close button are wired.
Template::ZidaReVadedScreen* BuildGalleryScreen(Transform* popups, Glacimel::Flow& flow) {
    Art::RegisterItemIcons();
    Art::RegisterPlaceholderIcons();
    RectTransform* root = ScreenRoot(popups, "GalleryUI", true);
    auto* screen = root->gameObject()->AddComponent<Template::ZidaReVadedScreen>();
    screen->_gameInfo = &flow;
    auto* panel = Kit::MakePanel("Panel", root, kCenter, {0.0f, -55.0f}, {1000.0f, 1470.0f});
    Kit::KeepInside(panel);
    Transform* p = panel->transform();
    Kit::MakeText("Text", Kit::MakeRect("Header", p, kTop, {0.0f, -78.0f}, {800.0f, 100.0f}), "Gallery", 72.0f);
    Kit::MakeText("Text", Kit::MakeRect("Caption", p, kTop, {0.0f, -160.0f}, {860.0f, 60.0f}), "Bonus bottles and level photos", 40.0f,
                  P::TextSecondary);
    // With a caption in place of tabs the well starts 220 below the panel's top, 120 higher than
    // on the customize screen, and ends at the same 1250, so the button keeps its position.
    Flat(Kit::MakePanel("Well", p, kTop, {0.0f, -735.0f}, {940.0f, 1030.0f}, Color::FromHex("#F7F2FA"), 40.0f));
    screen->_item = CellGrid(p, kTop, {0.0f, -735.0f}, {940.0f, 1030.0f}, false);
    CloseButton(p, screen, kBottom, {0.0f, 105.0f}, "Close");
    return screen;
}

} // namespace Tessary::Content
