// Reward screens shared by the meta screens.
//
// Index
//   RewardUI    shows one reward and grants it on Claim (once per opening); the daily
//               calendar and the challenges use Open, Claim and Close back to back
//   RewardShow  the preview of the two rewards a special order pays
#pragma once

#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "template/data/records.h"
#include "template/screens/panel.h"

namespace Tessary::HyperCasual::Template {

class RewardUI : public Panel {
public:
    // Set by the scene.
    eng::Ref<eng::ui::Image> _icon;
    eng::Ref<eng::ui::Text> _rewardText;
    eng::Ref<eng::GameObject> _coin, _gem; // currency marks beside the text
    eng::Ref<eng::GameObject> _matchingBackground;
    eng::Ref<eng::GameObject> _rewardEffect;

    // Stores and shows the reward. A type outside Coins, Gems and Unlock throws
    // std::invalid_argument naming "rewardType", before anything changes.
    void Open(const std::string& icon, RewardType rewardType, const std::string& id, int amount,
              std::function<void()> afterClaim = nullptr);
    void Open(const std::string& icon, int rewardType, const std::string& id, int amount,
              std::function<void()> afterClaim = nullptr) {
        Open(icon, static_cast<RewardType>(rewardType), id, amount, std::move(afterClaim));
    }
    using Panel::Open;
    // Grants once per opening (items from "LevelReward"), then runs the after-claim action.
    void Claim();
    void _EffectOff();

    RewardType rewardType() const { return _rewardType; }
    const std::string& id() const { return _id; }
    int amount() const { return _amount; }

private:
    RewardType _rewardType = RewardType::Coins;
    std::string _id;
    int _amount = 0;
    std::function<void()> _afterClaim;
    bool _done = true;
};

class RewardShow : public eng::Behaviour {
public:
    // Templates: a picture for most rewards, a colour swatch for syrups.
    eng::Ref<eng::ui::Image> _icon, _syrup;

    // The rewards shown after the last enable (0 or 2).
    int shown() const { return _shown; }

protected:
    void OnEnable() override { Show(); }
    // The menu may show the preview before it picks the customer: it follows a change.
    void LateUpdate() override;

private:
    void Show();
    int _shown = 0;
    std::string _customer; // the customer the preview was made for
};

} // namespace Tessary::HyperCasual::Template
