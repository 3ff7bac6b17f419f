// CandySelect: the candy stage, the second of a level. A panel lists the candies; the
// chosen one hangs enlarged over the open bottle (the preview). While the finger is held
// the preview follows drags within limits and a real candy drops from it every 0.3 s;
// candies fall by physics into the bottle through the counting trigger at its mouth. The
// stage ends when the bottle holds Limit (35) candies, handing on the counted candies
// (GetCandies) and two counts: candies per chosen kind (GetStats) and extras (GetExtra).
// Skipped on level 1 and on bonus levels.
//
// Counting: a candy counts for the kind chosen when it arrives, not for its own kind. The
// 35th ends the stage at once; later arrivals, and arrivals with no kind chosen or the
// screen hidden, are destroyed by the trigger. Candies resting above the mouth go after
// 4 s (HeightCheck). Set pieces: at most one of _specials shows per level.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/anim/curve.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/scene/scene_render.h"
#include "game/data/stage_records.h"
#include "game/stages/common/choice_panel.h"
#include "game/stages/common/stage_context.h"
#include "game/stages/stage_interfaces.h"
#include "gameplay/scroll_rect_snap.h"

namespace Tessary::HyperCasual::Glacimel {

class CandyUIItem;

class CandySelect : public CandyStage {
public:
    // Upper bound (exclusive) of an order's total candy amount, and the stage's limit.
    static inline int Limit = 35;

    // ---- Authored in the scene ----------------------------------------------------
    eng::Ref<ScrollRectSnap> _scrollRectSnap;
    eng::Ref<CandyUIItem> _uiItem; // the template entry
    eng::Ref<eng::GameObject> _tapTutorial, _holdTutorial;
    float _moveTime = 0.3f;
    eng::AnimationCurve _moveCurve = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    eng::Ref<eng::Collider> _candyPosition; // the surface the preview moves on
    eng::Ref<eng::GameObject> _candyTrigger;
    float _cooldown = 0.3f;
    float _finishTime = 2.0f;
    float _sensitivity = 2.0f;
    eng::Vector2 _limitX{-1.0f, 1.0f};
    eng::Vector2 _limitY{-1.0f, 1.0f};
    float _z = 0.0f;
    std::vector<eng::Ref<eng::GameObject>> _specials;

    // ---- Stage interface ----------------------------------------------------------
    bool Show() override;
    void Hide() override;
    void Select(const std::string& id);
    // Counts a candy that entered the bottle; false when refused.
    bool In(eng::GameObject* obj);
    bool IsIn(const eng::GameObject* check) const;
    // Awards an extra; false when refused.
    bool Extra(eng::GameObject* obj);
    void KillTrigger() override;
    std::vector<eng::Ref<eng::GameObject>> GetCandies() const override;
    std::map<std::string, int> GetStats() const override { return _stats; }
    int GetExtra() const override { return _extra; }
    void _Next();
    void _Next(bool quiet);
    void _Vibe();
    bool IsBonus() const;

    // ---- Read-backs ---------------------------------------------------------------
    eng::Transform* Preview() const { return _selected.get(); }
    const std::string& SelectedId() const { return _selectedId; }
    int CountedCount() const { return static_cast<int>(_objects.size()); }
    int DroppedCount() const { return _oId; }
    bool Leaving() const { return _out; }
    std::vector<CandyUIItem*> Entries() const;
    // The set piece shown this level (-1: none).
    int ShownSpecial() const;

protected:
    void Awake() override;
    void Update() override;

private:
    void BuildList(const LevelKind& kind);
    BottleItem* Bottle() const;
    void PlaceForBottle();
    void ChooseSpecial(const LevelKind& kind);
    void StartLeaving();
    void SetProgress(float value) const;
    void Drop();
    void Purge();

    ChoicePanel _panel;
    eng::Transform* _transform = nullptr;
    eng::Ref<eng::SceneCamera> _camera;
    const std::vector<CandyData>* _candies = nullptr;
    int _min = 34;
    int _max = 35;
    float _moveT = -1.0f;
    bool _out = false;
    float _timer = 0.0f;
    float _finishTimer = -1.0f;
    std::vector<eng::Ref<eng::GameObject>> _objects;   // counted inside the bottle
    std::vector<eng::Ref<eng::GameObject>> _toDestroy; // dropped, not counted (yet)
    eng::Ref<eng::Transform> _selected;
    eng::Vector3 _selectedSize{1.0f};
    const CandyData* _selectedPrefab = nullptr;
    std::string _selectedId;
    eng::Vector3 _selectedOffset{0.0f, 0.15f, 0.0f};
    eng::Vector3 _lastPos{0.0f};
    bool _reset = true;
    std::map<std::string, int> _stats;
    int _extra = 0;
    std::map<std::string, eng::Ref<CandyUIItem>> _ui;
    bool _titleDown = false;
    int _oId = 0;
    float _triggerY = 0.0f;
};

} // namespace Tessary::HyperCasual::Glacimel
