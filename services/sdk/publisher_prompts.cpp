#include "services/sdk/publisher_prompts.h"

#include <cassert>
#include <optional>
#include <string>

#include "services/sdk/publisher_sdk.h"

namespace sdk {

std::string ConsentStateName(ConsentState state) {
    switch (state) {
    case ConsentState::Unknown:
        return "Unknown";
    case ConsentState::Accepted:
        return "Accepted";
    case ConsentState::Declined:
        return "Declined";
    case ConsentState::NotApplicable:
        return "NotApplicable";
    }
    return std::to_string(static_cast<int>(state));
}

PublisherPrompts::PublisherPrompts(std::shared_ptr<IRecordSink> log, ConsentState initial)
    : log_(std::move(log)), consent_(initial) {
    assert(log_ && "PublisherPrompts needs a log");
}

void PublisherPrompts::ShowRatingPopup() {
    log_->Emit(MakePublisherRecord("rating", "ShowRatingPopup", std::nullopt, nullptr, nullptr));
}

void PublisherPrompts::RateButtonAction() {
    log_->Emit(MakePublisherRecord("rating", "RateButtonAction", std::nullopt, nullptr, nullptr));
}

ConsentState PublisherPrompts::GetConsentState() const {
    std::lock_guard lock(mutex_);
    return consent_;
}

void PublisherPrompts::SetConsentState(ConsentState state) {
    {
        std::lock_guard lock(mutex_);
        consent_ = state;
    }
    log_->Emit(MakePublisherRecord("consent", "SetConsentState", std::nullopt,
                                   {{"state", ConsentStateName(state)}}, nullptr));
}

void PublisherPrompts::ShowPrivacySettings() {
    log_->Emit(MakePublisherRecord("consent", "ShowPrivacySettings", std::nullopt, nullptr, nullptr));
}

} // namespace sdk
