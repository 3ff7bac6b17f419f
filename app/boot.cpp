#include "app/boot.h"

#include <cstdio>

#include "content/scenes.h"
#include "game/data/data.h"
#include "template/data/content_table.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "services/analytics/analytics_handler.h"
#include "services/outside_services.h"
#include "services/sdk/analytics_package.h"
#include "services/sdk/crash_client.h"
#include "services/sdk/ads_sdk.h"
#include "services/sdk/publisher_sdk.h"

namespace glacimel {

std::string ResolveDataDir(const Options& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    eng::Application::SetPersistentDataPath("");
    return eng::Application::persistentDataPath();
}

Session::Session(const Options& options) {
    dataDir_ = ResolveDataDir(options);
    error_ = eng::PrepareDataDir(dataDir_);
    if (!error_.empty()) return;
    // Two games on one directory would each save over the other's progress.
    switch (std::string why; lock_.Lock(dataDir_, &why)) {
    case eng::DataDirLock::Result::Locked: break;
    case eng::DataDirLock::Result::HeldElsewhere:
        error_ = "the game is already running with the data directory " + dataDir_;
        return;
    case eng::DataDirLock::Result::Failed: error_ = "data directory " + dataDir_ + ": " + why; return;
    }

    // Content first: a broken table stops the start with the file and the fault named.
    try {
        Tessary::HyperCasual::Glacimel::Data::ValidateAll();
    } catch (const std::exception& e) {
        error_ = std::string("content: ") + e.what();
        return;
    }

    // The crash client goes first so that anything after it is covered.
    crash_ = std::make_unique<sdk::CrashClient>();
    if (!crash_->Install(dataDir_)) eng::Debug::LogWarning("crash reporting could not be installed in " + dataDir_);
    std::shared_ptr<sdk::ICrashClient> crashShared(crash_.get(), [](sdk::ICrashClient*) {});
    Tessary::Services::OutsideServices::UseCrash(crashShared);

    auto opened = eng::SqlitePrefsStore::Open(dataDir_);
    if (!opened) {
        error_ = "cannot open the save store in " + dataDir_ + ": " + opened.error;
        return;
    }
    if (!opened.movedAside.empty())
        std::fprintf(stderr, "glacimel: the save store was unreadable and was moved to %s; starting fresh\n",
                     opened.movedAside.c_str());
    eng::PlayerPrefs::Use(std::move(opened.store));

    Tessary::Services::OutsideServices::UseAnalytics(std::make_shared<sdk::JsonlAnalyticsPackage>(dataDir_));
    // One publisher.jsonl for every half of the publisher SDK (analytics, prompts, ads).
    Tessary::Services::OutsideServices::UsePublisherSdk(dataDir_, sdk::ParseAdsMode(options.ads).value_or(sdk::AdsMode::Ready));

    eng::EngineConfig config;
    config.fixedTime = options.mode == RunMode::Headless && !options.realtime;
    config.seed = options.seedGiven ? options.seed : static_cast<uint64_t>(::time(nullptr));
    eng::Engine::Init(config);
    eng::Application::SetPersistentDataPath(dataDir_);
    Tessary::Content::RegisterScenes();
}

void Session::Start() {
    // The analytics manager's set-up is a 150 ms timer. Made before the shell scene is built
    // (a build holds every Awake back to its end), it runs out behind the build instead of
    // after the login; the shell's login routine then finds it made.
    Tessary::Analytics::AnalyticsHandler::Validate();
    eng::SceneManager::LoadScene(0, eng::LoadSceneMode::Single);
}

Session::~Session() {
    if (eng::Engine::initialized()) eng::Engine::Shutdown();
    // Closing the store folds its log in; it closes before the crash client goes, so a
    // crash while closing is reported.
    eng::PlayerPrefs::Use(nullptr);
    Tessary::Services::OutsideServices::UseRecordingFakes();
    if (crash_) crash_->Uninstall();
}

} // namespace glacimel
