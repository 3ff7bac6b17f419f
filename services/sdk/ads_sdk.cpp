/*
 * Runs the life cycle of the ads: load timers turn into readiness flags, a show request spends its
 * flag, and the outcome callback closes the ad, schedules the next load and then calls the game
 * back. The hidden host's Update fires the timers that StartLoads and ScheduleReload set. Both
 * full-screen formats share one open flag and a serial number, by which a callback knows whether
 * its ad is still the open one. Readiness and banner changes are stored before their record is
 * written and their event raised, so listeners that query the SDK see the new state.
 */
#include "services/sdk/ads_sdk.h"

#include <cassert>

#include <fmt/format.h>

#include "engine/core/core.h"
#include "services/sdk/publisher_music.h"
#include "services/sdk/publisher_sdk.h"

namespace sdk {

namespace {

std::string_view OutcomeName(AdOutcome outcome) {
    switch (outcome) {
    case AdOutcome::Completed: return "completed";
    case AdOutcome::Closed: return "closed";
    case AdOutcome::Skipped: return "skipped";
    case AdOutcome::Aborted: return "aborted";
    case AdOutcome::NotShown: return "not-shown";
    }
    return "completed";
}

// Forwards the analytics half's records to the log and lets the ads half watch them.
class AnalyticsTap final : public IRecordSink {
public:
    // The SDK is held weakly, so a tap kept by the analytics half does not extend its life; once
    // it is gone, records still reach the log.
    AnalyticsTap(std::shared_ptr<IRecordSink> log, std::weak_ptr<AdsSdk> ads) : log_(std::move(log)), ads_(std::move(ads)) {}
    bool Emit(const Record& record) override {
        // Stored before the ads half looks at it, and the answer is the log's alone: whether the
        // SDK still lives does not change what the caller gets.
        const bool stored = log_->Emit(record);
        // The analytics half is called on the main thread only, like the ads half.
        if (auto ads = ads_.lock()) ads->ObserveAnalytics(record);
        return stored;
    }

private:
    std::shared_ptr<IRecordSink> log_;
    std::weak_ptr<AdsSdk> ads_;
};

bool NamedAs(const Record& record, std::string_view key, std::string_view value) {
    auto it = record.find(key);
    // The type test must precede get_ref, which throws on a value that is not a string. A missing
    // key or a number therefore compares as false.
    return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

} // namespace

// Ticks the SDK once per frame; a hidden object in the persistent scene.
class AdsSdkHost final : public eng::Behaviour {
public:
    AdsSdk* sdk = nullptr;

protected:
    void Update() override {
        if (sdk) sdk->Update();
    }
};

std::optional<AdsMode> ParseAdsMode(std::string_view text) {
    if (text == "ready") return AdsMode::Ready;
    if (text == "none") return AdsMode::None;
    if (text == "decline") return AdsMode::Decline;
    if (text == "instant") return AdsMode::Instant;
    return std::nullopt;
}

std::string_view AdsModeName(AdsMode mode) {
    switch (mode) {
    case AdsMode::Ready: return "ready";
    case AdsMode::None: return "none";
    case AdsMode::Decline: return "decline";
    case AdsMode::Instant: return "instant";
    }
    return "ready";
}

std::string_view ConsentFormTypeName(ConsentFormType type) {
    return type == ConsentFormType::PrivacyDialog ? "PrivacyDialog" : "None";
}

std::shared_ptr<IRecordSink> MakeAnalyticsTap(std::shared_ptr<IRecordSink> log, std::weak_ptr<AdsSdk> ads) {
    assert(log && "the analytics tap needs a log");
    return std::make_shared<AnalyticsTap>(std::move(log), std::move(ads));
}

// pacer_ reads options_.pacing after options has been moved into options_, which relies on
// options_ being declared before pacer_ in the class.
AdsSdk::AdsSdk(std::shared_ptr<IRecordSink> log, AdsSdkOptions options)
    : log_(std::move(log)), options_(std::move(options)), pacer_(options_.pacing) {
    assert(log_ && "AdsSdk needs a log");
    if (!options_.presenter) options_.presenter = MakeOverlayPresenter();
}

// Presenter callbacks hold their own copy of the alive_ pointer, so they can still read the flag
// after this object is gone and return before touching a member. The host's pointer is cleared
// before Destroy, so an Update that still reaches the host does nothing.
AdsSdk::~AdsSdk() {
    *alive_ = false;
    if (eng::Engine::initialized() && host_) {
        host_->sdk = nullptr;
        eng::Object::Destroy(host_->gameObject());
    }
}

// Load timers use real time and play time uses game time; keep the two apart. Without an engine
// both read 0, so a load due at 1.5 stays pending however often Update is called.
double AdsSdk::RealNow() { return eng::Engine::initialized() ? eng::Time::realtimeSinceStartup() : 0.0; }
double AdsSdk::GameNow() { return eng::Engine::initialized() ? static_cast<double>(eng::Time::time()) : 0.0; }

// Play time stands still while an ad is open. If the first ad opens at game time 60 and closes at
// 68, this gives 60 throughout: first 68 - (0 + 8) from the running ad, then 68 - 8 once
// CloseFullScreen has added the 8 to adSeconds_.
double AdsSdk::PlaySeconds() const {
    double inAds = adSeconds_;
    if (fullScreenOpen_) inAds += GameNow() - fullScreenStartedAt_;
    return GameNow() - inAds;
}

void AdsSdk::Emit(std::string_view kind, std::string_view name, nlohmann::ordered_json args,
                  const nlohmann::ordered_json& values) {
    log_->Emit(MakePublisherRecord(kind, name, std::nullopt, std::move(args), values));
}

// Only writes the record; the caller invokes the matching event itself afterwards, so anything a
// listener records lands behind the event that caused it.
void AdsSdk::RaiseEvent(std::string_view name, nlohmann::ordered_json args, const nlohmann::ordered_json& values) {
    Emit("ads-event", name, std::move(args), values);
}

// Does nothing without an engine or when a host exists. Initialize may come before the engine is
// up, so ShowBanner, OpenFullScreen and ShowPrivacyDialog try again.
void AdsSdk::EnsureHost() {
    if (!eng::Engine::initialized() || host_) return;
    eng::GameObject* go = eng::GameObject::Create("Tessary_AdsSdk");
    go->hideFlags = eng::HideFlags::HideAndDontSave;
    // The host has to survive scene changes, or pending loads would stop advancing.
    eng::Object::DontDestroyOnLoad(go);
    auto* host = go->AddComponent<AdsSdkHost>();
    host->sdk = this;
    host_ = host;
}

void AdsSdk::Initialize() {
    if (initialized_) return;
    // Set before any event goes out, so a listener that calls Initialize again returns at once.
    initialized_ = true;
    const ConsentState consent = options_.prompts ? options_.prompts->GetConsentState() : ConsentState::Unknown;
    Emit("ads", "Initialize", {{"mode", AdsModeName(options_.mode)}, {"consent", ConsentStateName(consent)}});
    // The pacer starts before the first event, so its clock runs from set-up and not from the
    // first stage.
    pacer_.Start(PlaySeconds());
    EnsureHost();

    RaiseEvent("NewSession", nullptr);
    OnNewSession.Invoke();

    // The values this SDK runs with, as a remote configuration would deliver them.
    const std::vector<std::pair<std::string, std::string>> config = {
        {"interstitial_min_play_seconds", fmt::format("{}", options_.pacing.minPlaySeconds)},
        {"interstitial_stage_between", options_.pacing.stageBetween ? "true" : "false"},
        {"interstitial_skip_seconds", fmt::format("{}", options_.timing.interstitialSkipSeconds)},
        {"rewarded_video_seconds", fmt::format("{}", options_.timing.rewardedSeconds)},
    };
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [k, v] : config) values[k] = v;
    RaiseEvent("RemoteConfigUpdated", nullptr, values);
    OnRemoteConfigUpdated.Invoke(config);

    RaiseEvent("ShouldAskForIDFA", {{"shouldAskForIDFA", false}});
    OnShouldAskForIDFA.Invoke(false);
    RaiseEvent("PromotionReadinessChanged", {{"isPromotionReady", false}});
    OnPromotionReadinessChanged.Invoke(false);
    const ConsentFormType form = options_.prompts ? ConsentFormType::PrivacyDialog : ConsentFormType::None;
    RaiseEvent("ConsentModeReady", {{"consentFormType", ConsentFormTypeName(form)}});
    OnConsentModeReady.Invoke(form);

    // Loads come after the session and configuration events: in instant mode this call raises the
    // readiness events right here, and listeners have received the configuration by then.
    StartLoads();
    if (options_.askConsentAtLaunch && consent == ConsentState::Unknown) ShowPrivacyDialog();
}

// Starts only what is neither ready nor already loading, so a pending timer is not pushed back. At
// real time 10 with a load of 1.5 s, the ads are due at 11.5. While a full-screen ad is open both
// full-screen formats are left out, as the closing callback schedules the reload of its own
// format.
void AdsSdk::StartLoads() {
    if (options_.mode == AdsMode::None) return;
    const bool now = options_.mode == AdsMode::Instant;
    const double at = RealNow() + options_.timing.loadSeconds;
    if (!rvReady_ && !fullScreenOpen_) {
        if (now) SetRvReady(true);
        else if (!rvReadyAt_) rvReadyAt_ = at;
    }
    if (!interReady_ && !fullScreenOpen_) {
        if (now) SetInterReady(true);
        else if (!interReadyAt_) interReadyAt_ = at;
    }
    if (!bannerLoaded_) {
        if (now) BannerLoaded();
        else if (!bannerReadyAt_) bannerReadyAt_ = at;
    }
}

// Before Initialize only the mode is stored. Afterwards pending timers are dropped and loads start
// afresh under the new mode, while ads that are already ready stay so unless the mode is None.
void AdsSdk::SetMode(AdsMode mode) {
    if (mode == options_.mode) return;
    Emit("ads", "SetMode", {{"mode", AdsModeName(mode)}});
    options_.mode = mode;
    if (!initialized_) return;
    rvReadyAt_.reset();
    interReadyAt_.reset();
    bannerReadyAt_.reset();
    if (mode == AdsMode::None) {
        SetRvReady(false);
        SetInterReady(false);
        // bannerWanted_ is left alone, so a later switch back to a loading mode brings the banner
        // up again through BannerLoaded.
        bannerLoaded_ = false;
        SetBannerVisible(false);
        return;
    }
    StartLoads();
}

// Each timer is cleared before its readiness is announced. In decline mode a listener may show the
// rewarded video at once, which closes inline and sets a new timer in ScheduleReload; clearing
// afterwards would erase that one and no further video would load.
void AdsSdk::Update() {
    const double now = RealNow();
    if (rvReadyAt_ && now >= *rvReadyAt_) {
        rvReadyAt_.reset();
        SetRvReady(true);
    }
    if (interReadyAt_ && now >= *interReadyAt_) {
        interReadyAt_.reset();
        SetInterReady(true);
    }
    if (bannerReadyAt_ && now >= *bannerReadyAt_) {
        bannerReadyAt_.reset();
        BannerLoaded();
    }
}

void AdsSdk::SetRvReady(bool ready) {
    if (ready == rvReady_) return;
    rvReady_ = ready;
    RaiseEvent("RewardedVideoReadinessChanged", {{"isRvReady", ready}});
    OnRewardedVideoReadinessChanged.Invoke(ready);
}

void AdsSdk::SetInterReady(bool ready) {
    if (ready == interReady_) return;
    interReady_ = ready;
    RaiseEvent("InterstitialReadinessChanged", {{"isInterReady", ready}});
    OnInterstitialReadinessChanged.Invoke(ready);
}

// A listener of OnBannersReady may call ShowBanner itself, since the loaded flag is already set;
// the SetBannerVisible call at the end then finds nothing to change.
void AdsSdk::BannerLoaded() {
    if (bannerLoaded_) return;
    bannerLoaded_ = true;
    RaiseEvent("BannersReady", nullptr);
    OnBannersReady.Invoke();
    if (bannerWanted_) SetBannerVisible(true);
}

// Repeated requests stop here, so the presenter and listeners hear of real changes only. The
// reported height is 150 with the default timing when shown and 0 when hidden.
void AdsSdk::SetBannerVisible(bool visible) {
    if (visible == bannerVisible_) return;
    bannerVisible_ = visible;
    options_.presenter->SetBanner(visible, options_.timing.bannerHeight);
    const float height = visible ? options_.timing.bannerHeight : 0.0f;
    RaiseEvent("BannerStatusChanged", {{"bannerHeight", JsonFloat(height)}});
    OnBannerStatusChanged.Invoke(height);
}

float AdsSdk::BannerHeight() const { return bannerVisible_ ? options_.timing.bannerHeight : 0.0f; }

void AdsSdk::ShowBanner() {
    Emit("ads", "ShowBanner", nullptr);
    // Before the banner has loaded this only stores the wish, which BannerLoaded carries out.
    // HideBanner withdraws the wish but keeps the banner loaded, so the next ShowBanner takes
    // effect at once.
    bannerWanted_ = true;
    EnsureHost();
    if (bannerLoaded_) SetBannerVisible(true);
}

void AdsSdk::HideBanner() {
    Emit("ads", "HideBanner", nullptr);
    bannerWanted_ = false;
    SetBannerVisible(false);
}

// Called by the outcome callbacks after CloseFullScreen. The mode is read now, not when the ad
// opened, so a switch to None while it was on screen means no reload.
void AdsSdk::ScheduleReload(AdFormat format) {
    const bool rewarded = format == AdFormat::RewardedVideo;
    switch (options_.mode) {
    case AdsMode::None: return;
    case AdsMode::Instant:
        if (rewarded) SetRvReady(true);
        else SetInterReady(true);
        return;
    case AdsMode::Ready:
    case AdsMode::Decline:
        (rewarded ? rvReadyAt_ : interReadyAt_) = RealNow() + options_.timing.loadSeconds;
        return;
    }
}

void AdsSdk::PauseMusic(bool pause) {
    RaiseEvent("ShouldPauseGameMusic", {{"shouldPauseGameMusic", pause}});
    MusicRequests::Raise(pause);
}

void AdsSdk::OpenFullScreen(AdFormat format, const std::string& location, std::function<void(AdOutcome)> done) {
    // The open flag and serial are set before music listeners run, so a show request made from one
    // of them is refused as busy.
    fullScreenOpen_ = true;
    ++fullScreenSerial_;
    fullScreenStartedAt_ = GameNow();
    PauseMusic(true);
    const bool rewarded = format == AdFormat::RewardedVideo;
    // In instant mode, and for rewarded videos in decline mode, done runs inside this call and the
    // presenter is not used. Interstitials in decline mode still go to the presenter.
    if (options_.mode == AdsMode::Instant) {
        done(AdOutcome::Completed);
        return;
    }
    if (options_.mode == AdsMode::Decline && rewarded) {
        done(AdOutcome::Closed);
        return;
    }
    EnsureHost();
    FullScreenAd ad;
    ad.format = format;
    ad.location = location;
    ad.seconds = rewarded ? options_.timing.rewardedSeconds : options_.timing.interstitialSeconds;
    ad.skipAfterSeconds = options_.timing.interstitialSkipSeconds;
    // The presenter takes a copy; it never calls it when it could not show anything.
    if (!options_.presenter->OpenFullScreen(ad, done)) done(AdOutcome::NotShown);
}

void AdsSdk::CloseFullScreen() {
    adSeconds_ += GameNow() - fullScreenStartedAt_;
    fullScreenOpen_ = false;
    PauseMusic(false);
}

bool AdsSdk::ShowRewardedVideo(std::string_view location, std::function<void(bool)> onResult) {
    std::string loc(location);
    Emit("ads", "ShowRewardedVideo", {{"location", loc}});
    // An open ad is reported ahead of a missing one: asking for a second video during the first
    // gives "busy", although readiness is false too.
    const char* refusal = fullScreenOpen_ ? "busy" : !rvReady_ ? "not-ready" : nullptr;
    if (refusal) {
        Emit("ads-result", "RewardedVideoResult", {{"location", loc}, {"rewarded", false}, {"reason", refusal}});
        if (onResult) onResult(false);
        return false;
    }
    // The ad is spent before it opens, so readiness is false during the show and returns through
    // ScheduleReload.
    SetRvReady(false);
    // std::function copies its target, so the handler sits behind a shared pointer: copies of the
    // outcome callback then share one handler, and emptying it empties it for them all.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(onResult));
    // The serial is captured before OpenFullScreen raises it, hence the + 1: at 4 the lambda keeps
    // 5, which is the value while this ad is open. A late call finds the open flag down or a
    // higher serial and is ignored. loc is an owned copy because the caller's view may be gone by
    // then.
    OpenFullScreen(AdFormat::RewardedVideo, loc, [this, alive = alive_, serial = fullScreenSerial_ + 1, loc, once](AdOutcome outcome) {
        if (!*alive || !fullScreenOpen_ || serial != fullScreenSerial_) return;
        CloseFullScreen();
        ScheduleReload(AdFormat::RewardedVideo);
        const bool rewarded = outcome == AdOutcome::Completed;
        Emit("ads-result", "RewardedVideoResult", {{"location", loc}, {"rewarded", rewarded}, {"reason", OutcomeName(outcome)}});
        // An abort still closes the ad, releases the music and schedules a reload; only the game's
        // handler is skipped.
        if (outcome == AdOutcome::Aborted) return;
        // Pays once: the handler is taken out before it runs.
        std::function<void(bool)> handler = std::move(*once);
        *once = nullptr;
        if (handler) handler(rewarded);
    });
    // True means the request passed the refusal checks. In instant and decline modes onResult has
    // already run by now, and a presenter that could not show anything has led to onResult(false).
    return true;
}

void AdsSdk::ShowInterstitial(std::string_view location, std::function<void()> onContinue) {
    std::string loc(location);
    Emit("ads", "ShowInterstitial", {{"location", loc}});
    std::string refusal;
    // Pacing is asked last, so a "paced" reason also tells that an interstitial was loaded and no
    // other ad was open. A refusal leaves the loaded ad and the pacer untouched.
    if (fullScreenOpen_) refusal = "busy";
    else if (!interReady_) refusal = "not-ready";
    else if (PaceVerdict v = pacer_.Check(PlaySeconds()); v != PaceVerdict::Allow)
        refusal = "paced: " + std::string(PaceVerdictName(v));
    if (!refusal.empty()) {
        Emit("ads-result", "InterstitialResult", {{"location", loc}, {"shown", false}, {"reason", refusal}});
        if (onContinue) onContinue();
        return;
    }
    SetInterReady(false);
    auto once = std::make_shared<std::function<void()>>(std::move(onContinue));
    OpenFullScreen(AdFormat::Interstitial, loc, [this, alive = alive_, serial = fullScreenSerial_ + 1, loc, once](AdOutcome outcome) {
        if (!*alive || !fullScreenOpen_ || serial != fullScreenSerial_) return;
        CloseFullScreen();
        const bool shown = outcome != AdOutcome::NotShown;
        // Skipped and aborted ads count as shown and restart the pacing interval; NotShown does
        // not, so the next attempt is measured from the earlier ad. The loaded ad is spent either
        // way.
        if (shown) pacer_.NoteShown(PlaySeconds());
        ScheduleReload(AdFormat::Interstitial);
        Emit("ads-result", "InterstitialResult", {{"location", loc}, {"shown", shown}, {"reason", OutcomeName(outcome)}});
        if (outcome == AdOutcome::Aborted) return;
        std::function<void()> next = std::move(*once);
        *once = nullptr;
        if (next) next();
    });
}

void AdsSdk::ShowPrivacyDialog() {
    const ConsentState current = options_.prompts ? options_.prompts->GetConsentState() : ConsentState::Unknown;
    Emit("ads", "ShowPrivacyDialog", {{"consent", ConsentStateName(current)}});
    if (dialogOpen_) {
        Emit("ads-result", "PrivacyDialogResult", {{"consent", nullptr}, {"reason", "already-open"}});
        return;
    }
    EnsureHost();
    // Set before the events, so a listener that asks for the dialog again gets "already-open" and
    // does not open a second one.
    dialogOpen_ = true;
    RaiseEvent("PopupShown", nullptr);
    OnPopupShown.Invoke();
    RaiseEvent("BannerModalViewShown", nullptr);
    OnBannerModalViewShown.Invoke();
    const bool opened = options_.presenter->OpenPrivacyDialog(current, [this, alive = alive_](std::optional<ConsentState> choice) {
        // Clearing the flag first lets a listener of the closing events open the dialog again, and
        // makes a second call of this callback return here.
        if (!*alive || !dialogOpen_) return;
        dialogOpen_ = false;
        // The choice is stored before OnPopupClosed, so its listeners read the new consent.
        // Without a choice the stored state stays as it was.
        if (choice && options_.prompts) options_.prompts->SetConsentState(*choice);
        Emit("ads-result", "PrivacyDialogResult",
             {{"consent", choice ? nlohmann::ordered_json(ConsentStateName(*choice)) : nlohmann::ordered_json(nullptr)},
              {"reason", choice ? "chosen" : "aborted"}});
        RaiseEvent("PopupClosed", nullptr);
        OnPopupClosed.Invoke();
        RaiseEvent("BannerModalViewClosed", nullptr);
        OnBannerModalViewClosed.Invoke();
    });
    // The shown events have already gone out, so the closing pair is raised here too; listeners
    // that paused something for the pop-up get their release. Consent is not written.
    if (!opened) {
        dialogOpen_ = false;
        Emit("ads-result", "PrivacyDialogResult", {{"consent", nullptr}, {"reason", "not-shown"}});
        RaiseEvent("PopupClosed", nullptr);
        OnPopupClosed.Invoke();
        RaiseEvent("BannerModalViewClosed", nullptr);
        OnBannerModalViewClosed.Invoke();
    }
}

void AdsSdk::OnGameProgress() { pacer_.NoteStage(); }

void AdsSdk::ObserveAnalytics(const Record& record) {
    if (!record.is_object()) return;
    // Kind and name must match together: "miniLevelStarted" counts under kind "event" but not
    // under "progression". A matching record adds one stage, which meets the pacer's stage rule
    // until the next interstitial resets the count.
    const bool stage = NamedAs(record, "kind", "event") &&
                       (NamedAs(record, "name", "miniLevelStarted") || NamedAs(record, "name", "specialLevelStarted"));
    const bool level = NamedAs(record, "kind", "progression") && NamedAs(record, "name", "MissionStarted");
    if (stage || level) OnGameProgress();
}

} // namespace sdk
