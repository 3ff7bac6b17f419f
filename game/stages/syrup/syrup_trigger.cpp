/*
 * Subscribes to the particle system on its own object and passes each report's count of entering
 * particles to SyrupDrop::Touch, which ignores a zero count.
 */
#include "game/stages/syrup/syrup_trigger.h"

#include "game/stages/syrup/syrup_drop.h"

namespace Tessary::HyperCasual::Glacimel {

void SyrupTrigger::Awake() {
    _particleSystem = GetComponent<eng::ParticleSystem>();
    if (!_syrupDrop) _syrupDrop = eng::FindObjectOfType<SyrupDrop>(true);
    _enter.reserve(64);
    if (_particleSystem)
        _handler = _particleSystem->onParticleTrigger.Add([this](const eng::ParticleTriggerReport& r) { OnParticleTrigger(r); });
}

void SyrupTrigger::OnDestroy() {
    // _handler stays −1 when Awake found no particle system, so there is nothing to remove.
    if (_particleSystem && _handler >= 0) _particleSystem->onParticleTrigger.Remove(_handler);
}

void SyrupTrigger::OnParticleTrigger(const eng::ParticleTriggerReport& report) {
    if (!report.system) return;
    const int n = report.system->GetTriggerParticles(eng::ParticleTriggerEventType::Enter, _enter);
    // The particles are handed back just as they were read; only their number is used.
    report.system->SetTriggerParticles(eng::ParticleTriggerEventType::Enter, _enter);
    if (_syrupDrop) _syrupDrop->Touch(n);
}

} // namespace Tessary::HyperCasual::Glacimel
