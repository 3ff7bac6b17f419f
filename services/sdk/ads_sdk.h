// The publisher SDK, ads half: our own house ads shown as in-game overlays.
//
// Index
//   AdsMode, ParseAdsMode, AdsModeName     ready | none | decline | instant (--ads)
//   AdsTiming, AdsSdkOptions               creation descriptor with defaults
//   IAdsSdk                                what the game's ads facade calls, and the events
//   AdsSdk                                 the SDK: readiness, pacing, overlays, records
//   RecordingAdsSdk                        AdsSdk over a RecordingSink, for tests
//   MakeAnalyticsTap                       lets the SDK see its analytics half's records
//
// Modes. ready: ads load a short while (AdsTiming::loadSeconds, real time) after
// Initialize and again after each one was shown. none: nothing is ever ready (no banner
// either). decline: like ready, but every rewarded video is closed early. instant: ads
// are ready at once and every ad finishes at once (the bot and tests).
//
// Contracts.
// - ShowRewardedVideo calls its callback exactly once: true only when the video was
//   watched to the end. It answers whether a video was started.
// - ShowInterstitial calls its continuation exactly once in every case: after the ad,
//   or at once when the SDK does not show one (not ready, paced, another ad open).
//   "At once" means inside the call.
// - Around every full-screen ad it raises the pause-game-music request (MusicRequests,
//   publisher_music.h): true before it opens, false before the ad's callback runs.
// - The privacy dialog reads and writes the consent state of the prompts half
//   (publisher_prompts.h) given in the options; it raises OnPopupShown / OnPopupClosed.
// - The one exception: when the world ends (engine shutdown) while an ad is open, the
//   ad is recorded as "aborted", music is released and the game's callback is dropped,
//   since the objects it would call into are being destroyed.
// - Interstitial pacing (see ads_pacing.h): none before a stage was played and 45 s of
//   play passed since set-up, none without a stage started since the last one, at most
//   one per 45 s of play. "Play" is game time outside full-screen ads; a stage is one of
//   the analytics half's "miniLevelStarted", "specialLevelStarted" or "MissionStarted"
//   records (MakeAnalyticsTap), or an OnGameProgress call.
// - Every call and every outcome is one record for the shared publisher log (see
//   publisher_sdk.h for the shape): kind "ads" for the game's calls, "ads-result" for
//   their outcomes, "ads-event" for the events raised. Ready queries are not recorded.
// - Main thread only, like the callbacks and events.
//
// Records, name {args}:
//   ads         Initialize {mode, consent}, SetMode {mode}, ShowBanner, HideBanner,
//               ShowRewardedVideo {location}, ShowInterstitial {location},
//               ShowPrivacyDialog {consent}
//   ads-result  RewardedVideoResult {location, rewarded, reason},
//               InterstitialResult {location, shown, reason}, PrivacyDialogResult {consent, reason}
//               reasons: completed, closed, skipped, aborted, not-shown, not-ready, busy,
//               "paced: launch" / "paced: no-stage" / "paced: too-soon", chosen, already-open
//   ads-event   NewSession, RemoteConfigUpdated (values: the configuration), BannersReady,
//               BannerStatusChanged {bannerHeight}, RewardedVideoReadinessChanged {isRvReady},
//               InterstitialReadinessChanged {isInterReady}, ShouldPauseGameMusic
//               {shouldPauseGameMusic}, PopupShown, PopupClosed, BannerModalViewShown,
//               BannerModalViewClosed (around the privacy dialog), ShouldAskForIDFA
//               {shouldAskForIDFA}, PromotionReadinessChanged {isPromotionReady},
//               ConsentModeReady {consentFormType}
//   At Initialize: no tracking permission is asked on this platform and there are no
//   promotions (both answered false once); the consent form is the privacy dialog when a
//   consent state is given, "None" otherwise. There are no app-open ads, so
//   OnAppOpenAdFinished is never raised.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "services/sdk/ads_pacing.h"
#include "services/sdk/ads_presenter.h"
#include "services/sdk/record_sink.h"

namespace sdk {

enum class AdsMode { Ready, None, Decline, Instant };

// How the SDK asks for consent.
enum class ConsentFormType { None, PrivacyDialog };
std::string_view ConsentFormTypeName(ConsentFormType type);

// What an app-open ad's revenue report carries; a missing text is nullopt.
struct AdRevenueData {
    std::optional<std::string> currency, network, precision, responseId;
    double revenue = 0.0;
};

// "ready", "none", "decline", "instant"; nullopt for anything else.
std::optional<AdsMode> ParseAdsMode(std::string_view text);
// The command-line name of a mode.
std::string_view AdsModeName(AdsMode mode);

struct AdsTiming {
    double loadSeconds = 1.5;            // real seconds until an ad is loaded (ready, decline)
    float rewardedSeconds = 5.0f;        // a rewarded video's countdown
    float interstitialSkipSeconds = 2.0f; // the skip button appears after this
    float interstitialSeconds = 8.0f;    // an interstitial nobody skips ends by itself
    float bannerHeight = 150.0f;         // reference pixels at the bottom of the screen
};

struct AdsSdkOptions {
    AdsMode mode = AdsMode::Ready;
    AdsTiming timing;
    AdsPacing pacing;
    // Where the consent state lives; null: the dialog's choice is only recorded.
    std::shared_ptr<IPublisherPrompts> prompts;
    // Show the privacy dialog at set-up while the consent state is Unknown.
    bool askConsentAtLaunch = false;
    // Draws the ads; null: the in-game overlays (MakeOverlayPresenter).
    std::shared_ptr<IAdPresenter> presenter;
};

// What the game's ads facade relies on. Events are raised on the main thread.
class IAdsSdk {
public:
    virtual ~IAdsSdk() = default;

    // Starts the SDK: session, remote configuration, first loads. Later calls do nothing.
    virtual void Initialize() = 0;

    // Shows the banner strip (once loaded) until HideBanner.
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    // Reference pixels the banner covers at the bottom now; 0 while it is not on screen.
    virtual float BannerHeight() const = 0;

    // Whether a rewarded video can be shown now.
    virtual bool IsRewardedVideoReady() const = 0;
    // Shows a rewarded video for location; onResult(watched to the end) runs once.
    // Answers whether a video was started (false: not ready, or another ad is open).
    virtual bool ShowRewardedVideo(std::string_view location, std::function<void(bool)> onResult) = 0;
    // Whether an interstitial is loaded (it may still be paced).
    virtual bool IsInterstitialReady() const = 0;
    // Shows an interstitial for location when pacing allows; onContinue runs once, always.
    virtual void ShowInterstitial(std::string_view location, std::function<void()> onContinue) = 0;

    // Opens the in-game privacy dialog (a pop-up); the choice made there goes to the
    // consent state. Does nothing while it is open.
    virtual void ShowPrivacyDialog() = 0;
    // Whether a full-screen ad has the back key this frame: the game then leaves it alone.
    virtual bool HoldsBackKey() const { return false; }

    // A stage or a level started (interstitial pacing).
    virtual void OnGameProgress() = 0;

    eng::Event<void()> OnBannersReady;
    eng::Event<void(float)> OnBannerStatusChanged;          // height now, 0 when hidden
    eng::Event<void(bool)> OnInterstitialReadinessChanged;
    eng::Event<void(bool)> OnRewardedVideoReadinessChanged;
    eng::Event<void()> OnPopupShown;
    eng::Event<void()> OnPopupClosed;
    eng::Event<void()> OnNewSession;
    eng::Event<void(const std::vector<std::pair<std::string, std::string>>&)> OnRemoteConfigUpdated;
    eng::Event<void()> OnBannerModalViewShown;
    eng::Event<void()> OnBannerModalViewClosed;
    eng::Event<void(bool)> OnShouldAskForIDFA;
    eng::Event<void(bool)> OnPromotionReadinessChanged;
    // An app-open ad finished; nullopt when it came without revenue data.
    eng::Event<void(const std::optional<AdRevenueData>&)> OnAppOpenAdFinished;
    eng::Event<void(ConsentFormType)> OnConsentModeReady;
};

class AdsSdkHost;

class AdsSdk : public IAdsSdk {
public:
    // log receives every record; usually the shared OpenPublisherLog writer.
    explicit AdsSdk(std::shared_ptr<IRecordSink> log, AdsSdkOptions options = {});
    ~AdsSdk() override;
    AdsSdk(const AdsSdk&) = delete;
    AdsSdk& operator=(const AdsSdk&) = delete;

    void Initialize() override;
    void ShowBanner() override;
    void HideBanner() override;
    float BannerHeight() const override;
    bool IsRewardedVideoReady() const override { return rvReady_; }
    bool ShowRewardedVideo(std::string_view location, std::function<void(bool)> onResult) override;
    bool IsInterstitialReady() const override { return interReady_; }
    void ShowInterstitial(std::string_view location, std::function<void()> onContinue) override;
    void ShowPrivacyDialog() override;
    bool HoldsBackKey() const override { return options_.presenter && options_.presenter->HoldsBackKey(); }
    void OnGameProgress() override;

    // Looks at one record of the analytics half; stage and level starts count as progress.
    void ObserveAnalytics(const Record& record);
    // Advances load timers and shows a loaded banner that is wanted. The SDK's hidden
    // host object calls it every frame; tests without frames may call it.
    void Update();

    AdsMode mode() const { return options_.mode; }
    // Changes the mode from now on (loads under way keep their timers).
    void SetMode(AdsMode mode);
    bool initialized() const { return initialized_; }
    // A full-screen ad is on screen.
    bool IsFullScreenOpen() const { return fullScreenOpen_; }
    // Seconds of play so far: game time outside full-screen ads.
    double PlaySeconds() const;
    const InterstitialPacer& pacer() const { return pacer_; }
    const AdsSdkOptions& options() const { return options_; }

private:
    void Emit(std::string_view kind, std::string_view name, nlohmann::ordered_json args,
              const nlohmann::ordered_json& values = nullptr);
    void RaiseEvent(std::string_view name, nlohmann::ordered_json args, const nlohmann::ordered_json& values = nullptr);
    void EnsureHost();
    void SetRvReady(bool ready);
    void SetInterReady(bool ready);
    void SetBannerVisible(bool visible);
    void BannerLoaded();
    // Starts the loads of whatever is not ready (at once in instant mode).
    void StartLoads();
    // The next ad of this format after one was shown.
    void ScheduleReload(AdFormat format);
    void PauseMusic(bool pause);
    // Opens a full-screen ad (music paused); done runs once with how it ended.
    void OpenFullScreen(AdFormat format, const std::string& location, std::function<void(AdOutcome)> done);
    void CloseFullScreen();
    static double RealNow();
    static double GameNow();

    std::shared_ptr<IRecordSink> log_;
    AdsSdkOptions options_;
    InterstitialPacer pacer_;
    eng::Ref<AdsSdkHost> host_;
    bool initialized_ = false;
    bool rvReady_ = false;
    bool interReady_ = false;
    bool bannerLoaded_ = false;
    bool bannerWanted_ = false;
    bool bannerVisible_ = false;
    bool fullScreenOpen_ = false;
    bool dialogOpen_ = false;
    std::optional<double> rvReadyAt_;     // real time a rewarded video finishes loading
    std::optional<double> interReadyAt_;
    std::optional<double> bannerReadyAt_;
    double fullScreenStartedAt_ = 0.0;    // game time
    int fullScreenSerial_ = 0;            // tells a stale presenter callback from the open ad's
    double adSeconds_ = 0.0;              // game time spent in full-screen ads
    // Guards callbacks that outlive this SDK (presenters, the host).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// AdsSdk over a RecordingSink (shared with the other fakes, so the calls of every half
// land in one list in call order). Instant mode unless told otherwise.
class RecordingAdsSdk final : public AdsSdk {
public:
    explicit RecordingAdsSdk(std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>(),
                             AdsSdkOptions options = {.mode = AdsMode::Instant})
        : AdsSdk(sink, std::move(options)), sink_(std::move(sink)) {}
    // Every record so far, of every half sharing the sink, in call order.
    std::vector<Record> Records() const { return sink_->Records(); }
    // The records named name, in call order.
    std::vector<Record> Named(std::string_view name) const { return sink_->Named(name); }
    void Clear() { sink_->Clear(); }
    const std::shared_ptr<RecordingSink>& Sink() const { return sink_; }

private:
    std::shared_ptr<RecordingSink> sink_;
};

// A sink for the analytics half: forwards every record to log and shows it to ads
// (while ads lives), so stage starts reach the interstitial pacing.
std::shared_ptr<IRecordSink> MakeAnalyticsTap(std::shared_ptr<IRecordSink> log, std::weak_ptr<AdsSdk> ads);

} // namespace sdk
