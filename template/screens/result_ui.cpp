/*
 * Runs the screen shown after a level. Open takes the photo, resets the state and, on a win,
 * starts the count-up; Update then runs two clocks in turn, _rewardT for the count and _extraT for
 * the pause after it. Ad leads through the video to OnDoubled, which sends the count through its
 * second half again with twice the amount. MoveOn leaves through GameInfo, and _done lets that
 * happen once per Open.
 */
#include "template/screens/result_ui.h"

#include <cmath>

#include <fmt/format.h>

#include "game/bottle/bottle_item.h"
#include "game/characters/character_targets.h"
#include "game/order_manager.h"
#include "gameplay/helpers.h"
#include "services/ads/zelto_manager.h"
#include "services/audio/audio_manager.h"
#include "template/save/save_data.h"
#include "template/shell/game_info.h"
#include "template/ui/coin_effect.h"
#include "template/ui/currency_ui.h"

namespace Tessary::HyperCasual::Template {

namespace {

constexpr int kResultCoins = 15;
constexpr float kResultCoinSeconds = 1.5f;
constexpr float kPauseAfterCount = 2.0f;

void ShowAll(const std::vector<eng::Ref<eng::GameObject>>& objects, bool show) {
    for (const auto& o : objects)
        if (o) o->SetActive(show);
}

// The ending scene's photo camera; else the main camera.
eng::SceneCamera* PhotoCamera() {
    for (auto* targets : eng::FindObjectsOfType<Glacimel::CharacterTargets>(true))
        if (targets->gameObject()->scene().buildIndex() == 3 && targets->Cam()) return targets->Cam();
    return eng::SceneCamera::main();
}

} // namespace

void ResultUI::SetScore(float stars) {
    // NaN and infinity count as 0, since clamp would let NaN through. The test below is strict:
    // with three star objects, 2.5 lights all three and 2.0 lights two.
    const float shown = std::clamp(std::isfinite(stars) ? stars : 0.0f, 0.0f, static_cast<float>(_stars.size()));
    for (size_t i = 0; i < _stars.size(); ++i)
        if (_stars[i]) _stars[i]->SetActive(shown > static_cast<float>(i));
    // One star reads as a near miss: the lose content.
    ShowAll(_winContent, shown > 1.0f);
    ShowAll(_loseContent, shown <= 1.0f);
}

void ResultUI::Open(bool won, int reward) {
    if (!_gameInfo) _gameInfo = eng::FindObjectOfType<GameInfo>();
    TakeShot();
    _reward = reward;
    if (_coins) _coins->SetText("0");
    AudioEffects::PlayResult(won);
    Panel::Open();
    _won = won;
    _done = false;
    // 0 starts the count in Update. With −1, and _extraT at −1 too, Update does nothing and a lost
    // level waits for the player.
    _rewardT = won ? 0.0f : -1.0f;
    _firstPass = false;
    _ads = false;
    _extraT = -1.0f;
    // A lost level pays nothing to double and never counts up: it offers only the way on.
    if (_skip) _skip->SetActive(!won);
    if (_claim) _claim->SetActive(won);
    // Reads the gift from OrderManager, so it stands before the Clear further down.
    if (won && Game::IsBonus() && !Glacimel::OrderManager::Gift.empty())
        Items::AddItems(Glacimel::OrderManager::Gift, 1, "General");
    if (_gameInfo) {
        if (CurrencyUI* currency = _gameInfo->GetCurrencyUIRef()) {
            currency->Open();
            currency->Refresh();
        }
    }
    if (auto* ads = ZeltoManager::Instance()) ads->RvImpressionEvent("DoubleCoins");
    Glacimel::OrderManager::Clear();
    if (eng::SceneManager::GetSceneByBuildIndex(2).IsValid()) eng::SceneManager::UnloadSceneAsync(2);
    if (_coinEffect) _coinEffect->Show(_source.get(), kResultCoins, kResultCoinSeconds);
}

void ResultUI::TakeShot() {
    if (!_img) return;
    const eng::Vector2 size = eng::RenderSystem::screenSize();
    Gameplay::CapturedPicture::ReleaseIfHidden(_img->gameObject());
    eng::TextureHandle picture = Gameplay::Helpers::Capture(PhotoCamera(), static_cast<int>(size.x), static_cast<int>(size.y));
    if (!picture) return;
    // The image's object keeps one CapturedPicture, reused for each shot; Photo reads the texture
    // from it.
    auto* owner = _img->gameObject()->GetComponent<Gameplay::CapturedPicture>();
    if (!owner) owner = _img->gameObject()->AddComponent<Gameplay::CapturedPicture>();
    owner->Set(picture);
    _img->texture = picture;
    // Keep the middle of the screen at the frame's aspect, so the customer is not squeezed.
    if (auto* rect = _img->rectTransform(); rect && size.x > 0.0f && size.y > 0.0f) {
        const eng::Vector2 frame{rect->rect().width, rect->rect().height};
        if (frame.x > 0.0f && frame.y > 0.0f) {
            const float screenAspect = size.x / size.y, frameAspect = frame.x / frame.y;
            // Crops the longer direction around the centre. A 1080 × 1920 screen has aspect
            // 0.5625. In a square frame h is 0.5625 and the crop starts at 0.21875; in a 300 × 800
            // frame (0.375) w is about 0.667 and starts at about 0.167.
            if (frameAspect < screenAspect) {
                const float w = frameAspect / screenAspect;
                _img->uvRect = {0.5f - w * 0.5f, 0.0f, w, 1.0f};
            } else {
                const float h = screenAspect / frameAspect;
                _img->uvRect = {0.0f, 0.5f - h * 0.5f, 1.0f, h};
            }
        }
    }
}

eng::TextureHandle ResultUI::Photo() const {
    if (!_img) return {};
    auto* owner = _img->gameObject()->GetComponent<Gameplay::CapturedPicture>();
    return owner ? owner->texture() : eng::TextureHandle{};
}

void ResultUI::Update() {
    const float dt = eng::Time::deltaTime();
    if (_rewardT >= 0.0f && _rewardT < _rewardTime) {
        _rewardT += dt;
        const float t = _rewardTime > 0.0f ? _rewardT / _rewardTime : 1.0f;
        // Shows the part earned so far, rounded down: half-way through a reward of 50 it reads 25.
        // The min keeps a long last frame from passing the total.
        if (_coins) _coins->SetText(fmt::format("{0}", static_cast<int>(std::floor(std::min(t, 1.0f) * static_cast<float>(_reward)))));
        if (_rewardT >= _rewardTime) {
            // Writes the integer itself, since the float product can be off for large rewards.
            if (_coins) _coins->SetText(fmt::format("{0}", _reward));
            _extraT = kPauseAfterCount;
        }
        return;
    }
    // Fires once: after the clock drops below 0 this test fails until a new count sets the pause
    // again. After a doubling the screen moves on by itself; otherwise the skip button appears.
    if (_extraT >= 0.0f) {
        _extraT -= dt;
        if (_extraT < 0.0f) {
            if (_ads) MoveOn();
            else if (_skip) _skip->SetActive(true);
        }
    }
}

void ResultUI::Ad() {
    if (_done || _ads) return;
    eng::Debug::Log("#### ResultUI:: Ad ShowRewardVideo location: DoubleCoins");
    auto* ads = ZeltoManager::Instance();
    if (!ads) return;
    // The video may end after this screen is destroyed, so the callback holds a Ref and tests it.
    // A video not watched to its end changes nothing, and Ad can be called again.
    eng::Ref<ResultUI> self(this);
    ads->ShowRewardVideo("DoubleCoins", [self](bool watched) {
        if (self && watched) self->OnDoubled();
    });
}

void ResultUI::OnDoubled() {
    // Tested again because the callback comes later: the player may have moved on meanwhile, or an
    // earlier callback may have doubled already.
    if (_done || _ads) return;
    if (_claim) _claim->SetActive(false);
    if (_skip) _skip->SetActive(false);
    // Credits the single amount, so it must run before _reward doubles. With 50, another 50 is
    // credited and the counter then runs from 50 to 100.
    Currency::ChangeCoin(_reward);
    if (_gameInfo)
        if (CurrencyUI* currency = _gameInfo->GetCurrencyUIRef()) currency->Refresh();
    _reward *= 2;
    // Half-way through the doubled amount is the old one: the counter runs on from there.
    _rewardT = _rewardTime * 0.5f;
    _extraT = -1.0f;
    _ads = true;
}

void ResultUI::MoveOn() {
    if (_done) return;
    // The ending's bottle goes back to white before the scenes change.
    if (auto* bottle = eng::FindObjectOfType<Glacimel::BottleItem>()) bottle->SetFillLiquidLevel(0.0f, eng::Color::White());
    _done = true;
    _firstPass = true;
    if (!_gameInfo) _gameInfo = eng::FindObjectOfType<GameInfo>();
    if (_won) {
        AudioEffects::PlayResult(true);
        if (_gameInfo) _gameInfo->GoToRewardScreen(false, false);
    } else {
        AudioEffects::PlayButtonPress();
        if (_gameInfo) {
            // Open showed the currency display; of the two ways out, only this one closes it here.
            if (CurrencyUI* currency = _gameInfo->GetCurrencyUIRef()) currency->Close();
            _gameInfo->GoToMainMenu(false);
        }
    }
}

void ResultUI::Close() {
    ShowAll(_winContent, false);
    ShowAll(_loseContent, false);
    Panel::Close();
}

} // namespace Tessary::HyperCasual::Template
