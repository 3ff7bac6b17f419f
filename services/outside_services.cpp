/*
 * Holds the process-wide set of outside SDK objects and lets the app or a test replace them at run
 * time. Callers reach the current object through a getter, while the Use functions store a new one
 * in the same slot. The two bulk setups build a publisher family whose parts share one log or
 * sink, then put the parts in their slots.
 */
#include "services/outside_services.h"

namespace Tessary::Services {

namespace {
struct Registry {
    std::shared_ptr<sdk::IPublisherAnalytics> publisher = std::make_shared<sdk::RecordingPublisherAnalytics>();
    std::shared_ptr<sdk::IAnalyticsPackage> analytics = std::make_shared<sdk::RecordingAnalyticsPackage>();
    std::shared_ptr<sdk::ICrashClient> crash = std::make_shared<sdk::RecordingCrashClient>();
    std::shared_ptr<sdk::IPublisherPrompts> prompts = std::make_shared<sdk::RecordingPublisherPrompts>();
    std::shared_ptr<sdk::IAdsSdk> ads = std::make_shared<sdk::RecordingAdsSdk>();
};
// Built on the first call, so code running during static initialisation of another source file
// still finds filled slots.
Registry& R() {
    static Registry r;
    return r;
}
} // namespace

// The getters dereference the slot, so it must not hold null. The reference does not keep the
// object alive: fetch it again after a swap instead of storing it.
sdk::IPublisherAnalytics& OutsideServices::Publisher() { return *R().publisher; }
sdk::IAnalyticsPackage& OutsideServices::Analytics() { return *R().analytics; }
sdk::ICrashClient& OutsideServices::Crash() { return *R().crash; }
sdk::IPublisherPrompts& OutsideServices::Prompts() { return *R().prompts; }
sdk::IAdsSdk& OutsideServices::Ads() { return *R().ads; }
std::shared_ptr<sdk::IAdsSdk> OutsideServices::AdsShared() { return R().ads; }

void OutsideServices::UsePublisher(std::shared_ptr<sdk::IPublisherAnalytics> p) { R().publisher = std::move(p); }
void OutsideServices::UseAnalytics(std::shared_ptr<sdk::IAnalyticsPackage> a) { R().analytics = std::move(a); }
void OutsideServices::UseCrash(std::shared_ptr<sdk::ICrashClient> c) { R().crash = std::move(c); }
void OutsideServices::UsePrompts(std::shared_ptr<sdk::IPublisherPrompts> p) { R().prompts = std::move(p); }
void OutsideServices::UseAds(std::shared_ptr<sdk::IAdsSdk> a) { R().ads = std::move(a); }

// The analytics-package and crash slots keep whatever they held.
void OutsideServices::UsePublisherSdk(const std::filesystem::path& dataDir, sdk::AdsMode mode) {
    auto log = sdk::OpenPublisherLog(dataDir);
    auto prompts = std::make_shared<sdk::PublisherPrompts>(log);
    prompts->PersistConsentIn(dataDir / "consent.state");
    auto ads = std::make_shared<sdk::AdsSdk>(log, sdk::AdsSdkOptions{.mode = mode, .prompts = prompts});
    // The tap needs both log and ads, so the analytics half is built last, before ads is moved
    // into its slot.
    R().publisher = std::make_shared<sdk::PublisherAnalytics>(sdk::MakeAnalyticsTap(log, ads));
    R().prompts = std::move(prompts);
    R().ads = std::move(ads);
}

void OutsideServices::UseRecordingFakes() {
    auto publisher = std::make_shared<sdk::RecordingPublisherAnalytics>();
    // Taking the sink from the publisher fake puts prompt and ad records in one sequence with its
    // events.
    auto prompts = std::make_shared<sdk::RecordingPublisherPrompts>(publisher->Sink());
    // Ads over the same sink, finishing at once; the analytics fake has no tap, so tests
    // that exercise pacing report stages with OnGameProgress.
    R().ads = std::make_shared<sdk::RecordingAdsSdk>(
        publisher->Sink(), sdk::AdsSdkOptions{.mode = sdk::AdsMode::Instant, .prompts = prompts});
    R().prompts = std::move(prompts);
    R().publisher = std::move(publisher);
    R().analytics = std::make_shared<sdk::RecordingAnalyticsPackage>();
    R().crash = std::make_shared<sdk::RecordingCrashClient>();
}

} // namespace Tessary::Services
