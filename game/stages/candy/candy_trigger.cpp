/*
 * Resolves an entering collider to the tagged candy it belongs to, then lets the stage accept or
 * refuse that candy.
 */
#include "game/stages/candy/candy_trigger.h"

#include "game/stages/candy/candy_select.h"
#include "services/audio/audio_manager.h"

namespace Tessary::HyperCasual::Glacimel {

void CandyTrigger::OnTriggerEnter(eng::Collider& other) {
    auto* tag = other.gameObject()->GetComponentInParent<SfxTag>();
    if (!tag) return;
    eng::GameObject* candy = tag->gameObject();
    if (!_candySelect) _candySelect = eng::FindObjectOfType<CandySelect>(true);
    // A further collider of a counted candy must stop here, since a refusal below would destroy
    // the candy.
    if (!_candySelect || _candySelect->IsIn(candy)) return;
    if (_candySelect->In(candy))
        AudioManager::PlaySFX(tag->Audio());
    else
        eng::Object::Destroy(candy);
}

} // namespace Tessary::HyperCasual::Glacimel
