/*
 * Drives a reward calendar from two stored values, the time of the last claim and the progress in
 * the cycle, read again through Daily whenever they are needed. Init makes the cells from the
 * reward table, and Open derives the look of the cells and the claim button from the store. Claim
 * picks the reward, records the claim, runs Open again to redraw, and then pays through GameInfo.
 * The cells hold no claim state of their own beyond what they show.
 */
#include "template/screens/daily_ui.h"

#include "engine/ui/selectable.h"
#include "gameplay/icons.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "template/data/data_files.h"
#include "template/save/periods.h"
#include "template/save/save_data.h"
#include "template/shell/game_info.h"
#include "template/ui/coin_effect.h"

namespace Tessary::HyperCasual::Template {

namespace {

// Goes to the coin effect alone; the amount paid comes from the reward row.
constexpr int kClaimCoins = 10;
constexpr float kClaimCoinSeconds = 1.0f;

void SetActive(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// The cycle position, brought into the cycle when the store holds something else.
int Day() {
    bool damaged = false;
    const int day = Periods::WrapDay(Daily::Progress(), &damaged);
    // The warning prints the raw stored value, while callers get the wrapped one. The store itself
    // is not corrected here.
    if (damaged) eng::Debug::LogWarning("DailyUI:: stored progress " + std::to_string(Daily::Progress()) + " is outside the cycle");
    return day;
}

} // namespace

// ---------------------------------------------------------------- DailyUIItem

void DailyUIItem::Setup(const DailyRewardData& reward) {
    // Kept because Open compares it with the next day to choose the look of the cell.
    Day = reward.Day;
    if (_icon) _icon->sprite = Gameplay::Icons::Get(reward.Icon);
    if (_valueText) _valueText->SetText(std::to_string(reward.Amount));
    if (_dayText) _dayText->SetText("Day " + std::to_string(reward.Day));
}

void DailyUIItem::SetCanClaim(bool canClaim) {
    // This method and SetClaimed both write the two objects, so a cell cannot show both marks,
    // whatever it showed before.
    SetActive(_claimed, false);
    SetActive(_currentBackground, canClaim);
}

void DailyUIItem::SetClaimed(bool claimed) {
    SetActive(_currentBackground, false);
    SetActive(_claimed, claimed);
}

// ---------------------------------------------------------------- DailyUI

bool DailyUI::CanClaim() {
    const eng::DateTime mark = Daily::LastMark();
    const eng::DateTime now = eng::Clock::Now();
    // Elapsed is negative when the clock stands before the mark. This only logs; DailyCanClaim
    // gives the answer. With a mark five hours ahead, the wait is 29 hours.
    if (!Periods::DailyMarkMissing(mark) && Periods::Elapsed(mark, now) < 0.0)
        eng::Debug::LogWarning("DailyUI:: the last claim lies in the future (" + Periods::WriteMark(mark) + "); waiting until a day after it");
    return Periods::DailyCanClaim(mark, now);
}

bool DailyUI::HasNew() const {
    const bool can = CanClaim();
    // Asking also updates the badge, so the menu shows the same answer the caller gets.
    SetActive(_newIcon, can);
    return can;
}

void DailyUI::Init() {
    if (!_gameInfo) _gameInfo = eng::FindObjectOfType<GameInfo>(true);
    _items.clear();
    if (_item) {
        eng::Transform* calendar = _item->transform()->parent();
        // The template is on only while it is copied, and goes off again below so that it does not
        // stand in the calendar as an extra day.
        _item->SetActive(true);
        for (const DailyRewardData& reward : DataFiles::DailyRewards()) {
            eng::GameObject* cell = eng::Instantiate(_item.get(), calendar);
            auto* item = cell ? cell->GetComponent<DailyUIItem>() : nullptr;
            if (!item) continue;
            item->Setup(reward);
            SetActive(item->_currentBackground, false);
            SetActive(item->_claimed, false);
            // Added in table order, because Claim uses the index of the reward row to find the
            // cell where the coins start.
            _items.emplace_back(item);
        }
        _item->SetActive(false);
    }
    SetActive(_newIcon, CanClaim());
    Close();
}

void DailyUI::Open() {
    // Only the showing and its sound depend on the panel being closed. Claim calls Open on an open
    // panel to redraw it, and that pass stays silent.
    if (!IsOpen()) {
        Panel::Open();
        AudioEffects::PlayButtonPress();
        Haptics::LightImpact();
    }
    const bool can = CanClaim();
    if (_claimButton) {
        _claimButton->SetInteractable(can);
        _claimButton->gameObject()->SetActive(can);
    }
    // The progress counts the days already claimed. With 2 stored, next is 3: days 1 and 2 show as
    // claimed, day 3 is marked as current, and day 4 is plain. Day 3 keeps its mark while the
    // player waits, since only the button depends on can.
    const int next = Day() + 1;
    for (const auto& item : _items) {
        if (!item) continue;
        if (item->Day < next) item->SetClaimed(true);
        else item->SetCanClaim(item->Day == next);
    }
    for (const auto& group : _hide) {
        if (!group) continue;
        // Alpha alone would leave an invisible menu that still takes touches, so input is switched
        // off too.
        group->alpha = 0.0f;
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

void DailyUI::Close() {
    // A closed panel returns here, so Init's call leaves the menu groups alone unless the scene
    // starts with the panel open.
    if (!IsOpen()) return;
    Panel::Close();
    AudioEffects::PlayButtonPress();
    Haptics::LightImpact();
    for (const auto& group : _hide) {
        if (!group) continue;
        group->alpha = 1.0f;
        group->interactable = true;
        group->blocksRaycasts = true;
    }
}

void DailyUI::Claim() {
    if (!CanClaim()) {
        eng::Debug::LogWarning("Try and claim as a user, when user should not be able to call it");
        return;
    }
    AudioEffects::PlayResult(true);
    Haptics::Success();
    SetActive(_newIcon, false);
    const auto& table = DataFiles::DailyRewards();
    bool wrapped = false;
    // Worked out before Daily::Claim, as the progress read afterwards could name the following
    // day's reward.
    const int index = Periods::RewardIndex(Day(), table.size(), &wrapped);
    if (wrapped) eng::Debug::LogWarning("DailyUI:: the reward table has " + std::to_string(table.size()) + " days; the cycle wraps");
    Daily::Claim();
    // Redraws cells and button from the store as it stands after the claim.
    Open();
    if (index < 0) return; // no table: nothing to pay
    const DailyRewardData& reward = table[static_cast<size_t>(index)];
    if (!_gameInfo) _gameInfo = eng::FindObjectOfType<GameInfo>(true);
    if (_gameInfo) _gameInfo->GoToReward(reward.Icon, static_cast<int>(reward.Type), reward.RewardId, reward.Amount, false, false);
    if (_coinEffect) {
        // The cell list can be shorter than the table, for instance when there is no template, so
        // the index is checked against it. Without a cell the effect gets a null source.
        eng::ui::RectTransform* source = static_cast<size_t>(index) < _items.size() && _items[static_cast<size_t>(index)]
                                             ? eng::ui::RectTransform::Of(_items[static_cast<size_t>(index)]->transform())
                                             : nullptr;
        _coinEffect->Show(source, kClaimCoins, kClaimCoinSeconds);
    }
}

} // namespace Tessary::HyperCasual::Template
