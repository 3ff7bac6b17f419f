/*
 * Draws full-screen house ads, a bottom banner and a consent pop-up as canvases built entirely in
 * code. A presenter checks that the engine is running and passes requests to static entry points,
 * which create or reuse a root object and build its widgets. Update then advances time and
 * animation, while a button, the back key or the clock ends a full-screen ad. Ads and the dialog
 * answer through a stored callback, which a finished flag limits to one call whether they end
 * normally or are destroyed from outside. Static references record the current overlay of each
 * kind.
 */
#include "services/sdk/ads_overlay.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/curve.h"
#include "engine/input/input.h"

namespace sdk {

using eng::Color;
using eng::GameObject;
using eng::Transform;
using eng::Vector2;
using eng::Vector3;
using eng::ui::Button;
using eng::ui::Canvas;
using eng::ui::CanvasScaler;
using eng::ui::Image;
using eng::ui::RectTransform;
using eng::ui::Text;
using eng::ui::TextAnchor;

namespace {

// ART palette.
const Color kInk = Color::FromHex("#3A2C4A");
const Color kInkSoft = Color::FromHex("#7D7091");
const Color kPanel = Color::FromHex("#FFFFFF", 0.94f);
const Color kShadow = Color::FromHex("#3A2C4A", 0.18f);
const Color kPink = Color::FromHex("#FF5C93");
// The Pressed shades are passed to MakeButton as the lip colour under the face.
const Color kPinkPressed = Color::FromHex("#E0487D");
const Color kAqua = Color::FromHex("#28C4D8");
const Color kAquaPressed = Color::FromHex("#1FA6B8");
const Color kOrange = Color::FromHex("#FFA21F");
const Color kDim = Color::FromHex("#3A2C4A", 0.45f);

// Our own products, shown in turn.
struct HouseAd {
    // The first three fields are texts shown on the ad. The last three are hex colours, parsed by
    // FromHex when the ad is built.
    const char* title;
    const char* tagline;
    const char* product;
    const char* backdrop;
    const char* flavour;
    const char* sprinkle;
};
constexpr std::array<HouseAd, 3> kHouseAds = {{
    {"SUGAR RUSH TRUCKS", "Five new truck skins every week!", "LILAC LOOP", "#FFE6F2", "#B59BFF", "#FF8DB6"},
    {"MINT MANIA", "Cool, fresh and full of sprinkles.", "MINT POP", "#DDF7EE", "#74DDBB", "#FFD457"},
    {"LEMON DROP DASH", "Catch the drops before they melt!", "LEMON TWIST", "#FFF6D6", "#FFD457", "#4FA8EE"},
}};
// Shared by both full-screen formats, so a video followed by an interstitial shows two different
// products. The index runs 0, 1, 2 and back to 0.
int gNextHouseAd = 0;

// Both anchors are the same point and the pivot is the centre, so pos is the distance from that
// point to the node's centre. An anchor of {0.5, 1} with y = -290 puts the centre 290 below the
// parent's top edge.
RectTransform* Node(const char* name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create<RectTransform>(name, parent);
    RectTransform* rt = RectTransform::Of(go->transform());
    rt->SetLayout(anchor, anchor, {0.5f, 0.5f}, pos, size);
    return rt;
}

// Anchors at opposite corners with no size offset make the node follow its parent's size.
RectTransform* Stretch(const char* name, Transform* parent) {
    GameObject* go = GameObject::Create<RectTransform>(name, parent);
    RectTransform* rt = RectTransform::Of(go->transform());
    rt->SetLayout({0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    return rt;
}

// Raycasts are off unless asked for, so decoration does not take presses meant for something
// beneath it. Pass true for backdrops and button faces.
Image* Fill(RectTransform* rt, Color color, float radius = 0.0f, bool raycast = false) {
    auto* image = rt->gameObject()->AddComponent<Image>();
    image->color = color;
    image->cornerRadius = radius;
    image->raycastTarget = raycast;
    return image;
}

void Shadowed(Image* image) {
    image->shadow.color = kShadow;
    image->shadow.offset = {0.0f, -24.0f};
    image->shadow.blur = 24.0f;
}

Text* Label(RectTransform* rt, std::string_view text, float size, Color color, TextAnchor alignment = TextAnchor::MiddleCenter) {
    auto* label = rt->gameObject()->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = size;
    label->color = color;
    label->alignment = alignment;
    // The caption lies over the button face, so it must let the press through to the image below.
    label->raycastTarget = false;
    return label;
}

// A rounded button with a lip and a white caption (ART: radius 44, 10 px lip).
Button* MakeButton(const char* name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size, Color face,
                   Color lip, std::string_view caption, float textSize, Color textColor = Color::White()) {
    RectTransform* rt = Node(name, parent, anchor, pos, size);
    // The radius is capped at half the height, so a low button gets round ends: a height of 60
    // gives 30, while 120 gives the full 44.
    Image* image = Fill(rt, face, std::min(44.0f, size.y * 0.5f), true);
    image->lipHeight = 10.0f;
    image->lipColor = lip;
    auto* button = rt->gameObject()->AddComponent<Button>();
    button->targetGraphic = image;
    Label(Stretch("Caption", rt), caption, textSize, textColor);
    return button;
}

// A root canvas in the persistent scene at the given order, scaled from 1080×1920.
GameObject* OverlayRoot(const char* name, int sortingOrder) {
    GameObject* go = GameObject::Create<RectTransform>(name);
    // A scene change must not take the overlay away while its callback is still owed.
    eng::Object::DontDestroyOnLoad(go);
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    go->AddComponent<CanvasScaler>();
    return go;
}

// Keeps no state of its own; what is open is known by the overlay classes.
class OverlayPresenter final : public IAdPresenter {
public:
    bool OpenFullScreen(const FullScreenAd& ad, std::function<void(AdOutcome)> done) override {
        // False means nothing was opened and done will not be called, so the caller has to deal
        // with the request itself.
        if (!eng::Engine::initialized()) return false;
        AdOverlay::Open(ad, std::move(done));
        return true;
    }
    void SetBanner(bool visible, float height) override {
        // Without a running engine the request is dropped and not remembered for later.
        if (eng::Engine::initialized()) BannerStrip::SetVisible(visible, height);
    }
    bool OpenPrivacyDialog(ConsentState current, std::function<void(std::optional<ConsentState>)> done) override {
        if (!eng::Engine::initialized()) return false;
        PrivacyDialog::Open(current, std::move(done));
        return true;
    }
    bool HoldsBackKey() const override { return AdOverlay::HoldsBackKey(); }
};

} // namespace

std::shared_ptr<IAdPresenter> MakeOverlayPresenter() { return std::make_shared<OverlayPresenter>(); }

// ---------------------------------------------------------------------------------------
// Full-screen ads

AdOverlay* AdOverlay::Open(const FullScreenAd& ad, std::function<void(AdOutcome)> done) {
    GameObject* go = OverlayRoot(ad.format == AdFormat::RewardedVideo ? "AdsRewardedVideo" : "AdsInterstitial",
                                 kAdsSortingOrder);
    auto* overlay = go->AddComponent<AdOverlay>();
    // Build reads the ad's format and the variant, so both are set before it runs.
    overlay->ad_ = ad;
    overlay->done_ = std::move(done);
    overlay->variant_ = gNextHouseAd;
    gNextHouseAd = (gNextHouseAd + 1) % static_cast<int>(kHouseAds.size());
    overlay->Build();
    current_ = overlay;
    return overlay;
}

AdOverlay* AdOverlay::Current() { return current_.get(); }

void AdOverlay::Build() {
    const HouseAd& house = kHouseAds[static_cast<size_t>(variant_)];
    Transform* root = transform();
    // The format decides which button exists: close_ for a rewarded video, skip_ for an
    // interstitial. Other methods test these references, so the unused one must stay empty.
    const bool rewarded = ad_.format == AdFormat::RewardedVideo;

    // The backdrop takes every raycast: nothing under the ad can be pressed.
    Fill(Stretch("Backdrop", root), Color::FromHex(house.backdrop), 0.0f, true);
    // A few sprinkles for colour.
    const Color sprinkle = Color::FromHex(house.sprinkle, 0.55f);
    constexpr std::array<std::array<float, 3>, 6> kDots = {{
        {-440.0f, 480.0f, 70.0f}, {450.0f, 520.0f, 50.0f}, {420.0f, 260.0f, 90.0f},
        {-430.0f, -120.0f, 60.0f}, {360.0f, -480.0f, 40.0f}, {-330.0f, -560.0f, 80.0f},
    }};
    // Each entry is x, y and diameter; a corner radius of half the diameter turns the square into
    // a circle.
    for (const auto& d : kDots) Fill(Node("Sprinkle", root, {0.5f, 0.5f}, {d[0], d[1]}, {d[2], d[2]}), sprinkle, d[2] * 0.5f);

    Label(Node("AdLabel", root, {0.5f, 1.0f}, {0.0f, -195.0f}, {520.0f, 50.0f}), "AD \xC2\xB7 GLACIMEL STUDIO", 36.0f, kInkSoft);
    Label(Node("Title", root, {0.5f, 1.0f}, {0.0f, -290.0f}, {1000.0f, 110.0f}), house.title, 72.0f, kInk);
    Label(Node("Tagline", root, {0.5f, 1.0f}, {0.0f, -395.0f}, {1000.0f, 70.0f}), house.tagline, 44.0f, kInkSoft);

    // The product card: a frozen pop on a stick, bouncing.
    RectTransform* card = Node("Card", root, {0.5f, 0.5f}, {0.0f, -40.0f}, {520.0f, 700.0f});
    // Opaque: a translucent panel lets its own shadow show through at the edges.
    Shadowed(Fill(card, Color::White(), 56.0f));
    card_ = card;
    RectTransform* product = Node("Product", card, {0.5f, 0.5f}, {0.0f, 40.0f}, {300.0f, 560.0f});
    product_ = product;
    Fill(Node("Stick", product, {0.5f, 0.5f}, {0.0f, -190.0f}, {60.0f, 180.0f}), Color::FromHex("#E7B8C6"), 30.0f);
    Fill(Node("Pop", product, {0.5f, 0.5f}, {0.0f, 60.0f}, {260.0f, 380.0f}), Color::FromHex(house.flavour), 130.0f);
    Fill(Node("Shine", product, {0.5f, 0.5f}, {-70.0f, 100.0f}, {44.0f, 200.0f}), Color::White().WithAlpha(0.55f), 22.0f);
    Label(Node("ProductName", card, {0.5f, 0.5f}, {0.0f, -290.0f}, {480.0f, 70.0f}), house.product, 44.0f, kInk);

    // Progress of the ad along the bottom.
    RectTransform* track = Node("Progress", root, {0.5f, 0.0f}, {0.0f, 180.0f}, {800.0f, 24.0f});
    Fill(track, Color::FromHex("#FFFFFF", 0.5f), 12.0f);
    Image* fill = Fill(Stretch("Fill", track), kAqua, 12.0f);
    // Progress is shown by revealing part of a full-size image, so the bar needs no resizing while
    // the ad runs.
    fill->type = eng::ui::ImageType::Filled;
    fill->fillMethod = eng::ui::FillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    progress_ = fill;

    if (rewarded) {
        Label(Node("Caption", root, {0.5f, 0.0f}, {0.0f, 270.0f}, {1000.0f, 60.0f}), "WATCH TO THE END FOR YOUR REWARD",
              36.0f, kInk);
        close_ = MakeButton("Close", root, {0.0f, 1.0f}, {110.0f, -110.0f}, {120.0f, 120.0f}, kPanel,
                            Color::FromHex("#E7B8C6"), "X", 56.0f, kInk);
        close_->onClick.Add([this] { Finish(AdOutcome::Closed); });
        RectTransform* pill = Node("Countdown", root, {1.0f, 1.0f}, {-130.0f, -110.0f}, {160.0f, 100.0f});
        Fill(pill, kAqua, 50.0f);
        countdown_ = Label(Stretch("Text", pill), "", 56.0f, Color::White());
    } else {
        // The pill and the skip button share an anchor and position because one replaces the other
        // when the wait is over.
        RectTransform* pill = Node("Countdown", root, {1.0f, 1.0f}, {-190.0f, -110.0f}, {300.0f, 100.0f});
        Fill(pill, kAqua, 50.0f);
        countdown_ = Label(Stretch("Text", pill), "", 44.0f, Color::White());
        skip_ = MakeButton("Skip", root, {1.0f, 1.0f}, {-190.0f, -110.0f}, {280.0f, 120.0f}, kAqua, kAquaPressed, "SKIP",
                           56.0f);
        skip_->onClick.Add([this] { Finish(AdOutcome::Skipped); });
        skip_->gameObject()->SetActive(false);
    }
    // Called once here so that the text is right before the first Update. With a skip delay of 0
    // this call already swaps the pill for the skip button.
    ShowCountdown();
}

void AdOverlay::ShowCountdown() {
    const bool rewarded = ad_.format == AdFormat::RewardedVideo;
    const float until = rewarded ? ad_.seconds : ad_.skipAfterSeconds;
    // Rounding up keeps a number on screen until its second is used up: with 2 seconds to wait,
    // 1.3 elapsed leaves 0.7 and shows 1. Past the limit the value is held at 0.
    const int number = std::max(0, static_cast<int>(std::ceil(until - elapsed_)));
    // shownNumber_ starts at -1, which this value can never be, so the first call gets through.
    // Later calls stop here until the whole second changes, which also keeps the swap below from
    // repeating.
    if (number == shownNumber_ || !countdown_) return;
    shownNumber_ = number;
    if (!rewarded && number == 0) {
        // The skip button takes the pill's place.
        countdown_->transform()->parent()->gameObject()->SetActive(false);
        if (skip_) skip_->gameObject()->SetActive(true);
        return;
    }
    // Short texts fit the small-string buffer: no allocation.
    char buffer[16] = {};
    // At most 15 characters are written and the text is cut there. end.out points just past the
    // last one, which gives the length without a terminator.
    auto end = rewarded ? fmt::format_to_n(buffer, sizeof buffer - 1, "{}", number)
                        : fmt::format_to_n(buffer, sizeof buffer - 1, "SKIP IN {}", number);
    countdown_->SetText(std::string_view(buffer, static_cast<size_t>(end.out - buffer)));
}

// The frame comparison covers code that asks later in the same frame, when current_ has already
// been cleared.
bool AdOverlay::HoldsBackKey() { return current_ || backTakenFrame_ == eng::Time::frameCount(); }

void AdOverlay::Update() {
    if (finished_) return;
    elapsed_ += eng::Time::unscaledDeltaTime();
    // Back does what the ad's own buttons allow: closes a video (unrewarded), skips an
    // interstitial once its skip button shows; before that it is ignored.
    if (eng::Input::GetKeyDown(eng::KeyCode::Escape)) {
        // Recorded before Finish clears current_, and also when the key has no effect, so the
        // press stays with the ad in either case.
        backTakenFrame_ = eng::Time::frameCount();
        if (close_) {
            Finish(AdOutcome::Closed);
            return;
        }
        if (skip_ && skip_->gameObject()->activeSelf()) {
            Finish(AdOutcome::Skipped);
            return;
        }
    }

    // Bounce: |sin| hops with a squash where the card meets the ground.
    const float hop = std::fabs(std::sin(elapsed_ * eng::kPi * 1.25f));
    if (card_) {
        card_->SetAnchoredPosition({0.0f, -40.0f + 110.0f * hop});
        // The sixth power limits the squash to the moment near the ground. At hop = 0 the scale is
        // 1.08 by 0.92; at hop = 0.5 the change is only about 0.001.
        const float squash = std::pow(1.0f - hop, 6.0f) * 0.08f;
        card_->SetLocalScale({1.0f + squash, 1.0f - squash, 1.0f});
    }
    // A sway rather than a tilt: rounded shapes stay axis-aligned and crisp.
    if (product_) product_->SetAnchoredPosition({14.0f * std::sin(elapsed_ * eng::kPi * 1.4f), 40.0f});
    // A length of zero would divide by zero, so the bar is shown full; the check at the end of
    // Update then completes the ad in the same frame.
    if (progress_) progress_->SetFillAmount(ad_.seconds > 0.0f ? elapsed_ / ad_.seconds : 1.0f);
    ShowCountdown();

    // Kept last because Finish destroys the object and may run code that opens another overlay.
    if (elapsed_ >= ad_.seconds) Finish(AdOutcome::Completed);
}

void AdOverlay::Finish(AdOutcome outcome) {
    if (finished_) return;
    // Set before Destroy and the callback, so a second button press or OnDestroy finds the flag
    // and does not report again.
    finished_ = true;
    // Cleared only if it still refers to this overlay, since a newer one may have taken the place.
    if (current_.get() == this) current_.reset();
    // The callback is moved to a local so that it no longer depends on the overlay's lifetime. A
    // moved-from std::function has no specified content, hence the explicit null afterwards.
    std::function<void(AdOutcome)> done = std::move(done_);
    done_ = nullptr;
    eng::Object::Destroy(gameObject());
    // Last: done may open the next overlay.
    if (done) done(outcome);
}

// Reports Aborted when the object is destroyed without passing through Finish, so the caller still
// gets its one answer.
void AdOverlay::OnDestroy() {
    if (current_.get() == this) current_.reset();
    if (finished_) return;
    finished_ = true;
    std::function<void(AdOutcome)> done = std::move(done_);
    done_ = nullptr;
    if (done) done(AdOutcome::Aborted);
}

// ---------------------------------------------------------------------------------------
// Banner

void BannerStrip::SetVisible(bool visible, float height) {
    BannerStrip* strip = current_.get();
    if (!visible) {
        // Hiding keeps the object and its widgets, so showing the banner again reuses them.
        if (strip) strip->gameObject()->SetActive(false);
        return;
    }
    if (!strip) {
        GameObject* go = OverlayRoot("AdsBanner", kAdsSortingOrder - 1);
        // The smaller of the width and height scales: on a landscape window the strip is
        // no taller than on a portrait one.
        go->GetComponent<CanvasScaler>()->screenMatchMode = eng::ui::ScreenMatchMode::Expand;
        strip = go->AddComponent<BannerStrip>();
        current_ = strip;
    }
    // Runs for a reused strip too, because the requested height may have changed since it was last
    // shown.
    strip->Build(height);
    strip->gameObject()->SetActive(true);
}

BannerStrip* BannerStrip::Current() {
    BannerStrip* strip = current_.get();
    // A hidden strip is still held in current_, so being active is what counts as on screen.
    return strip && strip->gameObject()->activeSelf() ? strip : nullptr;
}

void BannerStrip::Build(float height) {
    // The widgets exist after the first call, so only the height is changed; building again would
    // add a second set.
    if (strip_) {
        strip_->SetSizeDelta({0.0f, height});
        return;
    }
    // Only the strip takes raycasts: the rest of the screen stays the game's.
    GameObject* go = GameObject::Create<RectTransform>("Strip", transform());
    RectTransform* strip = RectTransform::Of(go->transform());
    // Anchored to both bottom corners with the pivot on the bottom edge: the width follows the
    // screen and a larger height grows upwards.
    strip->SetLayout({0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, height});
    Image* face = Fill(strip, kPanel, 0.0f, true);
    face->shadow.color = kShadow;
    face->shadow.offset = {0.0f, 12.0f};
    face->shadow.blur = 24.0f;
    strip_ = strip;

    RectTransform* icon = Node("Icon", strip, {0.0f, 0.5f}, {100.0f, 0.0f}, {100.0f, 100.0f});
    Fill(icon, kPink, 28.0f);
    Fill(Node("Pop", icon, {0.5f, 0.5f}, {0.0f, 8.0f}, {44.0f, 64.0f}), Color::FromHex("#B59BFF"), 22.0f);
    icon_ = icon;
    // The label is placed by its centre, so x = 560 with a width of 700 starts at 210, clear of
    // the icon, which ends at 150.
    Label(Node("Title", strip, {0.0f, 0.5f}, {560.0f, 24.0f}, {700.0f, 56.0f}), "SUGAR RUSH TRUCKS", 44.0f, kInk,
          TextAnchor::MiddleLeft);
    Label(Node("Tagline", strip, {0.0f, 0.5f}, {560.0f, -28.0f}, {700.0f, 44.0f}), "New skins every week", 36.0f,
          kInkSoft, TextAnchor::MiddleLeft);
    RectTransform* badge = Node("Badge", strip, {1.0f, 0.5f}, {-100.0f, 0.0f}, {120.0f, 64.0f});
    Fill(badge, kOrange, 32.0f);
    Label(Stretch("Text", badge), "AD", 36.0f, Color::White());
}

void BannerStrip::Update() {
    t_ += eng::Time::unscaledDeltaTime();
    // One hop a second, 8 high at the half second. The x of 100 repeats the icon's position from
    // Build and must change with it.
    if (icon_) icon_->SetAnchoredPosition({100.0f, 8.0f * std::fabs(std::sin(t_ * eng::kPi))});
}

// ---------------------------------------------------------------------------------------
// Privacy dialog

PrivacyDialog* PrivacyDialog::Open(ConsentState current, std::function<void(std::optional<ConsentState>)> done) {
    // One above the ads' order, so the dialog is drawn over an open full-screen ad.
    GameObject* go = OverlayRoot("AdsPrivacyDialog", kAdsSortingOrder + 1);
    auto* dialog = go->AddComponent<PrivacyDialog>();
    dialog->done_ = std::move(done);
    dialog->Build(current);
    current_ = dialog;
    return dialog;
}

PrivacyDialog* PrivacyDialog::Current() { return current_.get(); }

void PrivacyDialog::Build(ConsentState current) {
    Transform* root = transform();
    // Dims and blocks the game behind the panel.
    Fill(Stretch("Dim", root), kDim, 0.0f, true);
    RectTransform* panel = Node("Panel", root, {0.5f, 0.5f}, {0.0f, 0.0f}, {920.0f, 1120.0f});
    // Opaque: a translucent panel lets its own shadow show through at the edges.
    Shadowed(Fill(panel, Color::White(), 56.0f, true));
    // Matches the start of the tween in Update, so the panel is not seen at full size before the
    // pop-in begins.
    panel->SetLocalScale({0.9f, 0.9f, 1.0f});
    panel_ = panel;

    Label(Node("Header", panel, {0.5f, 0.5f}, {0.0f, 450.0f}, {820.0f, 100.0f}), "YOUR PRIVACY", 72.0f, kInk);
    Text* body = Label(Node("Body", panel, {0.5f, 0.5f}, {0.0f, 190.0f}, {820.0f, 360.0f}),
                       "Our ads show our own games and treats. May we use how you play to choose which ones "
                       "you see? You can change this any time in Settings.",
                       44.0f, kInk);
    body->horizontalOverflow = eng::ui::HorizontalWrapMode::Wrap;
    // A state that is neither accepted nor declined falls through to the last text.
    const char* now = current == ConsentState::Accepted   ? "NOW: ACCEPTED"
                      : current == ConsentState::Declined ? "NOW: DECLINED"
                                                          : "NOW: NOT CHOSEN";
    Label(Node("Status", panel, {0.5f, 0.5f}, {0.0f, -60.0f}, {820.0f, 50.0f}), now, 36.0f, kInkSoft);
    accept_ = MakeButton("Accept", panel, {0.5f, 0.5f}, {0.0f, -230.0f}, {640.0f, 180.0f}, kPink, kPinkPressed,
                         "ACCEPT", 56.0f);
    accept_->onClick.Add([this] { Choose(ConsentState::Accepted); });
    decline_ = MakeButton("Decline", panel, {0.5f, 0.5f}, {0.0f, -420.0f}, {640.0f, 140.0f}, kAqua, kAquaPressed,
                          "NO THANKS", 56.0f);
    decline_->onClick.Add([this] { Choose(ConsentState::Declined); });
}

void PrivacyDialog::Update() {
    // t_ reaches exactly 0.25 and then stops the work. Steps of 0.1 seconds give 0.1, 0.2 and
    // 0.25, so the last tween runs at fraction 1 and leaves the panel at its final scale.
    if (t_ >= 0.25f || !panel_) return;
    // Pops in: 0.9 → 1.0 with a slight overshoot over 0.25 s.
    t_ = std::min(0.25f, t_ + eng::Time::unscaledDeltaTime());
    const float s = eng::Ease::Tween(eng::EaseType::OutBack, 0.9f, 1.0f, t_ / 0.25f);
    panel_->SetLocalScale({s, s, 1.0f});
}

// The same order as AdOverlay::Finish: flag first, callback last, so done may open another dialog
// without this one clearing its reference.
void PrivacyDialog::Choose(std::optional<ConsentState> choice) {
    if (finished_) return;
    finished_ = true;
    if (current_.get() == this) current_.reset();
    auto done = std::move(done_);
    done_ = nullptr;
    eng::Object::Destroy(gameObject());
    if (done) done(choice);
}

void PrivacyDialog::OnDestroy() {
    if (current_.get() == this) current_.reset();
    if (finished_) return;
    finished_ = true;
    auto done = std::move(done_);
    done_ = nullptr;
    // An empty choice lets the caller tell a dialog that was torn down from one where the player
    // declined.
    if (done) done(std::nullopt);
}

} // namespace sdk
