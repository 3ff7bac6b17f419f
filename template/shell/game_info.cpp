#include "template/shell/game_info.h"

namespace Tessary::HyperCasual::Template {

void GameInfo::OnInit() { Game::OnInit(); }
void GameInfo::OnVersionChange(const std::string& oldVersion) { Game::OnVersionChange(oldVersion); }
void GameInfo::GameOver(bool win) { Game::GameOver(win); }
void GameInfo::GameCancel() { Game::GameCancel(); }
eng::Coroutine GameInfo::PrepareScene() { co_await eng::NextFrame{}; }
void GameInfo::Update() {}

} // namespace Tessary::HyperCasual::Template
