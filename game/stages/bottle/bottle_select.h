// BottleSelect: the bottle stage, the first of a level. A panel with a snapping list of
// bottles slides in from the right; a tap places that bottle in the scene at once (taps
// on others replace it); OK slides the panel out and the stage reports FinishedBottle
// 0.5 s later. When fewer than two bottles can be offered the stage places the first one
// silently and reports at once, from inside Show.
//
// Candidates, in table order: on a bonus level the bonus bottle named by the order's gift;
// else every bottle that is not "bonus." (on level 1 only ids containing "1") — special
// bottles matching the special name on a special level, owned bottles on a normal one;
// else every owned bottle that is not "bonus."; else (which a sound install never sees)
// the first bottle of the table, logged.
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

class BottleUIItem;

class BottleSelect : public BottleStage {
public:
    // Authored in the scene.
    eng::Ref<ScrollRectSnap> _scrollRectSnap;
    eng::Ref<BottleUIItem> _uiItem; // the template entry
    eng::Ref<eng::GameObject> _tapTutorial, _tapTutorial2;
    eng::Ref<eng::ui::Button> _okButton;
    eng::Ref<eng::Transform> _position; // where the chosen bottle is placed
    float _moveTime = 0.3f;
    eng::AnimationCurve _moveCurve = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);

    bool Show() override;
    void Hide() override;
    void Select(const std::string& id);
    void InvokeNext();
    void _Next();
    BottleItem* GetSelected() const override { return _selected.get(); }
    bool IsBonus() const;

    // The ids the stage may choose from now, in table order (see the header comment).
    std::vector<std::string> Candidates() const;
    // The entries as the list shows them, first to last.
    std::vector<BottleUIItem*> Entries() const;
    bool Done() const { return _done; }
    bool Leaving() const { return _out; }

protected:
    void Awake() override;
    void Update() override;

private:
    void BuildList();
    void PlacePanel();

    ChoicePanel _panel;
    const std::vector<BottleData>* _bottles = nullptr;
    std::map<std::string, eng::Ref<BottleUIItem>> _ui;
    eng::Ref<BottleItem> _selected;
    float _moveT = -1.0f;
    bool _out = false;
    bool _done = false;
};

} // namespace Tessary::HyperCasual::Glacimel
