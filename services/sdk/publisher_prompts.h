// The publisher SDK's prompts half: the store-rating pop-up, the rate button's store
// action, the player's consent state and the privacy-settings dialog.
//
// Index
//   ConsentState, ConsentStateName   what the player answered to the consent request
//   IPublisherPrompts                the calls the game makes (fakeable)
//   PublisherPrompts                 turns every call into one record for an IRecordSink
//   RecordingPublisherPrompts        the fake: keeps the records in memory
//
// Records follow the shared shape of publisher_sdk.h:
//   ShowRatingPopup, RateButtonAction -> kind "rating", no args
//   ShowPrivacySettings               -> kind "consent", no args
//   SetConsentState                   -> kind "consent", args {"state": <name>}
// Reading the consent state is a query and leaves no record.
//
// The pop-up and the dialog are recorded only: their in-game look comes later. There is
// no store on this platform, so the rate button's action is a record too.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "services/sdk/record_sink.h"

namespace sdk {

// The two values 1 and 2 record a choice the player made; the others do not.
enum class ConsentState : int { Unknown = 0, Accepted = 1, Declined = 2, NotApplicable = 3 };

// "Unknown", "Accepted", "Declined", "NotApplicable"; the decimal value for anything else.
std::string ConsentStateName(ConsentState state);

class IPublisherPrompts {
public:
    virtual ~IPublisherPrompts() = default;

    // Shows the store-rating pop-up. The game limits how often it asks, not the SDK.
    virtual void ShowRatingPopup() = 0;
    // The "rate us" button's action: leads to the store page.
    virtual void RateButtonAction() = 0;
    // The player's current consent answer.
    virtual ConsentState GetConsentState() const = 0;
    // Records a new consent answer (the SDK's own consent flow calls it).
    virtual void SetConsentState(ConsentState state) = 0;
    // Shows the dialog where the player reviews the consent answer.
    virtual void ShowPrivacySettings() = 0;
};

// One record per call (shape in the header comment), handed to a sink. Thread-safe.
class PublisherPrompts : public IPublisherPrompts {
public:
    // log receives every record; usually the shared OpenPublisherLog writer.
    explicit PublisherPrompts(std::shared_ptr<IRecordSink> log, ConsentState initial = ConsentState::Unknown);

    void ShowRatingPopup() override;
    void RateButtonAction() override;
    ConsentState GetConsentState() const override;
    void SetConsentState(ConsentState state) override;
    void ShowPrivacySettings() override;

    // Keeps the player's consent answer in stateFile (the SDK's own storage), loading it now:
    // an answer must survive the next launch. Empty path: memory only.
    void PersistConsentIn(std::filesystem::path stateFile);

private:
    std::shared_ptr<IRecordSink> log_;
    mutable std::mutex mutex_;
    ConsentState consent_ = ConsentState::Unknown;
    std::filesystem::path stateFile_;
};

// The fake: a PublisherPrompts over its own RecordingSink (or one shared with the other fakes).
class RecordingPublisherPrompts final : public PublisherPrompts {
public:
    explicit RecordingPublisherPrompts(
        std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>(),
        ConsentState initial = ConsentState::Unknown)
        : PublisherPrompts(sink, initial), sink_(std::move(sink)) {}
    // Every record of the sink so far, in call order (the other halves' too when shared).
    std::vector<Record> Records() const { return sink_->Records(); }
    // The records named name, in call order.
    std::vector<Record> Named(std::string_view name) const { return sink_->Named(name); }
    const std::shared_ptr<RecordingSink>& Sink() const { return sink_; }

private:
    std::shared_ptr<RecordingSink> sink_;
};

} // namespace sdk
