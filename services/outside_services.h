// The outside SDKs the game talks to, chosen once by the app (real ones writing into the
// data directory) or by a test (recording fakes). Defaults are recording fakes, so code
// that runs before the app chose still works.
#pragma once

#include <filesystem>
#include <memory>

#include "services/sdk/ads_sdk.h"
#include "services/sdk/analytics_package.h"
#include "services/sdk/crash_client.h"
#include "services/sdk/publisher_prompts.h"
#include "services/sdk/publisher_sdk.h"

namespace Tessary::Services {

struct OutsideServices {
    static sdk::IPublisherAnalytics& Publisher();
    static sdk::IAnalyticsPackage& Analytics();
    static sdk::ICrashClient& Crash();
    // The publisher SDK's rating pop-up and consent half.
    static sdk::IPublisherPrompts& Prompts();
    // The publisher SDK's ads half; AdsShared for holders that must outlive a swap.
    static sdk::IAdsSdk& Ads();
    static std::shared_ptr<sdk::IAdsSdk> AdsShared();

    static void UsePublisher(std::shared_ptr<sdk::IPublisherAnalytics> publisher);
    static void UseAnalytics(std::shared_ptr<sdk::IAnalyticsPackage> analytics);
    static void UseCrash(std::shared_ptr<sdk::ICrashClient> crash);
    static void UsePrompts(std::shared_ptr<sdk::IPublisherPrompts> prompts);
    static void UseAds(std::shared_ptr<sdk::IAdsSdk> ads);
    // The real publisher SDK of a run: analytics, prompts and ads halves on one
    // <dataDir>/publisher.jsonl, ads in mode, the analytics half tapped for ad pacing.
    static void UsePublisherSdk(const std::filesystem::path& dataDir, sdk::AdsMode mode);
    // Fresh recording fakes for all (the publisher's two halves share one sink); read
    // them back with the getters.
    static void UseRecordingFakes();
};

} // namespace Tessary::Services
