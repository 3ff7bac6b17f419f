// SyrupDrop: the syrup stage, the third of a level. A syrup bottle hangs above the
// level's bottle; the player picks a colour and holds a finger on the screen: the syrup
// bottle tilts at 120°/s and, fully tilted (90°), pours a stream. Each stream particle
// entering the trigger at the bottle's mouth raises the liquid by 1/_full and paints the
// band in the current colour. The stage ends when the bottle is full, or when the finger
// is lifted at 90 % or more; the pouring bottle tilts back, leaves, and FinishedSyrup
// follows the next frame. The particles poured per syrup are kept for the scoring.
//
// Particles still in the air after a switch of colour count for the syrup chosen before,
// until the next press. An empty syrup table is logged as an error and the stage is
// passed over.
#pragma once

#include <map>
#include <string>

#include "engine/anim/curve.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "game/data/stage_records.h"
#include "game/stages/common/choice_panel.h"
#include "game/stages/stage_interfaces.h"
#include "gameplay/scroll_rect_snap.h"

namespace Tessary::HyperCasual::Gameplay {
class ProgressBar;
}

namespace Tessary::HyperCasual::Glacimel {

class SyrupBottle;
class SyrupUIItem;

class SyrupDrop : public SyrupStage {
public:
    // Authored in the scene.
    eng::Ref<SyrupBottle> _syrupBottle;
    float _maxAngle = 90.0f; // degrees: the stream flows from here
    float _speed = 120.0f;   // degrees per second, both ways
    eng::Ref<eng::GameObject> _trigger; // at the bottle's mouth; shown during the stage
    eng::SourceHandle _sfx;             // the pouring sound (a looping source)
    int _full = 1000;                   // particles that fill the bottle
    float _vibrateInterval = 0.05f;
    eng::Ref<ScrollRectSnap> _scrollRectSnap;
    eng::Ref<SyrupUIItem> _uiItem;
    eng::Ref<eng::GameObject> _tapTutorial, _holdTutorial;
    float _moveTime = 0.3f;
    eng::AnimationCurve _moveCurve = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);

    void Show(BottleItem* bottle) override;
    void Hide() override;
    void Select(const std::string& id);
    // num stream particles entered the bottle.
    void Touch(int num);
    void _Next();
    std::map<std::string, int> GetStats() const override { return _stats; }

    // Read-backs for the screen and the tests.
    float Angle() const { return _angle; }
    int Sum() const { return _sum; }
    int Full() const { return _full; }
    bool IsDone() const { return _isDone; }
    bool Leaving() const { return _out; }
    const std::string& SelectedId() const { return _selectedId; }
    // The entries as the list shows them, first to last.
    std::vector<SyrupUIItem*> Entries() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void MarkFull();
    void StartPour();

    ChoicePanel _panel;
    const std::vector<SyrupData>* _syrups = nullptr;
    eng::Ref<BottleItem> _bottle;
    int _fullAuthored = 1000;          // _full as authored; each Show starts from it
    float _angle = 0.0f;
    int _sum = 0;
    bool _isDone = false;
    bool _released = false;
    float _vibrateT = 0.0f;
    float _moveT = -1.0f;
    bool _out = false;
    std::string _selectedId, _oldId;
    eng::Color _selectedColor = eng::Color::White(), _oldColor = eng::Color::White();
    bool _useOld = false;
    std::map<std::string, int> _stats;
    std::map<std::string, eng::Ref<SyrupUIItem>> _ui;
    bool _firstSelect = true;
    bool _ownSfx = false;
};

} // namespace Tessary::HyperCasual::Glacimel
