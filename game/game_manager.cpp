/*
 * Drives one level by a chain of paired operations. A finishing operation passes the Accept gate,
 * reports the stage and hands its "after" operation to Interstitial, or calls it directly on quiet
 * and bonus paths; the "after" operation hides the old stage, calls Enter for the next one, shows
 * it and schedules or opens its title. The shared state is running_ and finishing_ for the gate,
 * stageIndex for the stage bar and _miniId for analytics numbers. The chosen bottle, candies and
 * stencil stay with their stages and are read from them when a later stage needs them. Scene
 * references are checked before use, so a missing bar, camera or banner leaves the sequence
 * running.
 */
#include "game/game_manager.h"

#include <exception>
#include <string>

#include "engine/render/scene/scene_render.h"
#include "engine/ui/text.h"
#include "game/flow.h"
#include "game/scene_art.h"
#include "gameplay/progress_bar.h"
#include "gameplay/stage_bar.h"
#include "services/ads/zelto_manager.h"
#include "services/analytics/analytics_handler.h"
#include "services/audio/audio_clips.h"
#include "services/audio/audio_manager.h"
#include "services/crash/crash_report_controller.h"
#include "services/outside_services.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"
#include "template/shell/game.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

// Seconds between showing the syrup, shake or freeze stage and opening its banner; the candies'
// banner opens at once.
constexpr float kTitleDelay = 0.5f;
// The first level's note shares the title banner's place at the top (lower down it covered
// the pouring syrup bottle): it comes back once the closing banner has slid away.
constexpr float kTutorialBackDelay = 0.3f;

void SetPriority(const eng::Ref<eng::VirtualCamera>& cam, int priority) {
    if (cam) cam->SetPriority(priority);
}

// Stage references have different types, hence the template; an absent stage is skipped.
template <class T>
void HideStage(const eng::Ref<T>& stage) {
    if (stage) stage->Hide();
}

// The squeeze sits elsewhere in the gameplay scene: the first one of this scene, active or
// not (a squeeze kept from an earlier level lives under the shell and is not ours).
SqueezeStage* FindSqueezeInScene(const eng::GameObject* self) {
    for (eng::GameObject* go : eng::Engine::AllGameObjects()) {
        // An object already being destroyed is passed over, so the sequencer does not bind to a
        // squeeze that is about to vanish.
        if (go->IsDestroying() || !(go->scene() == self->scene())) continue;
        if (auto* s = go->GetComponent<SqueezeStage>()) return s;
    }
    return nullptr;
}

// Without an audio manager the sound is dropped before its clip is even looked up.
void PlaySound(const std::string& clipName) {
    if (!AudioManager::Instance()) return;
    AudioManager::PlaySFX(AudioClips::Get(clipName));
}

} // namespace

// ---------------------------------------------------------------- lifecycle

void GameManager::Awake() {
    _bottleSelect = GetComponent<BottleStage>();
    _candySelect = GetComponent<CandyStage>();
    _syrupDrop = GetComponent<SyrupStage>();
    _shake = GetComponent<ShakeStage>();
    _stencilSelect = GetComponent<StencilStage>();
    _freeze = GetComponent<FreezeStage>();
    _squeeze = FindSqueezeInScene(gameObject());
    // _shake is left out of this check on purpose of the flow below: FinishedSyrupAfterAd turns
    // its absence into a failed show, and ShakeTitle then finishes the stage.
    if (!_bottleSelect || !_candySelect || !_syrupDrop || !_stencilSelect || !_freeze || !_squeeze)
        eng::Debug::LogError("#### GameManager:: a making stage is missing from the gameplay scene");

    eng::Ref<GameManager> self(this);
    // These names are the keys that Invoke, IsInvoking and CancelInvoke use further down, so a
    // renamed one must change everywhere. Each callback tests its reference first, so one that
    // fires after the sequencer is gone does nothing.
    BindInvoke("SyrupTitle", [self] { if (self) self->SyrupTitle(); });
    BindInvoke("ShakeTitle", [self] { if (self) self->ShakeTitle(); });
    BindInvoke("FreezeTitle", [self] { if (self) self->FreezeTitle(); });
    // tutorialOn_ is read when the delay ends, not when it was scheduled, so the note follows the
    // latest SetTutorial.
    BindInvoke("ShowTutorial", [self] {
        if (self && self->_tutorial) self->_tutorial->SetActive(self->tutorialOn_);
    });

    SceneArtManager::PrepareScene();
}

void GameManager::Start() {
    BindFlow();
    // Level 1 shows the note, level 2 and later do not.
    SetTutorial(GameData::Level() < 2);
    // A level already started (StartGame before the first frame) keeps its stage shown.
    if (!gameStarted_) HideAllStages();
    if (eng::SceneCamera* cam = eng::SceneCamera::main()) cam->settings.depthTexture = true;
    SetPriority(_zoom, -1);
    SetPriority(_freezeCam, -1);
    SetPriority(_bonusCam, -1);
}

void GameManager::BindFlow() {
    // The flag alone is not enough: when the last search found nothing, or the flow has since
    // gone, _flow is empty and the search runs again. That is why both Start and StartGame can
    // call this in either order.
    if (flowBound_ && _flow) return;
    _flow = eng::FindObjectOfType<Flow>();
    flowBound_ = true;
    if (!_flow) {
        eng::Debug::LogWarning("#### GameManager:: no level flow: the level runs without stage bar, progress bar and hint");
        return;
    }
    _stageBar = _flow->GetStageBarRef();
    _progressBar = _flow->GetProgressBarRef();
}

// ---------------------------------------------------------------- helpers

bool GameManager::IsBonus() const { return Game::IsBonus(); }
bool GameManager::LowLevel() const { return IsBonus() || GameData::Level() <= 1; }

// Read afresh for each later stage, so the bottle stage remains the one holder of the choice. Null
// without a bottle stage.
BottleItem* GameManager::Bottle() const { return _bottleSelect ? _bottleSelect->GetSelected() : nullptr; }

void GameManager::HintOff() {
    if (_flow) _flow->_Hint(false);
}

void GameManager::SetProgress(float value) {
    if (_progressBar) _progressBar->UpdateVal(value);
}

// Wins the current slot before selecting the next: leaving the bottle does Win(0), sets stageIndex
// to 1, then Select(1). Called once on leaving each of the first five stages, it brings the index
// to 5 for the freeze. The index moves on without a bar too.
void GameManager::AdvanceBar() {
    if (!_stageBar) {
        ++stageIndex;
        return;
    }
    _stageBar->Win(stageIndex);
    ++stageIndex;
    _stageBar->Select(stageIndex);
}

// The text is set before the banner opens, so it does not open with the previous stage's words.
void GameManager::OpenTitle(const std::string& text) {
    if (_titleText) _titleText->SetText(text);
    if (_title) _title->SetBool(Key_Open, true);
    YieldTutorial();
}

// Hides the note for now but leaves tutorialOn_ alone, so HideTitle can bring it back. The pending
// timer goes first, or it would show the note again beneath the title.
void GameManager::YieldTutorial() {
    CancelInvoke("ShowTutorial");
    if (_tutorial) _tutorial->SetActive(false);
}

void GameManager::HideTitle() {
    // Must be read before Open is cleared, since it picks the note's delay: 0.3 s behind a closing
    // banner, none if no banner was open.
    const bool wasOpen = _title && _title->GetBool(Key_Open);
    if (_title) _title->SetBool(Key_Open, false);
    // In the half second before the syrup or shake title the note stays away, as that title would
    // take its place; the HideTitle that closes the title brings it back. The freeze title needs
    // no check because the note is switched off before it is scheduled.
    const bool titleDue = IsInvoking("SyrupTitle") || IsInvoking("ShakeTitle");
    if (tutorialOn_ && _tutorial && !_tutorial->activeSelf() && !titleDue && !IsInvoking("ShowTutorial"))
        Invoke("ShowTutorial", wasOpen ? kTutorialBackDelay : 0.0f);
}

// Decides whether the note is due at all, unlike YieldTutorial. Cancelling the timer keeps an
// earlier delayed show from interfering with the new state.
void GameManager::SetTutorial(bool on) {
    tutorialOn_ = on;
    CancelInvoke("ShowTutorial");
    if (_tutorial) _tutorial->SetActive(on);
}

void GameManager::HideAllStages() {
    HideStage(_bottleSelect);
    HideStage(_candySelect);
    HideStage(_syrupDrop);
    HideStage(_shake);
    HideStage(_stencilSelect);
    HideStage(_freeze);
    HideStage(_squeeze);
}

// running_ keeps the old stage while an interstitial is up, so finishing_ is what stops a repeat.
// If FinishedSyrup comes twice during the ad, the first call sets the flag and the second is
// logged and dropped; Enter(Stage::Shake) clears it for the next stage.
bool GameManager::Accept(Stage stage, const char* operation) {
    if (running_ == stage && !finishing_) {
        finishing_ = true;
        return true;
    }
    eng::Debug::LogWarning(std::string("#### GameManager:: ") + operation + " ignored: that stage is not awaiting completion");
    return false;
}

// Set before the stage's Show, which may report completion from inside the call.
void GameManager::Enter(Stage stage) {
    running_ = stage;
    finishing_ = false;
}

// Because the continuation can run before this returns, callers make it their last statement;
// anything after it could act on the next stage's state. Without an ads manager the continuation
// runs directly, so the level does not stall.
void GameManager::Interstitial(const std::string& location, void (GameManager::*after)()) {
    eng::Ref<GameManager> self(this);
    // The level may be left while the ad shows: the continuation then finds no sequencer.
    auto onDone = [self, after] {
        if (GameManager* gm = self.get()) (gm->*after)();
    };
    if (ZeltoManager* ads = ZeltoManager::Instance()) {
        ads->ShowInterstitial(location, std::move(onDone));
    } else {
        eng::Debug::LogWarning("#### GameManager:: no ads facade, continuing without interstitial at " + location);
        onDone();
    }
}

void GameManager::SendMini(const char* eventName, const std::string& operation, const char* stageName) {
    // With analytics off, the crash breadcrumb is skipped along with the event.
    if (!Analytics::AnalyticsHandler::IsOn()) return;
    const int missionId = Flow::AnalyticsLevel();
    // Started and completed share a number: with _miniId at 0 both bottle events carry 1, and the
    // count then rises so the candies carry 2.
    const int miniMissionId = _miniId + 1;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    params["missionID"] = missionId;
    params["miniMissionID"] = miniMissionId;
    params["miniMissionName"] = stageName;
    Services::OutsideServices::Publisher().LogEvent(sdk::kGameEventTargets, eventName, params, false, false);
    CrashReportController::Send("GameManager:: " + operation + ": " + eventName,
                                {{"missionID", std::to_string(missionId)},
                                 {"miniMissionID", std::to_string(miniMissionId)},
                                 {"miniMissionName", stageName}});
}

void GameManager::SendStarted(const std::string& operation, const char* stageName) {
    SendMini("miniLevelStarted", operation, stageName);
}

// The count moves on whether or not analytics is on, so numbers stay those of the stages.
void GameManager::SendCompleted(const std::string& operation, const char* stageName) {
    // Sent before the count rises; the other way round, the completed event would carry the next
    // stage's number.
    SendMini("miniLevelCompleted", operation, stageName);
    ++_miniId;
}

// ---------------------------------------------------------------- the sequence

void GameManager::StartGame() {
    // StartGame can come before Start, so it binds the flow itself before touching the hint and
    // the bars.
    BindFlow();
    gameStarted_ = true;
    CancelInvoke(); // titles still pending from an earlier start of this scene
    // A failed shake from an earlier start must not make this run's shake title finish the stage.
    _FIX_THIS_AT_SOME_POINT = false;
    if (LowLevel()) HintOff();
    SetProgress(-1.0f);
    if (_stageBar)
        for (int i = 0; i < static_cast<int>(_stageBar->slots.size()); ++i) _stageBar->None(i);
    HideAllStages();
    stageIndex = 0;
    if (_stageBar) _stageBar->Select(0);
    Enter(Stage::Bottle);
    // The started event depends on what Show returns. On false, the bottle is still the running
    // stage and can be finished.
    if (_bottleSelect && _bottleSelect->Show()) SendStarted("StartGame", "Bottles");
}

void GameManager::FinishedBottle() {
    if (!Accept(Stage::Bottle, "FinishedBottle")) return;
    if (LowLevel()) HintOff();
    if (IsBonus()) {
        FinishedBottleAfterAds();
        return;
    }
    SendCompleted("FinishedBottle", "Bottles");
    eng::Debug::Log("#### GameManager:: FinishedBottle ShowInterstitial location: midLevel");
    Interstitial("midLevel:after-bottles", &GameManager::FinishedBottleAfterAds);
}

void GameManager::FinishedBottleAfterAds() {
    // Called while stageIndex still names the finished stage; the bar is won for the bottle and
    // moves to the candies.
    AdvanceBar();
    HideStage(_bottleSelect);
    OpenTitle("ADD SOME CANDIES!");
    SetProgress(0.0f);
    Enter(Stage::Candies);
    if (_candySelect && _candySelect->Show()) SendStarted("FinishedBottleAfterAds", "Candies");
}

void GameManager::FinishedCandies(bool quiet) {
    if (!Accept(Stage::Candies, "FinishedCandies")) return;
    // Level 1 and bonus levels skip the event and the ad even when quiet is false; level 3 with
    // quiet false on a normal customer gets both.
    if (quiet || GameData::Level() < 2 || IsBonus()) {
        FinishedCandiesAfterAd();
        return;
    }
    SendCompleted("FinishedCandies", "Candies");
    eng::Debug::Log("#### GameManager:: FinishedCandies ShowInterstitial location: midLevel");
    Interstitial("midLevel:after-candies", &GameManager::FinishedCandiesAfterAd);
}

void GameManager::FinishedCandiesAfterAd() {
    if (LowLevel()) HintOff();
    HideStage(_candySelect);
    SetProgress(0.0f);
    AdvanceBar();
    PlaySound(Template::DataFiles::AudioData().Next);
    if (LowLevel()) HintOff();
    Enter(Stage::Syrup);
    if (_syrupDrop) _syrupDrop->Show(Bottle());
    YieldTutorial(); // until the title has come and gone
    Invoke("SyrupTitle", kTitleDelay);
    SendStarted("FinishedCandiesAfterAd", "Syrup");
}

void GameManager::SyrupTitle() {
    if (LowLevel()) HintOff();
    // The candy stage was hidden when the syrup was shown; KillTrigger waits for this callback,
    // about half a second later.
    if (_candySelect) _candySelect->KillTrigger();
    OpenTitle("ADD SYRUP!");
}

void GameManager::FinishedSyrup() {
    // There is no quiet path from here through the shake: bonus and first levels also send the
    // completed event and ask for an interstitial.
    if (!Accept(Stage::Syrup, "FinishedSyrup")) return;
    SendCompleted("FinishedSyrup", "Syrup");
    eng::Debug::Log("#### GameManager:: FinishedSyrup ShowInterstitial location: midLevel");
    Interstitial("midLevel:after-syrup", &GameManager::FinishedSyrupAfterAd);
}

void GameManager::FinishedSyrupAfterAd() {
    // The zoom camera keeps 2 from here on; GoToFreezeCam's 3 ranks above it, and −1 puts the
    // freeze camera back below it.
    SetPriority(_zoom, 2);
    HideStage(_syrupDrop);
    SetProgress(0.0f);
    AdvanceBar();
    PlaySound(Template::DataFiles::AudioData().Next);
    HintOff();
    Enter(Stage::Shake);
    // A shake stage that cannot start is passed over by its title (below).
    try {
        // Throwing sends a missing stage down the same path as a Show that fails, so both set the
        // flag read by ShakeTitle. The running stage is already Shake by then, which lets
        // FinishedShake pass the gate.
        if (!_shake) throw std::runtime_error("no shake stage");
        _shake->Show(Bottle(), _candySelect ? _candySelect->GetCandies() : std::vector<eng::Ref<eng::GameObject>>{});
    } catch (const std::exception& e) {
        eng::Debug::LogError("Something broke!");
        eng::Debug::LogWarning(std::string("#### GameManager:: Shake.Show: ") + e.what());
        _FIX_THIS_AT_SOME_POINT = true;
    } catch (...) {
        eng::Debug::LogError("Something broke!");
        _FIX_THIS_AT_SOME_POINT = true;
    }
    YieldTutorial();
    Invoke("ShakeTitle", kTitleDelay);
    SendStarted("FinishedSyrupAfterAd", "Shake");
}

void GameManager::ShakeTitle() {
    OpenTitle("SHAKE IT!");
    HintOff();
    if (_FIX_THIS_AT_SOME_POINT) {
        // Cleared first because FinishedShake may run on into the stencil within this call. Going
        // through it, rather than jumping ahead, keeps the completed event, the interstitial and
        // the stage bar in step; the banner just opened is closed by FinishedShakeAfterAd.
        _FIX_THIS_AT_SOME_POINT = false;
        FinishedShake();
    }
}

void GameManager::FinishedShake() {
    if (!Accept(Stage::Shake, "FinishedShake")) return;
    SendCompleted("FinishedShake", "Shake");
    eng::Debug::Log("#### GameManager:: FinishedBottle FinishedShake location: midLevel");
    Interstitial("midLevel:after-shake", &GameManager::FinishedShakeAfterAd);
}

void GameManager::FinishedShakeAfterAd() {
    HideStage(_shake);
    // The stencil has no title of its own: a shake title the player never dismissed
    // (pressed before its hint showed) must not hang over the stencils.
    HideTitle();
    SetProgress(-1.0f);
    Enter(Stage::Stencil);
    // The result is kept so the bar and sound come before the started event. If the stencil
    // finishes itself inside Show, the freeze is already entered on return: the inner AdvanceBar
    // wins slot 3 and the one below wins slot 4, so the index still ends at 5.
    const bool choosing = _stencilSelect && _stencilSelect->Show(Bottle());
    AdvanceBar();
    PlaySound(Template::DataFiles::AudioData().Next);
    if (choosing) SendStarted("FinishedShakeAfterAd", "Stencil");
}

void GameManager::FinishedStencil(bool quiet) {
    if (!Accept(Stage::Stencil, "FinishedStencil")) return;
    // Here quiet alone decides; unlike the candies, neither the level nor a bonus customer is
    // checked.
    if (quiet) {
        FinishedStencilAfterAd();
        return;
    }
    SendCompleted("FinishedStencil", "Stencil");
    eng::Debug::Log("#### GameManager:: FinishedBottle FinishedStencil location: midLevel");
    Interstitial("midLevel:after-stencil", &GameManager::FinishedStencilAfterAd);
}

void GameManager::FinishedStencilAfterAd() {
    HideStage(_stencilSelect);
    // The first level's note is about matching the order; from the freezer on nothing is
    // chosen any more, and it would cover the freeze's clock.
    SetTutorial(false);
    SetProgress(0.0f);
    Enter(Stage::Freeze);
    // The freeze gets the bottle and the chosen stencil, or null in place of the stencil when that
    // stage is absent.
    if (_freeze) _freeze->Show(Bottle(), _stencilSelect ? _stencilSelect->GetSelected() : nullptr);
    AdvanceBar();
    Invoke("FreezeTitle", kTitleDelay);
    PlaySound(Template::DataFiles::AudioData().Next);
    SendStarted("FinishedStencilAfterAd", "Freeze");
}

void GameManager::FreezeTitle() { OpenTitle("FREEZE IT!"); }

// Wins slot 5 without advancing, as no slot is selected for the squeeze. It leaves running_ and
// finishing_ untouched, so FinishedFreeze must still follow to move the level on.
void GameManager::MarkFinishFreeze() {
    if (_stageBar) _stageBar->Win(stageIndex);
    PlaySound(Template::DataFiles::AudioData().Done);
}

void GameManager::FinishedFreeze() {
    if (!Accept(Stage::Freeze, "FinishedFreeze")) return;
    SendCompleted("FinishedFreeze", "Freeze");
    FinishedFreezeAfterAd();
}

void GameManager::FinishedFreezeAfterAd() {
    SetPriority(_freezeCam, -1);
    // On a bonus level, 10 ranks above the zoom camera's 2; otherwise the zoom keeps its place.
    if (IsBonus()) SetPriority(_bonusCam, 10);
    HideStage(_freeze);
    SetProgress(0.0f);
    // The freeze slot was won by MarkFinishFreeze; the squeeze shows no stage bar.
    if (_stageBar) _stageBar->gameObject()->SetActive(false);
    Enter(Stage::Squeeze);
    SendStarted("FinishedFreezeAfterAd", "Squeeze");
    if (_squeeze) {
        // The squeeze receives what the shake stage kept, or an empty list if there is no shake
        // stage.
        _squeeze->Show(Bottle(), _shake ? _shake->GetKeep() : std::vector<eng::Ref<eng::Transform>>{});
        // Passes the plain count, whereas the started event above carried the count plus one:
        // after six reported stages the squeeze gets 6 and its event said 7. The squeeze has no
        // finishing operation here.
        _squeeze->SetMiniId(_miniId);
    }
}

// ---------------------------------------------------------------- cameras and clean-up

void GameManager::GoToFreezeCam() { SetPriority(_freezeCam, 3); }
void GameManager::CancelFreezeCam() { SetPriority(_freezeCam, -1); }

void GameManager::DestroySqueeze() {
    SqueezeStage* squeeze = _squeeze.get();
    // Nothing to take down when no squeeze was found or it is already gone.
    if (!squeeze) return;
    eng::GameObject* root = squeeze->transform()->root()->gameObject();
    // Kept under the shell for the ending, its root is the shell's: never take that down.
    const bool underShell = root->GetComponentInChildren<Flow>(true) != nullptr;
    eng::Object::Destroy(underShell ? squeeze->gameObject() : root);
}

} // namespace Tessary::HyperCasual::Glacimel
