// The ads half of the publisher SDK: modes, readiness, pacing, the pause-music request,
// exactly-once callbacks and what lands in publisher.jsonl.
#include <gtest/gtest.h>

#include "ads_test_util.h"
#include "sdk_test_util.h"
#include "services/sdk/publisher_sdk.h"

using ads_test::AdsWorld;
using sdk::AdsMode;
using sdk::InterstitialPacer;
using sdk::PaceVerdict;

namespace {

// Each mode name must parse back to its mode, and the match is exact: another case, a trailing
// space or a trailing newline yields no mode instead of the nearest one.
TEST(AdsModeTest, CommandLineNamesRoundTripAndNothingElseParses) {
    for (AdsMode m : {AdsMode::Ready, AdsMode::None, AdsMode::Decline, AdsMode::Instant})
        EXPECT_EQ(sdk::ParseAdsMode(sdk::AdsModeName(m)), m);
    for (const char* bad : {"", "READY", "ready ", "off", "instant\n"}) EXPECT_FALSE(sdk::ParseAdsMode(bad)) << bad;
}

// The pacing rules on a plain clock.
TEST(InterstitialPacerTest, RulesByCase) {
    // One row of the table: steps replays the history on a fresh pacer, then Check is asked at
    // now, in seconds on the same clock as Start.
    struct Case {
        const char* what;
        std::function<void(InterstitialPacer&)> steps; // after Start(0)
        double now;
        PaceVerdict expected;
    };
    // The default gap is 45 s, and the limit is inclusive: 44.9 is refused and 45.0 allowed. After
    // an ad at 50 the gap counts from there, so 60 is only 10 s on and too soon, while 95 is
    // exactly 45 s on. NoteShown also clears the stages counted so far, which is why 500 still
    // fails without a new one. Before the first ad, both a missing stage and too little time are
    // reported as Launch.
    const std::vector<Case> cases = {
        {"at launch", [](InterstitialPacer&) {}, 100.0, PaceVerdict::Launch},
        {"a stage, but too early after launch", [](InterstitialPacer& p) { p.NoteStage(); }, 44.9, PaceVerdict::Launch},
        {"a stage and 45 s of play", [](InterstitialPacer& p) { p.NoteStage(); }, 45.0, PaceVerdict::Allow},
        {"right after one, with a stage",
         [](InterstitialPacer& p) {
             p.NoteStage();
             p.NoteShown(50.0);
             p.NoteStage();
         },
         60.0, PaceVerdict::TooSoon},
        {"long after one, no stage between",
         [](InterstitialPacer& p) {
             p.NoteStage();
             p.NoteShown(50.0);
         },
         500.0, PaceVerdict::NoStage},
        {"45 s after one and a stage between",
         [](InterstitialPacer& p) {
             p.NoteStage();
             p.NoteShown(50.0);
             p.NoteStage();
         },
         95.0, PaceVerdict::Allow},
    };
    for (const Case& c : cases) {
        InterstitialPacer pacer;
        pacer.Start(0.0);
        c.steps(pacer);
        EXPECT_EQ(pacer.Check(c.now), c.expected) << c.what;
    }
    InterstitialPacer unstarted;
    EXPECT_EQ(unstarted.Check(1000.0), PaceVerdict::NotStarted);
    // With stageBetween off, time alone decides: no NoteStage is called and exactly 10 s is
    // enough.
    InterstitialPacer noStageRule({.minPlaySeconds = 10.0, .stageBetween = false});
    noStageRule.Start(0.0);
    EXPECT_EQ(noStageRule.Check(10.0), PaceVerdict::Allow);
}

class AdsSdkTest : public AdsWorld {};

TEST_F(AdsSdkTest, ReadyModeLoadsAShortWhileAfterSetUpAndAfterEachShow) {
    auto& ads = UseAds(AdsMode::Ready);
    std::vector<bool> rvEvents;
    // Subscribed before Initialize so that the list holds the whole history. It ends as true,
    // false, true, one entry for each change of readiness.
    ads.OnRewardedVideoReadinessChanged.Add([&](bool r) { rvEvents.push_back(r); });
    EXPECT_FALSE(ads.IsRewardedVideoReady()); // nothing before set-up
    ads.Initialize();
    EXPECT_FALSE(ads.IsRewardedVideoReady());
    // The default load takes more than 1.0 s and at most 1.6 s of frames, so the two checks
    // bracket it; the same bracket is applied to the reload after the show.
    RunSeconds(1.0);
    EXPECT_FALSE(ads.IsRewardedVideoReady());
    RunSeconds(0.6);
    EXPECT_TRUE(ads.IsRewardedVideoReady());
    EXPECT_TRUE(ads.IsInterstitialReady());

    ASSERT_TRUE(ads.ShowRewardedVideo("DoubleCoins", [](bool) {}));
    EXPECT_FALSE(ads.IsRewardedVideoReady()); // consumed by the show
    sdk::AdOverlay::Current()->closeButton()->Press();
    RunSeconds(1.0);
    EXPECT_FALSE(ads.IsRewardedVideoReady());
    RunSeconds(0.6);
    EXPECT_TRUE(ads.IsRewardedVideoReady());
    EXPECT_EQ(rvEvents, (std::vector<bool>{true, false, true}));
}

TEST_F(AdsSdkTest, NoneModeNeverHasAnythingAndStillKeepsTheCallbackContracts) {
    auto& ads = UseAds(AdsMode::None);
    ads.Initialize();
    ads.ShowBanner();
    RunSeconds(10.0);
    EXPECT_FALSE(ads.IsRewardedVideoReady());
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_EQ(ads.BannerHeight(), 0.0f);

    std::vector<bool> results;
    // With nothing to show, the return value is false and the callback still runs with false
    // inside the call, so a caller waiting on the callback is not left hanging.
    EXPECT_FALSE(ads.ShowRewardedVideo("BottleUnlock", [&](bool r) { results.push_back(r); }));
    EXPECT_EQ(results, std::vector<bool>{false});
    int continued = 0;
    ads.ShowInterstitial("midLevel:after-bottles", [&] { ++continued; });
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(music.empty()); // nothing full-screen was shown
    EXPECT_EQ(Results("InterstitialResult").back()["args"]["reason"], "not-ready");
}

TEST_F(AdsSdkTest, InstantAndDeclineFinishAtOnceWithMusicPausedAroundTheAd) {
    struct Case {
        AdsMode mode;
        bool rewarded;
        const char* reason;
    };
    for (const Case& c : {Case{AdsMode::Instant, true, "completed"}, Case{AdsMode::Decline, false, "closed"}}) {
        auto& ads = UseAds(c.mode, {.timing = {.loadSeconds = 0.0}});
        ads.Initialize();
        Frames(1);
        ASSERT_TRUE(ads.IsRewardedVideoReady()) << sdk::AdsModeName(c.mode);
        music.clear();
        trail.clear();
        // The callback writes to the same trail as the music requests, which makes their relative
        // order checkable: pause, resume, then the result.
        const bool started = ads.ShowRewardedVideo("ClaimReward", [&](bool r) { trail.push_back(r ? "paid" : "unpaid"); });
        EXPECT_TRUE(started);
        // Finished inside the call; music was released before the game heard the result.
        EXPECT_EQ(trail, (std::vector<std::string>{"pause", "resume", c.rewarded ? "paid" : "unpaid"}));
        EXPECT_EQ(Results("RewardedVideoResult").back()["args"]["reason"], c.reason);
        EXPECT_FALSE(ads.IsFullScreenOpen());
    }
}

TEST_F(AdsSdkTest, ARewardedVideoPaysOnceAndOnlyWhenWatchedToTheEnd) {
    auto& ads = UseAds(AdsMode::Ready, {.timing = {.loadSeconds = 0.0}});
    ads.Initialize();
    Frames(1);
    std::vector<bool> first, second;
    ASSERT_TRUE(ads.ShowRewardedVideo("BottleUnlock", [&](bool r) { first.push_back(r); }));
    // A second request while the first is on screen is refused at once.
    EXPECT_FALSE(ads.ShowRewardedVideo("CandyUnlock", [&](bool r) { second.push_back(r); }));
    EXPECT_EQ(second, std::vector<bool>{false});
    // 294 frames are 4.9 s, just short of the 5 s video; the next 12 bring it to 5.1 s and the
    // reward. The further 10 s would expose a second payment.
    RunSeconds(4.9);
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(ads.IsFullScreenOpen());
    RunSeconds(0.2);
    EXPECT_EQ(first, std::vector<bool>{true});
    EXPECT_EQ(sdk::AdOverlay::Current(), nullptr);
    RunSeconds(10.0);
    EXPECT_EQ(first, std::vector<bool>{true});
    EXPECT_EQ(music, (std::vector<bool>{true, false}));
}

TEST_F(AdsSdkTest, InterstitialsArePacedByStagesAndPlayTime) {
    auto& ads = UseAds(AdsMode::Instant);
    ads.Initialize();
    int continued = 0;
    // Asks for an interstitial and returns the arguments of its outcome record. A refused request
    // is recorded and continued too, so the last record belongs to this call and the game goes on
    // either way.
    auto ask = [&] {
        const int before = continued;
        ads.ShowInterstitial("midLevel:after-syrup", [&] { ++continued; });
        EXPECT_EQ(continued, before + 1) << "the continuation runs once, inside the call";
        return Results("InterstitialResult").back()["args"];
    };
    EXPECT_EQ(ask()["reason"], "paced: launch");
    ads.OnGameProgress();
    // A stage has started, but 30 s is under the 45 s minimum; 15.1 s more makes 45.1 s and both
    // conditions hold.
    RunSeconds(30.0);
    EXPECT_EQ(ask()["reason"], "paced: launch");
    RunSeconds(15.1);
    auto shown = ask();
    EXPECT_TRUE(shown["shown"].get<bool>());
    EXPECT_EQ(music, (std::vector<bool>{true, false}));

    // A stage without any time since the ad is too soon. After 60 s and a stage the next one
    // shows, and the last request, with 60 s but no stage since, is refused for the missing stage.
    ads.OnGameProgress();
    EXPECT_EQ(ask()["reason"], "paced: too-soon");
    RunSeconds(60.0);
    ads.OnGameProgress();
    EXPECT_TRUE(ask()["shown"].get<bool>());
    RunSeconds(60.0);
    EXPECT_EQ(ask()["reason"], "paced: no-stage");
}

TEST_F(AdsSdkTest, PlayTimeStopsWhileAFullScreenAdIsOpen) {
    auto& ads = UseAds(AdsMode::Ready, {.timing = {.loadSeconds = 0.0}, .pacing = {.minPlaySeconds = 5.0}});
    ads.Initialize();
    ads.OnGameProgress();
    RunSeconds(6.0);
    int continued = 0;
    ads.ShowInterstitial("midLevel:after-shake", [&] { ++continued; });
    ASSERT_TRUE(ads.IsFullScreenOpen());
    const double atOpen = ads.PlaySeconds();
    // The ad takes 8 of these 8.5 s, so the play clock moves by about 0.5 s. The tolerance of 0.05
    // s is three frames.
    RunSeconds(8.5); // the interstitial runs its 8 s and ends by itself
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(Results("InterstitialResult").back()["args"]["reason"], "completed");
    EXPECT_NEAR(ads.PlaySeconds() - atOpen, 0.5, 0.05);
    // 4.5 s of play since then: the next one waits for 5.
    ads.OnGameProgress();
    // By the plain clock 12.5 s have passed since the ad opened, more than the minimum of 5. The
    // refusal therefore shows that the pacer is fed play time.
    RunSeconds(4.0);
    ads.ShowInterstitial("midLevel:after-stencil", [&] { ++continued; });
    EXPECT_EQ(Results("InterstitialResult").back()["args"]["reason"], "paced: too-soon");
}

TEST_F(AdsSdkTest, StageAndLevelStartsOfTheAnalyticsHalfCountAsProgress) {
    // Built by hand and kept in a local shared pointer, not registered through UseAds, so that the
    // reset further down can end its life while a tap to it still exists.
    auto ads = std::make_shared<sdk::RecordingAdsSdk>(publisher().Sink());
    sdk::PublisherAnalytics analytics(sdk::MakeAnalyticsTap(publisher().Sink(), ads));
    ads->Initialize();
    const nlohmann::ordered_json mini = {{"missionID", 2}, {"miniMissionID", 1}, {"miniMissionName", "Bottles"}};
    analytics.LogEvent(sdk::kGameEventTargets, "miniLevelCompleted", mini, false, false);
    analytics.MissionComplete(nullptr);
    // Finishing a level or mission is not progress for the pacer; the three kinds of start that
    // follow add one each.
    EXPECT_EQ(ads->pacer().stagesSinceLast(), 0);
    analytics.LogEvent(sdk::kGameEventTargets, "miniLevelStarted", mini, false, false);
    analytics.MissionStarted(3, nullptr);
    analytics.LogEvent(sdk::kGameEventTargets, "specialLevelStarted", nullptr, false, false);
    EXPECT_EQ(ads->pacer().stagesSinceLast(), 3);
    // The tap forwards every record to the log, unchanged.
    EXPECT_EQ(publisher().Named("miniLevelCompleted").size(), 1u);
    EXPECT_EQ(publisher().Named("MissionStarted").size(), 1u);
    // A tap outliving its ads half only forwards.
    auto tap = sdk::MakeAnalyticsTap(publisher().Sink(), ads);
    // The tap must not depend on the ads half staying alive: once it is gone, Emit must still
    // return true.
    ads.reset();
    EXPECT_TRUE(tap->Emit(sdk::MakePublisherRecord("event", "miniLevelStarted", 4, nullptr, nullptr)));
}

TEST_F(AdsSdkTest, AnAdOpenWhenTheWorldEndsIsRecordedAbortedAndNeverCallsTheGame) {
    auto& ads = UseAds(AdsMode::Ready, {.timing = {.loadSeconds = 0.0}});
    ads.Initialize();
    Frames(1);
    int calls = 0;
    ASSERT_TRUE(ads.ShowRewardedVideo("PlayBtnVip", [&](bool) { ++calls; }));
    // Shutting the engine down with the video on screen ends it as neither watched nor closed. A
    // callback at this point could reach game objects already torn down, so it must stay silent,
    // but the music is still released and the outcome still recorded.
    eng::Engine::Shutdown();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Results("RewardedVideoResult").back()["args"]["reason"], "aborted");
    EXPECT_EQ(music, (std::vector<bool>{true, false}));
    EXPECT_FALSE(ads.IsFullScreenOpen());
}

TEST_F(AdsSdkTest, BannerShowsOnceLoadedAndReportsItsHeight) {
    auto& ads = UseAds(AdsMode::Ready);
    std::vector<float> heights;
    ads.OnBannerStatusChanged.Add([&](float h) { heights.push_back(h); });
    ads.ShowBanner(); // asked for before set-up: shown once loaded
    ads.Initialize();
    EXPECT_EQ(ads.BannerHeight(), 0.0f);
    RunSeconds(1.6);
    EXPECT_EQ(ads.BannerHeight(), 150.0f);
    ads.HideBanner();
    EXPECT_EQ(ads.BannerHeight(), 0.0f);
    EXPECT_EQ(heights, (std::vector<float>{150.0f, 0.0f}));
    EXPECT_EQ(publisher().Named("BannersReady").size(), 1u);
}

TEST_F(AdsSdkTest, SetUpRaisesTheSessionAndRemoteConfigurationOnce) {
    auto& ads = UseAds(AdsMode::Instant);
    int sessions = 0;
    std::vector<std::pair<std::string, std::string>> config;
    ads.OnNewSession.Add([&] { ++sessions; });
    ads.OnRemoteConfigUpdated.Add([&](const auto& c) { config = c; });
    ads.Initialize();
    ads.Initialize();
    EXPECT_EQ(sessions, 1);
    ASSERT_FALSE(config.empty());
    // The configuration is an ordered list of text pairs, so the first entry can be checked by
    // position. Its value is the text 45, matching the default pacing minimum.
    EXPECT_EQ(config[0], (std::pair<std::string, std::string>{"interstitial_min_play_seconds", "45"}));
    auto init = publisher().Named("Initialize");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0]["kind"], "ads");
    EXPECT_EQ(init[0]["args"]["mode"], "instant");
    EXPECT_EQ(publisher().Named("RemoteConfigUpdated")[0]["values"]["interstitial_min_play_seconds"], "45");
}

TEST_F(AdsSdkTest, PrivacyDialogStoresTheChoiceAsTheConsentState) {
    auto prompts = std::make_shared<sdk::RecordingPublisherPrompts>(publisher().Sink());
    auto& ads = UseAds(AdsMode::Instant, {.prompts = prompts});
    std::vector<std::string> popups;
    ads.OnPopupShown.Add([&] { popups.push_back("shown"); });
    ads.OnPopupClosed.Add([&] { popups.push_back("closed"); });
    ads.Initialize();
    ads.ShowPrivacyDialog();
    ads.ShowPrivacyDialog(); // already open: ignored
    ASSERT_NE(sdk::PrivacyDialog::Current(), nullptr);
    RunSeconds(0.3); // pops in
    TapOn(sdk::PrivacyDialog::Current()->declineButton());
    EXPECT_EQ(prompts->GetConsentState(), sdk::ConsentState::Declined);
    EXPECT_EQ(sdk::PrivacyDialog::Current(), nullptr);
    EXPECT_EQ(popups, (std::vector<std::string>{"shown", "closed"}));
    auto results = publisher().Named("PrivacyDialogResult");
    // The refused second call is recorded at once, while the first dialog is still open, so its
    // record comes before the answer.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]["args"]["reason"], "already-open");
    EXPECT_EQ(results[1]["args"]["consent"], "Declined");
}

TEST_F(AdsSdkTest, AskingForConsentAtLaunchOnlyWhileNoChoiceIsKnown) {
    auto prompts = std::make_shared<sdk::RecordingPublisherPrompts>(publisher().Sink(), sdk::ConsentState::Accepted);
    UseAds(AdsMode::Instant, {.prompts = prompts, .askConsentAtLaunch = true}).Initialize();
    EXPECT_EQ(sdk::PrivacyDialog::Current(), nullptr);
    prompts->SetConsentState(sdk::ConsentState::Unknown);
    // Initialize does its work once per instance, so the second case needs a new ads object. It
    // shares the prompts object, where the state was just set to Unknown.
    UseAds(AdsMode::Instant, {.prompts = prompts, .askConsentAtLaunch = true}).Initialize();
    EXPECT_NE(sdk::PrivacyDialog::Current(), nullptr);
}

TEST(AdsSdkFileTest, BothHalvesWriteOnePublisherLogInCallOrder) {
    sdk_test::ScratchDir dir;
    eng::Engine::Init({});
    Tessary::Services::OutsideServices::UsePublisherSdk(dir.Path(), AdsMode::Instant);
    auto& ads = Tessary::Services::OutsideServices::Ads();
    ads.Initialize();
    Tessary::Services::OutsideServices::Publisher().MissionStarted(2, {{"missionType", "level"}});
    // 46 s of frames at 60 per second, one second over the pacing minimum; the mission start above
    // supplies the stage.
    eng::Engine::RunFrames(46 * 60);
    ads.ShowInterstitial("postLevelWin", [] {});
    bool paid = false;
    ads.ShowRewardedVideo("DoubleCoins", [&](bool r) { paid = r; });
    EXPECT_TRUE(paid);
    Tessary::Services::OutsideServices::UseRecordingFakes(); // closes the file
    eng::Engine::Shutdown();

    std::vector<std::string> names;
    std::string interstitial;
    for (const auto& line : sdk_test::ReadJsonLines(dir.Path() / sdk::kPublisherLogName)) {
        EXPECT_TRUE(line.contains("time"));
        names.push_back(line["name"]);
        if (line["name"] == "InterstitialResult") interstitial = line["args"].dump();
    }
    // In this mode the loads finish inside Initialize, which is why the readiness events stand
    // before MissionStarted. Only this prefix and the final record have a fixed place; what comes
    // between them is left free.
    const std::vector<std::string> head = {"Initialize", "NewSession", "RemoteConfigUpdated", "ShouldAskForIDFA",
                                           "PromotionReadinessChanged", "ConsentModeReady", "RewardedVideoReadinessChanged", "InterstitialReadinessChanged",
                                           "BannersReady", "MissionStarted", "ShowInterstitial"};
    ASSERT_GE(names.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(head.size())), head);
    // The level start reached the pacing through the tap: the interstitial was shown.
    EXPECT_EQ(interstitial, R"({"location":"postLevelWin","shown":true,"reason":"completed"})");
    EXPECT_EQ(names.back(), "RewardedVideoResult");
}

} // namespace
