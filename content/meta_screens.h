// The authored meta screens of the rewards: the result screen, the reward popup, the
// challenges and the daily calendar (in the shell's popup canvas), and the reward scene
// (build index 4) with the reward models it reveals.
#pragma once

#include "engine/ui/rect_transform.h"

namespace Tessary::HyperCasual::Template {
class ChallengesUI;
class CoinEffect;
class DailyUI;
class ResultUI;
class RewardUI;
} // namespace Tessary::HyperCasual::Template

namespace Tessary::Content {

// A coin effect under `parent` whose coins fly to `target` (the coin counter).
HyperCasual::Template::CoinEffect* MakeCoinEffect(eng::Transform* parent, eng::ui::RectTransform* target);

HyperCasual::Template::ResultUI* BuildResultScreen(eng::Transform* popups, eng::ui::RectTransform* coinTarget);
HyperCasual::Template::RewardUI* BuildRewardPopup(eng::Transform* popups);
// The two rewards a special order pays, shown above `parent` (the VIP play button).
void BuildRewardPreview(eng::Transform* parent);

// Build index 4 and the "reward.<id>" models the reward table names.
void RegisterRewardScene();
void RegisterRewardModels();

} // namespace Tessary::Content

namespace Tessary::Content {

// The challenges list; `menuBadge` is the menu button's "new" dot.
HyperCasual::Template::ChallengesUI* BuildChallengesScreen(eng::Transform* popups, eng::ui::RectTransform* coinTarget,
                                                           eng::GameObject* menuBadge);
// The seven-day calendar; `menuBadge` is the menu button's "new" dot, `hide` what of the
// menu fades while it shows.
HyperCasual::Template::DailyUI* BuildDailyScreen(eng::Transform* popups, eng::ui::RectTransform* coinTarget,
                                                 eng::GameObject* menuBadge, eng::ui::CanvasGroup* hide);

} // namespace Tessary::Content
