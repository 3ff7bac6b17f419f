// The daily reward calendar: one reward per claim in a cycle of seven, a claim possible
// from 24 hours (elapsed) after the previous one; missed days keep the place in the cycle.
// The state is looked at when the screen initialises, opens or claims (no timer).
#pragma once

#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "template/data/records.h"
#include "template/screens/panel.h"

namespace Tessary::HyperCasual::Template {

class CoinEffect;
class GameInfo;

// One day of the calendar.
class DailyUIItem : public eng::Behaviour {
public:
    eng::Ref<eng::GameObject> _currentBackground; // the next day to claim
    eng::Ref<eng::GameObject> _claimed;           // a claimed day
    eng::Ref<eng::ui::Image> _icon;
    eng::Ref<eng::ui::Text> _valueText;
    eng::Ref<eng::ui::Text> _dayText; // "Day 3"
    int Day = 0;

    void Setup(const DailyRewardData& reward);
    void SetCanClaim(bool canClaim);
    void SetClaimed(bool claimed);
};

class DailyUI : public Panel {
public:
    // Set by the scene.
    eng::Ref<GameInfo> _gameInfo;
    eng::Ref<eng::GameObject> _newIcon;     // the menu badge
    eng::Ref<eng::GameObject> _item;        // the template cell (a factory's); its parent holds the calendar
    eng::Ref<eng::ui::Button> _claimButton;
    std::vector<eng::Ref<eng::ui::CanvasGroup>> _hide; // menu groups hidden while open
    eng::Ref<CoinEffect> _coinEffect;

    // A claim is possible now: the badge shows.
    bool HasNew() const;
    // Whether a claim is possible now (no mark, or 24 hours since it).
    static bool CanClaim();
    void Init() override;
    void Open() override;
    void Close() override;
    // The claim button.
    void Claim();

    const std::vector<eng::Ref<DailyUIItem>>& items() const { return _items; }

private:
    std::vector<eng::Ref<DailyUIItem>> _items;
};

} // namespace Tessary::HyperCasual::Template
