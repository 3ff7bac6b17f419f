// The shell's interface: the main menu over the intro scene, the counters, the popups, the
// meta screens, the level's bars and hint, and the screen-cut frame. Layouts follow the
// art guide at the 1080×1920 reference.
#include "content/shell_ui.h"

#include "content/meta_screens.h"
#include "content/art/art_kit.h"
#include "content/art/menu_icons.h"
#include "content/art/screen_motion.h"
#include "content/art/splash.h"
#include "content/shop_ui.h"
#include "content/ui_kit.h"
#include "engine/render/render.h"
#include "game/flow.h"
#include "game/order/hint_ui.h"
#include "game/ui/menu_buttons.h"
#include "game/ui/notice_popup.h"
#include "game/ui/save_notice.h"
#include "gameplay/progress_bar.h"
#include "gameplay/stage_bar.h"
#include "services/ads/rv_status.h"
#include "template/screens/screens.h"
#include "template/ui/coin_effect.h"
#include "template/ui/confirm_ui.h"
#include "template/ui/constant_text.h"
#include "template/ui/currency_ui.h"
#include "template/ui/settings_ui.h"
#include "template/ui/toggles.h"

namespace Tessary::Content {

using namespace eng;
using namespace Tessary::HyperCasual;
using Glacimel::Flow;
namespace P = Kit::Palette;

namespace {

// Anchors are fractions of the parent counted from its bottom left, so offsets from kTop are
// negative to go down and offsets from kBottom are positive to go up. The offset places the centre
// of the rectangle, not its edge.
constexpr Vector2 kTop{0.5f, 1.0f};
constexpr Vector2 kBottom{0.5f, 0.0f};
constexpr Vector2 kCenter{0.5f, 0.5f};

// Binds a button's click to a method of the flow, found at click time.
template <class F>
void OnClick(ui::Button* b, F f) {
    // f is copied into the handler, and the flow is looked up on each click, so no pointer to it
    // is stored. A click with no flow in the scene does nothing.
    b->onClick.Add([f] {
        if (auto* flow = FindObjectOfType<Flow>()) f(*flow);
    });
}

// A round menu button with a caption under it and a "new" dot.
ui::Button* RoundButton(Transform* parent, const std::string& name, Art::MenuIcon icon, const std::string& caption,
                        float x, Color face, GameObject** newDot) {
    // All round buttons share the height 330, so with a size of 170 they end at 415. The VIP block
    // above is laid out against this row; move them together.
    auto* b = Kit::MakeButton(name, parent, "", kBottom, {x, 330.0f}, {170.0f, 170.0f}, face, 64.0f);
    auto* img = b->gameObject()->GetComponent<ui::Image>();
    // Half of the 170 side, which makes the square a circle.
    img->cornerRadius = 85.0f;
    Art::MakeMenuIcon(b->transform(), icon, 96.0f);
    if (icon == Art::MenuIcon::Daily) { // the calendar page shows today's day
        // The day is read once, when the menu is built, and does not follow the clock past
        // midnight.
        auto* day = Kit::MakeText("Day", Kit::MakeRect("DayRow", b->transform(), kCenter, {0.0f, -8.0f}, {80.0f, 56.0f}),
                                  std::to_string(eng::Clock::Now().day), 44.0f, Art::Darker(face, 0.2f));
        // The digits lie over the button, so they must not take the tap meant for it.
        day->raycastTarget = false;
    }
    auto* label = Kit::MakeRect("Label", b->transform(), {0.5f, 0.0f}, {0.0f, -40.0f}, {240.0f, 60.0f});
    Kit::MakeSceneText("Text", label, caption, 36.0f);
    auto* dot = Kit::MakePanel("New", b->transform(), {1.0f, 1.0f}, {-18.0f, -18.0f}, {44.0f, 44.0f}, P::NewDot, 22.0f);
    dot->outlineWidth = 6.0f;
    dot->outlineColor = Color::White();
    // The dot starts hidden and is shown by whoever receives it through newDot. Passing null is
    // allowed and leaves it hidden for good.
    dot->gameObject()->SetActive(false);
    if (newDot) *newDot = dot->gameObject();
    return b;
}

// A counter pill (coin or gem) with its icon disc.
template <class TText>
TText* CounterPill(Transform* parent, const std::string& name, float y, Color icon, Color rim) {
    // The centre is 190 in from the right edge and the pill is 300 wide, so it ends 40 from the
    // edge. At 96 high, the two counters at -110 and -220 have 14 between them.
    auto* pill = Kit::MakePanel(name, parent, {1.0f, 1.0f}, {-190.0f, y}, {300.0f, 96.0f}, Color::FromHex("#FFFFFF", 0.9f), 48.0f);
    auto* disc = Kit::MakePanel("Icon", pill->transform(), {0.0f, 0.5f}, {44.0f, 0.0f}, {76.0f, 76.0f}, icon, 38.0f);
    disc->outlineWidth = 8.0f;
    disc->outlineColor = rim;
    disc->shadow.color = Color::Clear();
    auto* textRect = Kit::MakeRect("Amount", pill->transform(), kCenter, {30.0f, 0.0f}, {200.0f, 80.0f});
    auto* t = Kit::MakeText("Text", textRect, "0", 52.0f, P::Text, ui::TextAnchor::MiddleRight);
    // The counter component goes on the object that holds the text, not on the pill, so the
    // transform of the returned component is that of the amount. Coin effects aim at it.
    return t->gameObject()->template AddComponent<TText>();
}

// The round close button in a panel's top-right corner: two crossed bars.
ui::Button* CloseButton(Transform* panel) {
    auto* b = Kit::MakeButton("Close", panel, "", {1.0f, 1.0f}, {-70.0f, -70.0f}, {110.0f, 110.0f}, P::Primary);
    b->gameObject()->GetComponent<ui::Image>()->cornerRadius = 55.0f;
    Art::MakeMenuIcon(b->transform(), Art::MenuIcon::Close, 56.0f);
    return b;
}

// On a landscape window the play controls move to the bottom right, beside the customer
// instead of over it; the round buttons stay in their row.
void PlaceForLandscape(GameObject* go, Vector2 portraitPosition, Vector2 landscapePosition) {
    // The portrait place repeats the one given when the button was made, so a change to one has to
    // be made in the other as well. In landscape the offset counts from the right edge: -380 for a
    // button 640 wide covers 60 to 700 from that edge.
    auto* place = go->AddComponent<Art::OrientationPlacement>();
    place->portrait = {kBottom, portraitPosition};
    place->landscape = {{1.0f, 0.0f}, landscapePosition};
}

// A popup: dim, an opaque panel that pops in, header; returns the panel.
ui::Image* Popup(Transform* parent, const std::string& name, const std::string& header, Vector2 size, GameObject** root) {
    // The root fills the screen and holds the dim and the panel, the panel second so that it draws
    // over the dim. Screen components go on the root, so switching that object off hides the dim
    // as well. root is written without a test and must not be null.
    auto* rt = Kit::MakeFill(name, parent);
    Kit::MakeDim(rt);
    auto* panel = Kit::MakePanel("Panel", rt, kCenter, {0.0f, 0.0f}, size, Color::White());
    panel->gameObject()->AddComponent<ui::CanvasGroup>()->blocksRaycasts = true;
    Kit::KeepInside(panel);
    auto* pop = panel->gameObject()->AddComponent<Art::PopIn>();
    // Grows from nine tenths of its size while it fades in.
    pop->from = 0.9f;
    pop->seconds = 0.2f;
    pop->fade = true;
    // The names "Header" and "Text" are a path: the confirm popup finds its header text by them.
    // The width leaves 40 on each side of the panel.
    auto* h = Kit::MakeRect("Header", panel->transform(), kTop, {0.0f, -90.0f}, {size.x - 80.0f, 110.0f});
    Kit::MakeText("Text", h, header, 72.0f);
    *root = rt->gameObject();
    return panel;
}

// Makes a popup with a body text and a Close button and puts TScreen on its root. TScreen needs a
// Close method, which the button calls.
template <class TScreen>
TScreen* MetaScreen(Transform* parent, const std::string& name, const std::string& header, const std::string& body) {
    GameObject* root = nullptr;
    auto* panel = Popup(parent, name, header, {960.0f, 1400.0f}, &root);
    auto* bodyRect = Kit::MakeRect("Body", panel->transform(), kCenter, {0.0f, 40.0f}, {820.0f, 900.0f});
    Kit::MakeText("Text", bodyRect, body, 44.0f, P::TextSecondary);
    auto* screen = root->AddComponent<TScreen>();
    auto* close = Kit::MakeButton("Close", panel->transform(), "Close", kBottom, {0.0f, 140.0f}, {480.0f, 150.0f}, P::Secondary);
    // The click handler lives as long as the button, so it holds a Ref and tests it; the other
    // popups below do the same.
    eng::Ref<TScreen> ref(screen);
    close->onClick.Add([ref] {
        if (ref) ref->Close();
    });
    return screen;
}

} // namespace

// Builds everything once and fills the flow's fields, so the flow must not use its interface
// before this returns. The order matters: the popups need the coin counter, the settings button
// and the "new" dots made earlier, and the closing loop reads every screen field it lists without
// a null test. The canvases are numbered 10, 20, 30 and 40 from back to front.
void BuildShellInterface(Flow& flow) {
    // Comes before the first button that asks for an icon.
    Art::RegisterMenuIcons();
    ui::Canvas* menuCanvas = Kit::MakeCanvas("MenuCanvas", 10);
    Transform* menu = menuCanvas->transform();

    // Header: level caption and the counters.
    auto* header = Kit::MakeRect("Header", menu, kTop, {0.0f, -130.0f}, {700.0f, 130.0f});
    // Landscape windows frame the customer's bubble higher: the caption moves beside the gear.
    auto* headerPlace = header->gameObject()->AddComponent<Art::OrientationPlacement>();
    // The same place as in MakeRect above; keep the two equal.
    headerPlace->portrait = {kTop, {0.0f, -130.0f}};
    headerPlace->landscape = {{0.0f, 1.0f}, {440.0f, -120.0f}};
    auto* levelText = Kit::MakeSceneText("LevelText", header, "Level: 0", 72.0f);
    flow._header = levelText->gameObject()->AddComponent<Template::LevelText>();

    auto* counters = Kit::MakeFill("Counters", menu);
    counters->gameObject()->GetComponent<Transform>();
    auto* currency = counters->gameObject()->AddComponent<Template::CurrencyUI>();
    // The first entry of _coins is taken further down as the target of the coin effects, so this
    // counter has to be added first.
    currency->_coins.emplace_back(CounterPill<Template::CoinText>(counters, "Coins", -110.0f, P::Coin, P::CoinRim));
    currency->_gems = CounterPill<Template::GemText>(counters, "Gems", -220.0f, P::Gem, Color::FromHex("#2A8FD6"));
    flow._currencyUI = currency;

    // The main menu panel: play controls of each kind and the round buttons.
    auto* mainMenu = Kit::MakeFill("MainMenu", menu);
    // The flow gets the whole panel as one object, and with it every button under it; the counters
    // and the level caption are outside it.
    flow._mainMenu = mainMenu->gameObject();
    auto* settingsButton = Kit::MakeButton("Settings", mainMenu, "", {0.0f, 1.0f}, {110.0f, -115.0f}, {130.0f, 130.0f}, P::Secondary);
    settingsButton->gameObject()->GetComponent<ui::Image>()->cornerRadius = 65.0f;
    Art::MakeMenuIcon(settingsButton->transform(), Art::MenuIcon::Settings, 84.0f);
    OnClick(settingsButton, [](Flow& f) { f.GoToSettings(); });

    auto* play = Kit::MakeButton("Play", mainMenu, "PLAY", kBottom, {0.0f, 560.0f}, {640.0f, 180.0f}, P::Primary, 72.0f);
    OnClick(play, [](Flow& f) { f.Play(); });
    // The flow keeps three lists, _regular, _vip and _bonus, one for each kind of play control.
    // Their buttons cover the same part of the screen (470 to 650 here, 520 to 700 for the VIP),
    // so only one list should be visible at a time.
    flow._regular.emplace_back(play->gameObject());

    // The VIP block keeps clear of the round buttons (their "new" dots reach 419) and of
    // the customer: PLAY with a small SKIP under it, the caption up under the counters.
    auto* vip = Kit::MakeButton("PlayVip", mainMenu, "PLAY", kBottom, {0.0f, 610.0f}, {640.0f, 180.0f}, P::Primary, 72.0f);
    auto* badge = Kit::MakePanel("Video", vip->transform(), {1.0f, 1.0f}, {-30.0f, -20.0f}, {110.0f, 70.0f}, P::Warning, 35.0f);
    Art::MakeMenuIcon(badge->transform(), Art::MenuIcon::Video, 64.0f);
    // Goes through the video, unlike the two other play buttons, which call Play directly.
    OnClick(vip, [](Flow& f) { f.PlayAfterRV(); });
    vip->gameObject()->AddComponent<HyperCasual::RVStatus>(); // greyed while no video is ready
    auto* crownText = Kit::MakeRect("VipCaption", mainMenu, kTop, {0.0f, -325.0f}, {800.0f, 90.0f});
    // On a landscape window the order bubble rides where the caption stands upright: the
    // caption takes the level caption's place beside the gear (the level is hidden then).
    auto* crownPlace = crownText->gameObject()->AddComponent<Art::OrientationPlacement>();
    crownPlace->portrait = {kTop, {0.0f, -325.0f}};
    crownPlace->landscape = {{0.0f, 1.0f}, {480.0f, -120.0f}};
    Kit::MakeSceneText("Text", crownText, "A VIP is waiting!", 56.0f)->raycastTarget = false;
    flow._vip.emplace_back(crownText->gameObject());
    // Hung on the VIP button, so it shows, hides and moves with it and needs no entry in _vip.
    BuildRewardPreview(vip->transform());
    flow._vip.emplace_back(vip->gameObject());
    // Spans 430 to 500: 11 above the highest "new" dot at 419 and 20 below the VIP button, whose
    // lower edge is at 520.
    auto* skip = Kit::MakeButton("SkipVip", mainMenu, "SKIP", kBottom, {0.0f, 465.0f}, {220.0f, 70.0f}, P::Locked, 40.0f);
    OnClick(skip, [](Flow& f) { f.SkipVIP(); });
    flow._vip.emplace_back(skip->gameObject());

    auto* gift = Kit::MakeButton("PlayBonus", mainMenu, "OPEN GIFT", kBottom, {0.0f, 560.0f}, {640.0f, 180.0f}, P::Success, 64.0f);
    // The same call as the regular PLAY; the gift differs only in its looks and in the list it
    // belongs to.
    OnClick(gift, [](Flow& f) { f.Play(); });
    flow._bonus.emplace_back(gift->gameObject());
    // Only the sideways place changes: each control keeps its height, so the SKIP stays under its
    // PLAY in both layouts.
    PlaceForLandscape(play->gameObject(), {0.0f, 560.0f}, {-380.0f, 560.0f});
    PlaceForLandscape(vip->gameObject(), {0.0f, 610.0f}, {-380.0f, 610.0f});
    PlaceForLandscape(skip->gameObject(), {0.0f, 465.0f}, {-380.0f, 465.0f});
    PlaceForLandscape(gift->gameObject(), {0.0f, 560.0f}, {-380.0f, 560.0f});

    // RoundButton fills these in. The marker code below uses both without a test, so these two
    // buttons must always be given an address.
    GameObject* customizeNew = nullptr;
    GameObject* truckNew = nullptr;
    // Buttons 170 wide at steps of 200 leave 30 between them. Five of them reach 485 to each side
    // of the middle, inside the 540 of the reference width.
    const float gap = 200.0f;
    auto* customize = RoundButton(mainMenu, "Customize", Art::MenuIcon::Customize, "Customize", -2 * gap, Color::FromHex("#B59BFF"), &customizeNew);
    auto* truck = RoundButton(mainMenu, "Truck", Art::MenuIcon::Truck, "Truck", -gap, Color::FromHex("#4FA8EE"), &truckNew);
    GameObject* dailyNew = nullptr;
    GameObject* challengesNew = nullptr;
    auto* daily = RoundButton(mainMenu, "Daily", Art::MenuIcon::Daily, "Daily", 0.0f, P::Warning, &dailyNew);
    auto* challenges = RoundButton(mainMenu, "Challenges", Art::MenuIcon::Goals, "Goals", gap, P::Success, &challengesNew);
    // No dot is asked for, so the gallery's stays hidden.
    auto* gallery = RoundButton(mainMenu, "Gallery", Art::MenuIcon::Gallery, "Gallery", 2 * gap, P::Secondary, nullptr);
    OnClick(customize, [](Flow& f) { f.GoToCustomize(); });
    OnClick(truck, [](Flow& f) { f.GoToTruckCustomize(); });
    OnClick(daily, [](Flow& f) { f.GoToDaily(); });
    OnClick(challenges, [](Flow& f) { f.GoToChallenges(); });
    // The gallery goes by this other name in the flow, both in this method and in the field that
    // holds its screen.
    OnClick(gallery, [](Flow& f) { f.GoToZidaReVaded(); });
    for (auto* b : {customize, truck, daily, challenges, gallery}) flow._buttons.emplace_back(b->gameObject());
    // Handles the dots of Customize and Truck only; those of Daily and Goals are passed to the
    // builders of their own screens.
    auto* markers = mainMenu->gameObject()->AddComponent<Glacimel::MenuButtonsSetter>();
    markers->_customizeNew = customizeNew;
    markers->_truckNew = truckNew;
    markers->_customizeBlink = customizeNew->AddComponent<Glacimel::UIBlink>();
    markers->_truckBlink = truckNew->AddComponent<Glacimel::UIBlink>();
    flow._menuButtonsSetter = markers;

    // The level's interface: stage bar, progress bar, order hint, the middle panel.
    ui::Canvas* levelCanvas = Kit::MakeCanvas("LevelCanvas", 20);
    Transform* level = levelCanvas->transform();
    // Stage bar: six round slots, 96 px and 24 px apart; the current one grows to 1.25 with a
    // pink ring, won ones turn green with a tick.
    auto* stageBar = Kit::MakeRect("StageBar", level, kTop, {0.0f, -90.0f}, {6 * 96.0f + 5 * 24.0f, 130.0f});
    auto* bar = stageBar->gameObject()->AddComponent<Gameplay::StageBar>();
    for (int i = 0; i < 6; ++i) {
        // Slot centres are 120 apart, 96 for the slot and 24 for the gap, and start half a slot
        // in. The last one is at 48 + 600 = 648 and ends at 696, exactly the width of the bar.
        // Names and numbers count from 1, the list from 0.
        auto* bg = Kit::MakePanel("Slot" + std::to_string(i + 1), stageBar, {0.0f, 0.5f}, {48.0f + i * 120.0f, 0.0f},
                                  {96.0f, 96.0f}, Color::FromHex("#FFFFFF", 0.85f), 48.0f);
        bg->shadow.offset = {0.0f, -6.0f};
        bg->shadow.blur = 12.0f;
        Transform* slotT = bg->transform();
        // One full-size child for each state, all lying in the same place over the slot's face.
        // The slot component below gets them paired with the face colour of that state.
        auto mode = [slotT](const char* name) { return Kit::MakeFill(name, slotT)->gameObject(); };
        GameObject* normal = mode("Normal");
        Kit::MakeText("Number", normal->transform(), std::to_string(i + 1), 44.0f, P::TextSecondary)->raycastTarget = false;
        GameObject* selected = mode("Selected");
        // A clear face with an outline, so the slot's own background shows through the ring.
        auto* ring = Kit::MakePanel("Ring", selected->transform(), kCenter, {0.0f, 0.0f}, {96.0f, 96.0f}, Color::Clear(), 48.0f);
        ring->shadow.color = Color::Clear();
        ring->outlineWidth = 8.0f;
        ring->outlineColor = P::Primary;
        Kit::MakeText("Number", selected->transform(), std::to_string(i + 1), 44.0f, P::Primary)->raycastTarget = false;
        GameObject* win = mode("Win");
        Kit::MakeText("Tick", win->transform(), "\u2713", 56.0f, Color::White())->raycastTarget = false;
        GameObject* fail = mode("Fail");
        Kit::MakeText("Cross", fail->transform(), "\u2715", 52.0f, Color::White())->raycastTarget = false;
        auto* slot = bg->gameObject()->AddComponent<Gameplay::StageBarSlot>();
        slot->_normal = {normal, Color::FromHex("#FFFFFF", 0.85f)};
        slot->_selected = {selected, Color::White()};
        slot->_win = {win, P::Success};
        slot->_fail = {fail, P::NewDot};
        // 96 grows to 120, which is 12 more on each side, so the current slot still keeps 12 from
        // its neighbours.
        slot->_selectedScale = {1.25f, 1.25f, 1.0f};
        slot->_scaleTime = 0.25f;
        slot->_bg = bg;
        // Added from left to right, so the index in the list is the stage's place in the bar.
        bar->slots.emplace_back(slot);
    }
    flow._stageBar = bar;

    // Progress bar: a 24 px pill, the track white at 50 %, the fill an aqua → pink gradient.
    auto* progress = Kit::MakePanel("ProgressBar", level, kTop, {0.0f, -175.0f}, {600.0f, 24.0f}, Color::FromHex("#FFFFFF", 0.5f), 12.0f);
    progress->shadow.color = Color::Clear();
    // White leaves the colours of the gradient texture as they are, since the face colour tints
    // the picture.
    auto* fill = Kit::MakePanel("Fill", progress->transform(), kCenter, {0.0f, 0.0f}, {600.0f, 24.0f}, Color::White(), 12.0f);
    fill->shadow.color = Color::Clear();
    // The filled type uncovers part of the image instead of resizing it, so the gradient stays in
    // place: at half progress the bar ends in a blend of the two colours and reaches full pink
    // only at the end.
    fill->type = ui::ImageType::Filled;
    fill->fillMethod = ui::FillMethod::Horizontal;
    fill->fillOrigin = static_cast<int>(ui::OriginHorizontal::Left);
    fill->SetFillAmount(0.0f);
    // Without a renderer there is no texture to make, and the fill falls back to plain aqua.
    if (Renderer* r = Renderer::Current()) {
        constexpr int kTexels = 32;
        const Color from = P::Secondary, to = P::Primary;
        std::vector<uint8_t> pixels(kTexels * 4);
        for (int x = 0; x < kTexels; ++x) {
            // Dividing by 31, not 32, makes the last texel exactly the end colour.
            const Color c = Color::Lerp(from, to, static_cast<float>(x) / (kTexels - 1));
            const float rgba[4] = {c.r, c.g, c.b, c.a};
            // Adding 0.5 rounds to the nearest byte, as the cast alone cuts off: 0.5 becomes 128
            // and 1.0 stays 255. Channels have to be within 0 to 1 to fit.
            for (int k = 0; k < 4; ++k) pixels[static_cast<size_t>(x * 4 + k)] = static_cast<uint8_t>(rgba[k] * 255.0f + 0.5f);
        }
        fill->sprite.texture = r->CreateTexture({.width = kTexels, .height = 1, .name = "ProgressGradient"}, pixels.data());
    } else {
        fill->color = P::Secondary;
    }
    auto* progressBar = progress->gameObject()->AddComponent<Gameplay::ProgressBar>();
    progressBar->_image = fill;
    flow._progressBar = progressBar;

    auto* hintRoot = Kit::MakePanel("Hint", level, {1.0f, 1.0f}, {-150.0f, -640.0f}, {240.0f, 200.0f}, P::Panel, 36.0f);
    // The flow holds the card's canvas group, not its object or the HintUI that fills it.
    flow._hint = hintRoot->gameObject()->AddComponent<ui::CanvasGroup>();
    Kit::MakeText("Title", Kit::MakeRect("Title", hintRoot->transform(), kTop, {0.0f, -36.0f}, {220.0f, 50.0f}), "ORDER", 36.0f);
    auto* hint = hintRoot->gameObject()->AddComponent<Glacimel::HintUI>();
    auto* candyRow = Kit::MakeRect("CandyRow", hintRoot->transform(), kCenter, {0.0f, -20.0f}, {220.0f, 90.0f});
    candyRow->gameObject()->AddComponent<ui::HorizontalLayoutGroup>()->spacing = 8.0f;
    // Lies exactly over the candy row; both rows have the same place and size.
    auto* syrupRow = Kit::MakeRect("SyrupRow", hintRoot->transform(), kCenter, {0.0f, -20.0f}, {220.0f, 90.0f});
    syrupRow->gameObject()->AddComponent<ui::HorizontalLayoutGroup>()->spacing = 8.0f;
    // Makes one switched-off cell in the row and returns the image inside it, not the cell. Code
    // that needs the frame has to go up to the parent of the picture. The factory copies only the
    // name pointer, which stays valid because both callers pass a literal.
    auto makeCell = [](Transform* row, const char* name) {
        GameObject::Factory factory = [name](Transform* parent) {
            auto* cell = Kit::MakePanel(name, parent, {0.5f, 0.5f}, {0.0f, 0.0f}, {80.0f, 80.0f}, Color::FromHex("#F3D3DC"), 20.0f);
            cell->shadow.color = Color::Clear();
            auto* pic = Kit::MakePanel("Picture", cell->transform(), kCenter, {0.0f, 0.0f}, {64.0f, 64.0f}, Color::White(), 32.0f);
            pic->shadow.color = Color::Clear();
            return cell->gameObject();
        };
        GameObject* cell = Instantiate(factory, row);
        cell->SetActive(false);
        // Relies on the name "Picture" given in the factory; both results are used without a test.
        return cell->transform()->Find("Picture")->gameObject()->GetComponent<ui::Image>();
    };
    hint->_candy = makeCell(candyRow, "CandyCell");
    hint->_syrup = makeCell(syrupRow, "SyrupCell");

    auto* mid = Kit::MakePanel("Mid", level, kCenter, {0.0f, 300.0f}, {700.0f, 160.0f}, P::Panel);
    Kit::MakeText("Text", mid->transform(), "Looking good!", 56.0f);
    flow._mid = mid->gameObject();

    // The screen cut: a still of the intro that shrinks into the order card. Its own canvas
    // works in screen pixels, as the transition sizes it to the screen.
    ui::Canvas* cutCanvas = Kit::MakeCanvas("ScreenCutCanvas", 30);
    cutCanvas->gameObject()->GetComponent<ui::CanvasScaler>()->uiScaleMode = ui::ScaleMode::ConstantPixelSize;
    GameObject::Factory cutFactory = [](Transform* parent) {
        auto* frame = Kit::MakePanel("ScreenCut", parent, kCenter, {0.0f, 0.0f}, {540.0f, 960.0f}, Color::White(), 12.0f);
        auto* inner = Kit::MakeRect("Picture", frame->transform(), kCenter, {0.0f, 0.0f}, {0.0f, 0.0f});
        // Stretched to the frame with 10 cut from each side, the picture follows the frame as it
        // shrinks while the white border keeps its width. At 540 by 960 the picture is 520 by 940.
        inner->SetStretch();
        inner->SetOffsetMin({10.0f, 10.0f});
        inner->SetOffsetMax({-10.0f, -10.0f});
        inner->gameObject()->AddComponent<ui::RawImage>();
        return frame->gameObject();
    };
    GameObject* cut = Instantiate(cutFactory, cutCanvas->transform());
    flow._screenCut = ui::RectTransform::Of(cut->transform());
    // On this canvas the numbers are screen pixels, not units of the 1080 by 1920 reference, and
    // do not grow with the window.
    flow._screenCutTarget = Kit::MakeRect("ScreenCutTarget", cutCanvas->transform(), {1.0f, 1.0f}, {-75.0f, -160.0f},
                                          {120.0f, 100.0f});

    // Popups and screens, above the menu.
    ui::Canvas* popupCanvas = Kit::MakeCanvas("PopupCanvas", 40);
    Transform* popups = popupCanvas->transform();

    // The transform of the amount text in the coin pill, shared by the daily, goals and result
    // screens as the place of the counter.
    auto* coinCounter = ui::RectTransform::Of(currency->_coins[0]->transform());
    // The menu gets its canvas group here, and the daily screen is the one that receives it.
    flow._dailyUI = BuildDailyScreen(popups, coinCounter, dailyNew, mainMenu->gameObject()->AddComponent<ui::CanvasGroup>());
    flow._challengesUI = BuildChallengesScreen(popups, coinCounter, challengesNew);
    flow._customizeUI = BuildCustomizeScreen(popups, flow);
    // Takes the settings button as well, so that button has to be made before this call.
    flow._truckCustomizeUI = BuildTruckScreen(popups, flow, settingsButton->gameObject());
    flow._zidaReVadedScreen = BuildGalleryScreen(popups, flow);
    flow._rewardUIScreen = MetaScreen<Template::RewardUIScreen>(popups, "RewardScreen", "Reward", "");
    flow._rewardUI = BuildRewardPopup(popups);

    flow._resultUI = BuildResultScreen(popups, coinCounter);
    {
        GameObject* root = nullptr;
        // Tall enough for its rows and their shadows (the last link ends 825 below the top).
        auto* panel = Popup(popups, "SettingsUI", "Settings", {900.0f, 960.0f}, &root);
        auto* settings = root->AddComponent<Template::SettingsUI>();
        // A white face tinted aqua when on and the locked grey when off: OFF reads at a glance.
        auto toggle = [&](const char* name, float y) {
            // The one string is both the object's name and its first caption, so the caption
            // starts with the state written in it.
            auto* b = Kit::MakeButton(name, panel->transform(), "", kTop, {0.0f, y}, {640.0f, 150.0f}, Color::White());
            Kit::MakeText("Text", b->transform(), name, 56.0f, Color::White());
            b->transition = ui::Transition::None; // the toggle owns the face's tint
            auto* t = b->gameObject()->AddComponent<ColorToggle>();
            t->_source = b->gameObject()->GetComponent<ui::Image>();
            t->_on = P::Secondary;
            t->_off = P::Locked;
            t->SetIsOn(t->IsOn()); // its first face, in these colours
            return t;
        };
        settings->_haptics = toggle("Vibrate: ON", -280.0f);
        settings->_sound = toggle("Sound: ON", -470.0f);
        eng::Ref<Template::SettingsUI> ref(settings);
        // Added after the toggle has set its first face, so that first SetIsOn cannot reach
        // ToggleHaptics and change the setting while the screen is being built. The sound handler
        // follows the same order.
        settings->_haptics->_action.Add([ref](bool on) {
            if (ref) ref->ToggleHaptics(on);
        });
        settings->_sound->_action.Add([ref](bool on) {
            if (ref) ref->ToggleSound(on);
        });
        // Links are secondary buttons: white with an aqua rim and caption.
        auto link = [&](const char* caption, float y, void (Template::SettingsUI::*fn)()) {
            auto* b = Kit::MakeButton(caption, panel->transform(), caption, kTop, {0.0f, y}, {640.0f, 110.0f}, Color::White(), 44.0f);
            auto* face = b->gameObject()->GetComponent<ui::Image>();
            face->outlineWidth = 5.0f;
            face->outlineColor = P::Secondary;
            face->lipColor = P::SecondaryPressed;
            b->gameObject()->GetComponentInChildren<ui::Text>()->color = P::SecondaryPressed;
            // Copies ref and fn, because the helper and its arguments are gone by the time of a
            // click. The plain pointer is taken out of the Ref for the member call.
            b->onClick.Add([ref, fn] {
                if (ref) (ref.get()->*fn)();
            });
            return b->gameObject();
        };
        settings->_privacySettings = link("Privacy settings", -640.0f, &Template::SettingsUI::PrivacySettings);
        // Shares the row at -640 with the link above and would cover it, so the two are
        // alternatives and not a pair.
        settings->_privacyPolicy = link("Privacy policy", -640.0f, &Template::SettingsUI::PrivacyPolicy);
        settings->_termsOfUse = link("Terms of use", -770.0f, &Template::SettingsUI::Terms);
        auto* close = CloseButton(panel->transform());
        close->onClick.Add([ref] {
            if (ref) ref->Close();
        });
        flow._settingsUI = settings;
    }
    {
        GameObject* root = nullptr;
        auto* panel = Popup(popups, "ThanksUI", "Thank you!", {900.0f, 900.0f}, &root);
        Kit::MakeText("Body", Kit::MakeRect("Body", panel->transform(), kCenter, {0.0f, 60.0f}, {760.0f, 300.0f}),
                      "Thanks for playing Glacimel! Here are 250 coins for your truck.", 48.0f, P::TextSecondary);
        auto* thanks = root->AddComponent<Template::ThanksUI>();
        auto* claim = Kit::MakeButton("Claim", panel->transform(), "Claim", kBottom, {0.0f, 140.0f}, {640.0f, 180.0f}, P::Success);
        // The coins' path runs from the Claim button to the coin counter set as the effect's
        // target below.
        thanks->_effectSource = ui::RectTransform::Of(claim->transform());
        eng::Ref<Template::ThanksUI> ref(thanks);
        // Claiming is done by Close; no amount is passed here, and the 250 in the text is only
        // wording. A change of the gift has to change both.
        claim->onClick.Add([ref] {
            if (ref) ref->Close();
        });
        // Made after the thanks popup on the same canvas, so the coins draw over it; the confirm
        // popup and the notice come later and draw over the coins.
        auto* effect = Kit::MakeFill("CoinEffect", popups)->gameObject()->AddComponent<Template::CoinEffect>();
        GameObject::Factory coin = [](Transform* parent) {
            auto* c = Kit::MakePanel("Coin", parent, kCenter, {0.0f, 0.0f}, {64.0f, 64.0f}, P::Coin, 32.0f);
            c->outlineWidth = 6.0f;
            c->outlineColor = P::CoinRim;
            return c->gameObject();
        };
        GameObject* templ = Instantiate(coin, popups);
        // A pattern for the effect's coins, not a coin to be seen, so it is switched off at once.
        templ->SetActive(false);
        effect->_item = templ;
        effect->_target = ui::RectTransform::Of(currency->_coins[0]->transform());
        thanks->_coinEffect = effect;
        flow._thanksUI = thanks;
    }
    {
        GameObject* root = nullptr;
        auto* panel = Popup(popups, "ConfirmUI", "", {900.0f, 700.0f}, &root);
        auto* confirm = root->AddComponent<Template::ConfirmUI>();
        // Popup returns only the panel, so the header is found by path. Renaming "Header" or
        // "Text" there would make this lookup fail, and its result is used without a test.
        confirm->_header = panel->transform()->Find("Header/Text")->gameObject()->GetComponent<ui::Text>();
        confirm->_content = Kit::MakeText("Content", Kit::MakeRect("Content", panel->transform(), kCenter, {0.0f, 40.0f}, {780.0f, 240.0f}),
                                          "", 48.0f, P::TextSecondary);
        // The two buttons are 340 wide at 190 to each side of the middle, which leaves 40 between
        // them and 90 to the panel's edges.
        auto* ok = Kit::MakeButton("OK", panel->transform(), "OK", kBottom, {190.0f, 130.0f}, {340.0f, 150.0f}, P::Primary);
        auto* cancel = Kit::MakeButton("Cancel", panel->transform(), "Cancel", kBottom, {-190.0f, 130.0f}, {340.0f, 150.0f}, P::Secondary);
        eng::Ref<Template::ConfirmUI> ref(confirm);
        ok->onClick.Add([ref] {
            if (ref) ref->OK();
        });
        cancel->onClick.Add([ref] {
            if (ref) ref->Cancel();
        });
        confirm->_okButton = ok->gameObject();
        confirm->_cancelButton = cancel->gameObject();
        flow._confirmUI = confirm;
    }
    {
        // Notices sit between the counters and the customer's order bubble (beside the
        // level caption on a landscape window, where the bubble rides higher).
        auto* banner = Kit::MakePanel("Notice", popups, kTop, {0.0f, -340.0f}, {620.0f, 110.0f}, P::Text, 55.0f);
        auto* place = banner->gameObject()->AddComponent<Art::OrientationPlacement>();
        place->portrait = {kTop, {0.0f, -340.0f}};
        place->landscape = {{0.0f, 1.0f}, {420.0f, -260.0f}};
        auto* notice = banner->gameObject()->AddComponent<Glacimel::NoticePopup>();
        notice->_canvas = banner->gameObject()->AddComponent<ui::CanvasGroup>();
        // A notice can lie over buttons, so taps go through it to what is below.
        notice->_canvas->blocksRaycasts = false;
        notice->_content = Kit::MakeText("Text", banner->transform(), "", 44.0f, Color::White());
        notice->_content->resizeTextForBestFit = true; // long notices wrap to two lines
        notice->_content->resizeTextMinSize = 36.0f;
        notice->_content->resizeTextMaxSize = 44.0f;
        // Sits beside the NoticePopup on the banner. The banner is not in the closing list below,
        // so it stays active after the build.
        banner->gameObject()->AddComponent<Glacimel::SaveNotice>();
    }
    // Closed until the flow opens them (the shell's OnInit initialises the screens later).
    for (GameObject* g : {flow._rewardUI->gameObject(), flow._rewardUIScreen->gameObject(), flow._resultUI->gameObject(),
                          flow._thanksUI->gameObject(), flow._confirmUI->gameObject(), flow._settingsUI->gameObject(),
                          flow._dailyUI->gameObject(), flow._challengesUI->gameObject(), flow._customizeUI->gameObject(),
                          flow._truckCustomizeUI->gameObject(), flow._zidaReVadedScreen->gameObject()})
        g->SetActive(false);
    // Comes last, when every field of the flow set above is filled and the screens are closed.
    SplashScreen::Create(flow); // in front of all of it until the shell is ready
}

} // namespace Tessary::Content
