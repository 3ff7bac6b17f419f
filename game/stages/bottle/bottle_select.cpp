/*
 * Runs the choice of one bottle, from filling a sliding list to telling the sequencer that the
 * stage is over. Show asks Candidates whether there is a real choice; if so BuildList fills the
 * panel, and Select then swaps the placed bottle on every valid tap. InvokeNext starts the exit
 * and Update drives both slides from the shared _moveT. _out marks the exit as begun and _done
 * marks it as finished, and Select refuses to change the bottle once either is set.
 */
#include "game/stages/bottle/bottle_select.h"

#include "game/bottle/bottle_item.h"
#include "game/data/data.h"
#include "game/game_manager.h"
#include "game/order_manager.h"
#include "game/stages/bottle/bottle_ui_item.h"
#include "game/stages/common/choice_list.h"
#include "game/stages/common/stage_context.h"
#include "services/haptics/haptics.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

} // namespace

void BottleSelect::Awake() {
    _bottles = &Data::Bottles();
    _panel.Find(_scrollRectSnap.get(), _uiItem ? _uiItem->gameObject() : nullptr);
    if (_okButton) {
        _okButton->gameObject()->SetActive(false);
        // The listener holds a Ref and tests it, so a click that outlives the stage does nothing.
        eng::Ref<BottleSelect> self(this);
        _okButton->onClick.Add([self] {
            if (self) self->InvokeNext();
        });
    }
    // Update schedules the report by this name with Invoke, so the two strings must stay equal.
    BindInvoke("_Next", [this] { _Next(); });
}

bool BottleSelect::IsBonus() const { return LevelKind::Current().bonus; }

std::vector<std::string> BottleSelect::Candidates() const {
    std::vector<std::string> out;
    if (!_bottles) return out;
    const LevelKind kind = LevelKind::Current();
    if (kind.bonus) {
        for (const BottleData& b : *_bottles)
            if (Contains(b.Id, "bonus") && b.Id == OrderManager::Gift) {
                out.push_back(b.Id);
                break;
            }
    }
    if (out.empty()) {
        const bool firstLevel = GameData::Level() == 1;
        for (const BottleData& b : *_bottles) {
            // The level 1 test is a plain substring search: an id holding "10" or "21" passes as
            // well as one holding "1".
            if (Contains(b.Id, "bonus.") || (firstLevel && !Contains(b.Id, "1"))) continue;
            const bool ok = Contains(b.Id, "special.") ? kind.special && Contains(b.Id, kind.specialName)
                                                       : !kind.special && StageContext::Owned(b.Id);
            if (ok) out.push_back(b.Id);
        }
    }
    if (out.empty())
        for (const BottleData& b : *_bottles)
            if (!Contains(b.Id, "bonus.") && StageContext::Owned(b.Id)) out.push_back(b.Id);
    if (out.empty() && !_bottles->empty()) {
        eng::Debug::LogWarning("BottleSelect:: no bottle to offer; taking the first of the table: " + _bottles->front().Id);
        out.push_back(_bottles->front().Id);
    }
    return out;
}

bool BottleSelect::Show() {
    if (_okButton) _okButton->gameObject()->SetActive(false);
    PlacePanel();
    _panel.ClearEntries(_uiItem ? _uiItem->gameObject() : nullptr);
    _ui.clear();
    const std::vector<std::string> candidates = Candidates();
    if (_uiItem) _uiItem->gameObject()->SetActive(false);
    SetActive(_tapTutorial2, true);

    // Select must come before _done is set, because it returns at once when _done is true. The
    // panel is not shown on this path, so Update has nothing to slide.
    if (candidates.size() < 2) {
        StageContext::HideStageSlot(0);
        if (!candidates.empty()) Select(candidates.front());
        _done = true;
        _Next();
        return false;
    }
    BuildList();
    _panel.ShowScreen(true);
    if (_scrollRectSnap) _scrollRectSnap->ProcessTo(0);
    return true;
}

void BottleSelect::PlacePanel() {
    // Just off the right edge.
    _panel.SetX(_panel.Width());
}

// The list has its own filter and does not reuse Candidates: on a special level ordinary bottles
// pass it too, although Candidates leaves them out.
void BottleSelect::BuildList() {
    if (!_uiItem || !_bottles) return;
    const LevelKind kind = LevelKind::Current();
    // Bonus bottles are never offered; special ones only on their own special level.
    auto offered = [&kind](const std::string& id) {
        if (Contains(id, "bonus.")) return false;
        return !Contains(id, "special.") || (kind.special && Contains(id, kind.specialName));
    };
    _panel.Arrange(OrderChoices(BuildChoiceEntries(_panel, *_uiItem, *_bottles, this, kind, _ui, offered)));
}

std::vector<BottleUIItem*> BottleSelect::Entries() const {
    std::vector<BottleUIItem*> out;
    if (!_panel._parent) return out;
    for (int i = 0; i < _panel._parent->childCount(); ++i) {
        eng::GameObject* go = _panel._parent->GetChild(i)->gameObject();
        // Skips inactive children and entries already marked for destruction, which can still be
        // attached to the list.
        if (!go->activeSelf() || go->IsDestroying()) continue;
        if (auto* e = go->GetComponent<BottleUIItem>()) out.push_back(e);
    }
    return out;
}

void BottleSelect::Select(const std::string& id) {
    if (_out || _done) return;
    const BottleData* record = Data::FindBottle(id);
    // An unknown id returns before the old bottle is destroyed, so the current choice survives.
    if (!record || record->Id.empty()) return;
    if (_selected) eng::Object::Destroy(_selected->gameObject());
    _selected = nullptr;
    if (eng::GameObject* go = eng::Prefabs::Instantiate(record->Prefab.name(), _position ? _position.get() : transform()))
        _selected = go->GetComponent<BottleItem>();
    if (_selected) _selected->HideCap();
    for (auto& [entryId, entry] : _ui)
        if (entry) entry->SetSelected(entryId == id);
    Haptics::LightImpact();
    SetActive(_tapTutorial, false);
    SetActive(_tapTutorial2, false);
    if (_okButton) _okButton->gameObject()->SetActive(true);
}

void BottleSelect::InvokeNext() {
    // Needs a placed bottle. Setting _moveT to the full time lets Update run the entry slide
    // backwards.
    if (_out || !_selected) return;
    _out = true;
    _moveT = _moveTime;
    if (_okButton) _okButton->gameObject()->SetActive(false);
}

void BottleSelect::Update() {
    if (!_panel.ScreenActive() || _done) return;
    const float dt = eng::Time::deltaTime();
    const float width = _panel.Width();
    // Curve value 0 puts the panel at its full width, off screen, and 1 puts it at 0. With a width
    // of 1000 and a curve value of 0.5 it stands at 500.
    auto place = [&] { _panel.SetX(width + (0.0f - width) * _moveCurve.Evaluate(_moveT / _moveTime)); };
    if (!_out && _moveT < _moveTime) {
        _moveT += dt;
        place();
    } else if (_out && _moveT > 0.0f) {
        _moveT -= dt;
        place();
        // _done stops the next Update at its first line, so the report is scheduled once.
        if (_moveT <= 0.0f) {
            _done = true;
            Invoke("_Next", 0.5f);
        }
    }
}

void BottleSelect::_Next() {
    if (GameManager* gm = StageContext::Sequencer()) gm->FinishedBottle();
}

void BottleSelect::Hide() {
    _panel.ShowScreen(false);
    if (_okButton) _okButton->gameObject()->SetActive(false);
    if (IsBonus()) StageContext::HideStageSlot(0);
}

} // namespace Tessary::HyperCasual::Glacimel
