// The ads facade: the rewarded-video funnel events, handler rules, "lastMissionID",
// interstitial continuations, banner, breadcrumbs of the SDK's events, RVStatus.
#include <gtest/gtest.h>

#include "ads_test_util.h"
#include "engine/prefs/prefs.h"
#include "game/flow.h"
#include "services/ads/rv_status.h"
#include "services/ads/zelto_manager.h"
#include "game/ui/notice_popup.h"
#include "services/crash/crash_report_controller.h"

using ads_test::AdsWorld;
using sdk::AdsMode;
using Tessary::HyperCasual::CrashReportController;
using Tessary::HyperCasual::RVStatus;
using Tessary::HyperCasual::ZeltoManager;
using Tessary::HyperCasual::Glacimel::Flow;
using Tessary::HyperCasual::Glacimel::NoticePopup;
using Tessary::HyperCasual::Glacimel::OrderManager;

namespace {

// Runs ZeltoManager against a fake ads SDK and reads the outcome from the publisher's records, the
// log and the crash breadcrumbs. A test that needs a certain ad behaviour calls UseAds before
// MakeFacade, because the facade starts the SDK during its own set-up. It then calls the facade,
// moves time on or presses a button on the ad, and counts what the handler received.
class ZeltoManagerTest : public AdsWorld {
protected:
    // The shell's notice banner, with its text.
    NoticePopup* MakeNotice() {
        auto* go = eng::GameObject::Create<eng::ui::RectTransform>("Notice");
        go->AddComponent<eng::ui::CanvasGroup>();
        auto* notice = go->AddComponent<NoticePopup>();
        // The text lives on a child object and is assigned to _content by hand, so that a test can
        // read the words shown.
        auto* text = eng::GameObject::Create<eng::ui::RectTransform>("Text", go->transform());
        notice->_content = text->AddComponent<eng::ui::Text>();
        return notice;
    }
    // Set-up runs inside AddComponent: tests read Instance(), the log and the SDK's records right
    // after this call, with no frame in between.
    static ZeltoManager* MakeFacade() { return eng::GameObject::Create("Ads")->AddComponent<ZeltoManager>(); }
    std::vector<sdk::Record> Events(const std::string& name) { return publisher().Named(name); }
    // Attributes of the last breadcrumb with this text.
    sdk::Attributes CrumbAttributes(const std::string& text) {
        // Each match overwrites the one before, so the last wins; with no match the result is
        // empty and a caller's at() throws. Only the end of a message is compared, so a prefix
        // does not matter. The size test must come first: a 2-character message against a
        // 3-character text would wrap 2 - 3 to a huge position, and compare would throw.
        sdk::Attributes found;
        for (const auto& b : crash().Breadcrumbs())
            if (b.message.size() >= text.size() && b.message.compare(b.message.size() - text.size(), text.size(), text) == 0)
                found = b.attributes;
        return found;
    }
    // An ordered_json keeps its keys as they were inserted, so this shows the order the event was
    // built in. A plain json would sort them and put adReady before location.
    static std::vector<std::string> Keys(const nlohmann::ordered_json& o) {
        std::vector<std::string> keys;
        for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
        return keys;
    }
};

TEST_F(ZeltoManagerTest, SetUpStartsTheSdkAndShowsTheBanner) {
    ZeltoManager* facade = MakeFacade();
    EXPECT_EQ(ZeltoManager::Instance(), facade);
    EXPECT_TRUE(Logged("#### ZeltoManager:: Setup start"));
    EXPECT_TRUE(Logged("#### ZeltoManager:: Setup end"));
    const auto names = AdsRecordNames();
    // Guards front() below, which is undefined on an empty vector.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Initialize");
    EXPECT_EQ(std::count(names.begin(), names.end(), "ShowBanner"), 1);
    EXPECT_TRUE(HasCrumb("ZeltoManager:: ShowBanner"));
    EXPECT_EQ(ads().BannerHeight(), 150.0f);
    facade->HideBanner();
    EXPECT_TRUE(HasCrumb("ZeltoManager:: HideBanner"));
    EXPECT_EQ(ads().BannerHeight(), 0.0f);
}

TEST_F(ZeltoManagerTest, TwoFacadesLeaveOneLiveInstance) {
    ZeltoManager* first = MakeFacade();
    MakeFacade();
    // The surplus facade is gone only after a frame has run, so the objects are counted after it.
    // The single Initialize record shows that the second one did not start the SDK again.
    Frames(1);
    EXPECT_EQ(ZeltoManager::Instance(), first);
    EXPECT_EQ(eng::FindObjectsOfType<ZeltoManager>().size(), 1u);
    EXPECT_EQ(publisher().Named("Initialize").size(), 1u);
}

TEST_F(ZeltoManagerTest, NoVideoReadyShowsTheNoticeAndNeverCallsTheHandler) {
    UseAds(AdsMode::None);
    ZeltoManager* facade = MakeFacade();
    NoticePopup* notice = MakeNotice();
    int handled = 0;
    EXPECT_FALSE(facade->ShowRewardVideo("BottleUnlock", [&](bool) { ++handled; }));
    EXPECT_TRUE(notice->IsShowing());
    EXPECT_EQ(notice->_content->text(), "NO VIDEOS AT THIS TIME");
    // Ten seconds go by so that a late call to the handler would be counted too.
    RunSeconds(10.0);
    EXPECT_EQ(handled, 0);
    auto clicked = Events("rvClicked");
    ASSERT_EQ(clicked.size(), 1u);
    // The click is reported even when there is no video to show, with adReady 0 telling the two
    // cases apart.
    EXPECT_EQ(clicked[0]["values"]["adReady"], 0);
    EXPECT_EQ(CrumbAttributes("ZeltoManager:: ShowRewardVideo: CALL: ShowNoRV").at("location"), "BottleUnlock");
    EXPECT_TRUE(publisher().Named("ShowRewardedVideo").empty()); // the SDK was never asked
}

TEST_F(ZeltoManagerTest, AVideoClosedEarlySendsNoWatchedEventAndNoHandlerCall) {
    // With no loading time, one frame after set-up is enough for a video to be ready.
    UseAds(AdsMode::Decline, {.timing = {.loadSeconds = 0.0}});
    ZeltoManager* facade = MakeFacade();
    Frames(1);
    int handled = 0;
    // True means that a video was shown, not that a reward was earned. A video closed early is not
    // passed on as false: the handler is simply not called, so a caller can't wait for it to learn
    // of a refusal.
    EXPECT_TRUE(facade->ShowRewardVideo("CandyUnlock", [&](bool) { ++handled; }));
    RunSeconds(6.0);
    EXPECT_EQ(handled, 0);
    ASSERT_EQ(Events("rvClicked").size(), 1u);
    EXPECT_EQ(Events("rvClicked")[0]["values"]["adReady"], 1);
    EXPECT_TRUE(Events("rvWatched").empty());
    EXPECT_EQ(CrumbAttributes("ZeltoManager:: ShowRewardVideo -> RESULT: AdsSdk::ShowRewardedVideo").at("shouldReward"),
              "False");
    // "Success!" is logged for a video closed early as well; the reward itself is told by the
    // "Rewarded Ad" line.
    EXPECT_TRUE(Logged("#### ZeltoManager:: ShowRewardVideo:  location: CandyUnlock Success!"));
    EXPECT_TRUE(Logged("Rewarded Ad: False"));
}

TEST_F(ZeltoManagerTest, AWatchedVideoCallsTheHandlerOnceWithTrue) {
    ZeltoManager* facade = MakeFacade(); // the default fake: instant
    // Collecting the values checks the count and the answer together: a second call or a false
    // would both differ from {true}.
    std::vector<bool> handled;
    EXPECT_TRUE(facade->ShowRewardVideo("FreezeUnlock", [&](bool r) { handled.push_back(r); }));
    RunSeconds(6.0);
    EXPECT_EQ(handled, std::vector<bool>{true});
    auto watched = Events("rvWatched");
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0]["targets"], 4);
    // Unlike rvImpression, this event has no adReady key.
    EXPECT_EQ(Keys(watched[0]["values"]), (std::vector<std::string>{"location", "lastMissionID"}));
    EXPECT_EQ(watched[0]["values"]["location"], "FreezeUnlock");
    EXPECT_EQ(CrumbAttributes("ZeltoManager:: ShowRewardVideo -> CALL: AdsSdk::ShowRewardedVideo").at("isRvReady"), "True");
    EXPECT_TRUE(HasCrumb("ZeltoManager:: ShowRewardVideo: { location = FreezeUnlock}"));
    EXPECT_TRUE(HasCrumb("ZeltoManager:: RvWatchedEvent"));
}

TEST_F(ZeltoManagerTest, VideoEventsCarryTheirParametersInOrderAndAsTextInTheBreadcrumb) {
    ZeltoManager* facade = MakeFacade();
    eng::PlayerPrefs::SetInt("AnalyticsLevel", 4);
    facade->RvImpressionEvent("StencilUnlock");
    auto impression = Events("rvImpression");
    ASSERT_EQ(impression.size(), 1u);
    EXPECT_EQ(impression[0]["kind"], "event");
    EXPECT_EQ(Keys(impression[0]["values"]), (std::vector<std::string>{"location", "adReady", "lastMissionID"}));
    EXPECT_EQ(impression[0]["values"]["adReady"], 1);
    EXPECT_EQ(impression[0]["values"]["lastMissionID"], 4);
    const auto attrs = CrumbAttributes("ZeltoManager:: RvImpressionEvent");
    // The whole set is compared, so an extra attribute fails as well. The numbers 1 and 4 of the
    // event are the texts "1" and "4" here.
    EXPECT_EQ(attrs, (sdk::Attributes{{"location", "StencilUnlock"}, {"adReady", "1"}, {"lastMissionID", "4"}}));
}

TEST_F(ZeltoManagerTest, LastMissionIdIsOneLessForOffersAfterAWinOnRegularLevels) {
    ZeltoManager* facade = MakeFacade();
    // With 8 saved, a regular level reports 7 for the offers after a win and 8 elsewhere. On a
    // special level Flow::AnalyticsLevel() is already 7, and taking one off again would give 6, so
    // all locations report 7.
    eng::PlayerPrefs::SetInt("AnalyticsLevel", 8);
    struct Case {
        const char* prefab;     // chosen customer; "" for none
        const char* lastPrefab; // remembered last customer
        int afterWin;           // DoubleCoins, ClaimReward, MenuItemUnlock
        int other;              // BottleUnlock, PlayBtnVip
    };
    const std::vector<Case> cases = {
        {"Customer_Cowboy", "", 7, 8},
        {"Special_Pirate", "", 7, 7},        // Flow counts a special level as level 7 already
        {"", "", 7, 8},                      // no customer at all: regular
        {"", "Customer_Bear", 7, 8},
        {"", "Special_Pirate", 7, 7},
        {"Customer_Cowboy", "Special_Pirate", 7, 8}, // the chosen customer decides
    };
    for (const Case& c : cases) {
        // Both are static and outlive a case, so each case sets both, even to empty. LastPrefab
        // counts only when no customer is chosen.
        OrderManager::Prefab = *c.prefab ? eng::PrefabRef(c.prefab) : eng::PrefabRef();
        OrderManager::LastPrefab = c.lastPrefab;
        // Keeps an event of an earlier case from being read by back() as this one's.
        publisher().Clear();
        for (const char* loc : {"DoubleCoins", "ClaimReward", "MenuItemUnlock", "BottleUnlock", "PlayBtnVip"}) {
            facade->RvImpressionEvent(loc);
            // Compared as string_view because == on two const char* would compare addresses, not
            // text.
            const bool afterWin = std::string_view(loc) != "BottleUnlock" && std::string_view(loc) != "PlayBtnVip";
            EXPECT_EQ(Events("rvImpression").back()["values"]["lastMissionID"], afterWin ? c.afterWin : c.other)
                << loc << " with " << c.prefab << " / " << c.lastPrefab;
        }
        // On a special level every location reports the analytics level unchanged.
        if (c.afterWin == c.other) {
            // Equal columns mark the special cases. The expected value is checked against Flow's
            // level, 7, and not the saved 8.
            EXPECT_EQ(c.other, Flow::AnalyticsLevel());
        }
    }
}

// The continuation must run whether or not an ad was shown, since the game waits on it to go on.
// Each case reaches a different outcome, named by the reason in the SDK's last result.
TEST_F(ZeltoManagerTest, AnInterstitialAlwaysContinuesExactlyOnce) {
    struct Case {
        const char* what;
        AdsMode mode;
        bool stageAndTime; // a stage and 46 s of play before asking
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"ready, still loading", AdsMode::Ready, false, "not-ready"},
        {"none", AdsMode::None, true, "not-ready"},
        {"paced at launch", AdsMode::Instant, false, "paced: launch"},
        {"shown", AdsMode::Instant, true, "completed"},
    };
    for (const Case& c : cases) {
        eng::Engine::Init({}); // a fresh world and clock for each case
        auto& ads = UseAds(c.mode);
        ZeltoManager* facade = MakeFacade();
        // Pacing wants a stage finished and 45 seconds of play, the interstitial_min_play_seconds
        // of the remote config; 46 is just past it. The "paced: launch" case skips both and is
        // held back although its ad is ready.
        if (c.stageAndTime) {
            ads.OnGameProgress();
            RunSeconds(46.0);
        }
        int continued = 0;
        facade->ShowInterstitial("midLevel:after-bottles", [&] { ++continued; });
        // Here the ad is still loading when it is asked for. The extra time lets loading finish,
        // so a second continuation on its arrival would be counted. In the other cases no time
        // passes, so the continuation has to come within the call itself.
        if (c.mode == AdsMode::Ready) RunSeconds(10.0);
        EXPECT_EQ(continued, 1) << c.what;
        EXPECT_EQ(Results("InterstitialResult").back()["args"]["reason"], c.reason) << c.what;
        EXPECT_EQ(CrumbAttributes("ZeltoManager:: ShowInterstitial -> RESULT: AdsSdk::ShowInterstitial").at("location"),
                  "midLevel:after-bottles");
    }
    // These breadcrumbs come from the last case, "shown", where both kinds of ad are ready.
    const auto call = CrumbAttributes("ZeltoManager:: ShowInterstitial -> CALL: AdsSdk::ShowInterstitial");
    EXPECT_EQ(call, (sdk::Attributes{{"location", "midLevel:after-bottles"}, {"isRvReady", "True"}, {"isInterReady", "True"}}));
    EXPECT_TRUE(Logged("#### ZeltoManager:: ShowInterstitial: location: midLevel:after-bottles"));
}

TEST_F(ZeltoManagerTest, AShownInterstitialContinuesOnlyWhenItCloses) {
    // No loading time, no minimum play and no stage needed, so the ad opens on the first request
    // without the wait the test above goes through.
    UseAds(AdsMode::Ready, {.timing = {.loadSeconds = 0.0}, .pacing = {.minPlaySeconds = 0.0, .stageBetween = false}});
    ZeltoManager* facade = MakeFacade();
    Frames(1);
    int continued = 0;
    facade->ShowInterstitial("postLevelWin", [&] { ++continued; });
    ASSERT_NE(sdk::AdOverlay::Current(), nullptr);
    RunSeconds(2.5);
    EXPECT_EQ(continued, 0);
    // True pauses the music as the ad opens; the false that resumes it comes only with the close.
    EXPECT_EQ(music, std::vector<bool>{true});
    TapOn(sdk::AdOverlay::Current()->skipButton());
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(music, (std::vector<bool>{true, false}));
}

TEST_F(ZeltoManagerTest, TheSdksEventsLeaveBreadcrumbsWhileTheFacadeLives) {
    // Created before the facade, so that it is there for the events raised while the SDK is set
    // up.
    eng::GameObject::Create("Crash")->AddComponent<CrashReportController>();
    ZeltoManager* facade = MakeFacade();
    for (const char* crumb : {"CrashReportController:: OnNewSession",
                              "CrashReportController:: OnRewardedVideoReadinessChanged { isRvReady = True}",
                              "CrashReportController:: OnInterstitialReadinessChanged { isInterReady = True}",
                              "CrashReportController:: OnBannersReady",
                              "CrashReportController:: OnBannerStatusChanged { bannerHeight = 150}"})
        EXPECT_TRUE(HasCrumb(crumb)) << crumb;
    bool sawConfig = false;
    // Matches only the start of the message, so other config entries may follow this one. The |=
    // keeps a match found earlier when later breadcrumbs differ.
    for (const auto& c : Crumbs()) sawConfig |= c.rfind("CrashReportController:: OnRemoteConfigUpdated { 'interstitial_min_play_seconds' : '45' } ", 0) == 0;
    EXPECT_TRUE(sawConfig);

    // Raised at set-up: no tracking permission, no promotions, the privacy dialog as the
    // consent form.
    for (const char* crumb : {"CrashReportController:: OnShouldAskForIDFA { shouldAskForIDFA = False}",
                              "CrashReportController:: OnPromotionReadinessChanged { isPromotionReady = False}",
                              "CrashReportController:: OnConsentModeReady { consentFormType = PrivacyDialog}"})
        EXPECT_TRUE(HasCrumb(crumb)) << crumb;
    // The privacy dialog is a modal view over the banner.
    ads().ShowPrivacyDialog();
    ASSERT_NE(sdk::PrivacyDialog::Current(), nullptr);
    EXPECT_TRUE(HasCrumb("CrashReportController:: OnBannerModalViewShown"));
    EXPECT_FALSE(HasCrumb("CrashReportController:: OnBannerModalViewClosed"));
    RunSeconds(0.3);
    TapOn(sdk::PrivacyDialog::Current()->declineButton());
    EXPECT_TRUE(HasCrumb("CrashReportController:: OnBannerModalViewClosed"));
    // No app-open ads here: the event comes from the fake alone.
    ads().OnAppOpenAdFinished.Invoke(std::nullopt);
    EXPECT_TRUE(HasCrumb("CrashReportController:: OnAppOpenAdFinished -> data == NULL"));
    ads().OnAppOpenAdFinished.Invoke(sdk::AdRevenueData{.currency = "USD", .network = std::nullopt, .precision = "estimated",
                                                        .responseId = std::nullopt, .revenue = 0.00042});
    // The trailing space belongs to the message of an event that carries data. Absent fields are
    // written as the text "NULL", and the revenue stays a plain decimal, 0.00042.
    EXPECT_EQ(CrumbAttributes("CrashReportController:: OnAppOpenAdFinished "),
              (sdk::Attributes{{"currency", "USD"}, {"network", "NULL"}, {"precision", "estimated"}, {"responseId", "NULL"}, {"revenue", "0.00042"}}));

    // The instant fake opens and closes the video inside this call, so both music events are there
    // without running a frame.
    facade->ShowRewardVideo("DoubleCoins", [](bool) {});
    EXPECT_TRUE(HasCrumb("CrashReportController:: OnShouldPauseGameMusic { shouldPauseGameMusic = True}"));
    EXPECT_TRUE(HasCrumb("CrashReportController:: OnShouldPauseGameMusic { shouldPauseGameMusic = False}"));

    // Destroy takes effect with the next frame. The crash controller's own object is left alone,
    // so the empty list after another video shows that the breadcrumbs end with the facade.
    eng::Object::Destroy(facade->gameObject());
    Frames(1);
    EXPECT_EQ(ZeltoManager::Instance(), nullptr);
    crash().Clear();
    ads().ShowRewardedVideo("DoubleCoins", [](bool) {});
    EXPECT_TRUE(Crumbs().empty());
}

TEST_F(ZeltoManagerTest, RVStatusFollowsReadinessWhileEnabled) {
    UseAds(AdsMode::Ready);
    ZeltoManager* facade = MakeFacade();
    auto* go = eng::GameObject::Create<eng::ui::RectTransform>("VideoButton");
    const eng::Color pink = eng::Color::FromHex("#FF5C93");
    // The colour is set before RVStatus is added, and pink is what the component returns to once a
    // video is ready.
    go->AddComponent<eng::ui::Image>()->color = pink;
    auto* button = go->AddComponent<eng::ui::Button>();
    auto* status = go->AddComponent<RVStatus>();
    auto* image = go->GetComponent<eng::ui::Image>();
    EXPECT_EQ(image->color, RVStatus::kNotReadyColor);
    EXPECT_FALSE(button->interactable());

    // Long enough for the fake's first video to load.
    RunSeconds(1.6);
    EXPECT_EQ(image->color, pink);
    EXPECT_TRUE(button->interactable());

    ASSERT_TRUE(facade->ShowRewardVideo("MenuItemUnlock", [](bool) {}));
    EXPECT_EQ(image->color, RVStatus::kNotReadyColor);
    // Disabled while the ad is still open, so the next video becomes ready with the component not
    // listening.
    status->SetEnabled(false);
    sdk::AdOverlay::Current()->closeButton()->Press();
    RunSeconds(2.0);
    // Without this check the grey button below could simply mean that no video had loaded yet.
    ASSERT_TRUE(ads().IsRewardedVideoReady());
    EXPECT_EQ(image->color, RVStatus::kNotReadyColor); // not listening while disabled
    status->SetEnabled(true);
    EXPECT_EQ(image->color, pink); // applied at once
    EXPECT_TRUE(button->interactable());
}

} // namespace
