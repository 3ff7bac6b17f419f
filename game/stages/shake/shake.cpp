/*
 * Lets the player drag the bottle about until its contents are mixed. Show gathers the candies
 * under the bottle, draws their resting places, splits them into kept and dropped, and holds input
 * for a second. Update then turns each drag into tilt and movement and passes the bottle's mix
 * factor through a curve to Mix. When the curve reaches 1, _Done records the pose, Update glides
 * the bottle back to where it stood, and _Next tells the sequencer. Hide may come at any point and
 * destroys the dropped candies.
 */
#include "game/stages/shake/shake.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "effects/particle_helpers.h"
#include "engine/particles/trail_renderer.h"
#include "engine/physics/physics.h"
#include "game/bottle/bottle_item.h"
#include "game/game_manager.h"
#include "game/stages/common/stage_context.h"
#include "game/stages/shake/after_shake.h"
#include "gameplay/helpers.h"
#include "gameplay/progress_bar.h"
#include "services/audio/audio_clips.h"
#include "services/haptics/haptics.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Glacimel {

using namespace eng;

namespace {

// The start rotation × a turn of `degrees` about the forward axis.
Quaternion Tilted(Quaternion base, float degrees) { return base * glm::angleAxis(degrees * kDeg2Rad, Vector3(0.0f, 0.0f, 1.0f)); }

Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
    // A quaternion and its negative are the same rotation; flipping b makes the blend take the
    // shorter way round.
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(Quaternion(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
}

// How far a unit of the bottle's smoothed acceleration throws a candy, before the clamp.
constexpr float kThrowPerAcceleration = 0.01f;

} // namespace

void Shake::Awake() {
    if (_effect) _effect->SetActive(false);
    if (_screen) _screen->SetActive(false);
    // A source set beforehand is used as it is. Only one made here is marked as owned, and
    // OnDestroy frees no other.
    if (!Audio::IsValid(_audioSource)) {
        _audioSource = Audio::CreateSource({});
        Audio::SetClip(_audioSource, AudioClips::Get("shake"));
        Audio::SetLoop(_audioSource, true);
        _ownSource = true;
    }
    // Show schedules and Hide cancels this call by the same name, so the three strings must match.
    BindInvoke("_Release", [this] { _Release(); });
}

void Shake::OnDestroy() {
    if (_ownSource) Audio::DestroySource(_audioSource);
}

// A null bottle throws before any state changes. Places are stored in the bottle's local space, so
// they stay right while the bottle is moved and tilted.
void Shake::Show(BottleItem* bottle, const std::vector<Ref<GameObject>>& candiesObjects) {
    if (!bottle) throw std::runtime_error("Shake:: no bottle to shake");
    _bottle = bottle;
    Transform* bt = bottle->Transform();

    _allPositions.clear();
    if (Transform* places = bottle->GetPositionsParent())
        for (Transform* child : places->children()) _allPositions.push_back(bt->InverseTransformPoint(child->position()));
    const int n = static_cast<int>(_allPositions.size());

    GameObject* holder = GameObject::Create("Candies", bt);
    // The holder sits at the bottle's origin, because Mix uses the places, stored in bottle space,
    // as local positions under it.
    holder->transform()->SetLocalPosition(Vector3(0.0f));
    std::vector<Transform*> collected;
    for (const Ref<GameObject>& c : candiesObjects) {
        if (!c || c->IsDestroying()) continue;
        Transform* t = c->transform();
        collected.push_back(t);
        // Keeps the world pose, so the candies don't jump. Their physics goes at once, since Mix
        // sets their positions from here on and a live body would work against it.
        t->SetParent(holder->transform(), true);
        if (auto* rb = c->GetComponent<Rigidbody>()) Object::DestroyImmediate(rb);
        if (auto* col = c->GetComponent<Collider>()) Object::DestroyImmediate(col);
        if (auto* trail = c->GetComponentInChildren<TrailRenderer>()) Object::DestroyImmediate(trail);
    }

    // P places from 3 to N − 1, drawn without repetition. Fewer than four places leave
    // that range empty: every candy stays then.
    const bool keepAll = n < 4;
    // The upper bound is exclusive: 10 places give 3 to 9, and 4 places give 3 every time.
    const int p = keepAll ? n : Random::Range(3, n);
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // A partial shuffle: step i swaps in a random entry from i onward, so the first p entries are
    // distinct after p steps.
    for (int i = 0; i < p; ++i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(Random::Range(i, n))]);
    _positions.clear();
    for (int i = 0; i < p; ++i) _positions.push_back(_allPositions[static_cast<size_t>(order[static_cast<size_t>(i)])]);

    _keep.clear();
    _drop.clear();
    const int total = static_cast<int>(candiesObjects.size());
    // With fewer candies than places drawn, all of them stay and the spare places go unused.
    if (keepAll || total < p) {
        _keep.assign(collected.begin(), collected.end());
    } else {
        std::vector<int> idx(static_cast<size_t>(total));
        std::iota(idx.begin(), idx.end(), 0);
        for (int i = 0; i < p; ++i) std::swap(idx[static_cast<size_t>(i)], idx[static_cast<size_t>(Random::Range(i, total))]);
        // Sized by the incoming list, which is longer than collected if dead entries were skipped,
        // so i stays in range. With 8 live candies and p = 5, five stay and three drop.
        std::vector<bool> stays(static_cast<size_t>(total), false);
        for (int i = 0; i < p; ++i) stays[static_cast<size_t>(idx[static_cast<size_t>(i)])] = true;
        for (size_t i = 0; i < collected.size(); ++i) (stays[i] ? _keep : _drop).push_back(collected[i]);
    }
    _startPos.clear();
    _startScale.clear();
    _throw.clear();
    for (const Ref<Transform>& k : _keep) _startPos.push_back(k->localPosition());
    // Kept candies beyond the places drawn (every candy kept) rest where they lie.
    while (_positions.size() < _keep.size()) _positions.push_back(_startPos[_positions.size()]);
    for (const Ref<Transform>& d : _drop) _startScale.push_back(d->localScale());
    // Factors from 0.5 to 1.5 keep the candies from moving as one block.
    for (size_t i = 0; i < _keep.size() + _drop.size(); ++i) _throw.push_back(Random::Range(0.5f, 1.5f));

    _t = -1.0f;
    _done = false;
    _isShaking = false;
    _return = 0.0f;
    bottle->CloseCap();
    _startHighlightSmoothness = bottle->GetFillHighlightSmoothness();
    _targetHighlightSmoothness = 1.0f;
    _onHold = true;
    Invoke("_Release", 1.0f);
    if (_effect) _effect->SetActive(false);
    if (_screen) _screen->SetActive(true);
    if (_view) _view->SetPriority(_viewPriority);
    if (_shakeTutorial) _shakeTutorial->SetActive(false);
    // The pose to return to: Straighten eases back to this rotation and the final glide ends at
    // both.
    _originPos = bt->position();
    _originRot = bt->rotation();
    _angle = 0.0f;
}

void Shake::_Release() {
    _onHold = false;
    if (_shakeTutorial) _shakeTutorial->SetActive(true);
    if (_bottle) _bottle->SetShake(true);
}

std::vector<Ref<Transform>> Shake::GetKeep() const {
    std::vector<Ref<Transform>> out;
    for (const Ref<Transform>& k : _keep)
        if (k) out.push_back(k);
    return out;
}

bool Shake::SoundPlaying() const { return Audio::IsPlaying(_audioSource); }

void Shake::PlaySound(bool on) {
    // Update calls this every frame, so only a change acts. The sound setting is therefore read
    // again at each start.
    if (on == Audio::IsPlaying(_audioSource)) return;
    if (on) {
        Audio::SetMute(_audioSource, !Settings::Sound());
        Audio::Play(_audioSource);
    } else {
        Audio::Stop(_audioSource);
    }
}

void Shake::Update() {
    if (!_bottle) return;
    Transform* bt = _bottle->Transform();
    const float dt = Time::deltaTime();

    // Must come before the hold check: finishing sets _onHold, which would otherwise block the
    // glide. At _t = 0.25 the bottle is halfway, at 0.5 it is home and _Next runs once.
    if (_done && _t > -1.0f && _t < 0.5f) {
        _t += dt;
        const float k = std::clamp(2.0f * _t, 0.0f, 1.0f);
        bt->SetPositionAndRotation(_endPos + (_originPos - _endPos) * k, Nlerp(_endRot, _originRot, k));
        if (_t >= 0.5f) {
            _done = false;
            _Next();
        }
        return;
    }
    if (_onHold) return;

    const Vector2 m = Gameplay::Helpers::GetInput();
    const bool overUi = Gameplay::Helpers::IsOverUI();
    bool straighten = true;
    // Only a press that starts off the UI begins a shake. Taking the pointer position here makes
    // the first drag measure from the press, not from an older one.
    if (Input::GetMouseButtonDown(0) && !overUi) {
        _isShaking = true;
        _lastMousePos = m;
        if (_shakeTutorial && _shakeTutorial->activeSelf()) {
            _shakeTutorial->SetActive(false);
            if (GameManager* gm = StageContext::Sequencer()) gm->HideTitle();
        }
        _return = 0.0f;
    } else if (Input::GetMouseButton(0) && _isShaking) {
        PlaySound(true);
        const Vector2 d = m - _lastMousePos;
        if (!overUi && glm::length(d) > 0.1f) {
            // Moving right by 20 in a 0.02 s frame turns the bottle by -6 degrees and shifts it by
            // 0.06, both within their limits.
            _angle = std::clamp(_angle + d.x * dt * -15.0f, -kMaxAngle, kMaxAngle);
            const Vector3 p = bt->position();
            const float y = std::clamp(p.y + d.y * dt * 0.15f, kMinY, kMaxY);
            const float x = std::clamp(p.x + d.x * dt * 0.15f, kMinX, kMaxX);
            bt->SetPositionAndRotation({x, y, p.z}, Tilted(_originRot, _angle));
            _vibrateT -= dt;
            if (_vibrateT < 0.0f) {
                _vibrateT = _vibrateInterval;
                Haptics::LightImpact();
            }
            const float f = _bottle->GetMixFactor();
            if (Gameplay::ProgressBar* bar = StageContext::ProgressBar()) bar->UpdateVal(f);
            // The curve's value, not the raw factor, decides when mixing ends; the progress bar
            // shows the raw factor.
            const float w = _flow.Evaluate(f);
            Mix(w);
            if (w >= 1.0f) {
                // Closes input. Mix has just run with full weight, so the candies lie exactly at
                // their places when AfterShake takes its centre from them.
                _onHold = true;
                for (const Ref<Transform>& k : _keep) {
                    if (!k) continue;
                    auto* wiggle = k->gameObject()->AddComponent<AfterShake>();
                    wiggle->_scale = _wiggleScale;
                    wiggle->Setup(Random::Range(0.0f, 100.0f) >= 50.0f);
                }
                Haptics::Success();
                _Done();
            }
            // Holds the tilt briefly after the last movement: at 0.02 s a frame, the bottle starts
            // to straighten after about four still frames.
            _return = 0.08f;
        } else {
            _return -= dt;
        }
        _lastMousePos = m;
        straighten = _return <= 0.0f;
    } else {
        _return -= dt;
        PlaySound(false);
        straighten = _return <= 0.0f;
    }
    if (straighten && !_done) Straighten(dt);
    if (Input::GetMouseButtonUp(0)) {
        _isShaking = false;
        _return = 0.0f;
    }
}

void Shake::Straighten(float dt) {
    // A 0.02 s frame removes 6 % of the tilt. The cap at 1 stops a long frame from swinging past
    // upright.
    _angle += (0.0f - _angle) * std::min(1.0f, dt * 3.0f);
    _bottle->Transform()->SetRotation(Tilted(_originRot, _angle));
}

// Kept candies glide to their places and the others shrink as w goes to 1; until then the
// bottle's acceleration throws them about (against it, as loose things in a jar go).
void Shake::Mix(float w) {
    // The curve may leave 0 to 1; clamping keeps candies from overshooting their places and scales
    // from going negative.
    const float c = std::clamp(w, 0.0f, 1.0f);
    Transform* bt = _bottle->Transform();
    const Vector3 a = bt->InverseTransformDirection(_bottle->GetAcceleration());
    auto thrown = [&](size_t i) {
        // An acceleration of 10 with factor 1.5 throws by 0.15 before the cap at _jostle. The last
        // factor fades the throw to nothing at full weight.
        Vector3 off = -a * (kThrowPerAcceleration * _throw[i]);
        const float len = glm::length(off);
        if (len > _jostle) off *= _jostle / len;
        return off * (1.0f - c);
    };
    // Worked out from the start values each time, never added up, so a falling weight simply runs
    // the mix backwards. A dropped candy of scale 2 is at 0.5 when c is 0.75.
    for (size_t i = 0; i < _keep.size(); ++i)
        if (_keep[i]) _keep[i]->SetLocalPosition(_startPos[i] + (_positions[i] - _startPos[i]) * c + thrown(i));
    for (size_t j = 0; j < _drop.size(); ++j)
        if (_drop[j]) _drop[j]->SetLocalScale(_startScale[j] * (1.0f - c));
    _bottle->SetFillHighlightSmoothness(_startHighlightSmoothness + (_targetHighlightSmoothness - _startHighlightSmoothness) * c);
}

void Shake::_Done() {
    Transform* bt = _bottle->Transform();
    _endPos = bt->position();
    _endRot = bt->rotation();
    _done = true;
    _bottle->SetShake(false);
    _t = 0.0f;
    PlaySound(false);
}

void Shake::_Next() {
    PlaySound(false);
    GoodEffect::Play();
    if (GameManager* gm = StageContext::Sequencer()) gm->FinishedShake();
}

void Shake::Hide() {
    // A release still pending would reopen input and show the tutorial on a hidden stage.
    CancelInvoke("_Release");
    for (const Ref<Transform>& d : _drop)
        if (d) Object::Destroy(d->gameObject());
    _drop.clear();
    // Ends a glide in progress, so _Next cannot run after hiding. _bottle stays set, which is why
    // _onHold must also block input.
    _t = -1.0f;
    _onHold = true;
    if (_shakeTutorial) _shakeTutorial->SetActive(false);
    if (_screen) _screen->SetActive(false);
    if (_view) _view->SetPriority(-1);
    if (_bottle) _bottle->SetShake(false);
    PlaySound(false);
}

} // namespace Tessary::HyperCasual::Glacimel
