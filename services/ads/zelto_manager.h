// The ads facade: every rewarded video, interstitial and banner of the game goes through
// ZeltoManager, which reports the rewarded-video funnel to analytics and breadcrumbs.
//
// Index
//   ZeltoManager     the persistent singleton over the publisher SDK's ads half
//   RVStatus         rv_status.h: greys out a rewarded-video button while no video is ready
//   SdkBreadcrumbs   sdk_breadcrumbs.h: the SDK's events as crash-report breadcrumbs
//
// Contracts: ShowRewardVideo calls onDone only when the video was watched, with true,
// and at most once; ShowInterstitial calls onDone exactly once in every case (the SDK
// may call it inside the call, when it shows nothing). Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "services/ads/sdk_breadcrumbs.h"

namespace Tessary::HyperCasual {

class ZeltoManager : public eng::Behaviour {
public:
    // The live facade; nullptr before the shell created it.
    static ZeltoManager* Instance() { return _instance.get(); }

    // Shows a rewarded video for context; onDone(true) runs once when it was watched to
    // the end, never otherwise. Answers whether a video was started; with none ready it
    // shows "NO VIDEOS AT THIS TIME" (NoticePopup::ShowNoRV) and answers false.
    // onClosed (optional) runs once when a started video was closed without being watched.
    bool ShowRewardVideo(const std::string& context, std::function<void(bool)> onDone,
                         std::function<void()> onClosed = {});
    // Asks the SDK for an interstitial at context; onDone runs once, whatever happened.
    void ShowInterstitial(const std::string& context, std::function<void()> onDone);

    // A video offer at location became visible: "rvImpression".
    void RvImpressionEvent(const std::string& location);
    // A video was asked for at location (ShowRewardVideo sends it): "rvClicked".
    void RvClickedEvent(const std::string& location);
    // A video at location was watched to the end: "rvWatched".
    void RvWatchedEvent(const std::string& location);

    // Shows or hides the SDK's banner strip.
    void ShowBanner();
    void HideBanner();

    // The "lastMissionID" of a video event at location: Flow::AnalyticsLevel, one less for
    // "DoubleCoins", "ClaimReward" and "MenuItemUnlock" (offers made after a level was
    // counted as won) unless a special customer is involved.
    static int LastMissionId(std::string_view location);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline eng::Ref<ZeltoManager> _instance;
    SdkBreadcrumbs breadcrumbs_;
    bool primary_ = false;
};

} // namespace Tessary::HyperCasual
