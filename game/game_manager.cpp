#include "game/game_manager.h"

#include "game/flow.h"

namespace Tessary::HyperCasual::Glacimel {

void GameManager::StartGame() { ShowStage(0); }

void GameManager::ShowStage(int index) {
    for (int i = index; i < static_cast<int>(stages.size()); ++i) {
        current_ = i;
        auto& stage = stages[static_cast<size_t>(i)];
        if (!stage) continue;
        // A stage that completes at once moves straight on.
        if (stage->Show()) return;
        stage->Hide();
    }
    current_ = static_cast<int>(stages.size());
}

void GameManager::Advance(int finished) {
    if (finished != current_) return;
    if (auto& s = stages[static_cast<size_t>(finished)]) s->Hide();
    ShowStage(finished + 1);
}

void GameManager::FinishedSqueeze(int reward) {
    if (current_ >= 0 && current_ < static_cast<int>(stages.size()))
        if (auto& s = stages[static_cast<size_t>(current_)]) s->Hide();
    current_ = static_cast<int>(stages.size());
    if (auto* flow = eng::FindObjectOfType<Flow>()) flow->GoToGameOver(true, 0, reward);
}

void GameManager::DestroySqueeze() {
    if (!stages.empty() && stages.back()) eng::Object::Destroy(stages.back()->gameObject()->transform()->root()->gameObject());
}

} // namespace Tessary::HyperCasual::Glacimel
