/*
 * Lets the player pour candies into the chosen bottle and counts those that get in. Show resets
 * the stage, builds the list and fits the trigger to the bottle; Select creates a preview that
 * Update moves with the finger, calling Drop at each cooldown. A dropped candy starts in
 * _toDestroy and moves to _objects when In counts it, and Hide treats the two lists differently.
 * When the bottle is full, StartLeaving reverses the slide and its end reports to the sequencer
 * through _Next.
 */
#include "game/stages/candy/candy_select.h"

#include <algorithm>

#include "game/bottle/bottle_item.h"
#include "game/data/data.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/stages/candy/bottle_colliders.h"
#include "game/stages/candy/candy_rest.h"
#include "game/stages/candy/candy_settle.h"
#include "game/stages/candy/candy_ui_item.h"
#include "game/stages/candy/height_check.h"
#include "game/stages/common/choice_list.h"
#include "gameplay/helpers.h"
#include "gameplay/progress_bar.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "engine/prefs/prefs.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Glacimel {

using namespace eng;

namespace {

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

void SetActive(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

bool Showing(const Ref<GameObject>& go) { return go && go->activeSelf(); }

// Where the trigger sits below the lip, and how much of the neck it spans.
constexpr float kTriggerDepth = 0.06f;
constexpr float kTriggerThickness = 0.04f;

} // namespace

void CandySelect::Awake() {
    _transform = transform();
    _candies = &Data::Candies();
    // Progress is divided by _min while counting stops at _max, so the bar reaches 1 one candy
    // before the last. If Limit were 50, 49 candies would give 1 and the fiftieth about 1.02.
    _min = Limit - 1;
    _max = Limit;
    _finishTimer = -1.0f;
    _panel.Find(_scrollRectSnap.get(), _uiItem ? _uiItem->gameObject() : nullptr);
    if (_candyTrigger) _triggerY = _candyTrigger->transform()->position().y;
    for (const Ref<GameObject>& s : _specials) SetActive(s, false);
    // In delays the vibration with Invoke under this same name.
    BindInvoke("_Vibe", [this] { _Vibe(); });
}

bool CandySelect::IsBonus() const { return LevelKind::Current().bonus; }

bool CandySelect::Show() {
    const LevelKind kind = LevelKind::Current();
    // The skip paths report from inside Show and return false before touching the panel or the
    // lists, so a caller must expect the finish call before Show returns.
    if (GameData::Level() < 2 || kind.bonus) {
        _Next(true);
        return false;
    }
    // Without a bottle nothing could hold the candies: the stage passes quietly.
    if (!Bottle()) {
        Debug::LogWarning("CandySelect:: no bottle to fill; the stage is skipped");
        _Next(true);
        return false;
    }
    _panel.SetX(_panel.Width());
    _moveT = 0.0f;
    _out = false;
    _panel.ShowScreen(true);
    _camera = SceneCamera::main();

    _panel.ClearEntries(_uiItem ? _uiItem->gameObject() : nullptr);
    // Leftovers from an earlier run are destroyed before the lists are cleared, since the lists
    // are how the stage finds them.
    for (const Ref<GameObject>& o : _objects)
        if (o) Object::Destroy(o.get());
    for (const Ref<GameObject>& o : _toDestroy)
        if (o) Object::Destroy(o.get());
    _objects.clear();
    _toDestroy.clear();

    _ui.clear();
    BuildList(kind);
    if (_scrollRectSnap) _scrollRectSnap->ProcessTo(0);
    if (_candyPosition) _candyPosition->gameObject()->SetActive(false);
    SetActive(_candyTrigger, true);
    PlaceForBottle();
    _stats.clear();
    SetActive(_tapTutorial, true);
    ChooseSpecial(kind);
    _extra = 0;
    // With a single entry there is nothing to choose, so it is selected at once. The lists are
    // already empty here, so Select starts the progress at 0 and shows the hold tutorial.
    if (_ui.size() == 1) Select(_ui.begin()->first);
    _titleDown = false;
    return true;
}

void CandySelect::BuildList(const LevelKind& kind) {
    if (!_uiItem || !_candies) return;
    // On a special level only that customer's special candies are offered among the rest.
    auto offered = [&kind](const std::string& id) {
        return !(kind.special && Contains(id, "special.") && !Contains(id, kind.specialName));
    };
    _panel.Arrange(OrderChoices(BuildChoiceEntries(_panel, *_uiItem, *_candies, this, kind, _ui, offered)));
}

// The counting trigger goes just under the chosen bottle's lip, as wide as its neck, and
// the bottle gets its colliders; candies drop at the bottle's depth.
BottleItem* CandySelect::Bottle() const {
    // Null when there is no sequencer, no bottle stage or no placed bottle; callers test for it.
    GameManager* gm = StageContext::Sequencer();
    return gm && gm->_bottleSelect ? gm->_bottleSelect->GetSelected() : nullptr;
}

// Must run before the first drop: it sets _z, the depth candies fall at, and _triggerY, which Drop
// passes to HeightCheck. _z is set ahead of the trigger test because drops need it even without a
// trigger.
void CandySelect::PlaceForBottle() {
    BottleItem* bottle = Bottle();
    if (!bottle) return;
    BottleColliders::Ensure(bottle);
    const BottleInside& inside = bottle->GetInside();
    Transform* bt = bottle->Transform();
    const float mouth = inside.MouthHeight() - kTriggerDepth;
    const Vector3 mouthWorld = bt->TransformPoint({0.0f, mouth, 0.0f});
    _z = mouthWorld.z;
    if (!_candyTrigger) return;
    _candyTrigger->transform()->SetPosition(mouthWorld);
    _triggerY = mouthWorld.y;
    if (auto* box = _candyTrigger->GetComponent<BoxCollider>()) {
        // The radius is in the bottle's own units, so its scale is applied: radius 0.1 at scale 2
        // gives 0.2 and a box 0.4 wide. The lower bound keeps a zero scale from flattening the
        // box.
        const float r = inside.RadiusAt(mouth) * std::max(bt->lossyScale().x, 1e-3f);
        box->size = {2.0f * r, kTriggerThickness, 2.0f * r};
    }
}

void CandySelect::ChooseSpecial(const LevelKind& kind) {
    for (const Ref<GameObject>& s : _specials) SetActive(s, false);
    // Headless levels do not count towards the special's schedule: level 12 with 5 of them is
    // treated as 7, which is below the random stage at 11.
    int level = GameData::Level() - PlayerPrefs::GetInt("HeadlessLevels", 0);
    if (level < 2) level = 1;
    const int n = static_cast<int>(_specials.size());
    const Flow* flow = FindObjectOfType<Flow>();
    const bool headless = flow && flow->IsHeadless;
    auto showOne = [&](int i) {
        for (int k = 0; k < n; ++k) SetActive(_specials[static_cast<size_t>(k)], k == i);
    };
    if (!kind.special && level >= 11) {
        // An empty list has nothing to pick from: skip the pick.
        if (Random::Range(0, 100) >= 71 && n > 0) showOne(Random::Range(0, n));
    } else if (!headless) {
        // Levels 8 and 3 come before the special test, so they show their fixed entry even on a
        // special level if the list is long enough.
        if (level == 8 && n >= 2)
            SetActive(_specials[1], true);
        else if (level == 3 && n >= 1)
            SetActive(_specials[0], true);
        else if (kind.special && n >= 1)
            showOne(Random::Range(0, n));
    }
}

// Returns the index of the first special switched on, or -1 when none is.
int CandySelect::ShownSpecial() const {
    for (size_t i = 0; i < _specials.size(); ++i)
        if (Showing(_specials[i])) return static_cast<int>(i);
    return -1;
}

void CandySelect::Select(const std::string& id) {
    if (_out) return;
    const CandyData* record = Data::FindCandy(id);
    // An unknown id leaves the current preview in place. If the prefab fails below, the old
    // preview is already gone and _selected stays null, which stops Update and In.
    if (!record || record->Id.empty()) return;
    if (_candyPosition) _candyPosition->gameObject()->SetActive(true);
    if (_selected) Object::Destroy(_selected->gameObject());
    _selected = nullptr;
    GameObject* preview = Prefabs::Instantiate(record->Prefab.name(), _transform);
    if (!preview) return;
    // The preview only shows the candy: no body, no collider, no sound.
    if (auto* rb = preview->GetComponent<Rigidbody>()) Object::DestroyImmediate(rb);
    if (auto* c = preview->GetComponent<Collider>()) Object::DestroyImmediate(c);
    if (auto* tag = preview->GetComponent<SfxTag>()) Object::DestroyImmediate(tag);
    _selectedPrefab = record;
    _selected = preview->transform();
    _finishTimer = _finishTime;
    if (_candyPosition) _selected->SetPosition(_candyPosition->transform()->position());
    _selected->SetLocalScale(_selected->localScale() * 2.0f);
    // Stored after the doubling because the exit shrinks the preview from this size: a scale of 1
    // becomes 2, and halfway down the curve it is 1 again.
    _selectedSize = _selected->localScale();
    _selectedId = id;
    // Candies already counted stay counted when the player switches to another kind.
    SetProgress(static_cast<float>(_objects.size()) / static_cast<float>(_min));
    if (Showing(_tapTutorial)) SetActive(_tapTutorial, false);
    if (_objects.empty() && _toDestroy.empty()) SetActive(_holdTutorial, true);
    // With fewer than two candies in the table the title stays up here, and In takes it down at
    // the first counted candy.
    if (!_titleDown && _candies && _candies->size() >= 2) {
        _titleDown = true;
        if (GameManager* gm = StageContext::Sequencer()) gm->HideTitle();
    }
    for (auto& [entryId, entry] : _ui)
        if (entry) entry->SetSelected(entryId == id);
}

// Works in phases that exclude each other: slide in, slide out, then play. The early returns keep
// the player from moving or dropping a candy while the panel slides.
void CandySelect::Update() {
    if (!_panel.ScreenActive()) return;
    const float dt = Time::deltaTime();
    const float width = _panel.Width();
    auto slide = [&] {
        const float c = _moveCurve.Evaluate(_moveT / _moveTime);
        _panel.SetX(width * (1.0f - c));
        return c;
    };
    if (!_out && _moveT < _moveTime) {
        _moveT += dt;
        slide();
        return;
    }
    if (_out) {
        if (_moveT > 0.0f) {
            _moveT -= dt;
            const float c = slide();
            // The last step takes _moveT below zero, and a curve may overshoot, so the clamp keeps
            // the scale from turning negative or growing past its size.
            if (_selected) _selected->SetLocalScale(_selectedSize * std::clamp(c, 0.0f, 1.0f));
            // _moveT is now at or below zero, so this branch is not entered again and the finish
            // is reported once.
            if (_moveT <= 0.0f) _Next();
        }
        return;
    }
    // The cooldown also runs while the finger is up, so a new press can drop at once if it has
    // elapsed.
    if (_timer > 0.0f) _timer -= dt;
    if (!_selected) return;

    if (!Input::GetMouseButton(0)) {
        // The next press takes its own point as the start, so the preview does not jump by the
        // distance between two touches.
        _reset = true;
        _finishTimer -= dt;
        if (_finishTimer < 0.0f && static_cast<int>(_objects.size()) > _min) StartLeaving();
        return;
    }
    if (Gameplay::Helpers::IsOverUI() || !_camera || !_candyPosition) return;

    Vector3 origin(0.0f), direction(0.0f);
    _camera->ScreenPointToRay(Gameplay::Helpers::GetInput(), origin, direction);
    RaycastHit hit;
    if (!_candyPosition->Raycast(origin, direction, hit)) {
        _reset = true;
        return;
    }
    const Vector3 p = hit.point;
    if (_reset) {
        _lastPos = p;
        _reset = false;
    }
    // The finger's movement is scaled, not copied: with dt 0.02 and a sensitivity of 50 the gain
    // is 1, and with 25 the preview moves half as far as the finger.
    const float gain = dt * _sensitivity;
    Vector3 at = _selected->position();
    at.x = std::clamp(at.x + (p.x - _lastPos.x) * gain, _limitX.x, _limitX.y);
    at.y = std::clamp(at.y + (p.y - _lastPos.y) * gain, _limitY.x, _limitY.y);
    at.z = at.z + (p.z - _lastPos.z) * gain;
    _selected->SetPosition(at);
    _lastPos = p;

    // Tested every frame while the finger is held, so holding pours one candy per cooldown.
    if (_timer <= 0.0f) Drop();
}

void CandySelect::Drop() {
    RaycastHit h;
    // Casts from one unit in front of the preview along z. A miss returns before _timer is set, so
    // the next held frame tries again. Update has already checked that _candyPosition and
    // _selected exist.
    if (!_candyPosition->Raycast(_selected->position() - Vector3(0.0f, 0.0f, 1.0f), {0.0f, 0.0f, 1.0f}, h)) return;
    GameObject* candy = Prefabs::Instantiate(_selectedPrefab->Prefab.name(), _transform);
    if (!candy) return;
    candy->SetName(std::to_string(_oId));
    ++_oId;
    // A turn of its own, so a pile does not look stamped.
    const Quaternion turn = EulerDegrees(Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f));
    // The hit gives x and y, while z comes from the bottle, so the candy falls in the plane of the
    // mouth however deep the preview is.
    candy->transform()->SetPositionAndRotation({h.point.x - _selectedOffset.x, h.point.y - _selectedOffset.y, _z}, turn);
    _timer = _cooldown;
    _finishTimer = _finishTime;
    // Uncounted until In accepts it; Hide and the next full Show find strays through this list.
    _toDestroy.push_back(candy);
    if (Showing(_holdTutorial)) SetActive(_holdTutorial, false);
    candy->AddComponent<HeightCheck>()->heightMax = _triggerY;
}

bool CandySelect::IsIn(const GameObject* check) const {
    return std::any_of(_objects.begin(), _objects.end(), [check](const Ref<GameObject>& o) { return o.get() == check; });
}

bool CandySelect::In(GameObject* obj) {
    // A refusal changes nothing. The IsIn test keeps a candy that reaches the trigger twice from
    // counting twice.
    if (!obj || !_panel.ScreenActive() || static_cast<int>(_objects.size()) >= _max || !_selected || IsIn(obj)) return false;
    if (_objects.empty() && !_titleDown) {
        GameManager* gm = StageContext::Sequencer();
        if (!gm) return false;
        gm->HideTitle();
        _titleDown = true;
    }
    // A candy must be in one list only, or Hide would handle it both as a stray and as part of the
    // bottle. Dead references are dropped on the way.
    std::erase_if(_toDestroy, [obj](const Ref<GameObject>& o) { return !o || o.get() == obj; });
    _objects.push_back(obj);
    obj->AddComponent<CandyRest>();
    SetProgress(static_cast<float>(_objects.size()) / static_cast<float>(_min));
    _stats[_selectedId] += 1;
    if (static_cast<int>(_objects.size()) < _max) {
        Invoke("_Vibe", 0.2f);
    } else {
        // The last candy leaves at once and gives the success haptic in place of the delayed
        // vibration.
        _finishTimer = -1.0f;
        StartLeaving();
        Haptics::Success();
    }
    if (auto it = _ui.find(_selectedId); it != _ui.end() && it->second) it->second->Down();
    return true;
}

bool CandySelect::Extra(GameObject* /*obj*/) {
    // Nothing is awarded before a first candy has been dropped, as _oId goes up with each drop.
    // The object is not examined, so repeated passes all count.
    if (!_panel.ScreenActive() || !_selected || _oId <= 0) return false;
    AudioEffects::PlayClaim();
    ++_extra;
    return true;
}

void CandySelect::StartLeaving() {
    // A second call must not set _moveT back to full, which would restart the slide.
    if (_out) return;
    _out = true;
    _moveT = _moveTime;
}

void CandySelect::SetProgress(float value) const {
    if (Gameplay::ProgressBar* bar = StageContext::ProgressBar()) bar->UpdateVal(value);
}

void CandySelect::KillTrigger() { SetActive(_candyTrigger, false); }

std::vector<Ref<GameObject>> CandySelect::GetCandies() const {
    std::vector<Ref<GameObject>> out;
    for (const Ref<GameObject>& o : _objects)
        if (o) out.push_back(o);
    return out;
}

std::vector<CandyUIItem*> CandySelect::Entries() const {
    std::vector<CandyUIItem*> out;
    if (!_panel._parent) return out;
    for (int i = 0; i < _panel._parent->childCount(); ++i) {
        GameObject* go = _panel._parent->GetChild(i)->gameObject();
        if (!go->activeSelf() || go->IsDestroying()) continue;
        if (auto* e = go->GetComponent<CandyUIItem>()) out.push_back(e);
    }
    return out;
}

// The slide-out ends here and reports loudly; the skip paths in Show pass true.
void CandySelect::_Next() { _Next(false); }

void CandySelect::_Next(bool quiet) {
    if (GameManager* gm = StageContext::Sequencer()) gm->FinishedCandies(quiet);
}

void CandySelect::_Vibe() { Haptics::MediumImpact(); }

// Hide dereferences the entries of both lists without testing them, so this has to run first.
void CandySelect::Purge() {
    std::erase_if(_objects, [](const Ref<GameObject>& o) { return !o || o->IsDestroying(); });
    std::erase_if(_toDestroy, [](const Ref<GameObject>& o) { return !o || o->IsDestroying(); });
}

void CandySelect::Hide() {
    if (_selected) Object::Destroy(_selected->gameObject());
    _selected = nullptr;
    Purge();
    for (const Ref<GameObject>& o : _toDestroy) {
        // A stray at -3 has fallen out of the scene and is destroyed; one at 0.5 is detached and
        // keeps its place. Detached ones stay in _toDestroy, so the next Show that gets past its
        // early exits destroys them.
        if (o->transform()->position().y <= -2.0f)
            Object::Destroy(o.get());
        else
            o->transform()->SetParent(nullptr, true);
    }
    // The counted candies stay still in the bottle: no body, no collider, no trail. The
    // last ones counted at the mouth are still falling: they land first.
    for (const Ref<GameObject>& o : _objects) {
        if (CandySettle::Moving(o.get()))
            o->AddComponent<CandySettle>();
        else
            CandySettle::Still(o.get());
    }
    if (_candyPosition) _candyPosition->gameObject()->SetActive(false);
    _panel.ShowScreen(false);
    SetActive(_tapTutorial, false);
    SetActive(_holdTutorial, false);
    for (const Ref<GameObject>& s : _specials) SetActive(s, false);
    // The same levels that Show skips, so their slot is hidden too.
    if (GameData::Level() <= 1 || IsBonus()) StageContext::HideStageSlot(1);
}

} // namespace Tessary::HyperCasual::Glacimel
