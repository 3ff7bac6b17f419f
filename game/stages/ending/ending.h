// Ending: the ending scene's controller. The customer of the order holds the finished
// bottle; the player drags to pull it away, which squeezes the frozen filling out (the
// squeeze stage owns progress and completion and is told the pull as a fill fraction);
// once complete, the customer takes a photo ("TakeShot") or, for a score below 50, pukes
// ("PukeShot"), and the customer's animation ends the level through CharacterEvents.Done.
//
// States: posed (created: customer and bottle rig frozen at time 0) → bound
// (SetupMeshAnimator, SetCandies) → animating (StartAnimation) → dragging (Allow, from the
// bottle rig's event) → reacting (DontAllow, Release) → finished (the customer's Done).
//
// Index
//   EndingPull       how far a dragged position counts as pulled (down and forward only)
//   EndingDragStep   one frame of the drag: 2 units/s along the drag, clamped to the limits
//   Ending           the component
#pragma once

#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/particles/particles.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Glacimel {

class DavirEyes;
class SqueezeStage;

// |(x, min(y, start.y), max(z, start.z)) − start|: moving up (above the start) or back
// (towards −z, behind the start) adds nothing; x counts either way.
float EndingPull(eng::Vector3 position, eng::Vector3 start);

// The root's next world position: `direction` is the drag's unit world direction (zero
// for a still finger, which leaves the position as it is); y and z stay within the limits
// (min, max).
eng::Vector3 EndingDragStep(eng::Vector3 position, eng::Vector3 direction, float deltaTime, eng::Vector2 yLimit,
                            eng::Vector2 zLimit);

class Ending : public eng::Behaviour {
public:
    ~Ending() override;

    // Authored in the scene.
    eng::Ref<eng::Transform> _bottleParent;        // the bottle's anchor; its root is what the drag moves
    eng::Ref<eng::SkinnedMeshRenderer> _tube;      // blend shapes: 0 pull, 1 release
    eng::Ref<eng::GameObject> _flash;              // the photo's flash over the screen
    eng::Ref<eng::Transform> _l, _r;               // default hand targets
    std::vector<eng::Ref<eng::ParticleSystem>> _particleSystems; // candy emitters
    // A clear surface over the scene that shows drags are taken (active while allowed).
    eng::Ref<eng::GameObject> _pullArea;
    // Where her eyes look (a point that moves with the bottle), and where they turn for
    // the photo; either may be absent.
    eng::Ref<eng::Transform> _lookTarget;
    eng::Ref<eng::Transform> _photoLook;
    // Shown in the bottle's place until a level's own bottle is bound (SetupMeshAnimator).
    eng::Ref<eng::GameObject> _standInBottle;

    std::string _action = "Squeeze_Stance";
    float _handTime = 0.8f;  // seconds over which the right hand lets go after release
    float _blendTime = 1.3f; // seconds of the tube's release blend
    eng::Vector2 _yLimit{6.4f, 7.5f};
    eng::Vector2 _zLimit{1.6f, 3.0f};
    float _pullDistance = 1.3f;
    // Candies per second each dressed emitter sprays while the pull grows, and how many
    // it throws out at the reaction.
    float _candyRate = 14.0f;
    int _releaseBurst = 10;

    eng::Transform* BottleParent() const { return _bottleParent.get(); }

    // Binds the rope's animator (stopped, posed at the start of its state) and points the
    // customer's hands at the scene's bottle's hand anchors, or at _l/_r where it has
    // none; hides the bottle's tube position object.
    void SetupMeshAnimator(eng::Animator* meshAnimator);
    // The same with the anchors given (any may be null).
    void SetupMeshAnimator(eng::Animator* meshAnimator, eng::Transform* rightHand, eng::Transform* leftHand,
                           eng::GameObject* tubePos);
    // Customer and bottle rig play.
    void StartAnimation();
    void SetPuke() { _puke = true; }
    // Dresses the candy emitters with the used candies, in table order, one emitter each.
    void SetCandies(const std::vector<std::string>& candies);
    // Records the root's start and allows drags.
    void Allow();
    void DontAllow();
    void Flash();
    // Starts the reaction: "PukeShot" or "TakeShot", the right hand lets go, the tube releases.
    void Release();

    // State, for the scene's helpers, tests and the bot.
    bool allowed() const { return _allowedToSwipe; }
    bool puke() const { return _puke; }
    float pull() const { return _pull; }
    eng::Animator* customerAnimator() const { return _animator.get(); }
    eng::Transform* root() const { return _root.get(); }
    eng::Vector3 startPosition() const { return _startPos; }

protected:
    void Awake() override;
    void Update() override;

private:
    void RunTimers(float dt);
    void Drag(float dt);
    void SetEmission(float rate);
    void FreeEmitterResources();

    eng::Ref<eng::Transform> _root;
    eng::Ref<eng::Animator> _bottleAnimator;
    eng::Ref<eng::Animator> _animator;
    eng::Ref<DavirEyes> _eyes;
    eng::Ref<eng::Animator> _meshAnimator;
    eng::Ref<SqueezeStage> _squeeze;
    float _lastT = 0.0f;
    bool _allowedToSwipe = false;
    bool _isSwiping = false;
    // A finger already down when the pull opened (held on from the freezer): the hint
    // stays until that finger pulls, for one that lifts without moving still needs it.
    bool _hintUntilPull = false;
    eng::Vector2 _lastPos{0.0f};
    eng::Vector3 _startPos{0.0f};
    float _handT = -1.0f;
    float _blendT = -1.0f;
    bool _puke = false;
    float _pull = 0.0f;
    int _activeEmitters = 0;
    // The candy materials copied for the emitters; the emitters never free what they are given.
    std::vector<eng::MaterialHandle> _materialCopies;
    std::vector<eng::PropertyBlockHandle> _blocks;
    uint64_t _rendererId = 0;
};

} // namespace Tessary::HyperCasual::Glacimel
