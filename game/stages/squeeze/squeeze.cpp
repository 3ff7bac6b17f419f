/*
 * Runs the squeeze from the opened cap to the payout: a held finger pushes filling and candy
 * copies out, and letting go lets the progress sink back. Show copies the stages' figures and
 * starts _LoadEnding. Without an ending the path is _InScene, _RemoveTop, _StartAnimation,
 * GetReady and _Release, partly through delayed calls; then Update moves _t, the seconds squeezed,
 * and _ProgressUpdate turns it into bar, bottle, rope and candies. With an ending, Update leaves
 * _t alone and ForceUpdate sets it. A negative _t means the squeeze is closed. _NextLevel ends the
 * level and pays once per Show.
 */
#include "game/stages/squeeze/squeeze.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/bottle/bottle_item.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/order_manager.h"
#include "game/stages/common/temp_rotate.h"
#include "game/stages/squeeze/bottle_link.h"
#include "gameplay/progress_bar.h"
#include "services/analytics/analytics_handler.h"
#include "services/audio/audio_manager.h"
#include "services/crash/crash_report_controller.h"
#include "services/haptics/haptics.h"
#include "services/outside_services.h"
#include "template/save/save_data.h"
#include "template/screens/result_ui.h"
#include "template/screens/screens.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

const int Key_Action = eng::AnimatorHash("Action");

// Seconds a carried finger squeezes before the hold hint goes.
constexpr float kCarriedHintSeconds = 0.1f;

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}

} // namespace

bool Squeeze::IsBonus() const { return Game::IsBonus(); }
// False while no Flow has been found, so such a scene plays as a level with a head.
bool Squeeze::IsHeadless() const { return _gameFlow && _gameFlow->IsHeadless; }

void Squeeze::Awake() {
    _onHold = true;
    _t = -1.0f;
    // The fill's own interface root: the nearest canvas above it.
    for (eng::Transform* t = _fill ? _fill->transform() : nullptr; t; t = t->parent())
        if (t->gameObject()->GetComponent<eng::ui::Canvas>()) {
            _fillParent = t->gameObject();
            break;
        }
    // _RemoveTop, GetReady and _Next ask for these by string, so a renamed method must change at
    // both ends.
    BindInvoke("_StartAnimation", [this] { _StartAnimation(); });
    BindInvoke("_Release", [this] { _Release(); });
    BindInvoke("_NextLevel", [this] { _NextLevel(); });
}

// Show calls this too while no Flow is known, so it can run more than once; clearing _rig first
// keeps each bone listed once. Child order matters: _AnchorBone takes the last child as the rope's
// far end.
void Squeeze::Start() {
    _gameFlow = eng::FindObjectOfType<Flow>();
    if (_gameFlow) _progressBar = _gameFlow->GetProgressBarRef();
    _rig.clear();
    if (_rigRoot)
        for (eng::Transform* bone : _rigRoot->children()) _rig.push_back(bone);
    SetActive(_mesh, false);
}

void Squeeze::Show(BottleItem* bottle, const std::vector<eng::Ref<eng::Transform>>& keep) {
    if (!_gameFlow) Start();
    // Without a chosen bottle, the one the freeze stage froze.
    _bottle = bottle ? bottle : eng::FindObjectOfType<BottleItem>();
    _selected = keep;
    // Copies take the candies' size before the squeeze shrinks them.
    _selectedScale = eng::Vector3(1.0f);
    for (const auto& k : keep)
        if (k) {
            // The first candy still alive sets the size for all copies; with none it stays 1.
            _selectedScale = k->localScale();
            break;
        }
    _onHold = true;
    _done = false;
    _nextLevelRan = false;
    _t = -1.0f;
    _topT = 0.0f;
    _candyT = 0.0f;
    _copies = 0;
    // The candy and syrup stages go with the gameplay scene before the score is read.
    _endingCandies.clear();
    _endingSyrup.clear();
    _endingCandiesExtra = 0;
    _level = GameData::Level();
    // These must be filled before _LoadEnding starts below, since it works out the score from
    // them. A missing manager or stage leaves its list empty, so each item ordered from it counts
    // as missing.
    if (auto* gm = eng::FindObjectOfType<GameManager>()) {
        if (gm->_candySelect) {
            _endingCandies = gm->_candySelect->GetStats();
            _endingCandiesExtra = gm->_candySelect->GetExtra();
        }
        if (gm->_syrupDrop) _endingSyrup = gm->_syrupDrop->GetStats();
    }
    SetActive(_holdTutorial, false);
    SetActive(_swipeTutorial, false);
    if (_gameFlow) _gameFlow->HintOff();
    if (_fill) _fill->SetFillAmount(0.0f);
    StartCoroutine(_LoadEnding(this));
}

void Squeeze::Hide() {
    _t = -1.0f;
    SetActive(_holdTutorial, false);
    SetActive(_swipeTutorial, false);
    ShowFill(false);
}

void Squeeze::ShowFill(bool show) { SetActive(_fillParent, show); }

// Headless and bonus levels go straight into the scene, while the others wait for
// _LoadEndingScene. The score kept here comes from the same figures that _NextLevel reads again
// for the payout.
eng::Coroutine Squeeze::_LoadEnding(eng::Ref<Squeeze> self) {
    if (!self) co_return;
    self->_meshAnimator = self->_mesh ? self->_mesh->GetComponent<eng::Animator>() : nullptr;
    self->_hasFreezerStart = static_cast<bool>(self->_freezer);
    // _SinkFreezer measures its drop from this height.
    if (self->_freezer) self->_freezerStart = self->_freezer->position();
    self->_score = static_cast<float>(self->GetScore());
    if (self->IsHeadless() || self->IsBonus()) {
        self->_InScene();
        co_return;
    }
    co_await _LoadEndingScene(self);
}

void Squeeze::_InScene() {
    // At speed 0 the clip does not run by itself; _RopeAnimation places it by progress, so it can
    // also go backwards while draining.
    if (_meshAnimator) _meshAnimator->speed = 0.0f;
    eng::Transform* tube = BottleLink::TubePos(_bottle);
    if (!tube) tube = _fallbackTube.get();
    if (_mesh && tube) {
        eng::Transform* rope = _mesh->transform();
        rope->SetParent(tube, false);
        rope->SetLocalPosition(eng::Vector3(0.0f));
        rope->SetLocalRotation(eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        rope->SetLocalScale(eng::Vector3(1.0f));
    }
    // A bonus bottle shows the squeeze through its own driver, so the rope is not switched on.
    if (!IsBonus()) SetActive(_mesh, true);
    // Every copy the rope can carry, made now: at most one per interval of a full squeeze.
    eng::Transform* bottleRoot = BottleLink::Root(_bottle);
    // For example, a 6 s squeeze with a 0.5 s interval prepares 12 + 2 = 14 copies. The floor of
    // 0.01 keeps a zero interval from dividing by zero.
    _copyPool.Build(_selected, bottleRoot ? bottleRoot->root() : transform(),
                    static_cast<int>(std::ceil(_squeezeTime / std::max(_candyInterval, 0.01f))) + 2);
    eng::Debug::Log("Squeeze:: in scene: score " + std::to_string(static_cast<int>(_score)) + ", extra candies " +
                    std::to_string(_endingCandiesExtra));
    _RopeAnimation(0.0f);
    _RemoveTop();
}

void Squeeze::_RemoveTop() {
    _onHold = true;
    BottleLink::OpenCap(_bottle);
    Invoke("_StartAnimation", 0.5f);
    Haptics::RigidImpact();
    if (AudioManager::Instance()) AudioManager::PlaySFX(AudioEffects::TableClip("CapPop"));
}

void Squeeze::_StartAnimation() {
    BottleLink::HideCap(_bottle);
    if (!_hasEnding) {
        GetReady();
        return;
    }
    _EndingStartAnimation();
    _animTime = 5.0f;
    // The hint shows as she takes the bottle, not only once it is at her mouth: a finger
    // that pulls meanwhile takes over the moment the pull opens (Ending::Allow).
    SetActive(_swipeTutorial, true);
}

// Sets the clock to 0, but without an ending _onHold still keeps Update from moving it until
// _Release runs half a second later. With an ending no _Release is queued here.
void Squeeze::GetReady() {
    _t = 0.0f;
    _isSwiping = false;
    // A negative value stops the timed shaping in Update, even part-way.
    _animTime = -1.0f;
    if (!_hasEnding) {
        Invoke("_Release", 0.5f);
        SetActive(_swipeTutorial, false);
        SetActive(_holdTutorial, true);
    } else {
        SetActive(_holdTutorial, false);
        SetActive(_swipeTutorial, true);
    }
    ShowFill(true);
}

// Only a squeeze starting from nothing resets the bar and touches the hints; pressing again
// part-way simply carries on. A carried finger leaves the hint up for Update to clear after
// kCarriedHintSeconds.
void Squeeze::_Press(bool carried) {
    _isSwiping = true;
    if (_t < 0.01f) {
        if (_progressBar) _progressBar->UpdateVal(0.0f);
        Haptics::SoftImpact();
        _hintUntilSqueezed = carried;
        if (!carried) NoTutorial();
    }
}

void Squeeze::_Release() {
    _onHold = false;
    // A finger already down when the squeeze opens squeezes at once, without lifting first.
    if (eng::Input::GetMouseButton(0)) _Press(true);
    // The bonus bottle turns while it waits; Update switches the rotator off under a squeezing
    // finger and on again while the progress drains.
    if (IsBonus())
        if (eng::Transform* root = BottleLink::Root(_bottle)) {
            _rotator = root->gameObject()->AddComponent<tempRotate>();
            _rotator->speed = {0.0f, 40.0f, 0.0f};
        }
}

// Takes the progress as a share and turns it back into seconds, so both ways of squeezing use
// _ProgressUpdate: with a _squeezeTime of 4, 0.5 becomes 2 s. A fill of 1 finishes the squeeze.
void Squeeze::ForceUpdate(float fill) {
    _t = _squeezeTime * fill;
    _ProgressUpdate();
}

void Squeeze::NoTutorial() {
    SetActive(_holdTutorial, false);
    SetActive(_swipeTutorial, false);
}

void Squeeze::Done() { _NextLevel(); }

void Squeeze::Update() {
    const float dt = eng::Time::deltaTime();
    if (_animTime > 0.0f) {
        _animTime -= dt;
        // The shape starts a second after the pull: with 4 s left they are 0 and 0.2, with 2 s
        // left 50 and 0.6.
        BottleLink::SetBottleShape(_bottle, eng::Mathf::Clamp01(1.0f - 0.25f * _animTime) * 100.0f);
        BottleLink::SetPull(_bottle, 1.0f - _animTime / 5.0f);
    }
    // The timed shaping above runs with an ending too; the finger handling below does not.
    if (_hasEnding) return;
    if (_done) {
        // Eases the finished bonus bottle back to no rotation. The cap of 1 keeps a frame longer
        // than a third of a second from overshooting.
        if (IsBonus())
            if (eng::Transform* root = BottleLink::Root(_bottle))
                root->SetRotation(glm::slerp(root->rotation(), eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), std::min(1.0f, dt * 3.0f)));
        return;
    }
    if (_onHold) {
        _SinkFreezer();
        return;
    }
    if (_t < 0.0f) return;
    _vibrateT -= dt;
    // The frame of the release adds no time, and the drain below can start in it.
    if (eng::Input::GetMouseButtonUp(0)) {
        _isSwiping = false;
    } else if (_isSwiping && eng::Input::GetMouseButton(0)) {
        _t += dt;
        if (_hintUntilSqueezed && _t >= kCarriedHintSeconds) {
            _hintUntilSqueezed = false;
            NoTutorial();
        }
        _ProgressUpdate();
        // _t is −1 by now, so a press handled in this same frame would set the bar back to 0.
        if (_done) return;
    }
    if (eng::Input::GetMouseButtonDown(0)) _Press();
    if (_isSwiping) {
        if (_rotator && _rotator->enabled()) _rotator->SetEnabled(false);
    } else if (_t > 0.0f) {
        if (_rotator && !_rotator->enabled()) _rotator->SetEnabled(true);
        // Progress drains twice as fast as it builds: 1 s of holding is gone in 0.5 s. It stops at
        // 0 because a negative _t would close the squeeze.
        _t = std::max(0.0f, _t - 2.0f * dt);
        _ProgressUpdate();
    }
}

// Update calls this only while on hold. The freezer moves at 20 units a second and is destroyed
// once it is 200 below its start.
void Squeeze::_SinkFreezer() {
    if (!_hasFreezerStart || !IsBonus() || !_freezer) return;
    if (_freezer->position().y > _freezerStart.y - 200.0f) _freezer->Translate({0.0f, -20.0f * eng::Time::deltaTime(), 0.0f});
    else eng::Object::Destroy(_freezer->gameObject());
}

void Squeeze::_ProgressUpdate() {
    const float dt = eng::Time::deltaTime();
    const float progress = _t / _squeezeTime;
    // The ending has its own gauge (the fill); the level's bar stays with the stages.
    if (_progressBar && !_hasEnding) _progressBar->UpdateVal(progress);
    // The shape is complete at 70 % of the squeeze, so progress 0.35 gives 50, while the pull
    // follows the progress evenly.
    if (IsHeadless() && !IsBonus()) {
        BottleLink::SetBottleShape(_bottle, std::min(100.0f, _t / (_squeezeTime * 0.7f) * 100.0f));
        BottleLink::SetPull(_bottle, progress);
    }
    // Each update takes dt / 5 of the size that is left, 0.4 % for a dt of 0.02. Draining updates
    // shrink the candies as well, so they do not grow back.
    for (const auto& kept : _selected)
        if (kept) kept->SetLocalScale(glm::mix(kept->localScale(), eng::Vector3(0.0f), std::min(1.0f, dt / 5.0f)));
    if (_fill) _fill->SetFillAmount(progress);
    if (progress >= 1.0f) {
        ShowFill(false);
        _t = -1.0f;
        _onHold = true;
        _done = true;
        // Removed at once, so that it cannot turn the bottle against the easing in Update.
        if (IsBonus() && _rotator) eng::Object::DestroyImmediate(_rotator.get());
        if (_hasEnding) _EndingDontAllow();
        _Next();
        return;
    }
    if (_vibrateT < 0.0f) {
        _vibrateT = _vibrateInterval;
        Haptics::MediumImpact();
    }
    if (!_hasEnding) {
        _RopeAnimation(progress);
        _AddCandyCopy();
    }
}

// A full squeeze uses only part of each range: progress 0.5 puts the bonus driver at 0.4 and the
// rope clip at 0.125.
void Squeeze::_RopeAnimation(float progress) {
    if (IsBonus()) BottleLink::UpdateDriver(_bottle, progress * 0.8f);
    else if (!_hasEnding && _meshAnimator) _meshAnimator->Play(Key_Action, 0, progress * 0.25f);
}

eng::Transform* Squeeze::_AnchorBone(eng::Vector3 target) const {
    if (_rig.empty()) {
        eng::Transform* root = BottleLink::Root(_bottle);
        return root ? root : _fallbackTube.get();
    }
    // From the far end of the rope towards its start, while each bone is nearer the mouth.
    eng::Transform* best = _rig.back();
    float bestDistance = glm::distance(best->position(), target);
    // Stops at the first bone that is no nearer instead of comparing them all: distances of 5, 3,
    // 1, 2 and 0.5 from the far end pick the bone at 1.
    for (size_t i = _rig.size() - 1; i-- > 0;) {
        const float d = glm::distance(_rig[i]->position(), target);
        if (!(d < bestDistance)) break;
        best = _rig[i];
        bestDistance = d;
    }
    return best;
}

void Squeeze::_AddCandyCopy() {
    _candyT -= eng::Time::deltaTime();
    const bool wide = IsHeadless() || IsBonus();
    // Headless and bonus levels scatter copies up to 0.13 to each side at 0.9 of the candy's size;
    // the others use 0.053 and 0.5.
    const float a = wide ? 0.13f : 0.053f;
    eng::Transform* tube = BottleLink::TubePos(_bottle);
    if (!tube) tube = _fallbackTube.get();
    std::erase_if(_selected, [](const eng::Ref<eng::Transform>& t) { return !t; });
    _copyPool.DropGone();
    // The last test lets a copy out only beyond the highest point so far: after draining from 3 s
    // to 2 s, none follows until _t passes 3 s again.
    if (!tube || _candyT >= 0.0f || _copyPool.kinds() == 0 || !(_t > _topT)) return;
    const eng::Vector3 p = tube->position();
    _topT = _t;
    // A pause (draining, a held finger at the top) must not bank copies for a burst later.
    _candyT = std::max(0.0f, _candyT) + _candyInterval;
    eng::Transform* anchor = _AnchorBone(p + 0.2f * eng::Vector3(0.0f, 1.0f, 0.0f));
    if (!anchor) return;
    eng::GameObject* copy = _copyPool.Take(eng::Random::Range(0, _copyPool.kinds()), anchor);
    if (!copy) return;
    ++_copies;
    copy->transform()->SetPosition(p);
    copy->transform()->SetLocalScale(_selectedScale * (wide ? 0.9f : 0.5f));
    auto* constraint = copy->GetComponent<eng::ParentConstraint>();
    constraint->SetRotationOffset(0, {eng::Random::Range(0.0f, 360.0f), eng::Random::Range(0.0f, 360.0f),
                                      eng::Random::Range(0.0f, 360.0f)});
    constraint->SetTranslationOffset(0, {eng::Random::Range(-a, a), 0.0f, eng::Random::Range(-a, a)});
    // Switched on only after both offsets are set, or it could pin the copy with the zero offsets
    // from Take.
    constraint->constraintActive = true;
}

// With an ending, _NextLevel is left to come through Done; otherwise it follows after a pause of 2
// s, or 3 s on a bonus level.
void Squeeze::_Next() {
    if (_hasEnding) {
        _EndingRelease();
        return;
    }
    Haptics::Success();
    if (IsBonus()) {
        BottleLink::ReleaseDriver(_bottle);
        Invoke("_NextLevel", 3.0f);
    } else {
        Invoke("_NextLevel", 2.0f);
    }
}

// Candies, syrups and level are the copies from Show, but the order is read live, so it must still
// be this level's when _NextLevel runs.
int Squeeze::GetScore() const {
    return OrderScore(OrderManager::Order, _endingCandies, _endingSyrup, _level, IsBonus());
}

void Squeeze::_NextLevel() {
    // The customer's reaction may raise Done more than once: pay and count once.
    if (_nextLevelRan) {
        eng::Debug::LogWarning("Squeeze:: _NextLevel ran already for this level; ignored");
        return;
    }
    _nextLevelRan = true;
    Hide();
    // Adds this level's counts to the totals under each id, which is why a repeated call must not
    // get this far.
    for (const StageStats* stats : {&_endingCandies, &_endingSyrup})
        for (const auto& [id, count] : *stats) Challenges::SetDataValue(id, Challenges::GetDataValue(id) + count);
    const int score = GetScore();
    if (Analytics::AnalyticsHandler::IsOn()) {
        const int missionId = Flow::AnalyticsLevel();
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        params["missionID"] = missionId;
        params["miniMissionID"] = _miniId + 1;
        params["miniMissionName"] = "Squeeze";
        Services::OutsideServices::Publisher().LogEvent(sdk::kGameEventTargets, "miniLevelCompleted", params, false, false);
        CrashReportController::Send("Squeeze:: _NextLevel: miniLevelCompleted",
                                    {{"missionID", std::to_string(missionId)},
                                     {"miniMissionID", std::to_string(_miniId + 1)},
                                     {"miniMissionName", "Squeeze"}});
    }
    // Raised after the event is sent, which reports a _miniId of 0 as 1.
    ++_miniId;
    const bool special = OrderManager::Prefab.name().find("Special_") != std::string::npos && !IsHeadless();
    // With one of three candies missing on a normal level from 3 up, the score is 80: 40 coins and
    // 3 stars, or 240 coins on a special order.
    _lastScore = score;
    _lastCoins = ScoreCoins(score, special);
    _lastStars = ScoreStars(score);
    // Stars and challenges are brought up to date before the game-over step. Without a Flow the
    // results stay in the _last fields.
    if (_gameFlow) {
        if (auto* result = _gameFlow->GetResultUI()) result->SetScore(static_cast<float>(_lastStars));
        if (auto* challenges = _gameFlow->GetChallengesUIRef()) challenges->Refresh();
        _gameFlow->GoToGameOver(true, _endingCandiesExtra, _lastCoins);
    }
}

} // namespace Tessary::HyperCasual::Glacimel
