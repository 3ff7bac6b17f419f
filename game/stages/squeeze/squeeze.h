// Squeeze: the last making stage. The cap pops off the frozen bottle and the filling is
// squeezed out as a rope (a tube mesh skinned to a chain of bones, its "Action" clip
// played by progress) carrying copies of the kept candies; then the order is scored, the
// coins worked out and the level handed to the result through GoToGameOver.
//
// In-scene squeeze (headless and bonus levels): the player holds a finger down to squeeze;
// lifting it drains the progress at twice the speed. Ending squeeze (every other level):
// the stage moves to the ending scene, whose drags report the pull through ForceUpdate
// (squeeze_ending.cpp holds that path).
//
// States: idle (t −1, on hold) → cap off → ready (t 0) → squeezing → complete (done);
// _NextLevel then runs once per level, however many times Done() is raised.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "game/stages/squeeze/candy_copies.h"
#include "game/stages/squeeze/scoring.h"
#include "game/stages/stage_interfaces.h"

namespace Tessary::HyperCasual::Gameplay {
class ProgressBar;
}

namespace eng::ui {
class Image;
}

namespace Tessary::HyperCasual::Glacimel {

class Flow;
class tempRotate;

class Squeeze : public SqueezeStage {
public:
    // Authored in the scene.
    eng::Ref<eng::GameObject> _holdTutorial;
    eng::Ref<eng::GameObject> _swipeTutorial;
    eng::Ref<eng::GameObject> _mesh;     // the rope: a skinned mesh with an animator ("Action")
    eng::Ref<eng::Transform> _rigRoot;   // its children, in order, are the rope's bones
    eng::Ref<eng::ui::Image> _fill;      // the progress image
    eng::Ref<eng::Transform> _freezer;   // optional prop that sinks away on bonus levels
    // Where the rope leaves when there is no bottle to carry it.
    eng::Ref<eng::Transform> _fallbackTube;

    float _squeezeTime = 3.0f;
    float _vibrateInterval = 0.1f;
    float _candyInterval = 0.04f;

    // Stage interface (the sequencer).
    void Show(BottleItem* bottle, const std::vector<eng::Ref<eng::Transform>>& keep) override;
    void Hide() override;
    void SetMiniId(int miniId) override { _miniId = miniId; }

    // The ending's calls (and GetReady from the stage itself).
    void GetReady() override;
    void ForceUpdate(float fill) override;
    void NoTutorial() override;
    void Done() override;

    // The order score, 10..100, from the figures copied at Show — the level among them, so
    // the score read after the level was paid (and the stored level raised) is still the
    // one it was paid with.
    int GetScore() const;

    bool IsBonus() const;
    bool IsHeadless() const;
    // An ending scene drives this squeeze.
    bool HasEnding() const { return _hasEnding; }

    // State, for the bot's report and tests.
    float t() const { return _t; }
    float progress() const { return _squeezeTime > 0.0f ? std::max(0.0f, _t) / _squeezeTime : 0.0f; }
    bool onHold() const { return _onHold; }
    bool done() const { return _done; }
    int candyCopies() const { return _copies; }
    int lastScore() const { return _lastScore; }
    int lastStars() const { return _lastStars; }
    int lastCoins() const { return _lastCoins; }
    const StageStats& endingCandies() const { return _endingCandies; }
    const StageStats& endingSyrup() const { return _endingSyrup; }
    const std::vector<eng::Transform*>& rig() const { return _rig; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    static eng::Coroutine _LoadEnding(eng::Ref<Squeeze> self);
    // The ending-scene path of _LoadEnding (squeeze_ending.cpp); runs the in-scene squeeze
    // where no ending scene is available.
    static eng::Coroutine _LoadEndingScene(eng::Ref<Squeeze> self);
    void _InScene();
    void _RemoveTop();
    void _StartAnimation();
    void _Release();
    // `carried`: the finger was already down when the squeeze opened.
    void _Press(bool carried = false);
    void _ProgressUpdate();
    void _RopeAnimation(float progress);
    void _AddCandyCopy();
    eng::Transform* _AnchorBone(eng::Vector3 target) const;
    void _Next();
    void _NextLevel();
    void _SinkFreezer();
    void ShowFill(bool show);
    // The ending's side of the calls above (squeeze_ending.cpp).
    void _EndingStartAnimation();
    void _EndingDontAllow();
    void _EndingRelease();

    Flow* _gameFlow = nullptr;
    eng::Ref<Gameplay::ProgressBar> _progressBar;
    eng::Ref<eng::Animator> _meshAnimator;
    BottleItem* _bottle = nullptr;
    eng::Ref<eng::GameObject> _fillParent;
    std::vector<eng::Transform*> _rig;
    std::vector<eng::Ref<eng::Transform>> _selected;
    CandyCopies _copyPool;
    eng::Vector3 _selectedScale{1.0f};
    bool _onHold = true;
    bool _done = false;
    bool _isSwiping = false;
    // The hold hint stays over a carried finger until it has squeezed a moment: lifted at
    // once, the player still needs to be told to hold.
    bool _hintUntilSqueezed = false;
    bool _hasEnding = false;
    bool _nextLevelRan = false;
    float _t = -1.0f;
    float _topT = 0.0f;
    float _vibrateT = 0.0f;
    float _candyT = 0.0f;
    float _animTime = -1.0f;
    float _score = 0.0f;
    bool _hasFreezerStart = false;       // a freezer prop was there when the squeeze showed
    eng::Vector3 _freezerStart{0.0f};
    eng::Ref<tempRotate> _rotator;
    int _miniId = 0;
    int _copies = 0;
    int _lastScore = 0;
    int _lastStars = 0;
    int _lastCoins = 0;
    StageStats _endingCandies;
    StageStats _endingSyrup;
    int _endingCandiesExtra = 0;
    int _level = 1; // GameData::Level when the squeeze showed
};

} // namespace Tessary::HyperCasual::Glacimel
