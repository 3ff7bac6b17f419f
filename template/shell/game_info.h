// GameInfo: the menu shell. It holds every menu screen, moves the player between them,
// runs the main-menu flow with its one-time popups, pays a level's coins, grants passed
// level rewards, schedules the notifications and answers the back key.
#pragma once

#include <functional>
#include <string>

#include "template/shell/controller_pause.h"
#include "template/shell/game.h"

namespace Tessary::HyperCasual::Glacimel {
class MenuButtonsSetter;
}

namespace Tessary::HyperCasual::Template {

class LevelText;
class CurrencyUI;
class ConfirmUI;
class SettingsUI;
class ThanksUI;
class DailyUI;
class ChallengesUI;
class CustomizeUI;
class TruckCustomizeScreen;
class ResultUI;
class RewardUI;
class RewardUIScreen;
class ZidaReVadedScreen;

class GameInfo : public Game {
public:
    // Screen references, set by the shell scene.
    eng::Ref<eng::GameObject> _mainMenu;
    eng::Ref<LevelText> _header;
    eng::Ref<CurrencyUI> _currencyUI;
    eng::Ref<ConfirmUI> _confirmUI;
    eng::Ref<SettingsUI> _settingsUI;
    eng::Ref<ThanksUI> _thanksUI;
    eng::Ref<DailyUI> _dailyUI;
    eng::Ref<ChallengesUI> _challengesUI;
    eng::Ref<CustomizeUI> _customizeUI;
    eng::Ref<TruckCustomizeScreen> _truckCustomizeUI;
    eng::Ref<ResultUI> _resultUI;
    eng::Ref<RewardUI> _rewardUI;
    eng::Ref<RewardUIScreen> _rewardUIScreen;
    eng::Ref<ZidaReVadedScreen> _zidaReVadedScreen;
    eng::Ref<Glacimel::MenuButtonsSetter> _menuButtonsSetter;
    eng::Ref<eng::GameObject> _headerObj;
    bool debug = false;

    // Countdown that drops navigation for a moment after an action.
    float _pauseTime = 0.0f;
    // How often the idle menu looks at its badges again.
    static constexpr float kBadgeCheckSeconds = 15.0f;
    float _badgeCheck = kBadgeCheckSeconds;
    int _nextReward = 0;

    bool IsBonus() const { return Game::IsBonus(); }
    bool Paused() const { return _pauseTime > 0.0f; }

    // Buttons.
    void Play();
    void GoToSettings();
    void GoToDaily();
    void GoToChallenges();
    void GoToCustomize();
    void GoToTruckCustomize();
    void GoToZidaReVaded();
    void LeaveGame();
    void Quit();

    void GoToMainMenu(bool skipScene);
    void GoToGame();
    void GoToGameOver(bool win, int extraCandies, int reward);
    void GoToRewardScreen(bool skipToGame, bool skipScene);
    void GoToReward(const std::string& icon, int rewardType, const std::string& id, int amount, bool skipToGame, bool skipScene);
    void GoToCancel();
    void Reload();
    void PauseUI() { _pauseTime = 0.1f; }

    ConfirmUI* GetConfirmUIRef() const { return _confirmUI.get(); }
    CurrencyUI* GetCurrencyUIRef() const { return _currencyUI.get(); }
    CustomizeUI* GetCustomizeUIRef() const { return _customizeUI.get(); }
    TruckCustomizeScreen* GetTruckCustomizeUIRef() const { return _truckCustomizeUI.get(); }
    ChallengesUI* GetChallengesUIRef() const { return _challengesUI.get(); }

    void OnInit() override;
    void OnVersionChange(const std::string& oldVersion) override;
    void GameOver(bool win) override;
    void GameCancel() override;
    // Prepares the level scenes for the next level (a routine over several frames).
    virtual eng::Coroutine PrepareScene();

    // Grants every passed, unskipped, unowned, non-special unlock reward.
    static void _RefreshRewards();

protected:
    void Update() override;
    void _RefreshBadges();
    void _HandleEsc();
    static eng::Coroutine _MainMenuFlow(eng::Ref<GameInfo> self, bool skipScene);
    void _ProcessBonus(const std::function<void()>& action);
    void ScheduleNotifications();
    // Closes every screen that a transition away from the menu hides.
    void CloseMetaScreens();
    bool AnyMetaScreenOpen() const;
    void ShowHeader(bool show);
    ControllerPause _controllerPause;
};

} // namespace Tessary::HyperCasual::Template
