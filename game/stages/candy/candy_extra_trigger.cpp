/*
 * Looks up the CandySelect on contact while the reference is unset, and plays the particles only
 * when Extra accepts.
 */
#include "game/stages/candy/candy_extra_trigger.h"

#include "game/stages/candy/candy_select.h"

namespace Tessary::HyperCasual::Glacimel {

void CandyExtraTrigger::OnTriggerEnter(eng::Collider& other) {
    if (!_candySelect) _candySelect = eng::FindObjectOfType<CandySelect>(true);
    if (_candySelect && _candySelect->Extra(other.gameObject()) && _particles) _particles->Play();
}

} // namespace Tessary::HyperCasual::Glacimel
