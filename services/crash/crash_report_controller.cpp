/*
 * Turns engine logs, application and scene events and publisher-SDK callbacks into breadcrumbs of
 * the crash client. A handler builds its text and passes it to SendBreadcrumbs or, where it has no
 * controller at hand, to the static Send; both stamp it with the time through BreadcrumbMessage.
 * Awake settles which controller is the live one and registers the log hooks and event handlers,
 * and OnDestroy removes the log hooks by their stored ids. The threaded log hook goes straight to
 * the client because it can run off the main thread, where the _instance lookup in Send does not
 * belong.
 */
#include "services/crash/crash_report_controller.h"

#include <fmt/format.h>

#include "services/outside_services.h"

namespace Tessary::HyperCasual {

namespace {
const char* TrueFalse(bool v) { return v ? "True" : "False"; }

// Plain decimal digits, never an exponent: "0.00042", "1.5", "3".
std::string DecimalText(double v) {
    // Twelve fixed decimals keep small amounts readable: 0.00042 prints as "0.000420000000". A
    // value that rounds to zero at the twelfth decimal ends up as "0".
    std::string s = fmt::format("{:.12f}", v);
    // The decimal point stops the trimming, so zeros of the whole part stay: "100.000000000000"
    // becomes "100." here and "100" after the next step.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
} // namespace

std::string CrashReportController::BreadcrumbMessage(const std::string& breadcrumb) {
    return "Breadcrumb:: [" + eng::Clock::Now().Format("hh:mm:ss.fff tt") + "] " + breadcrumb;
}

void CrashReportController::SendBreadcrumbs(const std::string& breadcrumb, const Params& paramList) {
    Services::OutsideServices::Crash().AddBreadcrumb(sdk::BreadcrumbLevel::Info, BreadcrumbMessage(breadcrumb),
                                                     sdk::Attributes(paramList.begin(), paramList.end()));
}

// Before Awake has run and after OnDestroy has reset _instance, the same message goes directly to
// the client, so callers need not check for a controller first.
void CrashReportController::Send(const std::string& breadcrumb, const Params& paramList) {
    if (auto* c = Instance()) {
        c->SendBreadcrumbs(breadcrumb, paramList);
        return;
    }
    Services::OutsideServices::Crash().AddBreadcrumb(sdk::BreadcrumbLevel::Info, BreadcrumbMessage(breadcrumb),
                                                     sdk::Attributes(paramList.begin(), paramList.end()));
}

void CrashReportController::Awake() {
    // A second controller destroys its own object and stops here. Its primary_ stays false, which
    // keeps its OnDestroy away from the live controller's instance.
    if (_instance && _instance.get() != this) {
        eng::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    primary_ = true;
    // Keeps the controller across scene loads, so the scene events handled below still find it as
    // the instance.
    eng::Object::DontDestroyOnLoad(gameObject());

    // The client object lives under the controller; the client itself is the configured one.
    eng::GameObject::Create("CrashReportingClient", transform());
    // The hook receives the attributes by reference, so the entry is written into the report's own
    // set.
    Services::OutsideServices::Crash().AddReportHook([](sdk::Attributes& a) { a["test_attributes"] = "999999"; });

    // The hooks may outlive this component only until OnDestroy removes them.
    hookIds_.push_back(eng::Debug::AddMainThreadHook([](const std::string& condition, const std::string& trace, eng::LogType type) {
        // Errors are left to the threaded hook below. An Exception or Assert passes both filters,
        // an Error only the threaded one, and other types neither.
        if (type != eng::LogType::Exception && type != eng::LogType::Assert) return;
        Send("CrashReportController:: logMessageReceived ",
             {{"type", std::string(eng::LogTypeName(type))}, {"condition", condition}, {"trace", trace}});
    }));
    hookIds_.push_back(eng::Debug::AddThreadedHook([](const std::string& condition, const std::string& trace, eng::LogType type) {
        // This filter also lets Error through, unlike the main-thread one.
        if (type != eng::LogType::Exception && type != eng::LogType::Assert && type != eng::LogType::Error) return;
        // Any thread: only build strings and hand them to the thread-safe client.
        Services::OutsideServices::Crash().AddBreadcrumb(
            sdk::BreadcrumbLevel::Info, BreadcrumbMessage("CrashReportController:: logMessageReceivedThreaded"),
            {{"type", std::string(eng::LogTypeName(type))}, {"condition", condition}, {"trace", trace}});
    }));

    eng::Application::lowMemory.Add([] { Send("CrashReportController:: lowMemory"); });
    eng::Application::quitting.Add([] { Send("CrashReportController:: quitting"); });
    eng::Application::focusChanged.Add(
        [](bool focus) { Send(std::string("CrashReportController:: focusChanged { hasFocus = ") + TrueFalse(focus) + "}"); });
    eng::SceneManager::activeSceneChanged.Add([](eng::Scene from, eng::Scene to) {
        Send("CrashReportController:: activeSceneChanged currentScene = " + from.name() + " -> nextScene = " + to.name());
    });
    eng::SceneManager::sceneLoaded.Add([](eng::Scene s, eng::LoadSceneMode mode) {
        Send("CrashReportController:: sceneLoaded scene = " + s.name() + " -> mode = " + std::string(eng::LoadSceneModeName(mode)));
    });
    eng::SceneManager::sceneUnloaded.Add([](eng::Scene s) { Send("CrashReportController:: sceneUnloaded scene = " + s.name()); });
}

void CrashReportController::OnDestroy() {
    // Only the controller that completed Awake has hooks to remove and an instance to reset.
    if (!primary_) return;
    // The ids come from the two Add calls in Awake. Once they are removed, no further log line
    // reaches those lambdas.
    for (int id : hookIds_) eng::Debug::RemoveHook(id);
    hookIds_.clear();
    if (_instance.get() == this) _instance.reset();
}

// The focusChanged handler registered in Awake writes its own breadcrumb with a different text, so
// the trail shows which path reported the change.
void CrashReportController::OnApplicationFocus(bool hasFocus) {
    SendBreadcrumbs(std::string("CrashReportController:: OnApplicationFocus { hasFocus = ") + TrueFalse(hasFocus) + "}");
}
void CrashReportController::OnApplicationPause(bool paused) {
    SendBreadcrumbs(std::string("CrashReportController:: OnApplicationPause { pauseStatus = ") + TrueFalse(paused) + "}");
}
void CrashReportController::OnApplicationQuit() { SendBreadcrumbs("CrashReportController:: OnApplicationQuit"); }

void CrashReportController::OnSdkBannersReady() { SendBreadcrumbs("CrashReportController:: OnBannersReady"); }
void CrashReportController::OnSdkBannerStatusChanged(float bannerHeight) {
    SendBreadcrumbs("CrashReportController:: OnBannerStatusChanged { bannerHeight = " + fmt::format("{}", bannerHeight) + "}");
}
void CrashReportController::OnSdkInterstitialReadinessChanged(bool isInterReady) {
    SendBreadcrumbs(std::string("CrashReportController:: OnInterstitialReadinessChanged { isInterReady = ") + TrueFalse(isInterReady) + "}");
}
void CrashReportController::OnSdkRewardedVideoReadinessChanged(bool isRvReady) {
    SendBreadcrumbs(std::string("CrashReportController:: OnRewardedVideoReadinessChanged { isRvReady = ") + TrueFalse(isRvReady) + "}");
}
void CrashReportController::OnSdkShouldPauseGameMusic(bool shouldPause) {
    SendBreadcrumbs(std::string("CrashReportController:: OnShouldPauseGameMusic { shouldPauseGameMusic = ") + TrueFalse(shouldPause) + "}");
}
void CrashReportController::OnSdkPopupShown() { SendBreadcrumbs("CrashReportController:: OnPopupShown"); }
void CrashReportController::OnSdkPopupClosed() { SendBreadcrumbs("CrashReportController:: OnPopupClosed"); }
void CrashReportController::OnSdkNewSession() { SendBreadcrumbs("CrashReportController:: OnNewSession"); }
// The pairs go into the message itself rather than into Params, which is a map: their order and
// any repeated key survive. One pair a, 1 adds " { 'a' : '1' } ", and an empty config leaves just
// the event name.
void CrashReportController::OnSdkRemoteConfigUpdated(const std::vector<std::pair<std::string, std::string>>& config) {
    std::string text = "CrashReportController:: OnRemoteConfigUpdated";
    for (const auto& [k, v] : config) text += " { '" + k + "' : '" + v + "' } ";
    SendBreadcrumbs(text);
}

void CrashReportController::OnSdkBannerModalViewShown() { SendBreadcrumbs("CrashReportController:: OnBannerModalViewShown"); }
void CrashReportController::OnSdkBannerModalViewClosed() { SendBreadcrumbs("CrashReportController:: OnBannerModalViewClosed"); }
void CrashReportController::OnSdkShouldAskForIDFA(bool shouldAsk) {
    SendBreadcrumbs(std::string("CrashReportController:: OnShouldAskForIDFA { shouldAskForIDFA = ") + TrueFalse(shouldAsk) + "}");
}
void CrashReportController::OnSdkPromotionReadinessChanged(bool isPromotionReady) {
    SendBreadcrumbs(std::string("CrashReportController:: OnPromotionReadinessChanged { isPromotionReady = ") + TrueFalse(isPromotionReady) + "}");
}
// A callback without data still leaves a breadcrumb, so the trail shows that the ad finished.
void CrashReportController::OnSdkAppOpenAdFinished(const std::optional<sdk::AdRevenueData>& data) {
    if (!data) {
        SendBreadcrumbs("CrashReportController:: OnAppOpenAdFinished -> data == NULL");
        return;
    }
    // A missing text becomes "NULL" instead of dropping its key, so the breadcrumb carries the
    // same five keys whatever the network filled in.
    auto text = [](const std::optional<std::string>& v) { return v ? *v : std::string("NULL"); };
    // Revenue goes through DecimalText because default formatting may switch to an exponent for
    // very small amounts, such as 0.00001.
    SendBreadcrumbs("CrashReportController:: OnAppOpenAdFinished ",
                    {{"currency", text(data->currency)},
                     {"network", text(data->network)},
                     {"precision", text(data->precision)},
                     {"responseId", text(data->responseId)},
                     {"revenue", DecimalText(data->revenue)}});
}
void CrashReportController::OnSdkConsentModeReady(sdk::ConsentFormType formType) {
    SendBreadcrumbs("CrashReportController:: OnConsentModeReady { consentFormType = " + std::string(sdk::ConsentFormTypeName(formType)) + "}");
}

} // namespace Tessary::HyperCasual
