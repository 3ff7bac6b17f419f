#include "template/screens/screens.h"

#include "game/order_manager.h"
#include "template/data/data_files.h"
#include "template/data/records.h"
#include "template/save/save_data.h"
#include "template/shell/game_info.h"

namespace Tessary::HyperCasual::Template {

void RewardUI::Open(const std::string& icon, int rewardType, const std::string& id, int amount, std::function<void()> action) {
    icon_ = icon;
    rewardType_ = rewardType;
    id_ = id;
    amount_ = amount;
    action_ = std::move(action);
    Panel::Open();
}

void RewardUI::Claim() {
    // 0 coins, 1 gems, 2 an item.
    if (rewardType_ == 0) Currency::ChangeCoin(amount_);
    else if (rewardType_ == 1) Currency::ChangeGem(amount_);
    else if (!id_.empty()) Items::AddItems(id_, amount_ > 0 ? amount_ : 1, "General");
    rewardType_ = 0;
    amount_ = 0;
    id_.clear();
    auto action = std::move(action_);
    action_ = nullptr;
    Close();
    if (action) action();
}

void ResultUI::Open(bool won, int reward) {
    won_ = won;
    reward_ = reward;
    shown_ = 0.0f;
    if (_title) _title->SetText(won ? "LEVEL COMPLETE!" : "SO CLOSE!");
    if (_coins) _coins->SetText("+0");
    Panel::Open();
}

void ResultUI::Update() {
    // Counters count, never jump: about 0.8 s to the total.
    if (!_coins || shown_ >= static_cast<float>(reward_)) return;
    shown_ = std::min(static_cast<float>(reward_), shown_ + std::max(1.0f, reward_ * 1.25f) * eng::Time::deltaTime());
    _coins->SetText("+" + std::to_string(static_cast<int>(shown_)));
}

void ResultUI::Continue() {
    if (!IsOpen()) return;
    Close();
    Glacimel::OrderManager::Clear();
    for (int scene : {2, 3}) eng::SceneManager::UnloadSceneAsync(scene);
    auto* shell = eng::FindObjectOfType<GameInfo>();
    if (!shell) return;
    if (won_) shell->GoToRewardScreen(false, false);
    else shell->GoToMainMenu(false);
}

eng::Coroutine RewardReveal::Setup(std::function<void()> action, bool /*onlyFull*/) {
    // Until the reveal scene exists no reward is shown here: the flow goes on at once.
    if (action) action();
    co_return;
}

} // namespace Tessary::HyperCasual::Template
