/*
 * Runs the ending from the frozen pose to the customer's reaction. Awake creates the customer and
 * stops the animators, the setup methods bind the hands and dress the emitters, and Allow opens
 * the drag. From then on Update turns finger movement into root movement, measures that as a pull
 * from the recorded start, and passes it to the tube's blend shape, the candy spray and the
 * squeeze stage. When the squeeze is complete, DontAllow and Release are called back from inside
 * Drag, and timers finish the hand and tube.
 */
#include "game/stages/ending/ending.h"

#include <algorithm>

#include "engine/input/input.h"
#include "game/bottle/bottle_item.h"
#include "game/characters/davir_eyes.h"
#include "game/characters/rig_math.h"
#include "game/data/data.h"
#include "game/order_manager.h"
#include "game/stages/candy/candy_color.h"
#include "game/stages/ending/hands_target.h"
#include "game/stages/stage_interfaces.h"
#include "gameplay/helpers.h"

namespace Tessary::HyperCasual::Glacimel {

// With start (0, 7, 2), a root at (0, 6.6, 2.3) differs by (0, −0.4, 0.3) and counts 0.5. At (0,
// 7.4, 2.3) the rise is ignored and only 0.3 counts.
float EndingPull(eng::Vector3 position, eng::Vector3 start) {
    const eng::Vector3 counted(position.x, std::min(position.y, start.y), std::max(position.z, start.z));
    return glm::length(counted - start);
}

// Straight down for 0.05 s moves 0.1, so y 6.45 would reach 6.35 and stops at a minimum of 6.4.
// The inner max keeps the upper bound from falling below the lower, which std::clamp does not
// allow; reversed limits pin the value to the minimum. x has no limit.
eng::Vector3 EndingDragStep(eng::Vector3 position, eng::Vector3 direction, float deltaTime, eng::Vector2 yLimit,
                            eng::Vector2 zLimit) {
    const eng::Vector3 step = direction * (2.0f * deltaTime);
    return {position.x + step.x, std::clamp(position.y + step.y, yLimit.x, std::max(yLimit.x, yLimit.y)),
            std::clamp(position.z + step.z, zLimit.x, std::max(zLimit.x, zLimit.y))};
}

namespace {

// The candy's colour options: on its renderer's object, else below it, else above it.
const CandyColor* FindCandyColor(const eng::MeshRenderer& r) {
    eng::GameObject* go = r.gameObject();
    if (const CandyColor* c = go->GetComponent<CandyColor>()) return c;
    if (const CandyColor* c = go->GetComponentInChildren<CandyColor>(true)) return c;
    return go->GetComponentInParent<CandyColor>();
}

const int Key_TakeShot = eng::AnimatorHash("TakeShot");
const int Key_PukeShot = eng::AnimatorHash("PukeShot");

} // namespace

Ending::~Ending() { FreeEmitterResources(); }

void Ending::Awake() {
    // With no order there is no customer to create, so the component switches itself off.
    if (!OrderManager::Prefab) {
        SetEnabled(false);
        return;
    }
    _squeeze = eng::FindObjectOfType<SqueezeStage>(true);
    if (_bottleParent) {
        _root = _bottleParent->root();
        _bottleAnimator = _root->gameObject()->GetComponent<eng::Animator>();
        // Speed 0 holds the rig in its pose until StartAnimation sets it to 1.
        if (_bottleAnimator) _bottleAnimator->speed = 0.0f;
    }
    eng::GameObject* customer = eng::Prefabs::Instantiate(OrderManager::Prefab.name(), transform());
    // Leaving here keeps _animator and _eyes null, which the later methods check before use.
    if (!customer) return;
    customer->transform()->SetLocalPosition(eng::Vector3(0.0f));
    customer->transform()->SetLocalRotation(eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    _animator = customer->GetComponentInChildren<eng::Animator>();
    if (_animator) {
        _animator->speed = 0.0f;
        _animator->Play(_action, 0, 0.0f);
    }
    _eyes = customer->GetComponentInChildren<DavirEyes>();
    if (_eyes && _lookTarget) _eyes->lookTransform = _lookTarget;
    _lastT = 0.0f;
}

void Ending::SetupMeshAnimator(eng::Animator* meshAnimator) {
    BottleItem* bottle = eng::FindObjectOfType<BottleItem>();
    if (bottle && _standInBottle) _standInBottle->SetActive(false);
    eng::Transform* tube = bottle ? bottle->GetTubePos() : nullptr;
    SetupMeshAnimator(meshAnimator, bottle ? bottle->RightHand() : nullptr, bottle ? bottle->LeftHand() : nullptr,
                      tube ? tube->gameObject() : nullptr);
}

void Ending::SetupMeshAnimator(eng::Animator* meshAnimator, eng::Transform* rightHand, eng::Transform* leftHand,
                               eng::GameObject* tubePos) {
    _meshAnimator = meshAnimator;
    if (meshAnimator) {
        meshAnimator->speed = 0.0f;
        // Any action other than "Puke", including the default "Squeeze_Stance", uses the rope's
        // "Action" state.
        meshAnimator->Play(_action == "Puke" ? "Puke" : "Action", 0, _lastT);
    }
    if (_animator) {
        for (HandsTarget* hand : _animator->gameObject()->GetComponents<HandsTarget>()) {
            // Both hands start at full factor; after Release, RunTimers takes the right one down
            // to 0.
            hand->SetFactor(1.0f);
            if (hand->Hand() == HandType::Right) hand->target = rightHand ? rightHand : _r.get();
            else hand->target = leftHand ? leftHand : _l.get();
        }
    }
    if (tubePos) tubePos->SetActive(false);
}

void Ending::StartAnimation() {
    if (_animator) _animator->speed = 1.0f;
    if (_bottleAnimator) _bottleAnimator->speed = 1.0f;
}

void Ending::SetCandies(const std::vector<std::string>& candies) {
    // Releases the copies and blocks of an earlier call first, so repeated calls do not pile them
    // up.
    FreeEmitterResources();
    struct Entry {
        eng::MeshRenderer* renderer = nullptr;
        float size = 0.5f;
    };
    std::vector<Entry> entries;
    std::vector<eng::GameObject*> made;
    // Walking the table instead of the argument fixes the order and ignores repeats and unknown
    // ids: for a table a, b, c, the request [b, a, b] gives a, b.
    for (const CandyData& candy : Data::Candies()) {
        if (std::find(candies.begin(), candies.end(), candy.Id) == candies.end() || !candy.Prefab) continue;
        eng::GameObject* go = eng::Prefabs::Instantiate(candy.Prefab.name());
        if (!go) continue;
        made.push_back(go);
        eng::MeshRenderer* r = go->GetComponent<eng::MeshRenderer>();
        if (!r) r = go->GetComponentInChildren<eng::MeshRenderer>(true);
        if (r) entries.push_back({r, candy.EndParticleSize});
    }
    // One emitter per candy: with five candies and three emitters, the last two in table order are
    // dropped.
    if (entries.size() > _particleSystems.size()) entries.resize(_particleSystems.size());

    eng::Renderer* renderer = eng::Renderer::Current();
    // The copies and blocks made below belong to this renderer, so its id is kept for freeing them
    // through the same one later.
    _rendererId = renderer ? renderer->id() : 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        eng::ParticleSystem* ps = _particleSystems[i].get();
        if (!ps) continue;
        ps->Stop(true, eng::ParticleStopBehavior::StopEmittingAndClear);
        ps->Clear(true);
        ps->desc().main.startSize = entries[i].size;
        if (renderer) {
            ps->SetMesh(*renderer, entries[i].renderer->mesh);
            if (!entries[i].renderer->materials.empty() && entries[i].renderer->materials[0]) {
                const eng::MaterialHandle copy = renderer->CopyMaterial(entries[i].renderer->materials[0]);
                _materialCopies.push_back(copy);
                ps->SetMaterial(copy);
            }
            // One of the candy's colour sets, picked at random, over the emitter's material.
            if (const CandyColor* colors = FindCandyColor(*entries[i].renderer); colors && !colors->_options.empty()) {
                const CandyColor::OptionData& o =
                    colors->_options[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(colors->_options.size())))];
                const eng::PropertyBlockHandle block = renderer->CreatePropertyBlock();
                _blocks.push_back(block);
                renderer->SetColor(block, CandyColor::Key_FresnelColor, o.FresnelColor);
                renderer->SetColor(block, CandyColor::Key_ColorA, o.ColorA);
                renderer->SetColor(block, CandyColor::Key_ColorB, o.ColorB);
                renderer->SetFloat(block, CandyColor::Key_UseColor, o.UseColor ? 1.0f : 0.0f);
                ps->SetPropertyBlock(block);
            } else {
                ps->SetPropertyBlock({});
            }
        }
        ps->Play(true);
    }
    // Has to be set before SetEmission, which reaches only this many emitters. The rate of 0 then
    // keeps the playing emitters from spraying until Drag raises it.
    _activeEmitters = static_cast<int>(entries.size());
    for (size_t i = 0; i < _particleSystems.size(); ++i)
        if (_particleSystems[i]) _particleSystems[i]->gameObject()->SetActive(static_cast<int>(i) < _activeEmitters);
    SetEmission(0.0f);
    // The instances only lent their mesh, material and colours, so they go after the emitters are
    // dressed. The list also holds those in which no renderer was found.
    for (eng::GameObject* go : made) eng::Object::Destroy(go);
}

// Called before redressing and from the destructor. The renderer is looked up by id because it may
// be gone by then; in that case nothing is destroyed through it and the lists are just emptied.
void Ending::FreeEmitterResources() {
    if (eng::Renderer* r = eng::Renderer::FromId(_rendererId)) {
        for (eng::MaterialHandle m : _materialCopies) r->DestroyMaterial(m);
        for (eng::PropertyBlockHandle b : _blocks) r->DestroyPropertyBlock(b);
    }
    // The emitters keep no handle to what is freed.
    for (const auto& ps : _particleSystems)
        if (ps) ps->SetPropertyBlock({});
    _materialCopies.clear();
    _blocks.clear();
}

void Ending::SetEmission(float rate) {
    for (int i = 0; i < _activeEmitters && i < static_cast<int>(_particleSystems.size()); ++i)
        if (eng::ParticleSystem* ps = _particleSystems[static_cast<size_t>(i)].get()) ps->desc().emission.rateOverTime = rate;
}

void Ending::Allow() {
    // This position is the zero point of the pull, so the rig must have stopped moving the root by
    // now. EndingAnimationEvents::Done disables its animator before calling here for that reason.
    if (_root) _startPos = _root->position();
    _allowedToSwipe = true;
    if (_pullArea) _pullArea->SetActive(true);
    // A finger already on the screen (the hint showed while the bottle came) pulls from here.
    if (eng::Input::GetMouseButton(0)) {
        _lastPos = Gameplay::Helpers::GetInput();
        _isSwiping = true;
        _hintUntilPull = true;
    }
}

void Ending::DontAllow() {
    _allowedToSwipe = false;
    _isSwiping = false;
    // Update no longer calls Drag once drags are off, so a spray still running has to be stopped
    // here.
    SetEmission(0.0f);
    if (_pullArea) _pullArea->SetActive(false);
}

void Ending::Flash() {
    if (_flash) _flash->SetActive(true);
}

void Ending::Release() {
    eng::Debug::Log(std::string("Ending:: Release: ") + (_puke ? "PukeShot" : "TakeShot"));
    if (_animator) {
        _animator->SetBool(_puke ? Key_PukeShot : Key_TakeShot, true);
        _animator->speed = 1.0f;
    }
    // Arms the two fades. RunTimers counts them down from Update, which goes on after drags are
    // closed.
    _handT = _handTime;
    _blendT = _blendTime;
    // The eyes tell it too: a glance at the camera for the photo, dizzy for the puke.
    if (_eyes) {
        if (_puke) _eyes->crossEyes = 0.35f;
        else if (_photoLook) _eyes->LookPeriodicallyAt(_photoLook.get(), 0.25f, 2.2f);
    }
    for (int i = 0; i < _activeEmitters && i < static_cast<int>(_particleSystems.size()); ++i)
        if (eng::ParticleSystem* ps = _particleSystems[static_cast<size_t>(i)].get()) ps->Emit(_releaseBurst);
}

void Ending::Update() {
    const float dt = eng::Time::deltaTime();
    RunTimers(dt);
    if (_allowedToSwipe) Drag(dt);
}

void Ending::RunTimers(float dt) {
    // With 0.2 s left of 0.8 the factor is 0.25. The max with 0 makes the last step land on
    // exactly 0 when the frame overshoots, after which the timer is no longer positive and the
    // block is skipped.
    if (_handT > 0.0f) {
        _handT -= dt;
        const float factor = _handTime > 0.0f ? std::max(0.0f, _handT) / _handTime : 0.0f;
        if (_animator)
            for (HandsTarget* hand : _animator->gameObject()->GetComponents<HandsTarget>())
                if (hand->Hand() == HandType::Right) hand->SetFactor(factor);
    }
    // Runs the other way, from 0 to full: 0.65 s left of 1.3 gives weight 50, and the last step
    // leaves it at 100.
    if (_blendT > 0.0f) {
        _blendT -= dt;
        const float f = _blendTime > 0.0f ? 1.0f - std::max(0.0f, _blendT) / _blendTime : 1.0f;
        if (_tube) _tube->SetBlendShapeWeight(1, f * 100.0f);
    }
}

// One frame of dragging: read the finger, move the root, measure the pull, then update spray, tube
// and squeeze. The order matters, as each step uses the result of the one before.
void Ending::Drag(float dt) {
    if (eng::Input::GetMouseButtonDown(0)) {
        // Starting from the new touch point makes the first frame's movement zero, not a jump from
        // where the last touch ended.
        _lastPos = Gameplay::Helpers::GetInput();
        _isSwiping = true;
        _hintUntilPull = false;
        if (_squeeze) _squeeze->NoTutorial();
    }
    if (eng::Input::GetMouseButtonUp(0)) _isSwiping = false;
    // With no finger pulling, the root stays where it is, so the pull is kept and only the spray
    // stops.
    if (!_isSwiping || !eng::Input::GetMouseButton(0) || !_root) {
        SetEmission(0.0f);
        return;
    }
    const eng::Vector2 pointer = Gameplay::Helpers::GetInput();
    // Only the direction of the finger's movement is kept: 3 or 30 pixels in a frame move the root
    // equally far, at the fixed speed in EndingDragStep.
    const eng::Vector2 d = SafeNormalize(pointer - _lastPos);
    _lastPos = pointer;
    // Screen-up drags move along the root's local y, sideways drags along its local z.
    const eng::Vector3 v = _root->TransformDirection(eng::Vector3(0.0f, d.y, d.x));
    _root->SetPosition(EndingDragStep(_root->position(), v, dt, _yLimit, _zLimit));

    const float distance = EndingPull(_root->position(), _startPos);
    // Movement that counts as no pull, such as a drag upwards from the start, leaves the hint
    // showing.
    if (_hintUntilPull && distance > 0.0f) {
        _hintUntilPull = false;
        if (_squeeze) _squeeze->NoTutorial();
    }
    // A pull of 0.65 over 1.3 gives fill 0.5 and weight 50. The value is not capped here. A pull
    // distance of 0 counts as full at once.
    const float fill = _pullDistance > 0.0f ? distance / _pullDistance : 1.0f;
    // Compares with the last frame's pull, so it must come before _pull is updated. The small
    // margin ignores rounding noise; holding still or easing back stops the spray.
    SetEmission(distance > _pull + 1e-4f ? _candyRate : 0.0f);
    _pull = distance;
    if (_tube) _tube->SetBlendShapeWeight(0, fill * 100.0f);
    // Last: completing the squeeze calls DontAllow and Release from inside.
    if (_squeeze) _squeeze->ForceUpdate(fill);
}

} // namespace Tessary::HyperCasual::Glacimel
