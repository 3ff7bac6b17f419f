// Flow: the level flow of the shell — which level scenes load when, the kinds of level
// and the plain progress keys that tie the level counter, orders and rewards together.
#pragma once

#include "template/shell/game_info.h"

namespace Tessary::HyperCasual::Glacimel {

class Flow : public Template::GameInfo {
public:
    // The level number analytics reports: one less while the chosen (or, with none
    // chosen, the last) customer is special.
    static int AnalyticsLevel();
    static void SetAnalyticsLevel(int value);

    // "FirstRunFlag" is 1 (1 when absent): the first level of an installation.
    static bool _firstRun();
    static void SetFirstRun(bool value);

    bool IsHeadless = false;
    // The panel shown in the middle of a level.
    eng::Ref<eng::GameObject> _mid;

    // The chosen customer is (not) special: sets the special flag and the menu controls.
    void UpdateSpecial(bool isSpecial);
    // The intro has taken the order: the transition into the making stages.
    void GoToMake();
    // The live copy of the screen cut for the current level (none before the first).
    eng::Ref<eng::GameObject> GetScreenCutRef() const;
    eng::Ref<eng::GameObject> _currentScreenCut;

    void OnInit() override;
    void StartGame() override;
    void GameOver(bool win) override;
    void GameCancel() override;

protected:
    void Awake() override;
};

} // namespace Tessary::HyperCasual::Glacimel
