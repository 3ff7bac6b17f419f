// CrashReportController: starts the crash-reporting client, tags every report and keeps
// the trail of breadcrumbs (the game's milestones plus application and scene events).
#pragma once

#include <map>
#include <string>

#include "engine/core/core.h"
#include "services/sdk/ads_sdk.h"

namespace Tessary::HyperCasual {

class CrashReportController : public eng::Behaviour {
public:
    using Params = std::map<std::string, std::string>;

    // The live controller; nullptr before the shell created it.
    static CrashReportController* Instance() { return _instance.get(); }

    // "Breadcrumb:: [hh:mm:ss.fff tt] " + breadcrumb, at information level, with the values.
    void SendBreadcrumbs(const std::string& breadcrumb, const Params& paramList = {});
    // The same through the live controller, or straight to the client while there is none.
    static void Send(const std::string& breadcrumb, const Params& paramList = {});
    static std::string BreadcrumbMessage(const std::string& breadcrumb);

    // Publisher-SDK events, called by the SDK's event dispatch.
    void OnSdkBannersReady();
    void OnSdkBannerStatusChanged(float bannerHeight);
    void OnSdkInterstitialReadinessChanged(bool isInterReady);
    void OnSdkRewardedVideoReadinessChanged(bool isRvReady);
    void OnSdkShouldPauseGameMusic(bool shouldPauseGameMusic);
    void OnSdkPopupShown();
    void OnSdkPopupClosed();
    void OnSdkNewSession();
    void OnSdkRemoteConfigUpdated(const std::vector<std::pair<std::string, std::string>>& config);
    void OnSdkBannerModalViewShown();
    void OnSdkBannerModalViewClosed();
    void OnSdkShouldAskForIDFA(bool shouldAsk);
    void OnSdkPromotionReadinessChanged(bool isPromotionReady);
    void OnSdkAppOpenAdFinished(const std::optional<sdk::AdRevenueData>& data);
    void OnSdkConsentModeReady(sdk::ConsentFormType formType);

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    static inline eng::Ref<CrashReportController> _instance;
    std::vector<int> hookIds_;
    bool primary_ = false;
};

} // namespace Tessary::HyperCasual
