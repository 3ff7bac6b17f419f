/*
 * Tints the reward model once, at creation, when the revealed reward's id contains "syrup" and is
 * found in the syrup table. Otherwise the model keeps its authored material.
 */
#include "game/stages/syrup/syrup_reward_bottle.h"

#include "engine/render/scene/scene_render.h"
#include "game/data/data.h"
#include "template/data/records.h"
#include "template/screens/reward_reveal.h"

namespace Tessary::HyperCasual::Glacimel {

void SyrupRewardBottle::Awake() {
    const auto* reveal = eng::FindObjectOfType<Template::RewardReveal>(true);
    const Template::LevelRewardData* reward = reveal ? reveal->GetReward() : nullptr;
    if (!reward || reward->RewardId.find("syrup") == std::string::npos) return;
    const SyrupData* syrup = Data::FindSyrup(reward->RewardId);
    auto* mr = GetComponent<eng::MeshRenderer>();
    eng::Renderer* r = eng::Renderer::Current();
    // Everything is checked before the copy is made, so an early return leaves no material to
    // release.
    if (!syrup || !mr || mr->materials.empty() || !r) return;
    _rendererId = r->id();
    _copy = r->CopyMaterial(mr->materials[0]);
    // Painting a copy leaves other users of the shared material unchanged.
    mr->materials[0] = _copy;
    r->SetColor(_copy, Key_Color1, syrup->Color);
}

// Looks the renderer up by id, because it may be gone before this object.
void SyrupRewardBottle::OnDestroy() {
    eng::Renderer* r = eng::Renderer::FromId(_rendererId);
    if (r && _copy && r->IsValid(_copy)) r->DestroyMaterial(_copy);
    _copy = {};
}

} // namespace Tessary::HyperCasual::Glacimel
