/*
 * Runs the stage where the bottle is frosted, by freezer or by nitrogen. Show picks the bottle and
 * either starts a path or opens the selection screen. In the freezer, Update advances the clock
 * while the button is held; with nitrogen, each call to Do advances it while Update turns the
 * bottle. Both paths meet in FinishOrFade, which fades a stencil if there is one and then reaches
 * _Next, where the sequencer is told. _onHold and _waiting block input, and _t serves as the clock
 * of whichever phase is running, with -1 for stopped.
 */
#include "game/stages/freeze/freeze.h"

#include <algorithm>
#include <sstream>

#include "engine/input/input.h"
#include "engine/particles/particles.h"
#include "engine/prefs/prefs.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/graphic.h"
#include "effects/particle_helpers.h"
#include "game/bottle/bottle_item.h"
#include "game/data/stage_records.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/order_manager.h"
#include "game/stages/common/temp_rotate.h"
#include "game/stages/squeeze/bottle_link.h"
#include "gameplay/progress_bar.h"
#include "services/ads/zelto_manager.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}
// Reads the object's own flag, so one switched on under an inactive parent still counts as shown.
// An unset reference counts as hidden.
bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }

// Normalised, along the shorter arc.
eng::Quaternion ShortestSlerp(eng::Quaternion a, eng::Quaternion b, float t) {
    // q and -q are the same rotation. Between 0 and 350 degrees the dot product is negative, so b
    // is flipped and the blend goes 10 degrees back instead of 350 forward.
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(glm::slerp(a, b, t));
}

} // namespace

// ---------------------------------------------------------------- FreezeEvents, FreezeUIItem

void FreezeEvents::Pickup() {
    // The world pose is kept on each change of parent, so the bottle does not jump when a hand or
    // the freezer takes it over.
    if (_bottleObj && _pickupAnchor) _bottleObj->SetParent(_pickupAnchor.get(), true);
}
void FreezeEvents::InFreezer() {
    if (_bottleObj && _freezerAnchor) _bottleObj->SetParent(_freezerAnchor.get(), true);
}
void FreezeEvents::Drop() {
    if (_bottleObj) _bottleObj->SetParent(nullptr, true);
}
// Sounds need the shell's audio manager (absent in a gameplay scene played alone).
void FreezeEvents::OpenSound() {
    if (AudioManager::Instance()) AudioManager::PlaySFX(_freezerOpen);
}
void FreezeEvents::CloseSound() {
    if (AudioManager::Instance()) AudioManager::PlaySFX(_freezerClose);
}

// Ready, Ads and Lock each set both badges, so they can follow one another in any order without
// leaving an old badge on.
void FreezeUIItem::Ready() {
    SetActive(_lock, false);
    SetActive(_ads, false);
}
void FreezeUIItem::Ads() {
    SetActive(_lock, false);
    SetActive(_ads, true);
}
void FreezeUIItem::Lock() {
    SetActive(_lock, true);
    SetActive(_ads, false);
}

// ---------------------------------------------------------------- Freeze

bool Freeze::IsBonus() const { return Game::IsBonus(); }

bool Freeze::OwnsNitrogen() { return Items::GetItems(kNitrogen) > 0; }

// Looks for the word inside each comma-separated entry, so "gold,nitrogen_1" counts; an empty list
// gives false.
bool Freeze::SkippedNitrogen() {
    std::stringstream list(eng::PlayerPrefs::GetString("SkippedRewards", ""));
    std::string entry;
    while (std::getline(list, entry, ','))
        if (!entry.empty() && entry.find("nitrogen") != std::string::npos) return true;
    return false;
}

eng::Transform* Freeze::BottleTransform() const {
    eng::Transform* t = BottleLink::Root(_bottle);
    return t ? t : _standInBottle ? _standInBottle->transform() : nullptr;
}

GameManager* Freeze::Sequencer() const {
    if (auto* gm = GetComponent<GameManager>()) return gm;
    return eng::FindObjectOfType<GameManager>();
}

void Freeze::Awake() {
    if (_effect) _effect->Pause();
    SetActive(_hands, false);
    // A negative clock keeps UpdateFreezer idle until StartFreezing sets it to zero.
    _t = -1.0f;
    _onHold = true;
    _waiting = false;
    // The canvas is taken to be the grandparent of the clock's fill image, so moving that image in
    // the hierarchy changes what gets hidden.
    if (_clockFill)
        if (eng::Transform* p = _clockFill->transform()->parent())
            if (eng::Transform* canvas = p->parent()) _canvas = canvas->gameObject();
    eng::Ref<Freeze> self(this);
    // Registers the name that UpdateStencil later passes to Invoke. The Ref is tested at call
    // time, so a delayed call after destruction does nothing.
    BindInvoke("_Next", [self] {
        if (self) self->_Next();
    });
}

void Freeze::Start() {
    if (auto* flow = eng::FindObjectOfType<Flow>()) _progressBar = flow->GetProgressBarRef();
    // The two parents also record which path was chosen, so both must start hidden or
    // ChooseFreezer and ChooseNitro would return at once.
    SetActive(_nitrogenParent, false);
    SetActive(_freezerParent, false);
}

void Freeze::OnDestroy() {
    *_alive = false;
    eng::Audio::DestroySource(_sfx);
}

void Freeze::Show(BottleItem* bottle, const StencilData* stencilData) {
    if (!bottle) bottle = eng::FindObjectOfType<BottleItem>();
    if (!bottle && _standInBottle) {
        for (eng::Transform* t = _standInBottle->transform(); t; t = t->parent()) t->gameObject()->SetActive(true);
        bottle = _standInBottle->GetComponent<BottleItem>();
    }
    _bottle = bottle;
    // A turntable left on the bottle (the stencil stage's) goes when this stage ends.
    if (eng::Transform* b = BottleTransform()) _rotator = b->gameObject()->GetComponent<tempRotate>();
    _shown = true;
    _finished = false;
    _turningBack = false;
    _hasStartRot = false;
    _progress = 0.0f;
    _stencil = false;
    _stencil2 = false;
    _stencilT = 0.0f;
    // Stencil data without an object name counts as no stencil, so the fade at the end is left
    // out.
    _hasStencil = stencilData && !stencilData->Object.empty();
    const std::string customer = OrderManager::Prefab.name();
    auto* flow = eng::FindObjectOfType<Flow>();
    const bool headless = flow && flow->IsHeadless;
    // A "Special_" customer at level 2 or below goes straight to the nitrogen offer, with no
    // selection screen. At level 3 the same customer gets the screen if nitrogen is owned or was
    // skipped before, and the freezer otherwise.
    if (!customer.empty() && customer.find("Special_") != std::string::npos && !headless && !IsBonus() &&
        !OwnsNitrogen() && GameData::Level() <= 2) {
        ChooseNitro();
    } else if ((OwnsNitrogen() || SkippedNitrogen()) && !IsBonus()) {
        SetActive(_selectionScreen, true);
        if (_freezeUI) _freezeUI->Ready();
        if (!OwnsNitrogen()) {
            if (auto* ads = ZeltoManager::Instance()) ads->RvImpressionEvent("FreezeUnlock");
            if (_nitroUI) _nitroUI->Ads();
        } else if (_nitroUI) {
            _nitroUI->Ready();
        }
    } else {
        ChooseFreezer();
    }
}

void Freeze::ChooseFreezer() {
    // Once either path is showing, further presses are ignored, so the put-in cannot start twice.
    if (!_shown || Shown(_freezerParent) || Shown(_nitrogenParent)) return;
    Haptics::LightImpact();
    SetActive(_freezerParent, true);
    if (GameManager* gm = Sequencer()) gm->GoToFreezeCam();
    SetActive(_swipeDownTutorial, false);
    _waiting = true;
    if (_events) {
        _events->_bottleObj = BottleTransform();
        if (_events->_bottleObj) _events->_home = _events->_bottleObj->position();
        std::weak_ptr<bool> alive = _alive;
        // Subscribed before the timeline plays, so a signal at its very start is not missed.
        _readySub = _events->OnReady.Add([this, alive] {
            if (!alive.expired()) StartFreezing();
        });
    }
    if (_openDirector) _openDirector->Play();
    if (GameManager* gm = Sequencer()) gm->HideTitle();
    // This opens both input gates while the put-in still plays; the freezer clock stays shut
    // because _t has been -1 since Awake or Hide.
    StartPlay();
    // No put-in animation: freezing starts at once.
    if (!_events || !_openDirector || !_openDirector->timeline()) StartFreezing();
}

void Freeze::StartPlay() {
    SetActive(_selectionScreen, false);
    _onHold = false;
    _waiting = false;
    eng::Audio::SetMute(_sfx, !Settings::Sound());
}

void Freeze::StartFreezing() {
    // Unsubscribed first, so a repeated signal cannot set the clock back to zero halfway through.
    if (_events) _events->OnReady.Remove(_readySub);
    if (_openDirector) _openDirector->Stop();
    SetActive(_hands, false);
    _t = 0.0f;
    _waiting = false;
    if (_clockFill) _clockFill->SetFillAmount(0.0f);
    SetActive(_canvas, true);
    SetActive(_holdTutorial, true);
    BottleLink::BonusSwitch(_bottle);
}

// Gives one tap per _vibrateInterval for as long as it is called, whatever the frame rate,
// provided frames are shorter than the interval.
void Freeze::Pulse(float dt) {
    _vibrateT -= dt;
    if (_vibrateT < 0.0f) {
        _vibrateT = _vibrateInterval;
        Haptics::LightImpact();
    }
}

void Freeze::SetProgress(float p) {
    _progress = p;
    if (_progressBar) _progressBar->UpdateVal(p);
}

void Freeze::Update() {
    const float dt = eng::Time::deltaTime();
    if (!_shown) return;
    if (_stencil) {
        UpdateStencil(dt);
        return;
    }
    UpdateFreezer(dt);
    UpdateNitrogen(dt);
}

void Freeze::UpdateFreezer(float dt) {
    // Four gates: the stage on hold, an animation running, the other path chosen, or the clock
    // stopped.
    if (_onHold || _waiting || !Shown(_freezerParent) || _t < 0.0f) return;
    if (eng::Input::GetMouseButton(0)) {
        // Runs on the first frame of a press, not on each held frame. A paused sound resumes where
        // it stopped; otherwise it starts anew.
        if (!_effectPlaying) {
            if (_effect) _effect->Play();
            eng::Audio::IsPaused(_sfx) ? eng::Audio::UnPause(_sfx) : eng::Audio::Play(_sfx);
            _effectPlaying = true;
        }
        _t += dt;
        Pulse(dt);
        const float progress = _t / _freezeTime;
        // Not clamped: with a freeze time of 3 s, 2.99 plus a 0.02 s frame gives about 1.003.
        SetProgress(progress);
        BottleLink::SetFreezeLevel(_bottle, progress);
        if (_clockFill) _clockFill->SetFillAmount(progress);
        if (Shown(_holdTutorial)) {
            SetActive(_holdTutorial, false);
            // The banner (shown by the sequencer after the put-in started) makes way for the clock.
            if (GameManager* gm = Sequencer()) gm->HideTitle();
        }
        if (progress >= 1.0f) {
            // Stops the clock before the take-out, so a button still held next frame cannot finish
            // the stage again.
            _t = -1.0f;
            if (_effect) _effect->Stop(true);
            _effectPlaying = false;
            Haptics::Success();
            TakeOut();
        }
    } else if (_effectPlaying) {
        // The clock keeps its progress; holding again resumes it.
        if (_effect) _effect->Pause();
        eng::Audio::Pause(_sfx);
        _effectPlaying = false;
    }
}

void Freeze::TakeOut() {
    eng::Audio::Pause(_sfx);
    GoodEffect::Play();
    SetActive(_canvas, false);
    _onHold = true;
    _waiting = true;
    if (_events) {
        std::weak_ptr<bool> alive = _alive;
        _doneSub = _events->OnDone.Add([this, alive] {
            if (!alive.expired()) OnTakenOut();
        });
    }
    if (_outDirector) _outDirector->Play();
    if (GameManager* gm = Sequencer()) gm->MarkFinishFreeze();
    // With no events or no timeline nothing would raise OnDone, so the stage moves on directly.
    if (!_events || !_outDirector || !_outDirector->timeline()) OnTakenOut();
}

void Freeze::OnTakenOut() {
    if (_events) _events->OnDone.Remove(_doneSub);
    if (_outDirector) _outDirector->Stop();
    SetActive(_hands, false);
    FinishOrFade();
}

void Freeze::FinishOrFade() {
    // With a stencil this just arms the fade; Update then gives all its time to UpdateStencil,
    // which schedules _Next itself.
    if (_hasStencil) {
        _stencil = true;
        _stencil2 = false;
        _stencilT = 0.0f;
    } else {
        _Next();
    }
}

void Freeze::ChooseNitro() {
    if (!_shown || Shown(_freezerParent) || Shown(_nitrogenParent)) return;
    Haptics::LightImpact();
    if (!OwnsNitrogen()) {
        eng::Debug::Log("#### Freeze:: Ad ShowRewardVideo location: ChooseNitro");
        std::weak_ptr<bool> alive = _alive;
        auto* ads = ZeltoManager::Instance();
        // No selection screen means the player was sent here by Show. On a declined offer that
        // player gets the freezer, while one who came from the screen stays on it and can choose
        // again.
        const bool forced = !Shown(_selectionScreen);
        // A declined forced offer falls back to the freezer, so the stage never stalls.
        auto fallback = [this, alive, forced] {
            if (!alive.expired() && forced) ChooseFreezer();
        };
        const bool started = ads && ads->ShowRewardVideo(
                                        "FreezeUnlock",
                                        [this, alive](bool) {
                                            if (alive.expired()) return;
                                            Items::AddItems(kNitrogen, 1, "General");
                                            if (_nitroUI) _nitroUI->Ready();
                                            // Calls itself again now that the item has been added,
                                            // so the ownership test passes and the path starts.
                                            ChooseNitro();
                                        },
                                        fallback);
        if (!started) fallback();
        return;
    }
    SetActive(_nitrogenParent, true);
    SetActive(_holdTutorial2, true);
    _t = 0.0f;
    if (eng::Transform* b = BottleTransform()) {
        // Recorded before the turntable moves the bottle, so UpdateNitrogen can turn it back to
        // this pose.
        _startRot = b->rotation();
        _hasStartRot = true;
    }
    StartPlay();
}

// Point and normal give the spot being sprayed. Each call adds a whole frame's time, so it should
// come at most once per frame or the freezing runs too fast.
void Freeze::Do(eng::Vector3 point, eng::Vector3 normal) {
    if (_onHold || _waiting || !Shown(_nitrogenParent)) return;
    const float dt = eng::Time::deltaTime();
    _t += dt;
    // Nitrogen takes three times as long as the freezer: with a freeze time of 2 s it needs 6 s of
    // spraying.
    const float progress = _t / (_freezeTime * 3.0f);
    SetProgress(progress);
    if (Shown(_holdTutorial2)) {
        SetActive(_holdTutorial2, false);
        if (GameManager* gm = Sequencer()) gm->HideTitle();
    }
    if (progress >= 1.0f) {
        _onHold = true;
        // From here _t times the turn back instead of the spraying.
        _t = 0.0f;
        if (eng::Transform* b = BottleTransform()) _endRot = b->rotation();
        _turningBack = BottleTransform() != nullptr;
        if (GameManager* gm = Sequencer()) gm->MarkFinishFreeze();
        if (!_turningBack) {
            _waiting = true;
            SetActive(_nitrogenParent, false);
            FinishOrFade();
        }
        return;
    }
    if (!_nitrogen) return;
    const eng::Vector3 target = point + normal * _nozzleDistance + _nozzleShift;
    const eng::Vector3 from = _nitrogen->position();
    // Within 3 units the nozzle glides, covering 20% of the gap in a 0.02 s frame and all of it
    // from 0.1 s up. From further away it jumps, so it does not sweep across the scene.
    if (glm::distance(from, target) < 3.0f) _nitrogen->SetPosition(glm::mix(from, target, eng::Mathf::Clamp01(dt * 10.0f)));
    else _nitrogen->SetPosition(target);
    _nitrogen->LookAt(point);
}

void Freeze::UpdateNitrogen(float dt) {
    eng::Transform* bottle = BottleTransform();
    if (!bottle) return;
    if (!_onHold && !_waiting && Shown(_nitrogenParent)) {
        // The turn is multiplied on the left, so the bottle spins about the world's vertical axis
        // even when it is tilted.
        bottle->SetRotation(glm::angleAxis(glm::radians(_turnTableSpeed * dt), eng::Vector3(0.0f, 1.0f, 0.0f)) *
                            bottle->rotation());
        return;
    }
    if (!_turningBack) return;
    _t += dt;
    Pulse(dt);
    // The turn back lasts 0.3 s: at 0.15 s b is 0.5, and the cap at 1 makes it end exactly on the
    // start pose.
    const float b = std::min(_t / 0.3f, 1.0f);
    bottle->SetRotation(ShortestSlerp(_endRot, _startRot, b));
    if (b >= 1.0f) {
        _turningBack = false;
        _waiting = true;
        SetActive(_nitrogenParent, false);
        FinishOrFade();
    }
}

// Two fades in a row: the transition runs from 1 to 0 over 1.5 s, then the alpha from 1 to 0 over
// 1 s. With the 0.5 s delay before _Next the whole takes about 3 s.
void Freeze::UpdateStencil(float dt) {
    if (_stencilT < 0.0f) return;
    _stencilT += dt;
    if (!_stencil2) {
        BottleLink::SetStencilTransition(_bottle, 1.0f - _stencilT / 1.5f);
        if (_stencilT / 1.5f >= 1.0f) {
            _stencilT = 0.0f;
            _stencil2 = true;
        }
        return;
    }
    BottleLink::SetStencilAlpha(_bottle, 1.0f - _stencilT);
    if (_stencilT >= 1.0f) {
        // Marks the fade as done, so the early return above keeps _Next from being scheduled again
        // on later frames.
        _stencilT = -1.0f;
        Invoke("_Next", 0.5f);
    }
}

void Freeze::_MarkNext() {
    if (_hasStencil) FinishOrFade();
    else _Next();
}

void Freeze::_Next() {
    // The delayed call and a direct one can both arrive; the second is dropped, so the sequencer
    // hears of the finish once per Show.
    if (_finished) return;
    _finished = true;
    _stencil = false;
    if (_rotator) eng::Object::Destroy(_rotator.get());
    if (eng::Transform* b = BottleTransform()) b->SetLocalRotation(eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    BottleLink::HideStencil(_bottle);
    // Cleared before the sequencer is told, so Update is already idle if the next stage begins
    // inside that call.
    _shown = false;
    if (GameManager* gm = Sequencer()) gm->FinishedFreeze();
}

// Puts the stage away without reporting a finish. Closing the gates stops Update's work, and
// hiding both parents lets a later Show choose a path again.
void Freeze::Hide() {
    _t = -1.0f;
    _onHold = true;
    _waiting = true;
    _shown = false;
    _turningBack = false;
    _stencil = false;
    if (_effect) _effect->Stop(true);
    _effectPlaying = false;
    eng::Audio::Pause(_sfx);
    SetActive(_canvas, false);
    SetActive(_swipeDownTutorial, false);
    SetActive(_holdTutorial, false);
    SetActive(_holdTutorial2, false);
    SetActive(_freezerParent, false);
    SetActive(_nitrogenParent, false);
    SetActive(_selectionScreen, false);
    // Only the nitrogen path recorded a start pose; the freezer path leaves the identity
    // rotation its finish gave the bottle.
    if (_hasStartRot)
        if (eng::Transform* b = BottleTransform()) b->SetRotation(_startRot);
}

} // namespace Tessary::HyperCasual::Glacimel
