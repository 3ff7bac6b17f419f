/*
 * Builds the list of stencils for a level, previews a pick on the bottle and puts it on the glass
 * once the player confirms. Show sorts the table's records into groups, then either opens the
 * panel or finishes at once. With the panel open, Update slides it in; InvokeNext starts the way
 * out, and Update then slides the panel back and turns the bottle to rest before scheduling _Next.
 * _out marks the leaving phase and _done its end: both block further selection, and _done also
 * stops Update.
 */
#include "game/stages/stencil/stencil_select.h"

#include <algorithm>
#include <optional>

#include "game/bottle/bottle_item.h"
#include "game/data/data.h"
#include "game/game_manager.h"
#include "game/stages/common/choice_order.h"
#include "game/stages/common/stage_context.h"
#include "game/stages/common/temp_rotate.h"
#include "game/stages/stencil/stencil_textures.h"
#include "game/stages/stencil/stencil_ui_item.h"
#include "services/haptics/haptics.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

} // namespace

// A null handle means no picture: Select then clears the preview, InvokeNext skips the turn back
// and _Next leaves the glass alone.
eng::TextureHandle StencilSelect::PictureOf(const StencilData& record) {
    if (record.Id == kClearId) return {};
    return StencilTextures::Get(record.Object);
}

void StencilSelect::Awake() {
    _stencils = &Data::Stencil();
    _panel.Find(_scrollRectSnap.get(), _uiItem ? _uiItem->gameObject() : nullptr);
    if (_okButton) {
        _okButton->gameObject()->SetActive(false);
        eng::Ref<StencilSelect> self(this);
        _okButton->onClick.Add([self] {
            if (self) self->InvokeNext();
        });
    }
    // The delayed call takes the overload that reports with quiet false, as the player made the
    // choice.
    BindInvoke("_Next", [this] { _Next(); });
}

bool StencilSelect::IsBonus() const { return LevelKind::Current().bonus; }

std::vector<StencilUIItem*> StencilSelect::Entries() const {
    std::vector<StencilUIItem*> out;
    if (!_panel._parent) return out;
    for (int i = 0; i < _panel._parent->childCount(); ++i) {
        eng::GameObject* go = _panel._parent->GetChild(i)->gameObject();
        // Show switches the template off, and old entries may still be children while they are
        // being destroyed; neither counts as an entry.
        if (!go->activeSelf() || go->IsDestroying()) continue;
        if (auto* e = go->GetComponent<StencilUIItem>()) out.push_back(e);
    }
    return out;
}

bool StencilSelect::Show(BottleItem* bottle) {
    _bottle = bottle;
    if (_okButton) _okButton->gameObject()->SetActive(false);
    Place(_panel.Width());
    _panel.ClearEntries(_uiItem ? _uiItem->gameObject() : nullptr);
    _ui.clear();
    _selected = nullptr;
    const LevelKind kind = LevelKind::Current();
    const std::vector<std::string> skipped = StageContext::Skipped();

    ChoiceGroups<ChoiceItem*> groups;
    std::optional<ChoiceItem*> clearEntry;
    std::vector<std::string> selectable; // in table order
    if (_uiItem && _stencils)
        for (const StencilData& s : *_stencils) {
            const bool special = Contains(s.Id, "special.");
            // _ui holds one entry per id, so the first of any duplicate records wins.
            if (_ui.count(s.Id)) continue;
            // A special stencil appears only on a special level whose name its id contains; there
            // it can be chosen without being owned.
            if (special && (!kind.special || !Contains(s.Id, kind.specialName))) continue;
            eng::GameObject* copy = eng::Instantiate(_uiItem->gameObject(), _panel._parent.get());
            auto* entry = copy ? copy->GetComponent<StencilUIItem>() : nullptr;
            if (!entry) continue;
            entry->Setup(s, this);
            _ui[s.Id] = entry;
            if (kind.special && special) {
                groups.special.push_back(entry);
                selectable.push_back(s.Id);
            } else if (StageContext::Owned(s.Id) || s.Id == kClearId) {
                groups.owned.push_back(entry);
                selectable.push_back(s.Id);
            } else if (std::find(skipped.begin(), skipped.end(), s.Id) != skipped.end() || StageContext::VideoByPrice(s.Id)) {
                // Video and locked entries are listed but not added to selectable, so they do not
                // help to open the panel.
                groups.video.push_back(entry);
            } else {
                entry->Lock();
                groups.locked.push_back(entry);
            }
            // The clear entry is already in a group; it is also handed over by itself so that
            // OrderChoices can tell it apart.
            if (s.Id == kClearId) clearEntry = entry;
        }
    if (_uiItem) _uiItem->gameObject()->SetActive(false);
    _panel.Arrange(OrderChoices(groups, clearEntry));

    const bool skippedStencil =
        std::any_of(skipped.begin(), skipped.end(), [](const std::string& id) { return Contains(id, "stencil"); });
    // The clear stencil is selectable without being owned. Alone it gives 1, which is below 2, so
    // the stage passes; with one owned stencil it gives 2 and the panel opens. After a skipped
    // stencil, clear alone is enough, since the skipped one can be listed as a video entry.
    const size_t needed = skippedStencil ? 1 : 2;
    if (selectable.size() >= needed && !kind.bonus) {
        for (ChoiceItem* e : groups.video) static_cast<StencilUIItem*>(e)->Ads();
        if (GameManager* gm = StageContext::Sequencer()) gm->GoToFreezeCam();
        _panel.ShowScreen(true);
        _moveT = 0.0f;
        _out = false;
        if (_scrollRectSnap) _scrollRectSnap->ProcessTo(0);
        if (bottle) {
            _rotator = bottle->gameObject()->AddComponent<tempRotate>();
            _rotator->speed = eng::Vector3(0.0f, 40.0f, 0.0f);
            bottle->ShowStencil();
        }
        return true;
    }
    // Nothing to choose: the first selectable stencil, if any, silently.
    if (!selectable.empty()) Select(selectable.front());
    // Set only after Select, which returns at once when _done is true.
    _done = true;
    // Reports from inside Show; the false below tells the caller so.
    _Next(true);
    return false;
}

void StencilSelect::Select(const std::string& id) {
    // After OK the choice is fixed, so the picture dissolving on the overlay is the one _Next puts
    // on the glass.
    if (_out || _done) return;
    const StencilData* record = Data::FindStencil(id);
    if (record && !record->Id.empty()) {
        Haptics::LightImpact();
        SetActive(_tapTutorial, false);
        _selected = record;
        if (_bottle) _bottle->SetStencilTexture(PictureOf(*record));
    } else {
        if (_bottle) _bottle->SetStencilTexture({});
        _selected = nullptr;
    }
    for (auto& [entryId, entry] : _ui)
        if (entry) entry->SetSelected(_selected && entryId == _selected->Id);
}

void StencilSelect::InvokeNext() {
    // A second press would restart the slide and the turn back.
    if (_out) return;
    _out = true;
    _moveT = _moveTime;
    if (_okButton) _okButton->gameObject()->SetActive(false);
    // The rotator has to go, or it would keep turning the bottle against the interpolation in
    // Update.
    if (_rotator) eng::Object::Destroy(_rotator.get());
    _rotator = nullptr;
    if (_selected && PictureOf(*_selected) && _bottle) {
        _wrap = true;
        _wrapT = 0.0f;
        _wrapRot = _bottle->Transform()->localRotation();
    }
}

void StencilSelect::Update() {
    if (!_panel.ScreenActive() || _done) return;
    const float dt = eng::Time::deltaTime();
    const float width = _panel.Width();
    // Curve value 1 is in place and 0 is one panel width away. With _moveTime 0.3, a _moveT of
    // 0.15 gives 0.5 on the default curve, so x is half the width. The way out counts _moveT down
    // over the same path.
    auto place = [&] { Place(width * (1.0f - _moveCurve.Evaluate(_moveT / _moveTime))); };
    if (_out && _moveT > 0.0f) {
        _moveT -= dt;
        place();
        // While the bottle is turning back, the end of the slide finishes nothing; the turn back
        // sets _done and schedules _Next itself.
        if (_moveT <= 0.0f && !_wrap) {
            _done = true;
            Invoke("_Next", 0.5f);
            return;
        }
    } else if (!_out) {
        if (_moveT < _moveTime) {
            _moveT += dt;
            place();
            if (_moveT >= _moveTime && _okButton) _okButton->gameObject()->SetActive(true);
        }
        return;
    }
    if (_out && _wrap && _bottle) {
        _wrapT += dt;
        const float v = _wrapT / 1.5f;
        _bottle->SetStencilTransition(v);
        const eng::Quaternion identity(1.0f, 0.0f, 0.0f, 0.0f);
        // Normalised interpolation on the shorter arc.
        const float t = std::clamp(v, 0.0f, 1.0f);
        // A quaternion and its negative are the same rotation, so the nearer one is the target.
        // After a 270 degree turn w is about -0.71 and the dot product is negative; aiming at
        // -identity turns the bottle 90 degrees instead of 270.
        eng::Quaternion to = glm::dot(_wrapRot, identity) < 0.0f ? -identity : identity;
        _bottle->Transform()->SetLocalRotation(glm::normalize(_wrapRot * (1.0f - t) + to * t));
        if (v >= 1.0f) {
            // Ends on the exact rest pose, whatever rounding the interpolation left.
            _bottle->Transform()->SetLocalRotation(identity);
            _wrap = false;
            _done = true;
            Invoke("_Next", 0.5f);
        }
    }
}

void StencilSelect::_Next() { _Next(false); }

void StencilSelect::_Next(bool quiet) {
    // Done for a quiet pass too, so a stencil that Show selected itself also reaches the glass.
    if (_selected && _bottle)
        if (eng::TextureHandle t = PictureOf(*_selected)) _bottle->SetBottleStencil(t);
    if (GameManager* gm = StageContext::Sequencer()) gm->FinishedStencil(quiet);
}

void StencilSelect::Hide() {
    _panel.ShowScreen(false);
    if (_okButton) _okButton->gameObject()->SetActive(false);
    const bool anyOwned = _stencils && std::any_of(_stencils->begin(), _stencils->end(),
                                                   [](const StencilData& s) { return StageContext::Owned(s.Id); });
    // Being selectable is not enough here: the clear stencil counts only if it is owned.
    if (!anyOwned || IsBonus()) StageContext::HideStageSlot(4);
}

} // namespace Tessary::HyperCasual::Glacimel
