/*
 * Runs the pouring stage as a small state machine stepped by Update. Show rebuilds the entry list,
 * resets the counters and makes the first Select. Update turns the press into _angle and starts or
 * stops the stream from it; the poured particles come back through Touch, which raises _sum, the
 * progress bar and the liquid. _isDone ends the pouring, and once the bottle is upright again _out
 * leads to _Next. Awake must run before Show, since it fetches the syrup table and saves
 * _fullAuthored.
 */
#include "game/stages/syrup/syrup_drop.h"

#include <algorithm>

#include "effects/particle_helpers.h"
#include "game/bottle/bottle_item.h"
#include "game/data/customer_names.h"
#include "game/data/data.h"
#include "game/game_manager.h"
#include "game/order_manager.h"
#include "game/stages/common/stage_context.h"
#include "game/stages/syrup/syrup_bottle.h"
#include "game/stages/syrup/syrup_ui_item.h"
#include "gameplay/helpers.h"
#include "gameplay/progress_bar.h"
#include "services/audio/audio_clips.h"
#include "services/haptics/haptics.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

bool Showing(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }

void SetProgress(float v) {
    if (Gameplay::ProgressBar* bar = StageContext::ProgressBar()) bar->UpdateVal(v);
}

} // namespace

void SyrupDrop::Awake() {
    _syrups = &Data::Syrup();
    // Show may halve _full, so the authored value is kept here and each Show starts from it again.
    _fullAuthored = _full;
    BindInvoke("_Next", [this] { _Next(); });
    _panel.Find(_scrollRectSnap.get(), _uiItem ? _uiItem->gameObject() : nullptr);
    // With no valid source authored, the stage makes its own looping one; _ownSfx records this so
    // that OnDestroy destroys only a source created here.
    if (!eng::Audio::IsValid(_sfx)) {
        _sfx = eng::Audio::CreateSource({});
        eng::Audio::SetClip(_sfx, AudioClips::Get("pour"));
        eng::Audio::SetLoop(_sfx, true);
        _ownSfx = eng::Audio::IsValid(_sfx);
    }
}

void SyrupDrop::OnDestroy() {
    if (_ownSfx) eng::Audio::DestroySource(_sfx);
}

// Walks the panel's children in their order, which gives the displayed order that _ui, sorted by
// id, cannot. Inactive children and those being destroyed are skipped.
std::vector<SyrupUIItem*> SyrupDrop::Entries() const {
    std::vector<SyrupUIItem*> out;
    if (!_panel._parent) return out;
    for (int i = 0; i < _panel._parent->childCount(); ++i) {
        eng::GameObject* go = _panel._parent->GetChild(i)->gameObject();
        if (!go->activeSelf() || go->IsDestroying()) continue;
        if (auto* e = go->GetComponent<SyrupUIItem>()) out.push_back(e);
    }
    return out;
}

void SyrupDrop::Show(BottleItem* bottle) {
    _panel.SetX(_panel.Width());
    _moveT = 0.0f;
    _out = false;
    _panel.ShowScreen(true);
    _panel.ClearEntries(_uiItem ? _uiItem->gameObject() : nullptr);

    // Special here means only a special customer (a headless level counts too).
    const bool special = OrderManager::Prefab && IsSpecialCustomer(OrderManager::Prefab.name());
    _ui.clear();
    std::vector<ChoiceItem*> locked;
    if (_uiItem && _syrups)
        for (const SyrupData& s : *_syrups) {
            eng::GameObject* copy = eng::Instantiate(_uiItem->gameObject(), _panel._parent.get());
            auto* entry = copy ? copy->GetComponent<SyrupUIItem>() : nullptr;
            if (!entry) continue;
            entry->Setup(s, this);
            _ui[s.Id] = entry;
            // A special customer leaves the whole list unlocked, whatever the player owns.
            if (!StageContext::Owned(s.Id) && !special) {
                entry->Lock();
                locked.push_back(entry);
            }
        }
    _panel.Arrange(locked);
    if (_uiItem) _uiItem->gameObject()->SetActive(false);
    if (_scrollRectSnap) _scrollRectSnap->ProcessTo(0);
    _stats.clear();

    _bottle = bottle;
    _sum = 0;
    _isDone = false;
    _useOld = false;
    _selectedId.clear();
    _oldId.clear();
    _firstSelect = true;
    if (_syrupBottle) {
        _syrupBottle->SetRotation(eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        // Hide switches the stream's object off, so it is switched on again here and stopped at
        // once: nothing may flow before the bottle is fully tilted.
        _syrupBottle->OnEffect();
        _syrupBottle->StopEffect();
    }
    _angle = 0.0f;
    if (_trigger) {
        // The trigger sits in the mouth of whichever bottle was chosen.
        if (bottle && bottle->GetTubePos()) _trigger->transform()->SetPosition(bottle->GetTubePos()->position());
        _trigger->SetActive(true);
    }
    if (bottle) bottle->SetFillLiquidLevel(0.0f, eng::Color::White());
    _released = false;
    eng::Audio::SetMute(_sfx, !Settings::Sound());
    SetActive(_holdTutorial, true);

    if (!_syrups || _syrups->empty()) {
        eng::Debug::LogError("SyrupDrop:: the syrup table is empty; passing over the stage");
        _isDone = true;
        Invoke("_Next", 0.0f);
        return;
    }
    // The ids in table order (the map is ordered by id, so walk the table).
    std::vector<std::string> ids;
    for (const SyrupData& s : *_syrups)
        if (_ui.count(s.Id)) ids.push_back(s.Id);
    _full = _fullAuthored;
    if (ids.size() == 1) {
        // With a single syrup the bottle needs half the particles, 1000 becoming 500. The floor of
        // 1 keeps _full from reaching zero, as it is a divisor in Update, StartPour and Touch.
        _full = std::max(1, _fullAuthored / 2);
        Select(ids.front());
    } else if (!ids.empty()) {
        Select(ids[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(ids.size())))]);
    }
    // The strip opens on the syrup already chosen (it may be a locked one far down the
    // list), so what the bottle pours is on screen.
    if (_scrollRectSnap && _ui.count(_selectedId) && _ui[_selectedId]) _scrollRectSnap->ProcessTo(_ui[_selectedId]->ListIndex());
}

// Makes id the current syrup and remembers the one before it for particles still falling. Locks
// are not checked here: SyrupUIItem::Click does that, while Show may pick a locked syrup on
// purpose. An unknown id changes nothing.
void SyrupDrop::Select(const std::string& id) {
    if (_out) return;
    const SyrupData* record = Data::FindSyrup(id);
    if (!record || record->Id.empty()) return;
    _useOld = true;
    // On the first Select after Show this is empty, and Touch ignores particles with an empty id.
    _oldId = _selectedId;
    _oldColor = _selectedColor;
    _selectedId = record->Id;
    _selectedColor = record->Color;
    if (Showing(_tapTutorial)) {
        SetActive(_tapTutorial, false);
        SetActive(_holdTutorial, true);
    }
    if (_syrupBottle) {
        _syrupBottle->On();
        _syrupBottle->SetColor(_selectedColor);
    }
    for (auto& [entryId, entry] : _ui)
        if (entry) entry->SetSelected(entryId == id);
    // The first call comes from Show rather than from a tap, so it must leave the title up.
    if (_firstSelect) {
        _firstSelect = false;
        return;
    }
    if (_sum <= 0)
        if (GameManager* gm = StageContext::Sequencer()) gm->HideTitle();
}

// Only marks the end. From here Touch and new presses are ignored, and Update tilts the bottle
// back before it sets _out.
void SyrupDrop::MarkFull() {
    _isDone = true;
    Haptics::Success();
}

// Clearing the live particles is what makes it right to drop _useOld: none of the former colour is
// left in the air, so whatever lands next belongs to the current syrup.
void SyrupDrop::StartPour() {
    _released = true;
    _useOld = false;
    SetProgress(std::min(1.0f, static_cast<float>(_sum) / static_cast<float>(_full)));
    if (_syrupBottle) _syrupBottle->ClearEffect();
    Haptics::MediumImpact();
}

void SyrupDrop::Update() {
    if (!_panel.ScreenActive()) return;
    const float dt = eng::Time::deltaTime();
    // The panel does not slide here: it is put in place, or out, at once.
    if (_out) {
        // _moveT was set above zero together with _out; zeroing it here makes the effect and _Next
        // run once, while later frames just return.
        if (_moveT > 0.0f) {
            _moveT = 0.0f;
            _panel.SetX(_panel.Width());
            GoodEffect::Play();
            _Next();
        }
        return;
    }
    // The first frame after Show puts the panel in place and returns, so a press in that very
    // frame starts no pour.
    if (_moveT < _moveTime) {
        _moveT = _moveTime;
        _panel.SetX(0.0f);
        return;
    }
    _vibrateT -= dt;

    if (_syrupBottle) {
        // Uses the angle left by the previous frame. Comparing with the stream's state means Play
        // and Stop are called on a change, not on each frame.
        const bool stopped = _syrupBottle->IsEffectStopped();
        if (_angle >= _maxAngle && stopped) {
            eng::Audio::Play(_sfx);
            _syrupBottle->PlayEffect();
        } else if (_angle < _maxAngle && !stopped) {
            eng::Audio::Pause(_sfx);
            _syrupBottle->StopEffect();
        }
    }

    const bool overUi = Gameplay::Helpers::IsOverUI();
    if (eng::Input::GetMouseButtonDown(0) && !_released && !_isDone && !overUi) {
        StartPour();
    } else if (eng::Input::GetMouseButtonUp(0) && _released && !_isDone) {
        _released = false;
        // Lifting at 900 of 1000 counts as full. Below that _sum is kept, and the next press pours
        // on from there.
        if (static_cast<float>(_sum) / static_cast<float>(_full) >= 0.9f) {
            _sum = _full;
            MarkFull();
        }
    }

    if (eng::Input::GetMouseButton(0) && !_isDone && !overUi && _released) {
        // With the default values the tilt takes 90 / 120 = 0.75 s. The clamp holds _angle exactly
        // at _maxAngle, where the stream test above passes.
        _angle = std::min(_maxAngle, _angle + dt * _speed);
    } else if (_angle > 0.0f) {
        _angle = std::max(0.0f, _angle - dt * _speed);
    } else {
        // Reached only when the bottle is upright. A finished stage sends the bottle away and
        // leaves through the _out branch on the next Update; otherwise _released is reset, and
        // pouring needs a new press.
        if (_isDone && !_out) {
            _out = true;
            if (_syrupBottle) _syrupBottle->Out();
            _moveT = _moveTime;
        } else {
            _released = false;
            return;
        }
    }
    if (_syrupBottle)
        _syrupBottle->SetRotation(glm::angleAxis(glm::radians(-_angle), eng::Vector3(0.0f, 0.0f, 1.0f)));
}

// Adds a batch of landed particles to the syrup they belong to. With _full at 1000 and _sum at
// 250, a batch of 5 gives 0.255 on the bar and in the bottle. The stream's lifetime range shrinks
// with it, from about 0.53–0.61 when empty to 0.21–0.24 when full.
void SyrupDrop::Touch(int num) {
    if (num <= 0 || _isDone) return;
    const std::string& id = _useOld ? _oldId : _selectedId;
    const eng::Color color = _useOld ? _oldColor : _selectedColor;
    if (id.empty()) return;
    if (_sum <= 0)
        if (GameManager* gm = StageContext::Sequencer()) gm->HideTitle();
    _sum += num;
    const float v = static_cast<float>(_sum) / static_cast<float>(_full);
    // A batch can overshoot, for example 995 + 10 gives 1.005, so the displayed level is capped
    // while v still decides whether the bottle is full.
    const float shown = std::min(v, 1.0f);
    SetProgress(shown);
    if (_bottle) _bottle->SetFillLiquidLevel(shown, color);
    // The stream shortens as the liquid rises towards the mouth.
    if (_syrupBottle)
        _syrupBottle->SetLifetime(eng::MinMaxCurve::Between((1.0f - shown) * 0.363528f + 0.242352f,
                                                            (1.0f - shown) * 0.32076f + 0.21384f));
    // Particles may land on every frame; the countdown in Update spaces the light taps at least
    // _vibrateInterval apart.
    if (_vibrateT < 0.0f) {
        _vibrateT = _vibrateInterval;
        Haptics::LightImpact();
    }
    SetActive(_holdTutorial, false);
    if (v >= 1.0f) {
        MarkFull();
        return;
    }
    _stats[id] += num;
}

void SyrupDrop::_Next() {
    if (GameManager* gm = StageContext::Sequencer()) gm->FinishedSyrup();
}

// Hiding the panel also halts Update, which returns while the screen is inactive. Show and its
// first Select switch the stream, the trigger and the bottle's body back on.
void SyrupDrop::Hide() {
    if (_syrupBottle) {
        _syrupBottle->Off();
        _syrupBottle->OffEffect();
    }
    SetActive(_trigger, false);
    SetActive(_holdTutorial, false);
    eng::Audio::Stop(_sfx);
    _panel.ShowScreen(false);
}

} // namespace Tessary::HyperCasual::Glacimel
