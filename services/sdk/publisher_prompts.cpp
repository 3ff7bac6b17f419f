/*
 * Turns each prompt or consent call into one record for the sink, and guards the current consent
 * answer with a mutex. PersistConsentIn lets a saved answer replace the one in memory, and from
 * then on SetConsentState also writes each answer to that file. An answer set before
 * PersistConsentIn is not written out by it.
 */
#include "services/sdk/publisher_prompts.h"

#include <fstream>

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
    // Reached only by a value outside the enum: 7 cast to ConsentState gives "7".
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

void PublisherPrompts::PersistConsentIn(std::filesystem::path stateFile) {
    std::lock_guard lock(mutex_);
    stateFile_ = std::move(stateFile);
    // A missing or empty file fails the read below, so consent_ keeps the value it had. A stored 3
    // loads NotApplicable, while 4 is out of range.
    std::ifstream in(stateFile_);
    int value = -1;
    // Anything but a known state's number is ignored: the question is asked again.
    if (in >> value && value >= static_cast<int>(ConsentState::Unknown) && value <= static_cast<int>(ConsentState::NotApplicable))
        consent_ = static_cast<ConsentState>(value);
}

void PublisherPrompts::SetConsentState(ConsentState state) {
    {
        // Held through the file write, so memory and file take concurrent answers in the same
        // order. The block ends before Emit, so the sink runs without this mutex.
        std::lock_guard lock(mutex_);
        consent_ = state;
        if (!stateFile_.empty()) {
            // Written beside, then renamed over: a crash never leaves half a file.
            const std::filesystem::path tmp = stateFile_.string() + ".tmp";
            std::ofstream out(tmp, std::ios::trunc);
            out << static_cast<int>(state) << "\n";
            // Closing flushes, and a failed flush marks the stream as failed. Testing out
            // afterwards therefore covers the whole write, and a failure leaves the old state file
            // in place.
            out.close();
            std::error_code ec;
            if (out) std::filesystem::rename(tmp, stateFile_, ec);
        }
    }
    log_->Emit(MakePublisherRecord("consent", "SetConsentState", std::nullopt,
                                   {{"state", ConsentStateName(state)}}, nullptr));
}

void PublisherPrompts::ShowPrivacySettings() {
    log_->Emit(MakePublisherRecord("consent", "ShowPrivacySettings", std::nullopt, nullptr, nullptr));
}

} // namespace sdk
