/*
 * Keeps a rewarded-video button in step with the ads SDK between OnEnable and OnDisable.
 */
#include "services/ads/rv_status.h"

#include "engine/ui/ui.h"
#include "services/outside_services.h"

namespace Tessary::HyperCasual {

void RVStatus::OnEnable() {
    std::shared_ptr<sdk::IAdsSdk> ads = Services::OutsideServices::AdsShared();
    if (!ads) return;
    // The callback holds a raw this, so OnDisable must remove it before the component goes away.
    subscription_ = ads->OnRewardedVideoReadinessChanged.Add([this](bool ready) { SetRewardedButtonState(ready); });
    subscribed_ = ads;
    // The event only reports changes, so the present state is read once here.
    SetRewardedButtonState(ads->IsRewardedVideoReady());
}

void RVStatus::OnDisable() {
    // The SDK may have been swapped (tests); remove from the one subscribed to.
    if (auto ads = subscribed_.lock()) ads->OnRewardedVideoReadinessChanged.Remove(subscription_);
    subscribed_.reset();
    subscription_ = 0;
}

void RVStatus::SetRewardedButtonState(bool isRvReady) {
    if (auto* image = GetComponent<eng::ui::Image>()) {
        // The colour is saved before the first overwrite; later, grey could be taken for the ready
        // colour.
        if (!colorKnown_) {
            readyColor_ = image->color;
            colorKnown_ = true;
        }
        image->color = isRvReady ? readyColor_ : kNotReadyColor;
    }
    if (auto* button = GetComponent<eng::ui::Button>()) button->SetInteractable(isRvReady);
}

} // namespace Tessary::HyperCasual
