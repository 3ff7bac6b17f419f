/*
 * Forwards SDK events to the crash-report controller for as long as a binding lasts. Bind stores
 * one subscription id per event and Unbind hands each id back to the event it came from, so the
 * two lists must keep the same index order. The callbacks capture nothing of this object and look
 * the controller up when they fire, so the controller can be created after Bind.
 */
#include "services/ads/sdk_breadcrumbs.h"

#include "services/crash/crash_report_controller.h"
#include "services/sdk/ads_sdk.h"
#include "services/sdk/publisher_music.h"

namespace Tessary::HyperCasual {

namespace {
// The controller may come and go; each event asks for the live one.
template <class F>
void WithController(F&& f) {
    if (CrashReportController* c = CrashReportController::Instance()) f(*c);
}
} // namespace

// Unbinding first keeps a second Bind from doubling every breadcrumb. Rebinding the same SDK works
// because the by-value parameter holds it alive while Unbind drops ads_. A null argument just
// leaves the object unbound.
void SdkBreadcrumbs::Bind(std::shared_ptr<sdk::IAdsSdk> ads) {
    Unbind();
    if (!ads) return;
    ads_ = std::move(ads);
    sdk::IAdsSdk& a = *ads_;
    ids_[0] = a.OnBannersReady.Add([] { WithController([](auto& c) { c.OnSdkBannersReady(); }); });
    ids_[1] = a.OnBannerStatusChanged.Add(
        [](float h) { WithController([h](auto& c) { c.OnSdkBannerStatusChanged(h); }); });
    ids_[2] = a.OnInterstitialReadinessChanged.Add(
        [](bool r) { WithController([r](auto& c) { c.OnSdkInterstitialReadinessChanged(r); }); });
    ids_[3] = a.OnRewardedVideoReadinessChanged.Add(
        [](bool r) { WithController([r](auto& c) { c.OnSdkRewardedVideoReadinessChanged(r); }); });
    ids_[4] = a.OnPopupShown.Add([] { WithController([](auto& c) { c.OnSdkPopupShown(); }); });
    ids_[5] = a.OnPopupClosed.Add([] { WithController([](auto& c) { c.OnSdkPopupClosed(); }); });
    ids_[6] = a.OnNewSession.Add([] { WithController([](auto& c) { c.OnSdkNewSession(); }); });
    ids_[7] = a.OnRemoteConfigUpdated.Add([](const std::vector<std::pair<std::string, std::string>>& config) {
        // Capturing config by reference is fine because WithController runs the lambda before it
        // returns.
        WithController([&config](auto& c) { c.OnSdkRemoteConfigUpdated(config); });
    });
    ids_[8] = a.OnBannerModalViewShown.Add([] { WithController([](auto& c) { c.OnSdkBannerModalViewShown(); }); });
    ids_[9] = a.OnBannerModalViewClosed.Add([] { WithController([](auto& c) { c.OnSdkBannerModalViewClosed(); }); });
    ids_[10] = a.OnShouldAskForIDFA.Add([](bool ask) { WithController([ask](auto& c) { c.OnSdkShouldAskForIDFA(ask); }); });
    ids_[11] = a.OnPromotionReadinessChanged.Add(
        [](bool r) { WithController([r](auto& c) { c.OnSdkPromotionReadinessChanged(r); }); });
    ids_[12] = a.OnAppOpenAdFinished.Add([](const std::optional<sdk::AdRevenueData>& data) {
        WithController([&data](auto& c) { c.OnSdkAppOpenAdFinished(data); });
    });
    ids_[13] = a.OnConsentModeReady.Add(
        [](sdk::ConsentFormType t) { WithController([t](auto& c) { c.OnSdkConsentModeReady(t); }); });
    // Music requests are subscribed to statically and not through the SDK object, so they need an
    // id of their own.
    musicId_ = sdk::MusicRequests::Subscribe(
        [](bool pause) { WithController([pause](auto& c) { c.OnSdkShouldPauseGameMusic(pause); }); });
}

void SdkBreadcrumbs::Unbind() {
    // ads_ doubles as the bound flag, which makes a repeat call harmless, such as the destructor's
    // after an explicit Unbind. The old values left in ids_ are not used again until Bind replaces
    // them.
    if (!ads_) return;
    sdk::IAdsSdk& a = *ads_;
    a.OnBannersReady.Remove(ids_[0]);
    a.OnBannerStatusChanged.Remove(ids_[1]);
    a.OnInterstitialReadinessChanged.Remove(ids_[2]);
    a.OnRewardedVideoReadinessChanged.Remove(ids_[3]);
    a.OnPopupShown.Remove(ids_[4]);
    a.OnPopupClosed.Remove(ids_[5]);
    a.OnNewSession.Remove(ids_[6]);
    a.OnRemoteConfigUpdated.Remove(ids_[7]);
    a.OnBannerModalViewShown.Remove(ids_[8]);
    a.OnBannerModalViewClosed.Remove(ids_[9]);
    a.OnShouldAskForIDFA.Remove(ids_[10]);
    a.OnPromotionReadinessChanged.Remove(ids_[11]);
    a.OnAppOpenAdFinished.Remove(ids_[12]);
    a.OnConsentModeReady.Remove(ids_[13]);
    sdk::MusicRequests::Unsubscribe(musicId_);
    musicId_ = 0;
    // Released last, because the reference a points into this object.
    ads_.reset();
}

} // namespace Tessary::HyperCasual
