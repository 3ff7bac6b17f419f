/*
 * Keeps scene objects, materials and textures in step with a chosen item id. SelectorBase calls
 * TryRegister on enable and then every Update until _registered is set. Shop selectors subscribe
 * to a screen there and get later choices through _Refresh, while the reward ones read the
 * revealed id once and subscribe to nothing. _Refresh drops ids of other groups, so selectors can
 * share one event.
 */
#include "template/screens/item_selectors.h"

#include "engine/render/render.h"
#include "game/data/customer_names.h"
#include "game/order_manager.h"
#include "template/screens/customize_ui.h"
#include "template/screens/reward_reveal.h"
#include "template/screens/truck_customize_screen.h"
#include "template/shell/game_info.h"

namespace Tessary::HyperCasual::Template {

namespace {

CustomizeUI* CustomizeScreen() {
    // Looked up on each call and not kept. Null means the shell or its screen is not there yet,
    // which TryRegister takes as a reason to try again later.
    auto* shell = eng::FindObjectOfType<GameInfo>();
    return shell ? shell->GetCustomizeUIRef() : nullptr;
}

TruckCustomizeScreen* TruckScreen() {
    auto* shell = eng::FindObjectOfType<GameInfo>();
    return shell ? shell->GetTruckCustomizeUIRef() : nullptr;
}

// The item id the reward reveal is showing; empty while no reveal shows one.
std::string PreviewId() {
    auto* reveal = eng::FindObjectOfType<RewardReveal>();
    const LevelRewardData* reward = reveal ? reveal->GetReward() : nullptr;
    return reward ? reward->RewardId : std::string();
}

template <class TSelf>
std::function<void(const std::string&)> RefreshOf(TSelf* self) {
    // The screen holds this function after registration, so it carries a Ref that is tested before
    // use. _Refresh is virtual, so a call through the base type still reaches the override.
    eng::Ref<TSelf> ref(self);
    return [ref](const std::string& id) {
        if (ref) ref->_Refresh(id);
    };
}

} // namespace

bool SelectorBase::Answers(const std::string& selected) const {
    // The dots on both sides make the group match a whole inner part of the id. "hands" matches
    // "customize.hands.gloves", but "hand" does not, because an "s" follows where the dot should
    // be.
    return !selected.empty() && selected.find("." + _group + ".") != std::string::npos;
}

void SelectorBase::OnDisable() {
    // Runs before the reset because it needs listener_. Clearing _registered lets Update retry
    // after the next enable if the shop is missing at that moment, and lets a reward selector read
    // the reveal again.
    Unregister();
    listener_ = 0;
    _registered = false;
}

// ---------------------------------------------------------------- object and material options

void ObjectSelector::ShowFirstOnly(bool first) {
    // Sets the look that holds until a matching id arrives.
    for (auto& o : _options)
        if (o.object) o.object->SetActive(false);
    if (first && !_options.empty() && _options.front().object) _options.front().object->SetActive(true);
}

void ObjectSelector::_Refresh(const std::string& selected) {
    if (!Answers(selected)) return;
    // An id of this group that no option carries switches all the options off.
    for (auto& o : _options)
        if (o.object) o.object->SetActive(o.Id == selected);
}

void MaterialSelector::_Refresh(const std::string& selected) {
    if (!Answers(selected)) return;
    for (const auto& o : _options) {
        // Unlike the object options, an id without an option changes nothing here: the renderers
        // keep their materials.
        if (o.Id != selected) continue;
        // Replaces the whole list, so a renderer with several material slots is left with a single
        // entry.
        for (auto& r : _renderers)
            if (r) r->materials = {o.material};
        return;
    }
}

// ---------------------------------------------------------------- shop listeners

void SkinSelector::TryRegister() {
    CustomizeUI* screen = CustomizeScreen();
    if (!screen) return;
    // AddSkinChanged calls the handler with the worn pair before it returns, so _Refresh already
    // runs while listener_ is 0 and _registered is false. Neither may be relied on in _Refresh.
    listener_ = screen->AddSkinChanged(RefreshOf(static_cast<ObjectSelector*>(this)));
    _registered = true;
}

void SkinSelector::Unregister() {
    // The screen may already be gone when this is disabled, and listener_ is 0 if registration
    // never took place.
    if (CustomizeUI* screen = CustomizeScreen(); screen && listener_) screen->RemoveSkinChanged(listener_);
}

void SkinTrinketSelector::Update() {
    // Keeps the registration retries going; without this call a trinket enabled before the shop
    // exists would never register.
    SkinSelector::Update();
    if (_moved || !Glacimel::OrderManager::Prefab) return;
    if (Glacimel::ToLower(Glacimel::OrderManager::Prefab.name()).find("gift") != std::string::npos)
        transform()->SetLocalPosition(transform()->localPosition() + eng::Vector3(1.0f, 0.0f, 0.0f));
    // Set whether or not the trinket moved, so the name is tested once. OnDisable does not clear
    // it, so a trinket shifted from x 0.5 to 1.5 does not go on to 2.5 after being enabled again.
    _moved = true;
}

void TruckObjectSelector::TryRegister() {
    TruckCustomizeScreen* screen = TruckScreen();
    if (!screen) return;
    listener_ = screen->AddSkinChanged(RefreshOf(static_cast<ObjectSelector*>(this)));
    _registered = true;
}

void TruckObjectSelector::Unregister() {
    if (TruckCustomizeScreen* screen = TruckScreen(); screen && listener_) screen->RemoveSkinChanged(listener_);
}

void TruckSkinSelector::TryRegister() {
    TruckCustomizeScreen* screen = TruckScreen();
    if (!screen) return;
    // The cast selects the material version of the handler. There is no starting look in this
    // class: until a matching id comes, the renderers keep the materials set in the scene.
    listener_ = screen->AddSkinChanged(RefreshOf(static_cast<MaterialSelector*>(this)));
    _registered = true;
}

void TruckSkinSelector::Unregister() {
    if (TruckCustomizeScreen* screen = TruckScreen(); screen && listener_) screen->RemoveSkinChanged(listener_);
}

// ---------------------------------------------------------------- reward twins

void SkinSelector_Reward::TryRegister() {
    const std::string id = PreviewId();
    // Leaving _registered false makes Update ask again on the next frame, until the reveal has an
    // item.
    if (id.empty()) return;
    _Refresh(id);
    // Set even when the id was of another group and _Refresh ignored it; the first option then
    // stays. listener_ remains 0, as there is no subscription to undo.
    _registered = true;
}

void TruckObjectSelector_Reward::TryRegister() {
    const std::string id = PreviewId();
    if (id.empty()) return;
    _Refresh(id);
    _registered = true;
}

void TruckSkinSelector_Reward::Awake() {
    if (_options.empty()) return;
    // Paints the first option before any reveal is read, so a reveal of another kind leaves this
    // look in place.
    for (auto& r : _renderers)
        if (r) r->materials = {_options.front().material};
}

void TruckSkinSelector_Reward::TryRegister() {
    const std::string id = PreviewId();
    if (id.empty()) return;
    _Refresh(id);
    _registered = true;
}

void StencilSelector_Reward::_Refresh(const std::string& selected) {
    // Asks for no dot before the group, unlike Answers, so the group may open the id: "stencil"
    // accepts an id that starts with "stencil.", which Answers would refuse.
    if (selected.empty() || selected.find(_group + ".") == std::string::npos) return;
    for (const auto& o : _options) {
        if (o.Id != selected) continue;
        eng::Renderer* renderer = eng::RenderSystem::renderer();
        // The property number is looked up on first use and shared by later calls.
        static const int kTexture = eng::PropertyToID("_TextureSample1");
        for (auto& r : _renderers)
            if (r && renderer) renderer->SetTexture(r->propertyBlock(), kTexture, o.texture);
        return;
    }
}

void StencilSelector_Reward::TryRegister() {
    const std::string id = PreviewId();
    if (id.empty()) return;
    _Refresh(id);
    _registered = true;
}

} // namespace Tessary::HyperCasual::Template
