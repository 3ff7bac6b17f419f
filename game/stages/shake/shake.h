// Shake: the shake stage, the fourth of a level. The capped bottle waits a second, then
// follows the finger within a box (x −1..1, y −1.3..2) and tilts with horizontal drags
// (±45°). Its own motion mixes the contents (BottleItem's mixing factor): the progress bar
// follows, the kept candies glide to the bottle's resting places, the others shrink away
// and the liquid's shine rises. Mixed: the kept candies wiggle, the bottle glides back in
// 0.5 s and the stage reports FinishedShake.
//
// P resting places are drawn from the bottle's N (3 ≤ P ≤ N − 1); with fewer than four
// places, or fewer candies than P, every candy stays. While mixing, the candies are thrown
// about by the bottle's acceleration, settling as the mix completes.
#pragma once

#include <vector>

#include "engine/anim/curve.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"
#include "game/stages/stage_interfaces.h"

namespace Tessary::HyperCasual::Glacimel {

class Shake : public ShakeStage {
public:
    // The box the bottle moves in (world units) and its tilt limit (degrees).
    static constexpr float kMinX = -1.0f, kMaxX = 1.0f, kMinY = -1.3f, kMaxY = 2.0f, kMaxAngle = 45.0f;

    // ---- Authored in the scene ----------------------------------------------------
    eng::Ref<eng::GameObject> _screen; // the stage's screen, shown from Show to Hide (may be unset)
    // A wider view, live from Show to Hide, so the bottle stays in sight across its box.
    eng::Ref<eng::VirtualCamera> _view;
    int _viewPriority = 4;
    eng::Ref<eng::GameObject> _shakeTutorial;
    eng::SourceHandle _audioSource; // made in Awake (the looping shake) when unset
    eng::Ref<eng::GameObject> _effect;
    eng::AnimationCurve _flow = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    float _vibrateInterval = 0.2f;
    float _wiggleScale = 1.0f;  // AfterShake's scale for this scene's bottles
    float _jostle = 0.05f;      // how far (world units) the bottle's acceleration throws a candy

    // ---- Stage interface ----------------------------------------------------------
    // Throws without a bottle (the sequencer then passes over the stage).
    void Show(BottleItem* bottle, const std::vector<eng::Ref<eng::GameObject>>& candiesObjects) override;
    void Hide() override;
    std::vector<eng::Ref<eng::Transform>> GetKeep() const override;
    void _Release();
    void _Done();
    void _Next();

    // ---- Read-backs ---------------------------------------------------------------
    bool OnHold() const { return _onHold; }
    float Angle() const { return _angle; }
    const std::vector<eng::Vector3>& Positions() const { return _positions; }
    const std::vector<eng::Ref<eng::Transform>>& Dropped() const { return _drop; }
    bool SoundPlaying() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Straighten(float dt);
    void Mix(float w);
    void PlaySound(bool on);

    eng::Ref<BottleItem> _bottle;
    std::vector<eng::Vector3> _allPositions;
    std::vector<eng::Vector3> _positions;
    std::vector<eng::Ref<eng::Transform>> _keep, _drop;
    std::vector<eng::Vector3> _startPos, _startScale;
    std::vector<float> _throw; // each candy's share of the jostle
    float _startHighlightSmoothness = 0.0f;
    float _targetHighlightSmoothness = 1.0f;
    bool _onHold = true;
    float _t = -1.0f;
    float _vibrateT = 0.0f;
    eng::Vector3 _originPos{0.0f}, _endPos{0.0f};
    eng::Quaternion _originRot{1.0f, 0.0f, 0.0f, 0.0f}, _endRot{1.0f, 0.0f, 0.0f, 0.0f};
    eng::Vector2 _lastMousePos{0.0f};
    bool _isShaking = false;
    bool _done = false;
    float _return = 0.0f;
    float _angle = 0.0f;
    bool _ownSource = false;
};

} // namespace Tessary::HyperCasual::Glacimel
