/*
 * Brings the chosen customer on, shows its order and hands that order to the making stages. Start
 * has the order manager pick the customer, creates it and sets the walk timer; a delayed Prepare
 * then composes and shows the order. Update drives the walk and the idle actions, and it also
 * watches the _waitToInit flag. StartGame leads to that flag through a second delayed call, and
 * the next Update that sees it runs _TakeOrder. The customer and order live in OrderManager's
 * static fields, so the manager must fill them before they are read here.
 */
#include "game/intro/intro.h"

#include "engine/render/scene/scene_render.h"
#include "engine/ui/graphic.h"
#include "engine/ui/screen.h"
#include "game/characters/davir_eyes.h"
#include "game/data/customer_names.h"
#include "game/flow.h"
#include "game/order/hint_ui.h"
#include "game/order_manager.h"
#include "gameplay/helpers.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

eng::GameObject* RootOf(const eng::Component* c) { return c ? c->transform()->root()->gameObject() : nullptr; }

void Show(eng::GameObject* go, bool visible) {
    if (go) go->SetActive(visible);
}

} // namespace

// With no customer chosen this is false, so the intro then takes the regular path.
bool Intro::IsBonus() const { return OrderManager::Prefab && IsBonusCustomer(OrderManager::Prefab.name()); }

eng::GameObject* Intro::GetHintRoot() const { return RootOf(_hintUI.get()); }
eng::GameObject* Intro::OrderCardRoot() const { return _orderCanvas ? RootOf(_orderCanvas->transform()) : nullptr; }

void Intro::SetHint(bool visible) { Show(_hintUI ? _hintUI->gameObject() : nullptr, visible); }
void Intro::SetOrderCard(bool visible) { Show(_orderCanvas.get(), visible); }

void Intro::Awake() {
    // Invoke finds these steps by name, so the strings must match those passed to Invoke below.
    BindInvoke("Prepare", [this] { Prepare(); });
    BindInvoke("_AllowProgression", [this] { _AllowProgression(); });
    Show(GetHintRoot(), false);
    Show(OrderCardRoot(), false);
}

void Intro::Start() {
    _flow = eng::FindObjectOfType<Flow>();
    SetOrderCard(false);
    SetHint(false);
    _waitToInit = false;

    // Must run before Prefab is read below, since this call chooses the customer.
    if (OrderManager* orders = eng::FindObjectOfType<OrderManager>()) orders->PrepareCharacter();
    else eng::Debug::LogError("Intro:: no order manager in the loaded scenes");

    if (OrderManager::Prefab && _startPos) {
        if (eng::GameObject* customer = eng::Prefabs::Instantiate(OrderManager::Prefab.name(), _startPos.get())) {
            // The customer is created under _startPos, so a zero local position puts it exactly on
            // the start point.
            customer->transform()->SetLocalPosition(eng::Vector3(0.0f));
            customer->transform()->SetLocalRotation(eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
            eng::Animator* animator = customer->GetComponent<eng::Animator>();
            // The animator may sit on the customer itself or on a child. With neither, _animator
            // stays null, which is why later uses test it.
            if (!animator) animator = customer->GetComponentInChildren<eng::Animator>(true);
            _animator = animator;
            _trans = customer->transform();
            if (animator)
                if (auto* eyes = animator->gameObject()->GetComponentInChildren<DavirEyes>(true)) eyes->SetLookTarget(_lookTarget.get());
        }
    }

    _introTimer = kWalkSeconds;
    // A bonus customer is still moved to the target by Update, but the walk, idle and wave
    // animations are left out for it.
    if (!IsBonus() && _animator) _animator->SetBool("Walk", true);
    Invoke("Prepare", kPrepareDelay);
}

void Intro::Update() {
    if (_introTimer > 0.0f) {
        _introTimer -= eng::Time::deltaTime();
        if (_trans && _startPos && _targetPos) {
            const eng::Vector3 start = _startPos->position(), target = _targetPos->position();
            // The time left doubles as the share of the way still to go, which works because the
            // walk lasts one second: with 0.25 s left the customer stands a quarter of the way
            // back from the target. The last step usually takes the timer below zero, and the
            // clamp then lands the customer exactly on the target. A longer kWalkSeconds would
            // hold it at the start until the final second.
            _trans->SetPosition(target + (start - target) * eng::Mathf::Clamp01(_introTimer));
        }
        // Reached once, in the frame that uses up the timer, because later frames take the other
        // branch.
        if (_introTimer <= 0.0f && !IsBonus() && _animator) _animator->SetBool("Walk", false);
    } else if (!_waitToInit && !IsBonus()) {
        _actionTimer += eng::Time::deltaTime();
        if (_actionTimer >= kIdleActionSeconds) {
            _actionTimer = 0.0f;
            if (_animator) _animator->SetTrigger("DoSomething");
        }
    }
    if (_waitToInit) {
        // Cleared before the order is taken, so one request leads to one _TakeOrder.
        _waitToInit = false;
        _TakeOrder();
    }
}

void Intro::Prepare() {
    if (OrderManager* orders = eng::FindObjectOfType<OrderManager>()) orders->PrepareOrder();
    // The order is composed for a bonus customer too; only its display is skipped.
    if (IsBonus()) {
        Show(GetHintRoot(), false);
        Show(OrderCardRoot(), false);
        return;
    }
    // The bubble always names what the customer wants: level 1 shows here only after its
    // first, headless play was left, and a card without its order would stand empty.
    const bool ordered = !OrderManager::Order.Candies.empty() || !OrderManager::Order.Syrups.empty();
    // The roots and the objects beneath them are switched separately, and both were turned off
    // earlier, so both must be turned on again here.
    Show(GetHintRoot(), ordered);
    Show(OrderCardRoot(), ordered);
    if (ordered && _hintUI) _hintUI->Setup(OrderManager::Order.Candies, OrderManager::Order.Syrups);
    SetHint(ordered && _hintUI);
    SetOrderCard(ordered);
}

void Intro::StartGame(bool quick) {
    // A second start would take the order twice (two transitions into the stages), so
    // only the first start of this intro counts.
    if (_waitToInit || _started) {
        eng::Debug::LogWarning("Double Start");
        return;
    }
    _started = true;
    if (!IsBonus() && _animator) _animator->SetTrigger("Wave");
    Show(_hands.get(), true);
    Invoke("_AllowProgression", quick ? 3.0f : 2.0f);
}

void Intro::_AllowProgression() { _waitToInit = true; }

// The capture has to come before GoToMake, while the intro is still what the camera sees. A
// missing picture element costs only the picture: the flow still moves on.
void Intro::_TakeOrder() {
    if (!_flow) _flow = eng::FindObjectOfType<Flow>();
    eng::ui::RawImage* target = nullptr;
    if (_flow)
        if (eng::Ref<eng::GameObject> cut = _flow->GetScreenCutRef(); cut)
            target = cut->GetComponentInChildren<eng::ui::RawImage>(true);
    if (target) Gameplay::CapturedPicture::ReleaseIfHidden(target->gameObject());
    eng::TextureHandle picture = Gameplay::Helpers::Capture(eng::SceneCamera::main(), eng::Screen::width(), eng::Screen::height(),
                                                            /*keepPixels=*/false);
    if (target) {
        // The picture belongs to the screen cut's picture element and goes with it.
        auto* owner = target->GetComponent<Gameplay::CapturedPicture>();
        // An owner already on the element is reused, so repeated captures do not pile up
        // components.
        if (!owner) owner = target->gameObject()->AddComponent<Gameplay::CapturedPicture>();
        owner->Set(picture);
        target->texture = picture;
    } else {
        // Without an element nothing would own the new texture, so it is destroyed here instead of
        // leaking.
        if (picture)
            if (eng::Renderer* r = eng::RenderSystem::renderer()) r->DestroyTexture(picture);
        eng::Debug::LogWarning("Intro:: no screen cut picture to put the order's picture in");
    }
    if (_flow) _flow->GoToMake();
    else eng::Debug::LogError("Intro:: no flow to take the order to");
}

} // namespace Tessary::HyperCasual::Glacimel
