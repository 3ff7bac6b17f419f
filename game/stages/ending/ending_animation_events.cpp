/*
 * Hands the bottle from its entry animation to the player. Done, called by the animation, starts
 * the hand handle's glide, stops the animator, readies the squeeze stage and only then opens the
 * drag. Update finishes the glide over the following frames, while drags are already possible.
 */
#include "game/stages/ending/ending_animation_events.h"

#include "game/characters/character_targets.h"
#include "game/stages/ending/ending.h"
#include "game/stages/stage_interfaces.h"

namespace Tessary::HyperCasual::Glacimel {

void EndingAnimationEvents::Awake() {
    _animator = GetComponent<eng::Animator>();
    _squeeze = eng::FindObjectOfType<SqueezeStage>(true);
    _ending = eng::FindObjectOfType<Ending>(true);
}

void EndingAnimationEvents::Done() {
    // The squeeze stage moves into the scene after it loaded: look again when missing.
    if (!_squeeze) _squeeze = eng::FindObjectOfType<SqueezeStage>(true);
    if (!_ending) _ending = eng::FindObjectOfType<Ending>(true);
    if (_ik) {
        CharacterTargets* targets = _ending ? _ending->gameObject()->GetComponentInChildren<CharacterTargets>(true) : nullptr;
        // Reparenting keeps the world position, so the handle does not jump; its offset under the
        // new parent becomes the glide's start. Without a target it glides to its current parent's
        // origin.
        if (targets && targets->InTarget()) _ik->SetParent(targets->InTarget(), true);
        _ikStart = _ik->localPosition();
        _ikT = 0.0f;
    }
    if (_animator) _animator->SetEnabled(false);
    if (_squeeze) _squeeze->GetReady();
    if (_ending) _ending->Allow();
}

void EndingAnimationEvents::Update() {
    // A negative time means no glide is running. A quarter of the way through, three quarters of
    // the offset remains.
    if (_ikT < 0.0f || !_ik) return;
    _ikT += eng::Time::deltaTime();
    const float f = _ikTime > 0.0f ? eng::Mathf::Clamp01(_ikT / _ikTime) : 1.0f;
    _ik->SetLocalPosition(eng::Mathf::Lerp(_ikStart, eng::Vector3(0.0f), f));
    if (f >= 1.0f) _ikT = -1.0f;
}

} // namespace Tessary::HyperCasual::Glacimel
