// The challenges screen: the open challenges of one period at a time (daily, weekly,
// monthly, global), claims of finished ones, the time until the period starts again, and
// badges on the tabs and the menu button for claimable challenges.
//
// A challenge's period is its id's text before the first "."; its progress is its counter
// minus the counter's value when the period last started (see save_data.h, periods.h).
// Periods start again only when the screen or the menu looks (Refresh, _Filter).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "template/data/records.h"
#include "template/screens/panel.h"

namespace Tessary::HyperCasual::Template {

class ChallengesUI;
class CoinEffect;
class ConfirmUI;
class GameInfo;

// One row of the list.
class ChallengesUIItem : public eng::Behaviour {
public:
    eng::Ref<eng::ui::Text> _headerText;
    eng::Ref<eng::ui::Image> _rewardIcon;
    eng::Ref<eng::ui::Text> _rewardText;
    eng::Ref<eng::ui::Image> _progressBar; // filled
    eng::Ref<eng::ui::Text> _progressText;
    std::vector<eng::Ref<eng::GameObject>> _claimStuff; // shown while the row can be claimed
    eng::Ref<eng::GameObject> _skipButton;

    void Setup(const ChallengeData& data, const std::string& category, ChallengesUI* challengesUI);
    // The claim button: claims with the reward icon as the coins' source.
    void Claim();
    // The skip button (hidden whatever the argument).
    void Skip();
    void SetCanSkip(bool canSkip);
    const std::string& id() const { return _id; }

protected:
    void OnEnable() override;

private:
    void ShowClaim();

    eng::Ref<ChallengesUI> _challengesUI;
    std::string _id;
    std::string _category;
};

class ChallengesUI : public Panel {
public:
    struct Tab {
        eng::Ref<eng::ui::Canvas> canvas;
        eng::Ref<eng::ui::Image> marker; // enabled on the current tab
    };

    // Set by the scene.
    eng::Ref<GameInfo> _gameInfo;
    eng::Ref<CoinEffect> _coinEffect;
    eng::Ref<ConfirmUI> _confirmUI;
    eng::Ref<eng::GameObject> _newIcon; // the menu badge
    eng::Ref<eng::GameObject> _item;    // the template row, made from a factory
    eng::Ref<eng::GameObject> _refresh; // shown when nothing is left to do
    eng::Ref<eng::ui::Text> _refreshText;
    Tab _daily, _weekly, _monthly, _global;
    eng::Ref<eng::GameObject> _newDaily, _newWeekly, _newMonthly, _newGlobal;
    eng::Ref<eng::GameObject> _notSelectedDaily, _notSelectedWeekly, _notSelectedMonthly, _notSelectedGlobal;
    int _showCount = 3;
    bool _hideNext = true;

    void Init() override;
    void Open() override;
    void Close() override;
    void ChangeCategory(const std::string& category);
    // Regroups the table, starts the periods that are due and recomputes the badges.
    void Refresh() override;
    // Not claimed, and finished in `category` (the category shown when empty).
    bool CanClaim(const std::string& id, const std::string& category = {}) const;
    // Throws std::out_of_range for a claimed or unknown id; an unfinished one does nothing.
    void Claim(const std::string& id, eng::ui::RectTransform* source);
    void Skip(const std::string& id);

    const std::string& category() const { return _category; }
    // The rows shown now, in order.
    std::vector<ChallengesUIItem*> Rows() const;
    // Progress of a challenge in a category (its counter over the category's baseline).
    static long long Progress(const ChallengeData& data, const std::string& category);
    // Any category that started again.
    bool _TimeRefresh();
    void _Filter();

private:
    const ChallengeData* Find(const std::string& id) const;
    bool Finished(const ChallengeData& data, const std::string& category) const;
    void Regroup();
    void UpdateBadges();

    std::string _category = "daily";
    std::map<std::string, std::vector<const ChallengeData*>> _ordered;
    std::vector<eng::Ref<ChallengesUIItem>> _rows;
};

} // namespace Tessary::HyperCasual::Template
