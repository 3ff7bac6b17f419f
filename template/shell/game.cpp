/*
 * Carries the shell from launch to its ready state and reports how levels begin and end. Start-up
 * is a chain of callbacks: Start connects the user system, the connection leads to a login, and
 * LoginRoutine waits for analytics before it calls OnVersionChange, if needed, and OnInit. The
 * later links test _isQuitting, so a quit stops the chain. From then on StartGame is paired with
 * GameOver or GameCancel, and _skipThisLvlUp decides in all three whether the level counts as an
 * ordinary or a special one.
 */
#include "template/shell/game.h"

#include "engine/prefs/prefs.h"
#include "foundation/user_system/user_system.h"
#include "game/data/customer_names.h"
#include "game/flow.h"
#include "game/order_manager.h"
#include "services/analytics/analytics_handler.h"
#include "services/analytics/analytics_manager.h"
#include "services/crash/crash_report_controller.h"
#include "services/outside_services.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual {

using Glacimel::Flow;
using Glacimel::OrderManager;
namespace US = Tessary::UserSystem;

namespace {

CrashReportController::Params AsText(const Game::Params& params) {
    CrashReportController::Params out;
    for (auto it = params.begin(); it != params.end(); ++it)
        out[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
    return out;
}

} // namespace

std::string Game::Name() { return eng::Application::productName(); }
std::string Game::Version() { return eng::Application::version(); }

int Game::SpecialLevelIdTrack() { return eng::PlayerPrefs::GetInt("SpecialLevelIdTrack", 1); }
void Game::SetSpecialLevelIdTrack(int value) { eng::PlayerPrefs::SetInt("SpecialLevelIdTrack", value); }

bool Game::IsBonus() { return OrderManager::Prefab && Glacimel::IsBonusCustomer(OrderManager::Prefab.name()); }

void Game::Awake() {
    if (instance_ && instance_.get() != this) {
        // Start tests enabled(), so switching the duplicate off keeps it from opening a second
        // connection should Start still reach it.
        SetEnabled(false);
        eng::Object::Destroy(gameObject());
        return;
    }
    instance_ = this;
}

void Game::Start() {
    if (!enabled()) return;
    US::UserProvider::UsePlayerPrefs();
    eng::Ref<Game> self(this);
    // Subscribed before Connect, so a connection that is ready at once is not missed.
    US::Connection::AddOnReady([self] {
        if (self) self->_OnConnectionReady();
    });
    US::Connection::Connect();
    // The analytics manager's set-up waits 150 ms. Made now, that wait runs beside the
    // user system's 100 ms instead of after it (the login routine then finds it made).
    Analytics::AnalyticsHandler::Validate();
}

void Game::_OnConnectionReady() {
    if (_isQuitting) return;
    if (US::User::IsLoggedIn()) {
        _OnLogin();
        return;
    }
    eng::Ref<Game> self(this);
    // The same order as in Start: the listener is in place before registering can raise the login
    // event.
    loginSubscription_ = US::Events::AddOnLogin([self] {
        if (self) self->_OnLogin();
    });
    US::Register::PlayerPrefs();
}

void Game::_OnLogin() {
    if (_isQuitting) return;
    // Only one copy runs: the routine unsubscribes before it waits.
    if (loginSubscription_) {
        // Zero stands for no subscription. A direct call from _OnConnectionReady has none and
        // passes on to the routine as long as inited_ is false.
        US::Events::RemoveOnLogin(loginSubscription_);
        loginSubscription_ = 0;
    } else if (inited_) {
        return;
    }
    StartCoroutine(LoginRoutine(eng::Ref<Game>(this)));
}

// Static, with a handle in place of this, because the component can be destroyed while the routine
// is suspended; the handle is tested again after the wait.
eng::Coroutine Game::LoginRoutine(eng::Ref<Game> self) {
    try {
        if (!self || self->_isQuitting) co_return;
        Analytics::AnalyticsHandler::Validate();
        while (!Analytics::Instance::WasInitialized() && self && !self->_isQuitting) co_await eng::NextFrame{};
        // The loop also ends on a quit or a destroyed component, so its end alone does not mean
        // analytics is ready.
        if (!self || self->_isQuitting) co_return;
        const std::string stored = GameData::Version();
        // Comes before OnInit, so an override can adapt saved data before the screens are set up.
        if (stored != Version()) self->OnVersionChange(stored);
        self->OnInit();
    } catch (const std::exception& e) {
        // An exception from either hook is logged and ends the routine. inited_ is then true only
        // if Game::OnInit had reached its last line.
        eng::Debug::LogException(e.what());
    }
}

void Game::OnVersionChange(const std::string& /*oldVersion*/) { GameData::ChangeVersion(Version()); }

void Game::OnInit() {
    AnalyticsManager::Loaded();
    inited_ = true;
}

void Game::OnApplicationQuit() {
    AnalyticsManager::Quit();
    _isQuitting = true;
}

void Game::SendSpecial(const std::string& event, const Params& params, const std::string& breadcrumb) {
    Services::OutsideServices::Publisher().LogEvent(AnalyticsManager::kTargets, event, params, false, false);
    CrashReportController::Send(breadcrumb, AsText(params));
}

void Game::StartGame() {
    if (!_skipThisLvlUp) {
        AnalyticsManager::LevelStarted();
    } else if (Analytics::AnalyticsHandler::IsOn()) {
        // _Get also records specialLevelName, which the completion event in GameOver uses later.
        SendSpecial("specialLevelStarted", _Get(), "Game:: StartGame: specialLevelStarted");
    }
    inGame_ = true;
}

void Game::GameOver(bool win) {
    const std::string games = TaskKeyName(TaskKeys::Games);
    // The saturating add holds a counter at the largest int instead of letting it wrap to a
    // negative number.
    Challenges::SetDataValue(games, eng::SaturatingAdd(Challenges::GetDataValue(games), 1));
    const std::string outcome = TaskKeyName(win ? TaskKeys::Wins : TaskKeys::Loses);
    Challenges::SetDataValue(outcome, eng::SaturatingAdd(Challenges::GetDataValue(outcome), 1));

    if (win) {
        if (!_skipThisLvlUp) {
            AnalyticsManager::LevelCompleted();
            // Raised after the completion is reported, so the report is made while the saved level
            // is still the one played.
            GameData::LevelUp();
        } else {
            if (Analytics::AnalyticsHandler::IsOn()) {
                // Built directly: the name is the one recorded when the level started.
                Params p = Params::object();
                p["lastMissionID"] = Flow::AnalyticsLevel();
                p["specialLevelID"] = SpecialLevelIdTrack();
                p["specialLevelName"] = specialLevelName;
                SendSpecial("specialLevelCompleted", p, "Game:: GameOver: specialLevelCompleted");
            }
            // The event goes out before the step: with 1 stored it carries 1, and the next special
            // level gets 2.
            SetSpecialLevelIdTrack(SpecialLevelIdTrack() + 1);
        }
    } else {
        if (!_skipThisLvlUp) {
            AnalyticsManager::LevelFailed();
        } else {
            if (Analytics::AnalyticsHandler::IsOn())
                SendSpecial("specialLevelFailed", _Get(), "Game:: GameOver: specialLevelFailed");
            // A lost special level uses up its number too, though it does not raise the player's
            // level.
            SetSpecialLevelIdTrack(SpecialLevelIdTrack() + 1);
        }
    }
    // Cleared only after the branches above have read it; the next level is ordinary unless the
    // flag is set again.
    _skipThisLvlUp = false;
    inGame_ = false;
}

void Game::GameCancel() {
    if (_skipThisLvlUp) {
        // A cancelled special level sends no event and keeps its running number, so the next one
        // reuses it. The games, wins and losses counters stay as they are too.
        _skipThisLvlUp = false;
    } else {
        AnalyticsManager::LevelCanceled();
    }
    inGame_ = false;
}

Game::Params Game::_GetVIP() {
    specialLevelName = OrderManager::Prefab ? OrderManager::Prefab.name() : std::string();
    Params p = Params::object();
    p["lastMissionID"] = Flow::AnalyticsLevel();
    p["specialLevelID"] = SpecialLevelIdTrack();
    p["specialLevelName"] = specialLevelName;
    return p;
}

Game::Params Game::_GetBonus() {
    specialLevelName = "Bonus";
    Params p = Params::object();
    p["lastMissionID"] = Flow::AnalyticsLevel();
    // A bonus has this fixed id here; it does not read the running number.
    p["specialLevelID"] = 2;
    p["specialLevelName"] = "Bonus";
    return p;
}

Game::Params Game::_Get() { return IsBonus() ? _GetBonus() : _GetVIP(); }

} // namespace Tessary::HyperCasual
