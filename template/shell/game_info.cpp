/*
 * Steers the player between the main menu, the shop and reward screens, and the levels. Once the
 * base class has finished its start-up, OnInit prepares the screens and opens the menu. Play leads
 * through GoToGame to StartGame, and a level ends through GoToGameOver or GoToCancel, which tidy
 * the screens before the virtual GameOver or GameCancel does the bookkeeping. _pauseTime is a
 * short countdown set around these moves, and the menu actions return early while Paused() holds.
 * Coroutines and callbacks hold a handle to the component and test it before use.
 */
#include "template/shell/game_info.h"

#include <chrono>

#include "engine/input/gamepad.h"
#include "engine/prefs/prefs.h"
#include "game/ui/menu_buttons.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "services/notifications/notifications.h"
#include "services/outside_services.h"
#include "services/audio/audio_clips.h"
#include "template/data/data_files.h"
#include "template/data/records.h"
#include "template/save/save_data.h"
#include "template/screens/screens.h"
#include "template/ui/confirm_ui.h"
#include "template/ui/constant_text.h"
#include "template/ui/currency_ui.h"
#include "template/ui/settings_ui.h"
#include "game/ui/menu_buttons.h"
#include "game/data/customer_names.h"
#include "game/order_manager.h"

namespace Tessary::HyperCasual::Template {

using eng::PlayerPrefs;
using Glacimel::OrderManager;

namespace {
// An unset screen counts as closed, and CloseIf passes over it, so callers need no null tests of
// their own.
template <class T>
bool Open(const eng::Ref<T>& r) {
    return r && r->IsOpen();
}
template <class T>
void CloseIf(const eng::Ref<T>& r) {
    if (r) r->Close();
}
} // namespace

// ---------------------------------------------------------------- init

void GameInfo::OnInit() {
    // The base goes first because it sets inited_, which _OnLogin reads to ignore later logins.
    Game::OnInit();
    _RefreshRewards();
    // The parent is kept, so ShowHeader switches the whole group around the header and not just
    // the header itself.
    if (_header && _header->transform()->parent()) _headerObj = _header->transform()->parent()->gameObject();
    if (_settingsUI) _settingsUI->Init();
    if (_dailyUI) _dailyUI->Init();
    if (_challengesUI) _challengesUI->Init();
    if (_customizeUI) _customizeUI->Init();
    if (_truckCustomizeUI) _truckCustomizeUI->Init();
    CloseIf(_zidaReVadedScreen);
    if (AudioManager::Instance()) AudioManager::Match();
    CloseIf(_confirmUI);
    // Comes after the Init calls, as the menu flow refreshes the customize screens and reads the
    // daily screen's state.
    GoToMainMenu(false);
    ScheduleNotifications();
    if (debug) eng::Debug::Log("GameInfo: Inited " + eng::Application::productName());
}

void GameInfo::ScheduleNotifications() {
    // Every launch replaces the whole schedule; a failing record stops the rest.
    try {
        Notifications::NotificationsManager::CancelAllNotifications();
        const eng::DateTime now = eng::Clock::Now();
        for (const auto& n : DataFiles::Notifications()) {
            // One launch time serves all records, and the offset is added in seconds: 3600 fires
            // an hour after this launch.
            const double fire = now.ToEpochSeconds() + static_cast<double>(n.Time().count());
            Notifications::NotificationsManager::SendNotification(n.Title, n.Message, eng::DateTime::FromEpochSeconds(fire),
                                                                  "icon_small", "icon_large");
        }
    } catch (const std::exception&) {
    }
}

void GameInfo::OnVersionChange(const std::string& oldVersion) {
    Game::OnVersionChange(oldVersion);
    if (debug) eng::Debug::Log("GameInfo: From version " + oldVersion + " to " + Version());
}

void GameInfo::_RefreshRewards() {
    const int level = GameData::Level();
    const auto skipped = LevelRewardData::SkippedRewards();
    for (const auto& r : DataFiles::LevelRewards()) {
        // Catches up on unlocks from levels already passed: at level 5 the rewards of levels 1 to
        // 4 qualify and that of level 5 does not. Rewards marked Special are left out.
        if (r.Level >= level || r.Type != RewardType::Unlock || !r.Special.empty()) continue;
        // Owned items are passed over, which makes it harmless to run this at each return to the
        // menu.
        if (Items::GetItems(r.RewardId) > 0) continue;
        if (std::find(skipped.begin(), skipped.end(), r.RewardId) != skipped.end()) continue;
        Items::AddItems(r.RewardId, 1, "General");
    }
}

// ---------------------------------------------------------------- frame

void GameInfo::Update() {
    // Stops once below zero, so −1 means no countdown. It uses the scaled frame time and stands
    // still while ControllerPause holds the time scale at 0.
    if (_pauseTime >= 0.0f) _pauseTime -= eng::Time::deltaTime();
    // In a level the controller's stick and trigger are the finger; a popup takes the
    // stick back for its buttons.
    eng::VirtualPointer::SetEnabled(InGame() && !Open(_confirmUI));
    // The level state is passed in each frame, so a controller lost in the menu does not stop the
    // game.
    _controllerPause.Update(_confirmUI.get(), InGame());
    // A full-screen ad over the game answers the back key itself.
    if (eng::Input::GetKeyDown(eng::KeyCode::Escape) && !Tessary::Services::OutsideServices::Ads().HoldsBackKey()) _HandleEsc();
    // Unscaled time, so the interval passes even while the game is stopped.
    _badgeCheck -= eng::Time::unscaledDeltaTime();
    if (_badgeCheck <= 0.0f) {
        // Restarted even when the menu is hidden; a check that falls in a level is dropped, not
        // kept for later.
        _badgeCheck = kBadgeCheckSeconds;
        if (_mainMenu && _mainMenu->activeInHierarchy() && !AnyMetaScreenOpen()) _RefreshBadges();
    }
}

// A day or a challenge period can turn while the menu idles, not only between levels.
void GameInfo::_RefreshBadges() {
    if (_dailyUI) _dailyUI->HasNew();
    if (_challengesUI) _challengesUI->Refresh();
}

void GameInfo::_HandleEsc() {
    // One press does one thing, and the order is the rule: the popup first, then the level, then
    // the open screens, and last the question about quitting. A second press while the popup is
    // open therefore cancels it.
    if (Open(_confirmUI)) {
        _confirmUI->Cancel();
        return;
    }
    // Returns in either case, so during a level the back key does not reach the screens below.
    if (InGame()) {
        ConfirmUI::PopupConfig c;
        c.Header = "Leave Game";
        c.Content = "Are you sure you want to leave the session?";
        c.AllowOK = true;
        c.AllowCancel = true;
        eng::Ref<GameInfo> self(this);
        c.OnOK = [self] {
            if (self) self->LeaveGame();
        };
        c.OnCancel = [] { AudioEffects::PlayButtonPress(); };
        if (_confirmUI) _confirmUI->Show(c);
        return;
    }
    if (Open(_resultUI)) _resultUI->Back();
    else if (Open(_rewardUI) || Open(_rewardUIScreen)) {
        // Going back from a reward claims it, so the player does not lose it by leaving.
        if (_rewardUI) _rewardUI->Claim();
    } else if (Open(_challengesUI)) _challengesUI->Close();
    else if (Open(_dailyUI)) _dailyUI->Close();
    else if (Open(_customizeUI)) _customizeUI->Close();
    else if (Open(_truckCustomizeUI)) _truckCustomizeUI->Close();
    else if (Open(_zidaReVadedScreen)) _zidaReVadedScreen->Close();
    else if (Open(_thanksUI)) _thanksUI->Close();
    else if (Open(_settingsUI)) _settingsUI->Close();
    else if (_mainMenu && _mainMenu->activeInHierarchy()) {
        ConfirmUI::PopupConfig c;
        c.Header = "Quit";
        c.Content = "Are you sure you want to quit?";
        c.AllowOK = true;
        c.AllowCancel = true;
        eng::Ref<GameInfo> self(this);
        c.OnOK = [self] {
            if (self) self->Quit();
        };
        if (_confirmUI) _confirmUI->Show(c);
    }
}

// ---------------------------------------------------------------- main menu

void GameInfo::GoToMainMenu(bool skipScene) {
    if (Paused()) return;
    StartCoroutine(_MainMenuFlow(eng::Ref<GameInfo>(this), skipScene));
    _pauseTime = 0.1f;
}

eng::Coroutine GameInfo::_MainMenuFlow(eng::Ref<GameInfo> self, bool skipScene) {
    if (!self) co_return;
    // A caller that passes skipScene goes on without the reward catch-up and the scene wait.
    if (!skipScene) {
        _RefreshRewards();
        co_await self->PrepareScene();
        if (!self) co_return;
    }
    // A level may have started during the wait; going on would lay the menu over it.
    if (self->InGame()) co_return;

    if (self->_customizeUI) self->_customizeUI->Refresh();
    if (self->_truckCustomizeUI) self->_truckCustomizeUI->Refresh();
    if (self->_zidaReVadedScreen) self->_zidaReVadedScreen->Refresh();
    self->_RefreshBadges();
    // CloseMetaScreens closes the currency display on the way into a level and out of it, so the
    // menu has to open it again.
    if (self->_currencyUI) {
        self->_currencyUI->Refresh();
        self->_currencyUI->Open();
    }
    CloseIf(self->_dailyUI);
    CloseIf(self->_resultUI);
    CloseIf(self->_rewardUI);
    CloseIf(self->_rewardUIScreen);
    CloseIf(self->_settingsUI);
    CloseIf(self->_thanksUI);
    if (self->_header) self->_header->Refresh();
    self->ShowHeader(true);
    if (self->_mainMenu) self->_mainMenu->SetActive(true);
    if (self->_menuButtonsSetter) self->_menuButtonsSetter->Refresh();

    enum class Popup { None, Thanks, Truck, Daily };
    Popup popup = Popup::None;
    const int level = GameData::Level();
    const std::string customer = OrderManager::Prefab ? Glacimel::ToLower(OrderManager::Prefab.name()) : std::string();
    // At most one popup per visit, the first match winning. A player at level 6 who has seen none
    // gets the thanks screen, on the next visit the truck and then the daily screen, if it has
    // something new. A "special" customer holds back the last two, but not the thanks screen,
    // which is tested before it.
    if (PlayerPrefs::GetInt("FirstTimeEverRateUs", 0) == 0 && level >= 3) {
        popup = Popup::Thanks;
    } else if (customer.find("special") != std::string::npos) {
        self->_pauseTime = 0.1f;
    } else if (PlayerPrefs::GetInt("FirstTimeEverTruck", 0) == 0 && level >= 4) {
        popup = Popup::Truck;
    } else if (self->_dailyUI && self->_dailyUI->HasNew() && PlayerPrefs::GetInt("FirstTimeEver", 0) == 0 && level >= 6) {
        popup = Popup::Daily;
    } else {
        self->_pauseTime = 0.1f;
    }
    if (popup == Popup::None) co_return;

    // Longer than the one-second wait below, so the countdown cannot run out before the popup
    // appears.
    self->_pauseTime = 2.0f;
    co_await eng::WaitForSeconds{1.0f};
    if (!self) co_return;
    // GoToTruckCustomize and GoToDaily return early while Paused(), so the countdown is ended
    // before they are called.
    self->_pauseTime = -1.0f;
    switch (popup) {
    case Popup::Thanks:
        // The stored 1 keeps this popup from being chosen again on later visits and launches.
        PlayerPrefs::SetInt("FirstTimeEverRateUs", 1);
        if (self->_thanksUI) self->_thanksUI->Open();
        break;
    case Popup::Truck:
        self->GoToTruckCustomize();
        if (self->_menuButtonsSetter) self->_menuButtonsSetter->TruckOff();
        PlayerPrefs::SetInt("FirstTimeEverTruck", 1);
        break;
    case Popup::Daily:
        self->GoToDaily();
        PlayerPrefs::SetInt("FirstTimeEver", 1);
        break;
    case Popup::None: break;
    }
}

void GameInfo::ShowHeader(bool show) {
    if (_headerObj) _headerObj->SetActive(show);
}

bool GameInfo::AnyMetaScreenOpen() const {
    // The settings and thanks screens are not counted, so Play works while they are open, and
    // GoToGame closes them itself.
    return Open(_dailyUI) || Open(_challengesUI) || Open(_customizeUI) || Open(_truckCustomizeUI) || Open(_zidaReVadedScreen);
}

void GameInfo::CloseMetaScreens() {
    CloseIf(_dailyUI);
    CloseIf(_currencyUI);
    CloseIf(_challengesUI);
    CloseIf(_customizeUI);
    CloseIf(_truckCustomizeUI);
    CloseIf(_zidaReVadedScreen);
    // Leaving for another state also answers an open question with cancel, so no popup stays over
    // the next screen.
    if (_confirmUI) _confirmUI->Cancel();
}

// ---------------------------------------------------------------- buttons

void GameInfo::GoToSettings() {
    Haptics::LightImpact();
    if (_settingsUI) _settingsUI->Toggle();
}

// The five menu buttons share one guard: a screen does not open over another of them or over the
// popup. An unset screen makes its button do nothing.
#define GUARDED_SCREEN(Method, screen)                                                                                  \
    void GameInfo::Method() {                                                                                          \
        if (Paused() || Open(_confirmUI) || AnyMetaScreenOpen()) return;                                               \
        if (screen) screen->Open();                                                                                    \
    }
GUARDED_SCREEN(GoToDaily, _dailyUI)
GUARDED_SCREEN(GoToChallenges, _challengesUI)
GUARDED_SCREEN(GoToCustomize, _customizeUI)
GUARDED_SCREEN(GoToTruckCustomize, _truckCustomizeUI)
GUARDED_SCREEN(GoToZidaReVaded, _zidaReVadedScreen)
#undef GUARDED_SCREEN

void GameInfo::Play() {
    if (Paused() || AnyMetaScreenOpen()) return;
    AudioEffects::PlayButtonPress();
    GoToGame();
}

void GameInfo::Quit() { eng::Application::Quit(); }

// ---------------------------------------------------------------- level transitions

void GameInfo::GoToGame() {
    if (_settingsUI) {
        _settingsUI->Hide();
        _settingsUI->Close();
    }
    CloseIf(_thanksUI);
    ShowHeader(false);
    if (_header) _header->Refresh();
    CloseMetaScreens();
    CloseIf(_resultUI);
    CloseIf(_rewardUI);
    CloseIf(_rewardUIScreen);
    if (_mainMenu) _mainMenu->SetActive(false);
    Haptics::Selection();
    // Last, once the menu and its screens are out of the way, since from here InGame() is true and
    // Update hands the stick to the level.
    StartGame();
}

void GameInfo::GoToGameOver(bool win, int extraCandies, int reward) {
    CloseIf(_settingsUI);
    CloseIf(_thanksUI);
    ShowHeader(true);
    CloseMetaScreens();
    if (_mainMenu) _mainMenu->SetActive(false);
    // Extra candies pay 5 each, on a win only: reward 40 with 4 candies gives 60 when won and 40
    // when lost. GameOver reads the sum, so it must be set before that call.
    _nextReward = reward + (win ? 5 * extraCandies : 0);
    if (win) Haptics::Success();
    else Haptics::Failure();
    GameOver(win);
    // The header shows above the result: its count must include the level just won.
    if (_header) _header->Refresh();
    _pauseTime = 0.1f;
}

void GameInfo::GameOver(bool win) {
    // Raises small sums to 50: a sum of 30 becomes 50, and 60 stays 60. The result screen gets
    // this figure for a loss too, but the coins are paid only for a win.
    const int coins = std::max(_nextReward, 50);
    if (_resultUI) _resultUI->Open(win, coins);
    if (win) {
        Currency::ChangeCoin(coins);
        if (_currencyUI) _currencyUI->Refresh();
    }
    // The base comes last because it raises the level and clears _skipThisLvlUp; the result screen
    // above opens while both still describe the level just played.
    Game::GameOver(win);
}

void GameInfo::LeaveGame() {
    AudioEffects::PlayButtonPress();
    GoToCancel();
}

void GameInfo::GoToCancel() {
    CloseIf(_thanksUI);
    CloseIf(_settingsUI);
    ShowHeader(true);
    CloseMetaScreens();
    if (_mainMenu) _mainMenu->SetActive(false);
    GameCancel();
}

void GameInfo::GameCancel() {
    // Must come before the menu call: it clears the in-game flag, and _MainMenuFlow gives up while
    // InGame() is true.
    Game::GameCancel();
    GoToMainMenu(false);
}

void GameInfo::GoToRewardScreen(bool skipToGame, bool skipScene) {
    if (_settingsUI) {
        _settingsUI->Hide();
        _settingsUI->Close();
    }
    CloseIf(_thanksUI);
    if (_header) _header->Refresh();
    ShowHeader(false);
    CloseMetaScreens();
    CloseIf(_resultUI);
    CloseIf(_rewardUI);
    CloseIf(_rewardUIScreen);
    if (_mainMenu) _mainMenu->SetActive(false);
    Haptics::Success();
    eng::Ref<GameInfo> self(this);
    std::function<void()> follow;
    // Decided now, not when the reveal ends, so a change of customer in the meantime does not
    // alter the way on. A bonus goes straight into the next level, like skipToGame.
    if (skipToGame || IsBonus()) {
        follow = [self] {
            if (self) self->Reload();
        };
    } else {
        follow = [self, skipScene] {
            if (self) self->GoToMainMenu(skipScene);
        };
    }
    // The next step is handed over as a callback, so neither the menu nor the level starts until
    // the reveal calls it.
    StartCoroutine(RewardReveal::Setup([self, follow] {
        if (self) self->_ProcessBonus(follow);
    }, false));
}

void GameInfo::_ProcessBonus(const std::function<void()>& action) {
    if (action) action();
}

void GameInfo::GoToReward(const std::string& icon, int rewardType, const std::string& id, int amount, bool, bool) {
    if (_rewardUI) {
        // Opened, claimed and closed in one call, so the reward is taken without waiting for a
        // tap.
        _rewardUI->Open(icon, rewardType, id, amount);
        _rewardUI->Claim();
        _rewardUI->Close();
    }
    _pauseTime = 0.1f;
}

void GameInfo::Reload() {
    GoToGame();
    _RefreshRewards();
    StartCoroutine(PrepareScene());
}

// Gives up one frame and does nothing else, which is why _MainMenuFlow tests its handle again
// after waiting for it.
eng::Coroutine GameInfo::PrepareScene() { co_await eng::NextFrame{}; }

} // namespace Tessary::HyperCasual::Template
