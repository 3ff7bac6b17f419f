// StencilSelect: the stencil stage, the fifth of a level. The view moves to the freeze
// camera, the bottle turns slowly on the spot and a panel lists stencils; a tap previews
// one on the bottle's overlay ("stencil.clear", first in the list, removes the preview).
// OK stops the turning; with a picture chosen the bottle turns back to its rest pose
// over 1.5 s while the overlay dissolves, the picture goes onto the glass and
// FinishedStencil follows 0.5 s later; without one it follows 0.8 s after OK.
//
// The stage passes silently (a quiet report from inside Show) on bonus levels and when
// fewer stencils can be chosen than it needs: two, or one when a stencil was skipped on
// the reward track (that one is offered for a video).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/anim/curve.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/data/stage_records.h"
#include "game/stages/common/choice_panel.h"
#include "game/stages/stage_interfaces.h"
#include "gameplay/scroll_rect_snap.h"

namespace Tessary::HyperCasual::Glacimel {

class StencilUIItem;
class tempRotate;

class StencilSelect : public StencilStage {
public:
    static constexpr const char* kClearId = "stencil.clear";

    // Authored in the scene.
    eng::Ref<ScrollRectSnap> _scrollRectSnap;
    eng::Ref<StencilUIItem> _uiItem;
    eng::Ref<eng::GameObject> _tapTutorial;
    eng::Ref<eng::ui::Button> _okButton;
    float _moveTime = 0.3f;
    eng::AnimationCurve _moveCurve = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);

    bool Show(BottleItem* bottle) override;
    void Hide() override;
    void Select(const std::string& id);
    void InvokeNext();
    void _Next();
    void _Next(bool quiet);
    const StencilData* GetSelected() const override { return _selected; }
    bool IsBonus() const;

    // The picture of a stencil record; null for the clear stencil.
    static eng::TextureHandle PictureOf(const StencilData& record);
    std::vector<StencilUIItem*> Entries() const;
    bool Done() const { return _done; }
    bool Leaving() const { return _out; }
    bool Turning() const { return static_cast<bool>(_rotator); }
    bool TurningBack() const { return _wrap; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Place(float x) { _panel.SetX(x); }

    ChoicePanel _panel;
    const std::vector<StencilData>* _stencils = nullptr;
    std::map<std::string, eng::Ref<StencilUIItem>> _ui;
    eng::Ref<BottleItem> _bottle;
    const StencilData* _selected = nullptr;
    float _moveT = -1.0f;
    bool _out = false;
    bool _done = false;
    eng::Ref<tempRotate> _rotator;
    bool _wrap = false;
    float _wrapT = 0.0f;
    eng::Quaternion _wrapRot{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace Tessary::HyperCasual::Glacimel
