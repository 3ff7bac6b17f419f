// The freeze stage: the filled bottle is frozen in the freezer (a canned put-in, then the
// player holds a finger down until the clock fills) or with the nitrogen tool (the bottle
// turns on a turntable while the player sprays it; frost is painted where the spray hits,
// three times the freezer's holding time). A stencil on the glass fades out afterwards.
//
//   Freeze        the controller, on the stage sequencer's object
//   FreezeEvents  the freezer timelines' signal targets (pick up, put in, drop, sounds,
//                 Ready, Done)
//   FreezeUIItem  one choice button's badges (lock, video)
//
// Paths: a special order at level ≤ 2 without nitrogen offers the "FreezeUnlock" video at
// once (declined: the freezer); an owner of nitrogen, or a player who skipped it, chooses;
// everyone else, and every bonus level, gets the freezer.
#pragma once

#include <memory>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "game/stages/stage_interfaces.h"

namespace eng {
class ParticleSystem;
namespace ui {
class Image;
}
} // namespace eng

namespace Tessary::HyperCasual::Gameplay {
class ProgressBar;
}

namespace Tessary::HyperCasual::Glacimel {

class GameManager;
class tempRotate;

class FreezeEvents : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> _bottleObj;
    eng::Ref<eng::Transform> _pickupAnchor;
    eng::Ref<eng::Transform> _freezerAnchor;
    eng::AudioClip _freezerOpen;
    eng::AudioClip _freezerClose;
    // Where the bottle stood when it went in (the timelines carry it from and back there).
    eng::Vector3 _home{0.0f};
    eng::Event<void()> OnReady;
    eng::Event<void()> OnDone;

    void Pickup();
    void InFreezer();
    void Drop();
    void OpenSound();
    void CloseSound();
    void Ready() { OnReady.Invoke(); }
    void Done() { OnDone.Invoke(); }
};

class FreezeUIItem : public eng::Behaviour {
public:
    eng::Ref<eng::GameObject> _lock;
    eng::Ref<eng::GameObject> _ads;
    void Ready();
    void Ads();
    void Lock();
};

class Freeze : public FreezeStage {
public:
    static constexpr const char* kNitrogen = "tools.nitrogen";

    // Authored in the scene.
    eng::Ref<eng::GameObject> _freezerParent;
    eng::Ref<eng::TimelineDirector> _openDirector;
    eng::Ref<eng::TimelineDirector> _outDirector;
    eng::Ref<FreezeEvents> _events;
    eng::Ref<eng::ParticleSystem> _effect;
    eng::SourceHandle _sfx;          // the freezer's hum, looping
    eng::Ref<eng::GameObject> _hands;
    float _freezeTime = 1.0f;
    eng::Ref<eng::ui::Image> _clockFill;
    eng::Ref<eng::GameObject> _swipeDownTutorial, _holdTutorial, _holdTutorial2;
    float _vibrateInterval = 0.2f;
    eng::Ref<eng::GameObject> _nitrogenParent;
    eng::Ref<eng::Transform> _nitrogen;
    float _turnTableSpeed = 2.0f;
    // Where the nozzle hovers: this far out from the hit point along the normal, shifted
    // by _nozzleShift (world units) so it sprays from the side rather than covering the
    // spot it frosts.
    float _nozzleDistance = 1.5f;
    eng::Vector3 _nozzleShift{0.0f};
    eng::Ref<eng::GameObject> _selectionScreen;
    eng::Ref<FreezeUIItem> _freezeUI, _nitroUI;
    eng::Ref<tempRotate> _rotator;
    // The bottle used while no bottle has been chosen (hidden until then).
    eng::Ref<eng::GameObject> _standInBottle;

    void Show(BottleItem* bottle, const StencilData* stencilData) override;
    void Hide() override;
    void ChooseFreezer();
    void ChooseNitro();
    void _MarkNext();
    // The spray hits the bottle this frame (IcePainter).
    void Do(eng::Vector3 point, eng::Vector3 normal);

    bool IsBonus() const;
    BottleItem* bottle() const { return _bottle; }
    // The object that turns and freezes: the bottle's, or the stand-in's.
    eng::Transform* BottleTransform() const;

    // State, for tests and the bot.
    float t() const { return _t; }
    bool onHold() const { return _onHold; }
    bool waiting() const { return _waiting; }
    bool finished() const { return _finished; }
    float progress() const { return _progress; }
    bool spraying() const { return !_onHold && !_waiting && _nitrogenParent && _nitrogenParent->activeSelf(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static bool OwnsNitrogen();
    static bool SkippedNitrogen();
    void StartPlay();
    void StartFreezing();
    void TakeOut();
    void OnTakenOut();
    void FinishOrFade();
    void UpdateFreezer(float dt);
    void UpdateNitrogen(float dt);
    void UpdateStencil(float dt);
    void Pulse(float dt);
    void SetProgress(float p);
    void _Next();
    GameManager* Sequencer() const;

    BottleItem* _bottle = nullptr;
    eng::Ref<Gameplay::ProgressBar> _progressBar;
    eng::Ref<eng::GameObject> _canvas;
    float _t = -1.0f;
    float _vibrateT = 0.0f;
    float _progress = 0.0f;
    bool _onHold = true;
    bool _waiting = false;
    bool _shown = false;         // Show ran and the stage has not finished or hidden
    bool _turningBack = false;   // the nitrogen spray finished: the bottle turns back
    bool _effectPlaying = false;
    bool _hasStartRot = false;
    bool _finished = false;
    eng::Quaternion _startRot{1.0f, 0.0f, 0.0f, 0.0f}, _endRot{1.0f, 0.0f, 0.0f, 0.0f};
    bool _stencil = false, _stencil2 = false, _hasStencil = false;
    float _stencilT = 0.0f;
    int _readySub = 0, _doneSub = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Tessary::HyperCasual::Glacimel
