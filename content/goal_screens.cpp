// The challenges list and the daily calendar, in the shops' look: a tall panel with a tab
// row, cards with a progress pill and the reward beside them, a "Claim" that stands out.
#include "content/meta_screens.h"

#include "content/art/currency_icons.h"
#include "content/ui_kit.h"
#include "engine/ui/ui.h"
#include "template/screens/challenges_ui.h"
#include "template/screens/daily_ui.h"
#include "template/ui/coin_effect.h"

namespace Tessary::Content {

using namespace eng;
using namespace Tessary::HyperCasual;
namespace P = Kit::Palette;

namespace {

// Anchors are fractions of the parent with y running upwards, so offsets from kTop go negative to
// reach into a panel and offsets from kBottom go positive.
constexpr Vector2 kTop{0.5f, 1.0f};
constexpr Vector2 kBottom{0.5f, 0.0f};
constexpr Vector2 kCenter{0.5f, 0.5f};

// A popup: dim, a tall panel with its header; returns the panel.
ui::Image* Sheet(ui::RectTransform* root, const std::string& header, Vector2 size) {
    // The dim is created before the panel so that it draws behind it.
    Kit::MakeDim(root);
    auto* panel = Kit::MakePanel("Panel", root, kCenter, {0.0f, -40.0f}, size, Color::White());
    Kit::KeepInside(panel);
    // The header is 80 narrower than the panel, which leaves 40 on each side: a 960 panel gets an
    // 880 header.
    Kit::MakeText("Text", Kit::MakeRect("Header", panel->transform(), kTop, {0.0f, -90.0f}, {size.x - 80.0f, 110.0f}), header, 72.0f);
    return panel;
}

// Builds a badge on the parent's top-right corner; a radius of 20 on a 40 square makes it a
// circle. It starts hidden, and the caller stores it in a field of the screen.
ui::Image* Dot(Transform* parent, Vector2 at) {
    auto* dot = Kit::MakePanel("New", parent, {1.0f, 1.0f}, at, {40.0f, 40.0f}, P::NewDot, 20.0f);
    dot->outlineWidth = 5.0f;
    dot->outlineColor = Color::White();
    dot->gameObject()->SetActive(false);
    return dot;
}

// The reward's picture: a coin or a gem disc for currencies, the item's icon otherwise.
ui::Image* RewardPicture(Transform* parent, Vector2 anchor, Vector2 at, float size) {
    // No sprite is set here; the row or cell keeps the returned image so that a picture can be
    // assigned later. With preserveAspect a picture that is not square fits inside the box instead
    // of stretching.
    auto* icon = Kit::MakePanel("RewardIcon", parent, anchor, at, {size, size}, Color::White(), 0.0f);
    icon->shadow.color = Color::Clear();
    icon->type = ui::ImageType::Simple;
    icon->preserveAspect = true;
    return icon;
}

// Builds one card and stores its parts in the ChallengesUIItem fields, with texts left empty or as
// placeholders. Taking a Transform and returning a GameObject is the shape GameObject::Factory
// wraps, so the signature has to stay.
GameObject* ChallengeRow(Transform* parent) {
    auto* card = Kit::MakePanel("Challenge", parent, kTop, {0.0f, 0.0f}, {840.0f, 230.0f}, Color::FromHex("#F7F3FA"), 36.0f);
    card->shadow.offset = {0.0f, -8.0f};
    card->shadow.blur = 16.0f;
    auto* row = card->gameObject()->AddComponent<Template::ChallengesUIItem>();
    Transform* t = card->transform();
    row->_headerText = Kit::MakeText("Header", Kit::MakeRect("Header", t, {0.0f, 1.0f}, {330.0f, -62.0f}, {600.0f, 70.0f}), "",
                                     48.0f, P::Text, ui::TextAnchor::MiddleLeft);
    auto* track = Kit::MakePanel("Track", t, {0.0f, 0.0f}, {290.0f, 70.0f}, {520.0f, 44.0f}, Color::FromHex("#E6DDF0"), 22.0f);
    track->shadow.color = Color::Clear();
    // The fill has the track's full 520 by 44 and is cut horizontally by its fill amount, so
    // progress changes neither its size nor its position.
    auto* fill = Kit::MakePanel("Fill", track->transform(), kCenter, {0.0f, 0.0f}, {520.0f, 44.0f}, P::Secondary, 22.0f);
    fill->shadow.color = Color::Clear();
    fill->type = ui::ImageType::Filled;
    fill->fillMethod = ui::FillMethod::Horizontal;
    row->_progressBar = fill;
    row->_progressText = Kit::MakeText("Progress", track->transform(), "0 / 0", 36.0f, P::Text);
    auto* reward = Kit::MakeRect("Reward", t, {1.0f, 0.5f}, {-120.0f, 10.0f}, {200.0f, 200.0f});
    row->_rewardIcon = RewardPicture(reward, kTop, {0.0f, -55.0f}, 96.0f);
    row->_rewardText = Kit::MakeText("Amount", Kit::MakeRect("Amount", reward, kBottom, {0.0f, 40.0f}, {200.0f, 60.0f}), "", 44.0f,
                                     P::CoinRim);
    // Claimable: the claim button covers the reward; a soft glow marks the card.
    auto* glow = Kit::MakePanel("Ready", t, kCenter, {0.0f, 0.0f}, {840.0f, 230.0f}, Color::Clear(), 36.0f);
    glow->outlineWidth = 8.0f;
    glow->outlineColor = P::Success;
    glow->shadow.color = Color::Clear();
    // The glow is as large as the card, so it must not take the pointer from what lies under it.
    glow->raycastTarget = false;
    auto* claim = Kit::MakeButton("Claim", t, "Claim", {1.0f, 0.5f}, {-120.0f, 0.0f}, {210.0f, 190.0f}, P::Success, 48.0f);
    // Both click handlers capture this Ref and test it before the call, so a click does nothing
    // once the row is gone.
    Ref<Template::ChallengesUIItem> ref(row);
    claim->onClick.Add([ref] {
        if (ref) ref->Claim();
    });
    // The button and the glow share one list because both belong to the claimable state and have
    // to appear and vanish together.
    row->_claimStuff = {claim->gameObject(), glow->gameObject()};
    auto* skip = Kit::MakeButton("SkipChallenge", t, "Skip", {1.0f, 0.0f}, {-120.0f, 30.0f}, {160.0f, 60.0f}, P::Locked, 36.0f);
    skip->onClick.Add([ref] {
        if (ref) ref->Skip();
    });
    row->_skipButton = skip->gameObject();
    return card->gameObject();
}

// Builds one calendar day. Children draw in creation order: the current-day highlight goes first,
// under the texts and the icon, and the claimed cover last, over them.
GameObject* DailyCell(Transform* parent) {
    auto* cell = Kit::MakePanel("Day", parent, kTop, {0.0f, 0.0f}, {190.0f, 250.0f}, Color::FromHex("#F7F3FA"), 32.0f);
    cell->shadow.offset = {0.0f, -6.0f};
    cell->shadow.blur = 12.0f;
    auto* item = cell->gameObject()->AddComponent<Template::DailyUIItem>();
    Transform* t = cell->transform();
    auto* current = Kit::MakePanel("Current", t, kCenter, {0.0f, 0.0f}, {190.0f, 250.0f}, Color::FromHex("#FFE1EC"), 32.0f);
    current->outlineWidth = 8.0f;
    current->outlineColor = P::Primary;
    current->shadow.color = Color::Clear();
    current->raycastTarget = false;
    item->_currentBackground = current->gameObject();
    item->_dayText = Kit::MakeText("Caption", Kit::MakeRect("Caption", t, kTop, {0.0f, -34.0f}, {180.0f, 50.0f}), "Day", 36.0f,
                                   P::TextSecondary);
    item->_icon = RewardPicture(t, kCenter, {0.0f, 8.0f}, 100.0f);
    item->_valueText = Kit::MakeText("Amount", Kit::MakeRect("Amount", t, kBottom, {0.0f, 40.0f}, {180.0f, 56.0f}), "", 44.0f, P::Text);
    // At 0.82 opacity the green cover still lets the day and its reward show through faintly
    // beneath the tick.
    auto* claimed = Kit::MakePanel("Claimed", t, kCenter, {0.0f, 0.0f}, {190.0f, 250.0f}, Color::FromHex("#49D37A", 0.82f), 32.0f);
    claimed->shadow.color = Color::Clear();
    claimed->raycastTarget = false;
    Kit::MakeText("Tick", claimed->transform(), "\u2713", 110.0f, Color::White());
    item->_claimed = claimed->gameObject();
    return cell->gameObject();
}

} // namespace

// Builds the popup hidden and returns its component. The component is added before the tabs
// because the tab table points straight into its fields.
Template::ChallengesUI* BuildChallengesScreen(Transform* popups, ui::RectTransform* coinTarget, GameObject* menuBadge) {
    Art::RegisterCurrencyIcons();
    auto* root = Kit::MakeFill("ChallengesUI", popups);
    auto* panel = Sheet(root, "Challenges", {960.0f, 1480.0f});
    auto* screen = root->gameObject()->AddComponent<Template::ChallengesUI>();
    Ref<Template::ChallengesUI> ref(screen);

    // One row per tab. The pointers name the screen's fields that the loop below fills, so a
    // single body serves all the categories; category is the key passed to ChangeCategory, caption
    // only what the player reads.
    struct TabDesc {
        const char* category;
        const char* caption;
        Template::ChallengesUI::Tab* tab;
        Ref<GameObject>* badge;
        Ref<GameObject>* overlay;
    };
    const TabDesc tabs[] = {
        {"daily", "Daily", &screen->_daily, &screen->_newDaily, &screen->_notSelectedDaily},
        {"weekly", "Weekly", &screen->_weekly, &screen->_newWeekly, &screen->_notSelectedWeekly},
        {"monthly", "Monthly", &screen->_monthly, &screen->_newMonthly, &screen->_notSelectedMonthly},
        {"global", "Ever", &screen->_global, &screen->_newGlobal, &screen->_notSelectedGlobal},
    };
    // Table order is left-to-right order: the centres fall at -315, -105, 105 and 315, and tabs
    // 196 wide leave gaps of 14. A new tab needs this bound, the start and the step changed too.
    for (int i = 0; i < 4; ++i) {
        const TabDesc& d = tabs[i];
        auto* tab = Kit::MakeButton(std::string("Tab_") + d.category, panel->transform(), d.caption, kTop,
                                    {-315.0f + 210.0f * i, -220.0f}, {196.0f, 100.0f}, P::Secondary, 40.0f);
        d.tab->canvas = tab->gameObject()->AddComponent<ui::Canvas>();
        auto* marker = Kit::MakePanel("Marker", tab->transform(), kBottom, {0.0f, -18.0f}, {120.0f, 12.0f}, P::Primary, 6.0f);
        marker->shadow.color = Color::Clear();
        d.tab->marker = marker;
        // A veil of 45% white fades a tab that is not selected. It ignores the pointer, otherwise
        // it would block the very click that selects the tab. The dot is made after it and so
        // stays bright.
        auto* overlay = Kit::MakePanel("NotSelected", tab->transform(), kCenter, {0.0f, 0.0f}, {196.0f, 100.0f},
                                       Color::FromHex("#FFFFFF", 0.45f), 44.0f);
        overlay->shadow.color = Color::Clear();
        overlay->raycastTarget = false;
        *d.overlay = overlay->gameObject();
        *d.badge = Dot(tab->transform(), {-10.0f, -10.0f})->gameObject();
        // The handler outlives this function but the table does not, so it captures its own copy
        // of the key instead of the reference d.
        const std::string category = d.category;
        tab->onClick.Add([ref, category] {
            if (ref) ref->ChangeCategory(category);
        });
    }

    // The pivot is at the top, so the list hangs down from -330. Three cards need 10 + 3 * 230 + 2
    // * 34 = 768 of its 900; a fourth would need 1032.
    auto* list = Kit::MakeRect("List", panel->transform(), kTop, {0.0f, -330.0f}, {860.0f, 900.0f}, {0.5f, 1.0f});
    auto* column = list->gameObject()->AddComponent<ui::VerticalLayoutGroup>();
    column->spacing = 34.0f;
    column->childAlignment = ui::TextAnchor::UpperCenter;
    column->padding.top = 10;
    GameObject* templ = Instantiate(GameObject::Factory(ChallengeRow), list);
    // The template is only a pattern for the real cards, so it stays inactive and is never seen as
    // an entry.
    templ->SetActive(false);
    screen->_item = templ;
    // The notice is a child of the list, so the column places it like a card and its own zero
    // offset does not matter.
    auto* refresh = Kit::MakePanel("Refresh", list, kTop, {0.0f, 0.0f}, {840.0f, 300.0f}, Color::FromHex("#F7F3FA"), 36.0f);
    refresh->shadow.color = Color::Clear();
    Kit::MakeText("Done", Kit::MakeRect("Done", refresh->transform(), kTop, {0.0f, -90.0f}, {800.0f, 80.0f}), "All done for now!", 56.0f,
                  P::Success);
    screen->_refreshText =
        Kit::MakeText("Text", Kit::MakeRect("When", refresh->transform(), kBottom, {0.0f, 90.0f}, {800.0f, 70.0f}), "", 44.0f,
                      P::TextSecondary);
    screen->_refresh = refresh->gameObject();

    auto* close = Kit::MakeButton("Close", panel->transform(), "Close", kBottom, {0.0f, 120.0f}, {480.0f, 140.0f}, P::Secondary);
    close->onClick.Add([ref] {
        if (ref) ref->Close();
    });
    screen->_newIcon = menuBadge;
    // Created after the panel so that the coins fly over it; as a child of the root it is hidden
    // along with the popup.
    screen->_coinEffect = MakeCoinEffect(root, coinTarget);
    root->gameObject()->SetActive(false);
    return screen;
}

// Follows the same steps as the challenges popup, but claiming works through one button for the
// whole calendar, not one in each cell.
Template::DailyUI* BuildDailyScreen(Transform* popups, ui::RectTransform* coinTarget, GameObject* menuBadge, ui::CanvasGroup* hide) {
    auto* root = Kit::MakeFill("DailyUI", popups);
    auto* panel = Sheet(root, "Daily Rewards", {960.0f, 1280.0f});
    auto* screen = root->gameObject()->AddComponent<Template::DailyUI>();
    Kit::MakeText("Body", Kit::MakeRect("Body", panel->transform(), kTop, {0.0f, -185.0f}, {860.0f, 60.0f}),
                  "Come back every day for a treat!", 44.0f, P::TextSecondary);
    auto* calendar = Kit::MakeRect("Calendar", panel->transform(), kTop, {0.0f, -250.0f}, {860.0f, 560.0f}, {0.5f, 1.0f});
    auto* grid = calendar->gameObject()->AddComponent<ui::GridLayoutGroup>();
    grid->cellSize = {190.0f, 250.0f};
    grid->spacing = {20.0f, 30.0f};
    grid->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
    // Four columns take 4 * 190 + 3 * 20 = 820 of the 860 width. Seven days make rows of four and
    // three, 2 * 250 + 30 = 530 high within 560.
    grid->constraintCount = 4;
    grid->childAlignment = ui::TextAnchor::UpperCenter;
    GameObject* templ = Instantiate(GameObject::Factory(DailyCell), calendar);
    templ->SetActive(false);
    screen->_item = templ;

    Ref<Template::DailyUI> ref(screen);
    auto* claim = Kit::MakeButton("Claim", panel->transform(), "Claim", kBottom, {0.0f, 300.0f}, {640.0f, 170.0f}, P::Success, 64.0f);
    claim->onClick.Add([ref] {
        if (ref) ref->Claim();
    });
    screen->_claimButton = claim;
    auto* close = Kit::MakeButton("Close", panel->transform(), "Close", kBottom, {0.0f, 110.0f}, {420.0f, 120.0f}, P::Secondary, 48.0f);
    close->onClick.Add([ref] {
        if (ref) ref->Close();
    });
    screen->_newIcon = menuBadge;
    // A null hide is allowed: the list is then left alone instead of receiving a null entry.
    if (hide) screen->_hide = {hide};
    screen->_coinEffect = MakeCoinEffect(root, coinTarget);
    root->gameObject()->SetActive(false);
    return screen;
}

} // namespace Tessary::Content
