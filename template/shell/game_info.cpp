#include "template/shell/game_info.h"

namespace Tessary::HyperCasual {

void GameInfo::OnInit() { Game::OnInit(); }
void GameInfo::OnVersionChange(const std::string& oldVersion) { Game::OnVersionChange(oldVersion); }
void GameInfo::GameOver(bool win) { Game::GameOver(win); }
void GameInfo::GameCancel() { Game::GameCancel(); }

eng::Coroutine GameInfo::PrepareScene() { co_await eng::NextFrame{}; }

} // namespace Tessary::HyperCasual
