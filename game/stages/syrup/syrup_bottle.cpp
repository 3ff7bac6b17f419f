/*
 * Drives the body, stream and tint of one pouring bottle. Awake gives the stream and the body
 * their own material copies, SetColor tints through them, and OnDestroy releases them. The
 * renderer is kept as an id and looked up again at each later use, so no pointer to it is stored.
 * The stream and the body are optional, and the calls that need a missing one do nothing.
 */
#include "game/stages/syrup/syrup_bottle.h"

namespace Tessary::HyperCasual::Glacimel {

void SyrupBottle::Awake() {
    _transform = transform();
    // Taken before the renderer check, so On and Off still work when there is no renderer and
    // Awake returns early.
    if (_animator) _syrup = _animator->gameObject();
    eng::Renderer* r = eng::Renderer::Current();
    if (!r) return;
    _rendererId = r->id();
    if (_particleSystem) {
        if (eng::MaterialHandle m = _particleSystem->GetMaterial()) {
            // The copy keeps this bottle's colour from changing other objects that share the
            // authored material.
            _effectMaterial = r->CopyMaterial(m);
            _particleSystem->SetMaterial(_effectMaterial);
        }
    }
    if (_syrup)
        if (auto* body = _syrup->GetComponentInChildren<eng::MeshRenderer>(true); body && !body->materials.empty()) {
            _bodyMaterial = r->CopyMaterial(body->materials[0]);
            body->materials[0] = _bodyMaterial;
        }
}

// The copies belong to this bottle. When the renderer is already gone there is nothing to release,
// and IsValid skips a handle the renderer no longer knows.
void SyrupBottle::OnDestroy() {
    eng::Renderer* r = eng::Renderer::FromId(_rendererId);
    if (!r) return;
    for (eng::MaterialHandle m : {_effectMaterial, _bodyMaterial})
        if (m && r->IsValid(m)) r->DestroyMaterial(m);
    _effectMaterial = _bodyMaterial = {};
}

void SyrupBottle::On() {
    if (_syrup) _syrup->SetActive(true);
}

void SyrupBottle::Off() {
    if (_syrup) _syrup->SetActive(false);
}

void SyrupBottle::Out() {
    if (_animator) _animator->SetTrigger(Key_Out);
}

void SyrupBottle::SetRotation(eng::Quaternion rotation) { _transform->SetRotation(rotation); }

void SyrupBottle::ClearEffect() {
    if (!_particleSystem) return;
    _particleSystem->Stop(true, eng::ParticleStopBehavior::StopEmittingAndClear);
}

void SyrupBottle::PlayEffect() {
    if (_particleSystem) _particleSystem->Play();
}

void SyrupBottle::StopEffect() {
    if (_particleSystem) _particleSystem->Stop(true, eng::ParticleStopBehavior::StopEmitting);
}

void SyrupBottle::OnEffect() {
    if (_particleSystem) _particleSystem->gameObject()->SetActive(true);
}

void SyrupBottle::OffEffect() {
    if (_particleSystem) _particleSystem->gameObject()->SetActive(false);
}

// A bottle without a particle system counts as stopped.
bool SyrupBottle::IsEffectStopped() const { return !_particleSystem || !_particleSystem->isEmitting(); }

void SyrupBottle::SetColor(eng::Color color) {
    // Stored first, so GetColor returns the colour even when there is no stream or body material
    // to paint.
    _color = color;
    if (_particleSystem) _particleSystem->desc().main.startColor = color;
    if (eng::Renderer* r = eng::Renderer::FromId(_rendererId); r && _bodyMaterial) r->SetColor(_bodyMaterial, Key_Color1, color);
}

void SyrupBottle::SetLifetime(const eng::MinMaxCurve& lifetime) {
    if (_particleSystem) _particleSystem->desc().main.startLifetime = lifetime;
}

void SyrupBottle::Update() {
    // A hidden bottle pours nothing.
    if (_syrup && !_syrup->activeInHierarchy() && !IsEffectStopped()) StopEffect();
}

} // namespace Tessary::HyperCasual::Glacimel
