// GameInfo: the menu shell over Game. It initialises the screens and runs the main-menu
// flow; the level flow (Flow) derives from it.
#pragma once

#include "template/shell/game.h"

namespace Tessary::HyperCasual {

class GameInfo : public Game {
public:
    void OnInit() override;
    void OnVersionChange(const std::string& oldVersion) override;
    void GameOver(bool win) override;
    void GameCancel() override;
    // Prepares the level scenes for the next level (a routine over several frames).
    virtual eng::Coroutine PrepareScene();
};

} // namespace Tessary::HyperCasual
