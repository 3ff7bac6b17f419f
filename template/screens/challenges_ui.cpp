/*
 * Runs the challenges screen and its rows. Refresh sorts the challenge table into _ordered by
 * period, restarts the periods that are due and sets the badges; _Filter then picks the challenges
 * of the current tab and rebuilds the rows from the template. A row's buttons call back into the
 * screen, where Claim stores the claimed flag, shows the reward and ends by rebuilding the list.
 * Grouping has to come before the time check and the badges, because both walk _ordered. Counters,
 * flags and marks live in the store, so the screen itself keeps only the current tab, the grouping
 * and the row references.
 */
#include "template/screens/challenges_ui.h"

#include <stdexcept>

#include <fmt/format.h>

#include "gameplay/icons.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "template/data/data_files.h"
#include "template/save/periods.h"
#include "template/save/save_data.h"
#include "template/shell/game_info.h"
#include "template/ui/coin_effect.h"
#include "template/ui/confirm_ui.h"

namespace Tessary::HyperCasual::Template {

namespace {

// These two shape the coin effect only; the reward itself comes from the challenge record.
constexpr int kClaimCoins = 10;
constexpr float kClaimCoinSeconds = 1.0f;

// The period of an id: its text before the first "."; empty without one.
std::string CategoryOf(const std::string& id) {
    // "daily.win" gives "daily". An id without a dot gives an empty text, and Regroup leaves that
    // challenge out of every tab.
    const size_t dot = id.find('.');
    return dot == std::string::npos ? std::string() : id.substr(0, dot);
}

bool Hidden(const ChallengeData& c) { return c.Id.find("hidden") != std::string::npos; }

void SetActive(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

} // namespace

// ---------------------------------------------------------------- ChallengesUIItem

void ChallengesUIItem::Setup(const ChallengeData& data, const std::string& category, ChallengesUI* challengesUI) {
    _challengesUI = challengesUI;
    _id = data.Id;
    _category = category;
    if (_headerText) _headerText->SetText(data.Text);
    if (_rewardIcon) _rewardIcon->sprite = Gameplay::Icons::Get(data.Icon);
    // An unlock has no amount to show, so its text is cleared.
    if (_rewardText) _rewardText->SetText(data.RewardType == RewardType::Unlock ? std::string() : std::to_string(data.RewardAmount));
    const long long target = data.Target;
    // Progress past the target is cut off: 7 of 5 shows as "5 / 5" with a full bar.
    const long long shown = std::min(target, ChallengesUI::Progress(data, category));
    // A target of 0 (or less) is met from the start: a full bar, never a division by 0.
    if (_progressBar) _progressBar->SetFillAmount(target > 0 ? static_cast<float>(static_cast<double>(shown) / static_cast<double>(target)) : 1.0f);
    if (_progressText) _progressText->SetText(fmt::format("{0} / {1}", std::max(0LL, shown), target));
    SetCanSkip(false);
    ShowClaim();
}

void ChallengesUIItem::ShowClaim() {
    const bool can = _challengesUI && _challengesUI->CanClaim(_id, _category);
    for (const auto& o : _claimStuff) SetActive(o, can);
}

void ChallengesUIItem::OnEnable() {
    // OnEnable can run before Setup has given the row its screen; Setup calls ShowClaim itself.
    if (_challengesUI) ShowClaim();
}

void ChallengesUIItem::Claim() {
    if (!_challengesUI) return;
    try {
        // This call may rebuild the list and destroy this row, so nothing after it may rely on the
        // row.
        _challengesUI->Claim(_id, _rewardIcon ? _rewardIcon->rectTransform() : nullptr);
    } catch (const std::out_of_range& e) {
        // A row left over from before a refresh: nothing to claim.
        eng::Debug::LogError(e.what());
    }
}

void ChallengesUIItem::Skip() {
    if (!_challengesUI) return;
    try {
        _challengesUI->Skip(_id);
    } catch (const std::out_of_range& e) {
        // Reached when the challenge was claimed after this row was built.
        eng::Debug::LogError(e.what());
    }
}

void ChallengesUIItem::SetCanSkip(bool) { SetActive(_skipButton, false); }

// ---------------------------------------------------------------- ChallengesUI

long long ChallengesUI::Progress(const ChallengeData& data, const std::string& category) {
    // Only categories with a period get a baseline from _TimeRefresh. For "global" an absent
    // baseline reads as 0, and progress is then the whole counter.
    return Periods::Progress(Challenges::GetDataValue(data.DataKey), Challenges::GetLastMarkValue(category, data.DataKey));
}

void ChallengesUI::Init() {
    if (!_gameInfo) _gameInfo = eng::FindObjectOfType<GameInfo>(true);
    if (!_confirmUI && _gameInfo) _confirmUI = _gameInfo->GetConfirmUIRef();
    // An empty grouping makes the next _Filter build it again from the table.
    _ordered.clear();
    Close();
}

void ChallengesUI::Open() {
    if (IsOpen()) return;
    Panel::Open();
    AudioEffects::PlayButtonPress();
    Haptics::LightImpact();
    _category = "daily";
    _Filter();
}

void ChallengesUI::Close() {
    // Leaving first keeps the sound and the haptic pulse from playing when the panel is already
    // closed, as it may be when Init calls this.
    if (!IsOpen()) return;
    AudioEffects::PlayButtonPress();
    Haptics::LightImpact();
    Panel::Close();
}

void ChallengesUI::ChangeCategory(const std::string& category) {
    _category = category;
    _Filter();
}

void ChallengesUI::Regroup() {
    _ordered.clear();
    for (const ChallengeData& c : DataFiles::Challenges()) {
        const std::string category = CategoryOf(c.Id);
        // The lists hold pointers into the table, not copies, so they are valid only while the
        // table's records stay in place. Table order is kept within each category.
        if (!category.empty()) _ordered[category].push_back(&c);
    }
}

bool ChallengesUI::_TimeRefresh() {
    bool started = false;
    // Read once, so that all categories are compared with the same moment.
    const eng::DateTime now = eng::Clock::Now();
    for (const auto& [category, list] : _ordered) {
        const eng::DateTime mark = Challenges::GetLastMark(category);
        if (mark.year >= 2000 && Periods::Elapsed(mark, now) < 0.0 && Periods::PeriodSeconds(category) > 0.0)
            eng::Debug::LogWarning("ChallengesUI:: the " + category + " period started in the future; it runs on from then");
        if (!Periods::StartsAgain(category, mark, now)) continue;
        for (const ChallengeData* c : list) {
            Challenges::Reset(c->Id);
            // The baseline takes the counter's present value: a counter at 42 gets baseline 42 and
            // progress 0. Challenges that share a counter write the same number again.
            Challenges::SetLastMarkValue(category, c->DataKey, Challenges::GetDataValue(c->DataKey));
        }
        // Written after the flags and baselines. Until the new mark is stored the period still
        // counts as due, so a pass that was cut short is repeated at the next look.
        Challenges::SetLastMark(category);
        started = true;
    }
    return started;
}

void ChallengesUI::Refresh() {
    Regroup();
    _TimeRefresh();
    UpdateBadges();
}

void ChallengesUI::UpdateBadges() {
    bool any = false;
    const std::pair<const char*, const eng::Ref<eng::GameObject>*> badges[] = {
        {"daily", &_newDaily}, {"weekly", &_newWeekly}, {"monthly", &_newMonthly}, {"global", &_newGlobal}};
    // Each badge passes its own category to CanClaim; an empty one would measure progress against
    // the tab being shown.
    for (const auto& [category, badge] : badges) {
        bool claimable = false;
        if (auto it = _ordered.find(category); it != _ordered.end())
            for (const ChallengeData* c : it->second) claimable = claimable || CanClaim(c->Id, category);
        SetActive(*badge, claimable);
        any = any || claimable;
    }
    SetActive(_newIcon, any);
}

const ChallengeData* ChallengesUI::Find(const std::string& id) const {
    for (const ChallengeData& c : DataFiles::Challenges())
        if (c.Id == id) return &c;
    return nullptr;
}

bool ChallengesUI::Finished(const ChallengeData& data, const std::string& category) const {
    // Progress is at least 0, so a target of 0 or less counts as finished from the start.
    return Progress(data, category) >= data.Target;
}

bool ChallengesUI::CanClaim(const std::string& id, const std::string& category) const {
    if (Challenges::IsCompleted(id)) return false;
    const ChallengeData* c = Find(id);
    return c && Finished(*c, category.empty() ? _category : category);
}

void ChallengesUI::_Filter() {
    if (_ordered.empty()) Regroup();
    // A restart clears claimed flags and progress, so the badges have to be worked out again
    // before the rows are chosen.
    if (_TimeRefresh()) Refresh();
    const std::pair<const char*, const Tab*> tabs[] = {{"daily", &_daily}, {"weekly", &_weekly}, {"monthly", &_monthly}, {"global", &_global}};
    // Same order as tabs: the loop below uses one index for both arrays.
    const eng::Ref<eng::GameObject>* overlays[] = {&_notSelectedDaily, &_notSelectedWeekly, &_notSelectedMonthly, &_notSelectedGlobal};
    for (int i = 0; i < 4; ++i) {
        const bool current = _category == tabs[i].first;
        if (tabs[i].second->canvas) tabs[i].second->canvas->sortingOrder = 1;
        if (tabs[i].second->marker) tabs[i].second->marker->SetEnabled(current);
        SetActive(*overlays[i], !current);
    }

    _rows.clear();
    if (_item)
        if (eng::Transform* list = _item->transform()->parent())
            for (int i = list->childCount() - 1; i >= 0; --i) {
                // Going from the last child down keeps the remaining indexes valid even if a
                // destroyed child leaves the list at once. The template row and the refresh notice
                // share this parent and must survive.
                eng::GameObject* child = list->GetChild(i)->gameObject();
                if (child != _item.get() && child != _refresh.get()) eng::Object::Destroy(child);
            }
    auto found = _ordered.find(_category);
    if (found == _ordered.end()) {
        SetActive(_refresh, true);
        if (_refreshText) _refreshText->SetText("Already done");
        return;
    }

    // Candidates grouped by counter (groups in order of first appearance), each group by
    // target; an equal target goes before the one already placed.
    std::vector<std::vector<const ChallengeData*>> groups;
    // Runs parallel to groups: keys[i] is the counter of groups[i].
    std::vector<std::string> keys;
    for (const ChallengeData* c : found->second) {
        if (Challenges::IsCompleted(c->Id)) continue;
        // A hidden challenge first appears when it is ready to be claimed.
        if (Hidden(*c) && !Finished(*c, _category)) continue;
        auto key = std::find(keys.begin(), keys.end(), c->DataKey);
        if (key == keys.end()) {
            keys.push_back(c->DataKey);
            groups.emplace_back();
            // Taken anew because push_back may have moved the vector's storage and made the old
            // iterator invalid.
            key = keys.end() - 1;
        }
        auto& group = groups[static_cast<size_t>(key - keys.begin())];
        auto at = std::find_if(group.begin(), group.end(), [c](const ChallengeData* g) { return g->Target >= c->Target; });
        group.insert(at, c);
    }
    std::vector<const ChallengeData*> picked;
    std::vector<bool> closed(groups.size(), false);
    // Each pass takes the next challenge from every open group, so the lowest targets of all
    // counters come first. With Wins targets 5 and 10 and a Games target 20, pass 0 picks Wins 5
    // and Games 20; Wins 10 follows in pass 1 only if _hideNext is off.
    for (size_t pass = 0; static_cast<int>(picked.size()) < _showCount; ++pass) {
        bool any = false;
        for (size_t g = 0; g < groups.size() && static_cast<int>(picked.size()) < _showCount; ++g) {
            if (closed[g] || pass >= groups[g].size()) continue;
            picked.push_back(groups[g][pass]);
            any = true;
            if (_hideNext) closed[g] = true;
        }
        // Ends the loop when the groups run out before _showCount is reached.
        if (!any) break;
    }

    if (_item && !picked.empty()) {
        // The template is switched on only while rows are copied from it, and hidden again
        // afterwards.
        _item->SetActive(true);
        for (const ChallengeData* c : picked) {
            eng::GameObject* row = eng::Instantiate(_item.get(), _item->transform()->parent());
            auto* item = row ? row->GetComponent<ChallengesUIItem>() : nullptr;
            if (!item) continue;
            item->Setup(*c, _category, this);
            _rows.emplace_back(item);
        }
        _item->SetActive(false);
    }

    // Read after the possible restart above, so the countdown runs from the new start. A daily
    // mark 20 hours old gives "Refresh in 04:00".
    const eng::DateTime mark = Challenges::GetLastMark(_category);
    if (_refreshText)
        _refreshText->SetText(Periods::PeriodSeconds(_category) > 0.0
                                  ? "Refresh in " + Periods::CountdownText(Periods::SecondsLeft(_category, mark, eng::Clock::Now()))
                                  : "Already done");
    SetActive(_refresh, _rows.empty());
}

std::vector<ChallengesUIItem*> ChallengesUI::Rows() const {
    std::vector<ChallengesUIItem*> out;
    for (const auto& r : _rows)
        if (r) out.push_back(r.get());
    return out;
}

void ChallengesUI::Claim(const std::string& id, eng::ui::RectTransform* source) {
    if (Challenges::IsCompleted(id)) throw std::out_of_range("id: Challenge " + id + " is already completed");
    const ChallengeData* c = Find(id);
    if (!c) throw std::out_of_range("id: Challenge " + id + " was not found");
    if (!Finished(*c, _category)) return;
    // The flag is stored before Refresh, so the badges no longer count this challenge. If the
    // period has run out in the meantime, Refresh starts it again and clears the flag, while the
    // reward below is still shown.
    Challenges::Complete(id);
    if (_coinEffect) _coinEffect->Show(source, kClaimCoins, kClaimCoinSeconds);
    Refresh();
    AudioEffects::PlayResult(true);
    Haptics::Success();
    if (!_gameInfo) _gameInfo = eng::FindObjectOfType<GameInfo>(true);
    if (_gameInfo) _gameInfo->GoToReward(c->Icon, static_cast<int>(c->RewardType), c->RewardId, c->RewardAmount, false, true);
    // Comes last because it destroys the rows, and id may refer to the text held by the row that
    // was pressed.
    _Filter();
}

void ChallengesUI::Skip(const std::string& id) {
    if (Challenges::IsCompleted(id)) throw std::out_of_range("id: Challenge " + id + " is already completed");
    Close();
    if (_confirmUI) {
        ConfirmUI::PopupConfig config;
        config.Header = "Ads Are Not Available";
        config.Content = "Ads are currently not available, please try again later";
        config.AllowOK = true;
        config.AllowCancel = false;
        // The popup can outlive this screen, so the callback holds a Ref and tests it instead of
        // keeping a plain pointer. Reopening goes through Open, which returns to the daily tab.
        eng::Ref<ChallengesUI> self(this);
        auto reopen = [self] {
            if (self) self->Open();
        };
        config.OnOK = reopen;
        config.OnCancel = reopen;
        _confirmUI->Show(config);
    }
    AudioEffects::PlayClaim();
}

} // namespace Tessary::HyperCasual::Template
