// The reward reveal of the level track, in the reward scene (build index 4).
//
// Index
//   RewardReveal      shows the next level reward as a silhouette that fills by one step
//                     per level; grants it once reached (special-order rewards at once)
//   RevealItem        on each renderer of the revealed model: swaps in the silhouette
//                     material and gives the renderer's own materials back at 100 %
//   RewardBottleFill  on a bottle reward's model: shows it filled once revealed
//
// States of a reveal: Idle → Filling (set-up) → Revealed (100 %: materials back, OnDone)
// or Partial (silhouette stays) → Done (Claim, Skip or WatchRV; once per set-up) → the
// "postLevelWin" interstitial's continuation runs the on-done action.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/curve.h"
#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/text.h"
#include "template/data/records.h"

namespace Tessary::HyperCasual::Glacimel {
class BottleItem;
}

namespace Tessary::HyperCasual::Template {

class RevealItem : public eng::Behaviour {
public:
    // Swaps every material of the renderer for `silhouette`; the model's own colour is
    // kept as the silhouette's fill colour.
    void Setup(eng::MeshRenderer* renderer, eng::MaterialHandle silhouette);
    // Gives the renderer its own materials back.
    void Restore();

private:
    eng::Ref<eng::MeshRenderer> _renderer;
    std::vector<eng::MaterialHandle> _materials;
};

class RewardReveal : public eng::Behaviour {
public:
    // Set by the scene.
    eng::MaterialHandle sillhouetteMat;
    eng::AnimationCurve progressCurve = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    eng::Event<void()> endEvent;    // the fill animation ended
    eng::Event<void()> finishEvent; // 100 % reached
    eng::Ref<eng::ui::Text> UI_percentText, UI_itemName;
    eng::Ref<eng::ui::Text> UI_title; // "NEW ITEM!", "BONUS!" (currencies) or "NEXT REWARD" (a step)
    eng::Ref<eng::ui::Text> _buttonText; // its parent is the main button
    std::vector<eng::Ref<eng::GameObject>> _ads; // the video badge of the main button

    // Raised at 100 %.
    eng::Event<void()> OnDone;
    // The id of the last reward shown; the menu buttons read it.
    static inline std::string LastReward;

    // Runs on the shell: picks the reward, swaps to the reward scene and sets the reveal up;
    // runs `action` at once when nothing is to be shown (no reward, no model, or onlyFull
    // and not reached yet). An unlock chains into the next reward already reached.
    static eng::Coroutine Setup(std::function<void()> action, bool onlyFull);
    // The instance set-up (public for tests): `lastLevel` is the previous reward's level.
    void Setup(const LevelRewardData* reward, int lastLevel, std::function<void()> onDone);

    // Grants the reward when reached (always for a special-order one), then the interstitial.
    void Claim();
    // Records the reward as skipped (never offered again), then claims nothing.
    void Skip();
    // Claims through the "ClaimReward" video.
    void WatchRV();
    // Claims by itself 2.7 s on, for rewards that need no video.
    void AutoProgress();

    const LevelRewardData* GetReward() const { return _reward; }
    // Whether the reward is due now (its level reached, or a special-order reward).
    bool Reached() const;
    // Whether the main button asks for a video: a reached reward that needs one.
    bool NeedsVideo() const { return _reward && _reward->RV && Reached(); }
    bool done() const { return _done; }
    float progression = 0.0f;
    float progressAmount = 0.0f;
    float timeToProgress = 0.0f;
    std::string itemName;

    // The reward-track position: level + "LevelsToAdd" − "SpecialClaimed".
    static int TrackPosition();

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    static eng::Coroutine ProgressRoutine(eng::Ref<RewardReveal> self, float time, float amount);
    void PublishBounds();
    void SetPercent(float value);
    eng::GameObject* Button() const;

    const LevelRewardData* _reward = nullptr;
    std::function<void()> _onDone;
    eng::Ref<eng::Transform> _transform; // the reveal stage
    std::vector<eng::Ref<RevealItem>> _renderers;
    float _startProgression = 0.0f;
    bool _done = true;
    int _level = 0;
};

// On a bottle reward's model: the cap closed and the bottle at rest while the reveal
// runs; at 100 % the bottle wakes and shows full (white).
class RewardBottleFill : public eng::Behaviour {
public:
    eng::Ref<Glacimel::BottleItem> _bottle; // the bottle on this object when not set

protected:
    void Start() override;
    void OnDestroy() override;

private:
    eng::Ref<RewardReveal> _reveal;
    int _subscription = 0;
};

} // namespace Tessary::HyperCasual::Template
