// RVStatus: on a rewarded-video button, greys it out and disables it while the publisher
// SDK has no video ready, following the SDK's readiness event while enabled.
#pragma once

#include <memory>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace sdk {
class IAdsSdk;
}

namespace Tessary::HyperCasual {

class RVStatus : public eng::Behaviour {
public:
    // The engine's grey, shown while no video is ready.
    static constexpr eng::Color kNotReadyColor{0.5f, 0.5f, 0.5f, 1.0f};

    // The image gets its first-seen colour when ready, grey otherwise; the button (if
    // any) is interactable exactly when ready.
    void SetRewardedButtonState(bool isRvReady);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::weak_ptr<sdk::IAdsSdk> subscribed_; // the SDK whose event we listen to
    int subscription_ = 0;
    bool colorKnown_ = false;
    eng::Color readyColor_ = eng::Color::White();
};

} // namespace Tessary::HyperCasual
