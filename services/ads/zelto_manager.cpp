/*
 * Passes the game's ad requests to the publisher SDK and records them as log lines, breadcrumbs
 * and, for rewarded videos, analytics events. Awake keeps one instance across scenes, binds the
 * breadcrumbs, initialises the SDK and asks for the banner. A rewarded request reports the click,
 * checks that a video is ready and only then shows it; the result callback reports the watch and
 * runs the caller's handler. The callbacks hold copies of what they need and not the manager.
 */
#include "services/ads/zelto_manager.h"

#include <memory>

#include "game/flow.h"
#include "game/order_manager.h"
#include "game/ui/notice_popup.h"
#include "services/crash/crash_report_controller.h"
#include "services/outside_services.h"

namespace Tessary::HyperCasual {

using Glacimel::Flow;
using Glacimel::OrderManager;
using Services::OutsideServices;
using Params = CrashReportController::Params;

namespace {

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

bool ContainsSpecial(std::string name) {
    // The name is a by-value copy, so it can be lowercased in place. The unsigned char cast is
    // needed because std::tolower is undefined for negative values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("special") != std::string::npos;
}

// A special customer is involved: the chosen one, or with none chosen the last one.
bool SpecialInvolved() {
    if (OrderManager::Prefab) return ContainsSpecial(OrderManager::Prefab.name());
    return !OrderManager::LastPrefab.empty() && ContainsSpecial(OrderManager::LastPrefab);
}

void Crumb(const std::string& text, const Params& params = {}) { CrashReportController::Send(text, params); }

// The video events need no facade state: the SDK's result callback may outlive the facade.
void SendVideoEvent(const char* eventName, const char* crumbText, const std::string& location, bool withAdReady) {
    const int lastMissionId = ZeltoManager::LastMissionId(location);
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    values["location"] = location;
    Params crumb{{"location", location}};
    if (withAdReady) {
        const bool ready = OutsideServices::Ads().IsRewardedVideoReady();
        // The analytics event gets adReady as a number, the breadcrumb as the text 1 or 0.
        values["adReady"] = ready ? 1 : 0;
        crumb["adReady"] = std::string(1, ready ? '1' : '0');
    }
    values["lastMissionID"] = lastMissionId;
    crumb["lastMissionID"] = std::to_string(lastMissionId);
    OutsideServices::Publisher().LogEvent(sdk::kGameEventTargets, eventName, values, false, false);
    Crumb(crumbText, crumb);
}

} // namespace

// With AnalyticsLevel at 8, "DoubleCoins" gives 7, or 8 when a special customer is involved; a
// location outside the three names gives 8. The match is exact, including case.
int ZeltoManager::LastMissionId(std::string_view location) {
    const int level = Flow::AnalyticsLevel();
    const bool afterWin = location == "DoubleCoins" || location == "ClaimReward" || location == "MenuItemUnlock";
    return afterWin && !SpecialInvolved() ? level - 1 : level;
}

void ZeltoManager::Awake() {
    // A duplicate returns before primary_ is set. OnDestroy tests that flag, so a duplicate's end
    // does not clear the live instance.
    if (_instance && _instance.get() != this) {
        eng::Object::Destroy(this);
        return;
    }
    _instance = this;
    primary_ = true;
    eng::Object::DontDestroyOnLoad(gameObject());

    // Before the SDK starts, so its set-up events leave their breadcrumbs too.
    breadcrumbs_.Bind(OutsideServices::AdsShared());
    eng::Debug::Log("#### ZeltoManager:: Setup start");
    OutsideServices::Ads().Initialize();
    ShowBanner();
    eng::Debug::Log("#### ZeltoManager:: Setup end");
}

void ZeltoManager::OnDestroy() {
    if (!primary_) return;
    breadcrumbs_.Unbind();
    if (_instance.get() == this) _instance.reset();
}

bool ZeltoManager::ShowRewardVideo(const std::string& context, std::function<void(bool)> onDone,
                                   std::function<void()> onClosed) {
    eng::Debug::Log("#### ZeltoManager:: ShowRewardVideo: location: " + context);
    Crumb("ZeltoManager:: ShowRewardVideo: { location = " + context + "}");
    // Sent before the readiness check, so a click that finds no video is still counted, with
    // adReady 0.
    RvClickedEvent(context);

    sdk::IAdsSdk& ads = OutsideServices::Ads();
    // Neither handler runs on this path; the false return is all the caller gets.
    if (!ads.IsRewardedVideoReady()) {
        Crumb("ZeltoManager:: ShowRewardVideo: CALL: ShowNoRV", {{"location", context}});
        Glacimel::NoticePopup::ShowNoRV();
        return false;
    }

    Crumb("ZeltoManager:: ShowRewardVideo -> CALL: AdsSdk::ShowRewardedVideo",
          {{"location", context}, {"isRvReady", TrueFalse(ads.IsRewardedVideoReady())}});
    // Shared, because std::function may copy the callback and the copies must see one flag. It
    // marks that a result was handled, whatever the outcome: the first result settles the request.
    auto paid = std::make_shared<bool>(false);
    return ads.ShowRewardedVideo(context, [context, onDone = std::move(onDone), onClosed = std::move(onClosed), paid](bool success) {
        eng::Debug::Log("#### ZeltoManager:: ShowRewardVideo:  location: " + context + " Success!");
        eng::Debug::Log(std::string("Rewarded Ad: ") + TrueFalse(success));
        Crumb("ZeltoManager:: ShowRewardVideo -> RESULT: AdsSdk::ShowRewardedVideo",
              {{"location", context}, {"shouldReward", TrueFalse(success)}});
        // Handlers treat a call as "watched": never with false, never twice.
        if (*paid) return;
        if (!success) {
            *paid = true;
            if (onClosed) onClosed();
            return;
        }
        *paid = true;
        // Reported before the handler runs, so the mission id is read before onDone can change the
        // game's state.
        SendVideoEvent("rvWatched", "ZeltoManager:: RvWatchedEvent", context, false);
        if (onDone) onDone(true);
    });
}

// Readiness is only recorded here, not tested: the request goes to the SDK either way, and onDone
// waits for its callback.
void ZeltoManager::ShowInterstitial(const std::string& context, std::function<void()> onDone) {
    sdk::IAdsSdk& ads = OutsideServices::Ads();
    Crumb("ZeltoManager:: ShowInterstitial -> CALL: AdsSdk::ShowInterstitial",
          {{"location", context},
           {"isRvReady", TrueFalse(ads.IsRewardedVideoReady())},
           {"isInterReady", TrueFalse(ads.IsInterstitialReady())}});
    eng::Debug::Log("#### ZeltoManager:: ShowInterstitial: location: " + context);
    auto continued = std::make_shared<bool>(false);
    ads.ShowInterstitial(context, [context, onDone = std::move(onDone), continued] {
        // The flow goes on from here, so exactly once.
        if (*continued) return;
        *continued = true;
        Crumb("ZeltoManager:: ShowInterstitial -> RESULT: AdsSdk::ShowInterstitial", {{"location", context}});
        if (onDone) onDone();
    });
}

void ZeltoManager::RvImpressionEvent(const std::string& location) {
    SendVideoEvent("rvImpression", "ZeltoManager:: RvImpressionEvent", location, true);
}

void ZeltoManager::RvClickedEvent(const std::string& location) {
    SendVideoEvent("rvClicked", "ZeltoManager:: RvClickedEvent", location, true);
}

// ShowRewardVideo already sends the clicked and watched events itself, so calling these methods
// for the same video would count it twice.
void ZeltoManager::RvWatchedEvent(const std::string& location) {
    SendVideoEvent("rvWatched", "ZeltoManager:: RvWatchedEvent", location, false);
}

void ZeltoManager::ShowBanner() {
    Crumb("ZeltoManager:: ShowBanner");
    eng::Debug::Log("#### ZeltoManager:: ShowBanner start");
    OutsideServices::Ads().ShowBanner();
    eng::Debug::Log("#### ZeltoManager:: ShowBanner end");
}

void ZeltoManager::HideBanner() {
    Crumb("ZeltoManager:: HideBanner");
    eng::Debug::Log("#### ZeltoManager:: HideBanner start");
    OutsideServices::Ads().HideBanner();
    eng::Debug::Log("#### ZeltoManager:: HideBanner end");
}

} // namespace Tessary::HyperCasual
