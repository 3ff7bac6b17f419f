#include "template/screens/screens.h"

#include "template/save/save_data.h"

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

eng::Coroutine RewardReveal::Setup(std::function<void()> action, bool /*onlyFull*/) {
    // Until the reveal scene exists no reward is shown here: the flow goes on at once.
    if (action) action();
    co_return;
}

} // namespace Tessary::HyperCasual::Template
