// The meta screens the menu shell moves between. Each is a Panel; the screens' own
// content (lists, rewards, pictures) is added by their features.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/text.h"
#include "template/screens/customize_ui.h"
#include "template/screens/gallery_screen.h"
#include "template/screens/panel.h"
#include "template/screens/truck_customize_screen.h"

namespace Tessary::HyperCasual::Template {

// The daily reward calendar.
class DailyUI : public Panel {
public:
    // A reward can be claimed now.
    virtual bool HasNew() const { return false; }
};

class ChallengesUI : public Panel {};

// A full-screen reward view the shell only closes and tests; nothing opens it.
class RewardUIScreen : public Panel {};

// The result after a level: counts the coins up, offers to double them.
class ResultUI : public Panel {
public:
    eng::Ref<eng::ui::Text> _title;  // "LEVEL COMPLETE!" or "SO CLOSE!"
    eng::Ref<eng::ui::Text> _coins;  // the coins paid, counting up

    virtual void Open(bool won, int reward);
    using Panel::Open;
    // Leaves the result: the reward reveal after a win, the main menu otherwise.
    virtual void Continue();
    // The back key on the result screen.
    virtual void Back() { Continue(); }
    bool won() const { return won_; }
    int reward() const { return reward_; }

protected:
    void Update() override;

private:
    bool won_ = false;
    int reward_ = 0;
    float shown_ = 0.0f; // the counter's value, counting up to reward_
};

// The reward popup: shows a reward, grants it on Claim.
class RewardUI : public Panel {
public:
    virtual void Open(const std::string& icon, int rewardType, const std::string& id, int amount,
                      std::function<void()> action = nullptr);
    using Panel::Open;
    virtual void Claim();

protected:
    std::string icon_, id_;
    int rewardType_ = 0;
    int amount_ = 0;
    std::function<void()> action_;
};

// The reward reveal of the level track.
class RewardReveal {
public:
    // Loads the reward scene and shows the next level reward; calls action at once when
    // none is due.
    static eng::Coroutine Setup(std::function<void()> action, bool onlyFull);
    // The item id of the last level reward shown; empty before the first.
    static inline std::string LastReward;
};

} // namespace Tessary::HyperCasual::Template
