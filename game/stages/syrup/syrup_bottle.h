// SyrupBottle: the bottle that hangs above the level's bottle and pours — its body (an
// animator with the trigger "Out" that carries it away), the particle stream at its neck
// and the body's tint "_color1".
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "engine/particles/particles.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Glacimel {

class SyrupBottle : public eng::Behaviour {
public:
    static constexpr int Key_Out = eng::AnimatorHash("Out");
    static inline const int Key_Color1 = eng::PropertyToID("_color1");

    // Authored.
    eng::Ref<eng::Animator> _animator;             // the pouring bottle's body
    eng::Ref<eng::ParticleSystem> _particleSystem; // the stream

    void On();
    void Off();
    void Out();
    void SetRotation(eng::Quaternion rotation);
    // Stops the stream and its children and clears every live particle at once.
    void ClearEffect();
    void PlayEffect();
    // Stops emitting; live particles finish.
    void StopEffect();
    void OnEffect();
    void OffEffect();
    // Not emitting (stopped, or only finishing its live particles).
    bool IsEffectStopped() const;
    // The stream's start colour and the body's tint.
    void SetColor(eng::Color color);
    void SetLifetime(const eng::MinMaxCurve& lifetime);
    eng::Color GetColor() const { return _color; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    eng::Transform* _transform = nullptr;
    eng::Ref<eng::GameObject> _syrup; // the visible pouring bottle (the animator's object)
    eng::MaterialHandle _effectMaterial, _bodyMaterial; // this bottle's copies
    uint64_t _rendererId = 0;
    eng::Color _color = eng::Color::White();
};

} // namespace Tessary::HyperCasual::Glacimel
