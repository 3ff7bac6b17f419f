// Flow: the level flow of the shell — which level scenes load when, the screen-cut
// transition from the intro to the gameplay scene, the kinds of level, the VIP offer and
// the plain progress keys that tie the level counter, orders and rewards together.
#pragma once

#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "template/shell/game_info.h"

namespace Tessary::HyperCasual::Gameplay {
class StageBar;
class ProgressBar;
} // namespace Tessary::HyperCasual::Gameplay

namespace Tessary::HyperCasual::Glacimel {

class Flow : public Template::GameInfo {
public:
    // Authored in the shell scene.
    eng::Ref<Gameplay::StageBar> _stageBar;
    eng::Ref<Gameplay::ProgressBar> _progressBar;
    eng::Ref<eng::ui::RectTransform> _screenCut;       // frame whose first child shows a picture
    eng::Ref<eng::ui::RectTransform> _screenCutTarget; // where the cut ends
    eng::Ref<eng::GameObject> _mid;
    eng::Ref<eng::ui::CanvasGroup> _hint;
    float _screenTime = 1.0f;
    std::vector<eng::Ref<eng::GameObject>> _buttons, _regular, _vip, _bonus;
    // The live copy of the screen cut for the current level (none before the first).
    eng::Ref<eng::GameObject> _currentScreenCut;

    bool IsHeadless = false;

    // The level number analytics reports: one less while the chosen (or, with none
    // chosen, the last) customer is special.
    static int AnalyticsLevel();
    static void SetAnalyticsLevel(int value);
    // "FirstRunFlag" is 1 (1 when absent): the first level of an installation.
    static bool _firstRun();
    static void SetFirstRun(bool value);

    void OnInit() override;
    void StartGame() override;
    void GameOver(bool win) override;
    void GameCancel() override;
    eng::Coroutine PrepareScene() override;

    void GoToMake();
    void PlayAfterRV();
    void SkipVIP();
    void ShowMid();
    void HideMid();
    void HintOff() { _Hint(false); }
    void Skip(bool skip) { _skipThisLvlUp = skip; }
    void HideAll();
    void ShowAll();
    void UpdateSpecial(bool isSpecial);
    void _Hint(bool isOn);

    Gameplay::StageBar* GetStageBarRef() const { return _stageBar.get(); }
    Gameplay::ProgressBar* GetProgressBarRef() const { return _progressBar.get(); }
    eng::ui::RectTransform* GetOriginalScreenCutRef() const { return _screenCut.get(); }
    eng::Ref<eng::GameObject> GetScreenCutRef() const { return _currentScreenCut; }
    eng::GameObject* GetScreenMidRef() const { return _mid.get(); }
    eng::ui::CanvasGroup* GetHintRef() const { return _hint.get(); }
    Template::ResultUI* GetResultUI() const { return _resultUI.get(); }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    static eng::Coroutine PrepareGameplayScene(eng::Ref<Flow> self);
    // The order and the stages of a level that starts in the gameplay scene (the first
    // level, a bonus level whose customer was chosen before the scenes were prepared).
    static eng::Coroutine StartWithoutIntro(eng::Ref<Flow> self);
    void _VIPResult(bool canPlay);
    void ResetLevelInterface();
    void ShowStageBar(bool show);
    // Fills the order hint with the current order (shown or not).
    void FillHint();

    bool _skipTaken = false; // the shown VIP offer was skipped
};

} // namespace Tessary::HyperCasual::Glacimel
