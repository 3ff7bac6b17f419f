/*
 * Puts a customer's optional props into their hidden starting state; the child lookup comes first,
 * and absent anchors are skipped through the null checks.
 */
#include "game/characters/character_targets.h"

namespace Tessary::HyperCasual::Glacimel {

void CharacterTargets::Start() {
    if (_phone && _phone->transform()->childCount() > 0) _phoneEffect = _phone->transform()->GetChild(0)->gameObject();
    for (eng::GameObject* go : {_phoneEffect.get(), _phone.get(), _heartEffect.get(), _pukeEffect.get(),
                                _camera ? _camera->gameObject() : nullptr})
        if (go) go->SetActive(false);
}

} // namespace Tessary::HyperCasual::Glacimel
