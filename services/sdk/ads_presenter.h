// How the ads SDK puts its ads on screen: a small presenter interface, and the in-game
// overlays (ads_overlay.h) that implement it with the interface toolkit.
//
// Index
//   AdFormat, AdOutcome    what is shown and how it ended
//   FullScreenAd           one full-screen ad to show
//   IAdPresenter           opens full-screen ads, the banner strip and the privacy dialog
//   MakeOverlayPresenter   the in-game overlays
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/sdk/publisher_prompts.h"

namespace sdk {

enum class AdFormat { RewardedVideo, Interstitial };

enum class AdOutcome {
    Completed, // watched to the end (rewarded) / ran to its end (interstitial)
    Closed,    // a rewarded video closed before its end
    Skipped,   // an interstitial skipped once the skip button showed
    Aborted,   // the world ended while it was open
    NotShown,  // the presenter could not show it (the SDK's own verdict, never a presenter's)
};

struct FullScreenAd {
    AdFormat format = AdFormat::Interstitial;
    std::string location;
    float seconds = 5.0f;          // countdown (rewarded) / length (interstitial), real time
    float skipAfterSeconds = 2.0f; // interstitials: when the skip button appears
};

class IAdPresenter {
public:
    virtual ~IAdPresenter() = default;
    // Shows ad above everything, blocking the input below it. done runs once, on the main
    // thread, with how it ended. false when it cannot show anything (no engine world);
    // done then never runs.
    virtual bool OpenFullScreen(const FullScreenAd& ad, std::function<void(AdOutcome)> done) = 0;
    // Shows or hides the banner strip, height reference pixels at the bottom.
    virtual void SetBanner(bool visible, float height) = 0;
    // Opens the privacy dialog; done runs once with the choice, nullopt when it went
    // without one (the world ended). false when it cannot show it; done never runs.
    virtual bool OpenPrivacyDialog(ConsentState current, std::function<void(std::optional<ConsentState>)> done) = 0;
    // Whether the back key is the open full-screen ad's this frame (see AdOverlay).
    virtual bool HoldsBackKey() const { return false; }
};

// The in-game overlays drawn with the interface toolkit (needs a running engine world;
// an EventSystem in it for taps).
std::shared_ptr<IAdPresenter> MakeOverlayPresenter();

} // namespace sdk
