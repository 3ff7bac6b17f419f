// GameManager: the stage sequencer of the gameplay scene. It runs one level's making
// stages in their fixed order — bottle, candies, syrup, shake, stencil, freeze, squeeze —
// and moves from one to the next: it shows each stage, marks the stage bar, resets the
// progress bar, shows the stage's title, switches the virtual cameras, asks the ads
// facade for an interstitial between most stages, and reports every stage (a mini level)
// as started and completed to analytics and to the crash breadcrumbs.
//
// Order: StartGame → bottle → candies → syrup → shake → stencil → freeze → squeeze. Each
// stage reports completion through its finishing operation (FinishedBottle ...); that one
// sends the completed event, asks for the interstitial at its location and goes on in its
// "after" operation from the interstitial's continuation, which may run inside the call.
// A finishing operation for a stage that is not the one running, or that already reported,
// is ignored (logged): a second report would otherwise skip the next stage.
//
// Cameras: start all three at −1; stencil shown: freeze camera 3; syrup finished: zoom 2;
// freeze finished: freeze −1 and, on a bonus level, bonus camera 10.
#pragma once

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "game/stages/stage_interfaces.h"

namespace eng {
class VirtualCamera;
namespace ui {
class Text;
}
} // namespace eng

namespace Tessary::HyperCasual::Gameplay {
class StageBar;
class ProgressBar;
} // namespace Tessary::HyperCasual::Gameplay

namespace Tessary::HyperCasual::Glacimel {

class Flow;

class GameManager : public eng::Behaviour {
public:
    // The stages in order; None before StartGame.
    enum class Stage { None, Bottle, Candies, Syrup, Shake, Stencil, Freeze, Squeeze };

    // The title banner's animator parameter: true shows the banner.
    static constexpr int Key_Open = eng::AnimatorHash("Open");

    // Authored in the gameplay scene.
    eng::Ref<eng::VirtualCamera> _zoom;      // the zoomed view, live from the shake on
    eng::Ref<eng::VirtualCamera> _freezeCam; // the stencil and freeze view
    eng::Ref<eng::VirtualCamera> _bonusCam;  // the squeeze of a bonus level
    eng::Ref<eng::GameObject> _tutorial;     // shown only while the stored level is below 2
    eng::Ref<eng::Animator> _title;          // the title banner ("Open")
    eng::Ref<eng::ui::Text> _titleText;      // the banner's text

    // Taken when created: the six stages on this object, the squeeze in this scene.
    eng::Ref<BottleStage> _bottleSelect;
    eng::Ref<CandyStage> _candySelect;
    eng::Ref<SyrupStage> _syrupDrop;
    eng::Ref<ShakeStage> _shake;
    eng::Ref<StencilStage> _stencilSelect;
    eng::Ref<FreezeStage> _freeze;
    eng::Ref<SqueezeStage> _squeeze;
    // Taken from the shell's level flow when the component starts (or at StartGame).
    eng::Ref<Flow> _flow;
    eng::Ref<Gameplay::StageBar> _stageBar;
    eng::Ref<Gameplay::ProgressBar> _progressBar;

    int stageIndex = 0; // the current stage's slot on the stage bar (0 bottle .. 5 freeze)
    int _miniId = 0;    // stages completed in this scene; analytics numbers them from 1
    // Set when showing the shake stage failed: its title then passes over the stage.
    bool _FIX_THIS_AT_SOME_POINT = false;

    // The chosen customer is the bonus customer (lower-cased name contains "gift").
    bool IsBonus() const;
    // The stage whose completion is awaited now.
    Stage running() const { return running_; }

    // Starts the level's sequence with the bottle stage (called by the level flow).
    void StartGame();

    // Finishing operations, one per stage (see the header comment).
    void FinishedBottle();
    // quiet: no completed event and no interstitial. Without argument: quiet.
    void FinishedCandies(bool quiet);
    void FinishedCandies() { FinishedCandies(true); }
    void FinishedSyrup();
    void FinishedShake();
    void FinishedStencil(bool quiet);
    void FinishedStencil() { FinishedStencil(true); }
    // The freezing is complete: the current stage bar slot is won, the Done sound plays.
    void MarkFinishFreeze();
    // The frozen bottle is taken out: on to the squeeze, without interstitial.
    void FinishedFreeze();

    // Freeze camera priority 3 (the stencil stage, when shown) / −1 (authored controls).
    void GoToFreezeCam();
    void CancelFreezeCam();
    // Closes the title banner (the player starts acting).
    void HideTitle();

    // Destroys the squeeze stage's object tree from its root (a cancelled level); only the
    // squeeze's own object when that root holds the shell's level flow.
    void DestroySqueeze();

protected:
    void Awake() override;
    void Start() override;

private:
    // "After" operations: each runs once the interstitial's continuation came back.
    void FinishedBottleAfterAds();
    void FinishedCandiesAfterAd();
    void FinishedSyrupAfterAd();
    void FinishedShakeAfterAd();
    void FinishedStencilAfterAd();
    void FinishedFreezeAfterAd();
    // Delayed titles (0.5 s after the stage was shown).
    void SyrupTitle();
    void ShakeTitle();
    void FreezeTitle();

    void BindFlow();
    bool Accept(Stage stage, const char* operation);
    void Enter(Stage stage);
    void HideAllStages();
    BottleItem* Bottle() const;
    bool LowLevel() const; // a bonus level or a stored level of 1 or less
    void HintOff();
    void SetProgress(float value);
    void AdvanceBar();
    void OpenTitle(const std::string& text);
    void SetTutorial(bool on);
    void YieldTutorial(); // hides the note while a title is due or open
    void Interstitial(const std::string& location, void (GameManager::*after)());
    void SendStarted(const std::string& operation, const char* stageName);
    void SendCompleted(const std::string& operation, const char* stageName);
    void SendMini(const char* eventName, const std::string& operation, const char* stageName);

    Stage running_ = Stage::None;
    bool finishing_ = false;   // the running stage reported; its continuation is pending
    bool gameStarted_ = false; // StartGame ran (Start then leaves the stages alone)
    bool tutorialOn_ = false;  // the first level's note is due (it yields to an open title)
    bool flowBound_ = false;
};

} // namespace Tessary::HyperCasual::Glacimel
