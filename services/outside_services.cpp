#include "services/outside_services.h"

namespace Tessary::Services {

namespace {
struct Registry {
    std::shared_ptr<sdk::IPublisherAnalytics> publisher = std::make_shared<sdk::RecordingPublisherAnalytics>();
    std::shared_ptr<sdk::IAnalyticsPackage> analytics = std::make_shared<sdk::RecordingAnalyticsPackage>();
    std::shared_ptr<sdk::ICrashClient> crash = std::make_shared<sdk::RecordingCrashClient>();
    std::shared_ptr<sdk::IPublisherPrompts> prompts = std::make_shared<sdk::RecordingPublisherPrompts>();
};
Registry& R() {
    static Registry r;
    return r;
}
} // namespace

sdk::IPublisherAnalytics& OutsideServices::Publisher() { return *R().publisher; }
sdk::IAnalyticsPackage& OutsideServices::Analytics() { return *R().analytics; }
sdk::ICrashClient& OutsideServices::Crash() { return *R().crash; }
sdk::IPublisherPrompts& OutsideServices::Prompts() { return *R().prompts; }

void OutsideServices::UsePublisher(std::shared_ptr<sdk::IPublisherAnalytics> p) { R().publisher = std::move(p); }
void OutsideServices::UseAnalytics(std::shared_ptr<sdk::IAnalyticsPackage> a) { R().analytics = std::move(a); }
void OutsideServices::UseCrash(std::shared_ptr<sdk::ICrashClient> c) { R().crash = std::move(c); }
void OutsideServices::UsePrompts(std::shared_ptr<sdk::IPublisherPrompts> p) { R().prompts = std::move(p); }

void OutsideServices::UseRecordingFakes() {
    auto publisher = std::make_shared<sdk::RecordingPublisherAnalytics>();
    R().prompts = std::make_shared<sdk::RecordingPublisherPrompts>(publisher->Sink());
    R().publisher = std::move(publisher);
    R().analytics = std::make_shared<sdk::RecordingAnalyticsPackage>();
    R().crash = std::make_shared<sdk::RecordingCrashClient>();
}

} // namespace Tessary::Services
