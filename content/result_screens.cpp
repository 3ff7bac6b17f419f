// The result screen and the reward popup, in the art guide's look: the customer's photo as
// a white polaroid tilted 4°, stars above it (empty ones outlined), the coins counting up
// beside a coin, "×2" with a video badge as the primary button and "No thanks" under it.
#include "content/meta_screens.h"

#include "content/ui_kit.h"
#include "services/ads/rv_status.h"
#include "template/screens/result_ui.h"
#include "template/screens/reward_ui.h"
#include "template/ui/coin_effect.h"

namespace Tessary::Content {

using namespace eng;
using namespace Tessary::HyperCasual;
namespace P = Kit::Palette;

namespace {

constexpr Vector2 kTop{0.5f, 1.0f};
constexpr Vector2 kBottom{0.5f, 0.0f};
constexpr Vector2 kCenter{0.5f, 0.5f};

ui::Image* CoinDisc(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, float size) {
    auto* disc = Kit::MakePanel(name, parent, anchor, position, {size, size}, P::Coin, size * 0.5f);
    disc->outlineWidth = size * 0.1f;
    disc->outlineColor = P::CoinRim;
    disc->shadow.color = Color::Clear();
    return disc;
}

// The play triangle on orange: a button needs a video.
GameObject* VideoBadge(Transform* button) {
    auto* badge = Kit::MakePanel("Video", button, {1.0f, 1.0f}, {-24.0f, -14.0f}, {104.0f, 72.0f}, P::Warning, 30.0f);
    badge->outlineWidth = 5.0f;
    badge->outlineColor = Color::White();
    Kit::MakeText("Play", badge->transform(), "\u25B6", 40.0f, Color::White());
    return badge->gameObject();
}

// A star slot: the outlined empty star, with the gold star over it (shown by the score).
GameObject* StarSlot(Transform* parent, int index) {
    const float x = (index - 1) * 190.0f;
    const float y = index == 1 ? 30.0f : 0.0f;
    const float size = index == 1 ? 210.0f : 170.0f;
    auto* slot = Kit::MakeRect("Star" + std::to_string(index + 1), parent, kCenter, {x, y}, {size * 1.4f, size * 1.4f});
    slot->SetLocalEulerAngles({0.0f, 0.0f, (1 - index) * 8.0f});
    auto* empty = Kit::MakeText("Empty", slot, "\u2605", size, Color::FromHex("#FFFFFF", 0.35f));
    empty->outlineWidth = 6.0f;
    empty->outlineColor = P::Star;
    auto* full = Kit::MakeText("Full", slot, "\u2605", size, P::Star);
    full->outlineWidth = 6.0f;
    full->outlineColor = P::CoinRim;
    return full->gameObject();
}

} // namespace

Template::CoinEffect* MakeCoinEffect(Transform* parent, ui::RectTransform* target) {
    auto* effect = Kit::MakeFill("CoinEffect", parent)->gameObject()->AddComponent<Template::CoinEffect>();
    GameObject::Factory coin = [](Transform* p) { return CoinDisc(p, "Coin", kCenter, {0.0f, 0.0f}, 64.0f)->gameObject(); };
    GameObject* templ = Instantiate(coin, effect->transform());
    templ->SetActive(false);
    effect->_item = templ;
    effect->_target = target;
    effect->gameObject()->SetActive(false);
    return effect;
}

Template::ResultUI* BuildResultScreen(Transform* popups, ui::RectTransform* coinTarget) {
    auto* root = Kit::MakeFill("ResultUI", popups);
    Kit::MakeDim(root);
    auto* result = root->gameObject()->AddComponent<Template::ResultUI>();
    auto* panel = Kit::MakePanel("Panel", root, kCenter, {0.0f, -60.0f}, {940.0f, 1220.0f}, Color::White());
    Kit::KeepInside(panel);

    // Headline: cheer on a win, a kind word on a near miss.
    auto* header = Kit::MakeRect("Header", panel->transform(), kTop, {0.0f, -175.0f}, {860.0f, 110.0f});
    auto* win = Kit::MakeText("Win", header, "DELICIOUS!", 80.0f, P::Primary);
    auto* lose = Kit::MakeText("Lose", header, "SO CLOSE!", 80.0f, P::TextSecondary);
    result->_winContent = {win->gameObject()};
    result->_loseContent = {lose->gameObject()};

    // The stars sit on the panel's top edge.
    auto* stars = Kit::MakeRect("Stars", panel->transform(), kTop, {0.0f, -10.0f}, {640.0f, 220.0f});
    for (int i = 0; i < 3; ++i) result->_stars.emplace_back(StarSlot(stars, i));

    // The polaroid: a white frame with a soft shadow, the photo inside, tilted 4°.
    auto* frame = Kit::MakePanel("Polaroid", panel->transform(), kTop, {0.0f, -500.0f}, {470.0f, 530.0f}, Color::White(), 10.0f);
    frame->shadow.offset = {0.0f, -14.0f};
    frame->shadow.blur = 28.0f;
    frame->shadow.color = Color::FromHex("#3A2C4A", 0.3f);
    frame->transform()->SetLocalEulerAngles({0.0f, 0.0f, 4.0f});
    auto* photoRect = Kit::MakeRect("Photo", frame->transform(), kTop, {0.0f, -225.0f}, {420.0f, 410.0f});
    auto* photo = photoRect->gameObject()->AddComponent<ui::RawImage>();
    photo->color = Color::White();
    photo->raycastTarget = false;
    result->_img = photo;

    // The coins: a coin and the count.
    auto* coins = Kit::MakeRect("Coins", panel->transform(), kTop, {0.0f, -850.0f}, {520.0f, 130.0f});
    // The coin left of the middle, the count growing rightwards from beside it.
    auto* coin = CoinDisc(coins, "Coin", kCenter, {-95.0f, 0.0f}, 100.0f);
    auto* count = Kit::MakeText("Count", Kit::MakeRect("Amount", coins, {0.0f, 0.5f}, {225.0f, 0.0f}, {280.0f, 130.0f}, {0.0f, 0.5f}), "0",
                                96.0f, P::CoinRim, ui::TextAnchor::MiddleLeft);
    result->_coins = count;
    result->_source = coin->rectTransform(); // the coins fly off the coin, not over the count

    eng::Ref<Template::ResultUI> ref(result);
    auto* twice = Kit::MakeButton("DoubleCoins", panel->transform(), "\u00D72", kBottom, {0.0f, 240.0f}, {640.0f, 170.0f},
                                  P::Primary, 80.0f);
    VideoBadge(twice->transform());
    twice->gameObject()->AddComponent<RVStatus>();
    twice->onClick.Add([ref] {
        if (ref) ref->Ad();
    });
    result->_claim = twice->gameObject();

    auto* skip = Kit::MakeButton("Continue", panel->transform(), "No thanks", kBottom, {0.0f, 85.0f}, {420.0f, 100.0f},
                                 P::Locked, 48.0f);
    skip->onClick.Add([ref] {
        if (ref) ref->NoAd();
    });
    result->_skip = skip->gameObject();

    result->_coinEffect = MakeCoinEffect(root, coinTarget);
    root->gameObject()->SetActive(false);
    return result;
}

void BuildRewardPreview(Transform* parent) {
    // A badge on the button's top-left corner, mirroring the video badge on the right: it
    // reads as what the button wins and stays off the customer standing above it.
    auto* row = Kit::MakeRect("RewardPreview", parent, {0.0f, 1.0f}, {130.0f, 20.0f}, {232.0f, 110.0f});
    auto* layout = row->gameObject()->AddComponent<ui::HorizontalLayoutGroup>();
    layout->spacing = 16.0f;
    layout->childAlignment = ui::TextAnchor::MiddleCenter;
    auto* show = row->gameObject()->AddComponent<Template::RewardShow>();
    auto cell = [row](const char* name, float radius) {
        auto* img = Kit::MakePanel(name, row, kCenter, {0.0f, 0.0f}, {100.0f, 100.0f}, Color::White(), radius);
        img->type = ui::ImageType::Simple;
        img->outlineWidth = 6.0f;
        img->outlineColor = Color::White();
        img->raycastTarget = false;
        return img;
    };
    show->_icon = cell("Icon", 24.0f);
    show->_icon->preserveAspect = true;
    show->_syrup = cell("Syrup", 50.0f);
}

Template::RewardUI* BuildRewardPopup(Transform* popups) {
    auto* root = Kit::MakeFill("RewardUI", popups);
    Kit::MakeDim(root);
    auto* reward = root->gameObject()->AddComponent<Template::RewardUI>();
    auto* panel = Kit::MakePanel("Panel", root, kCenter, {0.0f, 0.0f}, {820.0f, 900.0f}, Color::White());
    Kit::KeepInside(panel);
    Kit::MakeText("Text", Kit::MakeRect("Header", panel->transform(), kTop, {0.0f, -90.0f}, {740.0f, 110.0f}), "Reward!", 72.0f);
    auto* glow = Kit::MakePanel("Glow", panel->transform(), kCenter, {0.0f, 60.0f}, {360.0f, 360.0f},
                                Color::FromHex("#FFE6A8"), 180.0f);
    glow->shadow.color = Color::Clear();
    reward->_matchingBackground = glow->gameObject();
    auto* icon = Kit::MakePanel("Icon", panel->transform(), kCenter, {0.0f, 60.0f}, {260.0f, 260.0f}, Color::White(), 0.0f);
    icon->shadow.color = Color::Clear();
    icon->preserveAspect = true;
    reward->_icon = icon;
    auto* row = Kit::MakeRect("Amount", panel->transform(), kCenter, {0.0f, -170.0f}, {600.0f, 100.0f});
    reward->_coin = CoinDisc(row, "Coin", {0.0f, 0.5f}, {70.0f, 0.0f}, 76.0f)->gameObject();
    auto* gem = Kit::MakePanel("Gem", row, {0.0f, 0.5f}, {70.0f, 0.0f}, {76.0f, 76.0f}, P::Gem, 20.0f);
    gem->outlineWidth = 7.0f;
    gem->outlineColor = Color::FromHex("#2A8FD6");
    gem->transform()->SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
    reward->_gem = gem->gameObject();
    reward->_rewardText = Kit::MakeText("Text", row, "", 64.0f, P::Text);
    eng::Ref<Template::RewardUI> ref(reward);
    auto* claim = Kit::MakeButton("Claim", panel->transform(), "Claim", kBottom, {0.0f, 130.0f}, {560.0f, 160.0f}, P::Success);
    claim->onClick.Add([ref] {
        if (!ref) return;
        ref->Claim();
        ref->Close();
    });
    root->gameObject()->SetActive(false);
    return reward;
}

} // namespace Tessary::Content
