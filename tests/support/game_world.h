// A fresh headless world for game tests: memory store, recording SDK fakes, fixed clock,
// and every static of the game reset before and after.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "foundation/user_system/user_system.h"
#include "game/order_manager.h"
#include "services/analytics/analytics_handler.h"
#include "services/analytics/analytics_manager.h"
#include "services/outside_services.h"

namespace testing_support {

inline void ResetGameStatics() {
    Tessary::UserSystem::Instance::ResetForTests();
    Tessary::Analytics::Instance::ResetForTests();
    Tessary::Analytics::AnalyticsHandler::ResetForTests();
    Tessary::HyperCasual::AnalyticsManager::PriorityOnly = false;
    using Tessary::HyperCasual::Glacimel::OrderManager;
    OrderManager::Prefab = eng::PrefabRef();
    OrderManager::LastPrefab.clear();
    OrderManager::Index = -1;
    OrderManager::Gift.clear();
}

// Sound follows the frames as in the app's loop (call after Engine::Init): clips end and
// their voices come free, so a stage's sounds never pile up into "all voices busy".
inline void PumpAudioWithFrames() {
    eng::Engine::AddPhaseHook(eng::FramePhase::EndOfFrame, [] { eng::Audio::Update(eng::Time::unscaledDeltaTime()); });
}

class GameWorld : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerPrefs::Use(std::make_unique<eng::MemoryPrefsStore>());
        Tessary::Services::OutsideServices::UseRecordingFakes();
        ResetGameStatics();
        eng::Clock::Set(kStart);
        eng::Engine::Init({});
        logHook_ = eng::Debug::AddThreadedHook([this](const std::string& m, const std::string&, eng::LogType t) {
            log.push_back(std::string(eng::LogTypeName(t)) + ": " + m);
        });
    }
    void TearDown() override {
        eng::Debug::RemoveHook(logHook_);
        eng::Engine::Shutdown();
        eng::SceneManager::ClearBuildScenes();
        ResetGameStatics();
        eng::Clock::UseSystem();
    }

    sdk::RecordingAnalyticsPackage& analytics() {
        return dynamic_cast<sdk::RecordingAnalyticsPackage&>(Tessary::Services::OutsideServices::Analytics());
    }
    sdk::RecordingPublisherAnalytics& publisher() {
        return dynamic_cast<sdk::RecordingPublisherAnalytics&>(Tessary::Services::OutsideServices::Publisher());
    }
    sdk::RecordingCrashClient& crash() {
        return dynamic_cast<sdk::RecordingCrashClient&>(Tessary::Services::OutsideServices::Crash());
    }
    // Breadcrumb messages with the "Breadcrumb:: [time] " head cut off.
    std::vector<std::string> Crumbs() {
        std::vector<std::string> out;
        for (const auto& b : crash().Breadcrumbs()) {
            auto close = b.message.find("] ");
            out.push_back(close == std::string::npos ? b.message : b.message.substr(close + 2));
        }
        return out;
    }
    bool HasCrumb(const std::string& text) {
        for (const auto& c : Crumbs())
            if (c == text) return true;
        return false;
    }
    bool Logged(const std::string& needle) const {
        for (const auto& l : log)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }

    // 2026-06-15 13:05:09 local time.
    static inline const double kStart = eng::DateTime{2026, 6, 15, 13, 5, 9, 0, 0}.ToEpochSeconds();
    std::vector<std::string> log;

private:
    int logHook_ = 0;
};

} // namespace testing_support
