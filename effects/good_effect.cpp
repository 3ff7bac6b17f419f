/*
 * Plays and stops a group of particle systems through static calls that reach the one current
 * instance. Awake records that instance and OnDestroy clears it; with none present, the static
 * calls do nothing. A timed play schedules a stop by name, which Awake must have bound first.
 */
#include "effects/particle_helpers.h"

namespace Tessary::HyperCasual::Glacimel {

void GoodEffect::Awake() {
    instance_ = this;
    BindInvoke("Stop", [this] { StopAll(); });
    StopAll();
}

void GoodEffect::OnDestroy() {
    // Cleared only if it still points here, so destroying an older instance does not unregister a
    // newer one.
    if (instance_.get() == this) instance_.reset();
}

void GoodEffect::PlayAll() {
    for (auto& effect : _effects)
        if (effect) effect->Play();
}

void GoodEffect::StopAll() {
    // Only emission ends; particles already in the air live out their time.
    for (auto& effect : _effects)
        if (effect) effect->Stop(true, eng::ParticleStopBehavior::StopEmitting);
}

void GoodEffect::Play() {
    if (GoodEffect* self = instance_.get()) self->PlayAll();
}

void GoodEffect::Play(float time) {
    GoodEffect* self = instance_.get();
    if (!self) return;
    // A later call moves the stop: the effect runs `time` past the last call.
    self->CancelInvoke("Stop");
    self->PlayAll();
    self->Invoke("Stop", time);
}

void GoodEffect::Stop() {
    if (GoodEffect* self = instance_.get()) self->StopAll();
}

GoodEffect* GoodEffect::Create(eng::Transform* parent, eng::Vector3 localPosition, float scale) {
    eng::ActivationBatch batch; // Awake (which stops the burst) runs once it is wired
    eng::GameObject* root = eng::GameObject::Create("GoodEffect", parent);
    root->transform()->SetLocalPosition(localPosition);
    eng::GameObject* burst = eng::GameObject::Create("CelebrationBurst", root->transform());
    auto* system = burst->AddComponent<eng::ParticleSystem>(eng::ParticlePresets::CelebrationBurst(scale));
    auto* effect = root->AddComponent<GoodEffect>();
    effect->_effects.emplace_back(system);
    return effect;
}

} // namespace Tessary::HyperCasual::Glacimel
