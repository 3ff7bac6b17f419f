/*
 * Carries the squeeze stage across a scene change in one coroutine. SwapToEnding gathers the
 * carried objects under the stage, covers the screen with a still, parks the stage under the Flow
 * object, changes scenes, then moves the stage under the Ending and hangs bottle, tube and rope on
 * the customer. The cover shrinks away last, and the result is filled in after that. References
 * are tested again after the waits, because objects can vanish while the routine is suspended; an
 * early exit leaves the result empty.
 */
#include "game/stages/ending/ending_swap.h"

#include "engine/render/scene/scene_render.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "game/bottle/bottle_item.h"
#include "game/characters/character_targets.h"
#include "game/flow.h"
#include "game/order_manager.h"
#include "game/stages/ending/ending.h"
#include "gameplay/helpers.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

// Both numbers are build indices, so the ending needs at least four scenes in the build settings.
constexpr int kGameplayScene = 2;
constexpr int kEndingScene = 3;
constexpr float kShrinkSeconds = 0.5f;

// Parents child under parent at zero local position, identity rotation and unit scale.
void Attach(eng::Transform* child, eng::Transform* parent) {
    if (!child || !parent) return;
    child->SetParent(parent, false);
    child->SetLocalPosition(eng::Vector3(0.0f));
    child->SetLocalRotation(eng::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    child->SetLocalScale(eng::Vector3(1.0f));
}

// A still of the current frame in the overlay's picture, owned by the picture.
void ShowStill(eng::GameObject* overlay) {
    auto* target = overlay->GetComponentInChildren<eng::ui::RawImage>(true);
    if (target) Gameplay::CapturedPicture::ReleaseIfHidden(target->gameObject());
    eng::TextureHandle picture = Gameplay::Helpers::Capture(eng::SceneCamera::main(), eng::Screen::width(), eng::Screen::height(),
                                                            /*keepPixels=*/false);
    // Without an image to show it, nothing would own the new texture, so it is destroyed here.
    if (!target) {
        if (picture)
            if (eng::Renderer* r = eng::RenderSystem::renderer()) r->DestroyTexture(picture);
        return;
    }
    // One owner component is reused, so repeated swaps do not pile up owners on the same image.
    auto* owner = target->GetComponent<Gameplay::CapturedPicture>();
    if (!owner) owner = target->gameObject()->AddComponent<Gameplay::CapturedPicture>();
    owner->Set(picture);
    target->texture = picture;
}

// Lays the overlay over the whole screen where the shell's reference cut sits.
void CoverScreen(eng::ui::RectTransform* cut, const eng::ui::RectTransform* reference) {
    // Without a reference the cut keeps its own anchors, pivot and position, and just its size is
    // changed.
    if (reference) {
        cut->SetAnchorMin(reference->anchorMin());
        cut->SetAnchorMax(reference->anchorMax());
        cut->SetPivot(reference->pivot());
        cut->SetAnchoredPosition(reference->anchoredPosition());
    }
    // The screen's size rather than the reference's: the still must cover any window.
    cut->SetSizeDelta({static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height())});
    // The first child is centred in the cut, so an offset left on it cannot shift the picture.
    if (cut->childCount() > 0)
        if (auto* inner = eng::ui::RectTransform::Of(cut->GetChild(0))) inner->SetAnchoredPosition({0.0f, 0.0f});
}

// Resets the animator and then holds it at speed zero, so it cannot go on driving the overlay
// while this code sets its scale.
void StopAnimator(eng::GameObject* go) {
    if (auto* a = go ? go->GetComponent<eng::Animator>() : nullptr) {
        a->Rebind();
        a->speed = 0.0f;
    }
}

} // namespace

bool EndingAvailable() {
    return eng::SceneManager::sceneCountInBuildSettings() > kEndingScene && static_cast<bool>(OrderManager::Prefab) &&
           eng::FindObjectOfType<Flow>() != nullptr;
}

// The parameters are copied into the coroutine's frame, so they outlive the caller's own variables
// across each wait. The caller learns of success through result->ending alone.
eng::Coroutine SwapToEnding(EndingSwap swap, std::shared_ptr<EndingSwapResult> result) {
    Flow* flow = eng::FindObjectOfType<Flow>();
    if (!swap.stage || !flow) co_return;
    eng::Ref<Flow> flowRef(flow);
    eng::Ref<eng::Transform> bottle = swap.bottle ? swap.bottle->transform() : nullptr;
    eng::Ref<BottleItem> item(swap.bottle);

    // What goes along moves under the stage, and the stage under the shell.
    for (eng::Transform* t : {bottle.get(), swap.rope.get()})
        if (t && !t->IsChildOf(swap.stage.get())) t->SetParent(swap.stage.get(), true);
    for (const auto& t : swap.carried)
        if (t && !t->IsChildOf(swap.stage.get())) t->SetParent(swap.stage.get(), true);

    eng::Ref<eng::GameObject> overlay = flow->GetScreenCutRef();
    eng::Ref<eng::ui::RectTransform> cut = overlay ? eng::ui::RectTransform::Of(overlay->transform()) : nullptr;
    if (cut) {
        ShowStill(overlay.get());
        CoverScreen(cut.get(), flow->GetOriginalScreenCutRef());
        // Shown after the capture, so the still does not contain the overlay itself.
        overlay->SetActive(true);
        StopAnimator(overlay.get());
    }
    // Has to happen before the unload, which destroys whatever still belongs to the gameplay
    // scene. The world pose is kept.
    swap.stage->SetParent(flow->transform(), true);
    co_await eng::NextFrame{};
    co_await eng::NextFrame{};

    if (auto op = eng::SceneManager::UnloadSceneAsync(kGameplayScene)) co_await op;
    co_await eng::NextFrame{};
    co_await Gameplay::Helpers::LoadScene(kEndingScene);
    co_await eng::NextFrame{};
    if (!swap.stage) co_return;

    eng::Ref<Ending> ending(eng::FindObjectOfType<Ending>());
    // On this path the cover is taken off and the stage stays under the Flow object, with
    // result->ending unset, so the caller can carry on in place.
    if (!ending || !ending->isActiveAndEnabled()) {
        eng::Debug::LogError("Ending:: the ending scene has no customer to hand the bottle to; squeezing in place");
        if (overlay) overlay->SetActive(false);
        co_return;
    }
    swap.stage->SetParent(ending->transform(), true);
    // The tube chain: the bottle's tube position at her mouth, the rope on it.
    if (bottle) bottle->SetParent(nullptr, true);
    eng::Transform* tube = item ? item->GetTubePos() : nullptr;
    CharacterTargets* targets = ending->gameObject()->GetComponentInChildren<CharacterTargets>(true);
    if (tube && bottle) {
        // The usual nesting is turned round: the tube is freed first, then the bottle hangs from
        // it with its world pose kept. Attaching the tube at the mouth then brings the bottle
        // along at the same offset.
        tube->SetParent(nullptr, true);
        bottle->SetParent(tube, true);
        Attach(tube, targets ? targets->Tube() : ending->transform());
    }
    if (swap.rope) {
        Attach(swap.rope.get(), tube ? tube : (targets ? targets->Tube() : ending->transform()));
        swap.rope->gameObject()->SetActive(true);
    }
    ending->SetupMeshAnimator(swap.ropeAnimator.get());

    // The bottle into her hands, pinned there.
    eng::Vector3 cutScale(1.0f);
    if (cut) {
        StopAnimator(overlay.get());
        cutScale = cut->localScale();
    }
    // Takes the bottle out from under the tube again; tube and rope stay at the mouth.
    if (bottle) Attach(bottle.get(), ending->BottleParent());
    if (item) item->ForceOffset();

    co_await eng::NextFrame{};
    for (float t = 0.0f; cut && t < kShrinkSeconds;) {
        t += eng::Time::deltaTime();
        // Time is added before use and clamped: 0.49 s plus a 0.02 s frame gives 0.51, which
        // counts as 1, so the last step lands exactly on zero scale.
        cut->SetLocalScale(eng::Mathf::Lerp(cutScale, eng::Vector3(0.0f), eng::Mathf::Clamp01(t / kShrinkSeconds)));
        co_await eng::NextFrame{};
    }
    for (int i = 0; i < 3; ++i) co_await eng::NextFrame{};
    if (cut) {
        // Hidden first, then scaled back, so the full-size cover does not flash up and is ready
        // for another use.
        cut->gameObject()->SetActive(false);
        cut->SetLocalScale(cutScale);
    }
    if (!ending || !swap.stage) co_return;
    if (EndingPukes(swap.score)) ending->SetPuke();
    ending->SetCandies(swap.candies);
    // Set last, so a caller that finds an ending here knows the mood and the candies are already
    // in place.
    result->ending = ending.get();
}

} // namespace Tessary::HyperCasual::Glacimel
