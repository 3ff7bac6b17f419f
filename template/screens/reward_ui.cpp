/*
 * Pays out one reward on a claim and builds the preview of a pair of rewards. RewardUI::Open
 * stores the type, id, amount and follow-up action; Claim pays from that stored state, so Open has
 * to come first, and _done lets each opening pay once. RewardShow redraws its pictures when
 * enabled and when the name of OrderManager::Prefab differs from the one it last drew for. Scene
 * references that are not set are skipped in both.
 */
#include "template/screens/reward_ui.h"

#include <stdexcept>

#include "engine/prefs/prefs.h"
#include "game/data/customer_names.h"
#include "game/data/data.h"
#include "game/flow.h"
#include "game/order_manager.h"
#include "gameplay/icons.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "template/screens/reward_grant.h"
#include "template/screens/reward_reveal.h"
#include "template/shell/game_info.h"
#include "template/ui/currency_ui.h"

namespace Tessary::HyperCasual::Template {

namespace {

bool KnownType(RewardType t) { return t == RewardType::Coins || t == RewardType::Gems || t == RewardType::Unlock; }

void SetActive(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// A copy of a template picture beside it (same size and look), active.
eng::ui::Image* CopyImage(const eng::ui::Image& from) {
    // The copy becomes a sibling of its template, which is how the sweep in RewardShow::Show finds
    // it on the next rebuild.
    eng::Transform* parent = from.transform()->parent();
    auto* go = eng::GameObject::Create<eng::ui::RectTransform>(from.gameObject()->name() + "Copy", parent);
    auto* to = eng::ui::RectTransform::Of(go->transform());
    if (auto* src = from.rectTransform(); src && to) to->SetSizeDelta(src->sizeDelta());
    auto* image = go->AddComponent<eng::ui::Image>();
    image->sprite = from.sprite;
    image->color = from.color;
    image->cornerRadius = from.cornerRadius;
    image->outlineWidth = from.outlineWidth;
    image->outlineColor = from.outlineColor;
    image->preserveAspect = from.preserveAspect;
    image->raycastTarget = false;
    return image;
}

} // namespace

// ---------------------------------------------------------------- RewardUI

void RewardUI::Open(const std::string& icon, RewardType rewardType, const std::string& id, int amount,
                    std::function<void()> afterClaim) {
    // The int overload casts without a check, so a number outside the enum gets as far as this
    // line.
    if (!KnownType(rewardType)) throw std::invalid_argument("rewardType: no reward of type " + RewardTypeName(rewardType));
    _rewardType = rewardType;
    _id = id;
    _amount = amount;
    _afterClaim = std::move(afterClaim);
    if (_icon) {
        _icon->sprite = Gameplay::Icons::Get(icon);
        _icon->SetEnabled(!icon.empty());
    }
    SetActive(_coin, rewardType == RewardType::Coins);
    SetActive(_gem, rewardType == RewardType::Gems);
    if (_rewardText) _rewardText->SetText(RewardCaption(rewardType, id, amount));
    SetActive(_matchingBackground, true);
    Panel::Open();
    // Armed last, so a panel that was already claimed cannot pay again until the new reward is
    // stored and shown.
    _done = false;
}

void RewardUI::Claim() {
    if (_done) return;
    // Set before the grant, so a second Claim arriving from the grant or the follow-up returns at
    // once.
    _done = true;
    GrantReward(_rewardType, _id, _amount, "LevelReward", "_rewardType");
    if (_rewardType != RewardType::Unlock)
        if (auto* shell = eng::FindObjectOfType<GameInfo>())
            if (CurrencyUI* currency = shell->GetCurrencyUIRef()) currency->Refresh();
    AudioEffects::PlayClaim();
    Haptics::Success();
    // Moved out and cleared before the call, because the action may call Open again and store a
    // new follow-up, which must not be overwritten.
    auto after = std::move(_afterClaim);
    _afterClaim = nullptr;
    if (after) after();
}

void RewardUI::_EffectOff() { SetActive(_rewardEffect, false); }

// ---------------------------------------------------------------- RewardShow

namespace {
std::string CurrentCustomer() { return Glacimel::OrderManager::Prefab ? Glacimel::OrderManager::Prefab.name() : std::string(); }
} // namespace

void RewardShow::LateUpdate() {
    // Show stores the current name, so a change of customer causes one rebuild, not one per frame.
    if (CurrentCustomer() != _customer) Show();
}

void RewardShow::Show() {
    _shown = 0;
    // Stored before the early return below; otherwise a preview with no template would call Show
    // again every frame.
    _customer = CurrentCustomer();
    eng::Transform* parent = _icon ? _icon->transform()->parent() : _syrup ? _syrup->transform()->parent() : nullptr;
    if (!parent) return;
    // Everything under the parent except the two templates is destroyed, so nothing else may be
    // kept there. Counting down keeps the remaining indices valid even if a child leaves the list.
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        eng::GameObject* child = parent->GetChild(i)->gameObject();
        if ((_icon && child == _icon->gameObject()) || (_syrup && child == _syrup->gameObject())) continue;
        eng::Object::Destroy(child);
    }

    std::vector<const LevelRewardData*> rewards;
    const std::string& customer = _customer;
    auto* flow = eng::FindObjectOfType<Glacimel::Flow>();
    if (Glacimel::IsSpecialCustomer(customer) && !(flow && flow->IsHeadless))
        rewards = LevelRewardData::GetAllRewardForSpecial(Glacimel::SpecialName(customer));
    // Used for ordinary customers, in headless runs, and when a special customer has no rewards of
    // its own. It looks one step ahead on the track: position 6 asks for the rewards of 7.
    if (rewards.empty()) rewards = LevelRewardData::GetAllRewardFor(eng::SaturatingAdd(RewardReveal::TrackPosition(), 1));
    // Only an exact pair is previewed; one or three rewards leave _shown at 0, which hides the
    // parent.
    if (rewards.size() != 2) rewards.clear();

    for (const LevelRewardData* r : rewards) {
        // An id containing "syrup" gets a swatch in that syrup's colour, or in the template's
        // colour when the id is unknown. Without a swatch template it falls through to the
        // picture.
        if (r->RewardId.find("syrup") != std::string::npos && _syrup) {
            eng::ui::Image* swatch = CopyImage(*_syrup);
            if (const auto* syrup = Glacimel::Data::FindSyrup(r->RewardId)) swatch->color = syrup->Color;
        } else if (_icon) {
            CopyImage(*_icon)->sprite = Gameplay::Icons::Get(r->Icon);
        }
        ++_shown;
    }
    if (_icon) _icon->gameObject()->SetActive(false);
    if (_syrup) _syrup->gameObject()->SetActive(false);
    // The preview is the templates' parent; hiding this very object would keep it hidden.
    if (parent != transform()) parent->gameObject()->SetActive(_shown > 0);
}

} // namespace Tessary::HyperCasual::Template
