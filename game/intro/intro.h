// Intro: the intro scene's run — the chosen customer walks up to the truck, the order
// card and hint show, the customer idles, and on start it waves and hands the order over,
// which captures the scene into the flow's screen cut and goes on to the making stages.
//
//   Start          choose the customer, create it at _startPos, walk 1 s to _targetPos
//   Prepare        (0.3 s after start) compose the order, show the order card and hint
//   StartGame      wave; 3 s (quick) or 2 s later the order is taken on the next frame
//   _TakeOrder     capture the main camera into the screen cut's picture, Flow::GoToMake
#pragma once

#include "engine/anim/anim.h"
#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class Flow;
class HintUI;
class OrderManager;

class Intro : public eng::Behaviour {
public:
    // Seconds of the walk-in, of the delay before the order card, between idle actions.
    static constexpr float kWalkSeconds = 1.0f;
    static constexpr float kPrepareDelay = 0.3f;
    static constexpr float kIdleActionSeconds = 20.0f;

    // Authored.
    eng::Ref<eng::Transform> _lookTarget;
    eng::Ref<eng::Transform> _startPos;
    eng::Ref<eng::Transform> _targetPos;
    eng::Ref<eng::GameObject> _orderCanvas;
    eng::Ref<HintUI> _hintUI;
    eng::Ref<eng::GameObject> _hands; // optional

    // Run time.
    eng::Ref<Flow> _flow;
    eng::Ref<eng::Animator> _animator;
    eng::Ref<eng::Transform> _trans;
    bool _waitToInit = false;
    float _introTimer = -1.0f;
    float _actionTimer = 0.0f;

    // Called by the level flow. Wave, then take the order after 3 s (quick, a restart
    // through Reload) or 2 s. A second start of the same intro only logs "Double Start".
    void StartGame(bool quick);
    // The root object of the hint (the order card's canvas root); none without a hint.
    eng::GameObject* GetHintRoot() const;
    // A customer is chosen and its lower-cased name contains "gift".
    bool IsBonus() const;

    // Steps run by timers (public for the level flow's tests and tools).
    void Prepare();
    void _AllowProgression();
    void _TakeOrder();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    eng::GameObject* OrderCardRoot() const;
    void SetHint(bool visible);
    void SetOrderCard(bool visible);

    // StartGame ran: the order is on its way (guards against a second take).
    bool _started = false;
};

} // namespace Tessary::HyperCasual::Glacimel
