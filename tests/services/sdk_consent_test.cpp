/*
 * Checks that a consent answer written to a state file is read back by a new prompts object, and
 * that an unreadable file counts as no answer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/sdk/publisher_prompts.h"
#include "services/sdk/record_sink.h"

namespace fs = std::filesystem;

TEST(SdkConsent, TheAnswerSurvivesTheNextLaunchAndJunkIsIgnored) {
    // The process id keeps test runs going on side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("glacimel-consent-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "consent.state";
    {
        sdk::PublisherPrompts first(std::make_shared<sdk::RecordingSink>());
        first.PersistConsentIn(file);
        EXPECT_EQ(first.GetConsentState(), sdk::ConsentState::Unknown);
        first.SetConsentState(sdk::ConsentState::Declined);
    }
    sdk::PublisherPrompts second(std::make_shared<sdk::RecordingSink>());
    second.PersistConsentIn(file);
    EXPECT_EQ(second.GetConsentState(), sdk::ConsentState::Declined);

    // The temporary stream replaces the old content and closes at the end of this statement,
    // before the file is read.
    std::ofstream(file) << "garbage";
    sdk::PublisherPrompts third(std::make_shared<sdk::RecordingSink>());
    third.PersistConsentIn(file);
    EXPECT_EQ(third.GetConsentState(), sdk::ConsentState::Unknown);
    fs::remove_all(dir);
}
