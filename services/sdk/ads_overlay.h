// The ads SDK's in-game overlays, drawn with the interface toolkit: our own house ads.
//
// Index
//   kAdsSortingOrder   canvas order of the overlays: above every game canvas
//   AdOverlay          a full-screen rewarded video or interstitial
//   BannerStrip        the banner at the bottom of the screen
//   PrivacyDialog      the consent pop-up
//   (MakeOverlayPresenter in ads_presenter.h builds and drives them)
//
// Each overlay is its own root canvas in the persistent scene. A full-screen overlay
// covers the screen with a backdrop that takes every raycast, so nothing below it can be
// pressed; the banner takes only the taps on its strip; the dialog dims and blocks the
// screen behind its panel. Timers use unscaled time, so a paused game (time scale 0)
// does not stall an ad. Nothing here allocates per frame: texts change only when the
// number they show does.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "services/sdk/ads_presenter.h"

namespace sdk {

// Game canvases stay below this; the dialog sits one above, the banner one below.
inline constexpr int kAdsSortingOrder = 30000;

// A rewarded video (countdown, close button; completed at the end) or an interstitial
// (skip button after ad.skipAfterSeconds; completed at ad.seconds).
class AdOverlay final : public eng::Behaviour {
public:
    // Builds the overlay in the persistent scene; done runs once with the outcome.
    static AdOverlay* Open(const FullScreenAd& ad, std::function<void(AdOutcome)> done);
    // The open full-screen overlay, or nullptr.
    static AdOverlay* Current();

    const FullScreenAd& ad() const { return ad_; }
    // Seconds shown so far (unscaled).
    float elapsed() const { return elapsed_; }
    // Rewarded videos: closes early (not rewarded). Interstitials: nullptr.
    eng::ui::Button* closeButton() const { return close_.get(); }
    // Interstitials: shows from skipAfterSeconds on. Rewarded videos: nullptr.
    eng::ui::Button* skipButton() const { return skip_.get(); }
    // The countdown text ("5" … "1", or "SKIP IN 2" before the skip button shows).
    eng::ui::Text* countdownText() const { return countdown_.get(); }
    // The bouncing product card.
    eng::ui::RectTransform* card() const { return card_.get(); }
    // The back key belongs to a full-screen ad while one is open, and in the frame that
    // key closed it: the game below must not act on it too (a real ad's screen keeps it).
    static bool HoldsBackKey();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    void Finish(AdOutcome outcome);
    void ShowCountdown();

    FullScreenAd ad_;
    std::function<void(AdOutcome)> done_;
    float elapsed_ = 0.0f;
    int shownNumber_ = -1; // the whole second on the countdown text
    bool finished_ = false;
    int variant_ = 0;      // which house ad
    eng::Ref<eng::ui::Button> close_;
    eng::Ref<eng::ui::Button> skip_;
    eng::Ref<eng::ui::Text> countdown_;
    eng::Ref<eng::ui::RectTransform> card_;
    eng::Ref<eng::ui::RectTransform> product_;
    eng::Ref<eng::ui::Image> progress_;
    static inline eng::Ref<AdOverlay> current_;
    static inline long long backTakenFrame_ = -1;
};

// The banner strip: a small house ad across the bottom, height reference pixels tall.
class BannerStrip final : public eng::Behaviour {
public:
    // Shows the strip (building it when there is none) or hides it.
    static void SetVisible(bool visible, float height);
    // The strip on screen, or nullptr.
    static BannerStrip* Current();
    eng::ui::RectTransform* strip() const { return strip_.get(); }

protected:
    void Update() override;

private:
    void Build(float height);
    float t_ = 0.0f;
    eng::Ref<eng::ui::RectTransform> strip_;
    eng::Ref<eng::ui::RectTransform> icon_;
    static inline eng::Ref<BannerStrip> current_;
};

// The consent pop-up: accept or decline personalised house ads.
class PrivacyDialog final : public eng::Behaviour {
public:
    // Builds the dialog; done runs once with the choice (nullopt: the world ended first).
    static PrivacyDialog* Open(ConsentState current, std::function<void(std::optional<ConsentState>)> done);
    // The open dialog, or nullptr.
    static PrivacyDialog* Current();
    eng::ui::Button* acceptButton() const { return accept_.get(); }
    eng::ui::Button* declineButton() const { return decline_.get(); }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Build(ConsentState current);
    void Choose(std::optional<ConsentState> choice);

    std::function<void(std::optional<ConsentState>)> done_;
    bool finished_ = false;
    float t_ = 0.0f;
    eng::Ref<eng::ui::RectTransform> panel_;
    eng::Ref<eng::ui::Button> accept_;
    eng::Ref<eng::ui::Button> decline_;
    static inline eng::Ref<PrivacyDialog> current_;
};

} // namespace sdk
