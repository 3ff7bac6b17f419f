// The publisher SDK's ads events and pause-music requests as crash-report breadcrumbs,
// through CrashReportController's OnSdk... methods (nothing while there is no controller).
#pragma once

#include <memory>

namespace sdk {
class IAdsSdk;
}

namespace Tessary::HyperCasual {

// Holds the subscriptions to one SDK; Unbind (or destruction) removes them.
class SdkBreadcrumbs {
public:
    SdkBreadcrumbs() = default;
    ~SdkBreadcrumbs() { Unbind(); }
    SdkBreadcrumbs(const SdkBreadcrumbs&) = delete;
    SdkBreadcrumbs& operator=(const SdkBreadcrumbs&) = delete;

    // Subscribes to ads' events and to the pause-music requests (after an Unbind).
    void Bind(std::shared_ptr<sdk::IAdsSdk> ads);
    void Unbind();
    bool bound() const { return ads_ != nullptr; }

private:
    std::shared_ptr<sdk::IAdsSdk> ads_;
    int ids_[14] = {};
    int musicId_ = 0;
};

} // namespace Tessary::HyperCasual
