// The squeeze's side of the ending scene: the swap to scene 3 (game/stages/ending/
// ending_swap), then the ending drives the squeeze through ForceUpdate and the customer's
// reaction ends the level through Done. Without an ending scene to go to (tests that
// build the gameplay scene alone, no customer chosen), a regular level squeezes in place.
#include <string>

#include "engine/core/debug.h"
#include "engine/ui/canvas.h"
#include "game/stages/ending/ending.h"
#include "game/stages/ending/ending_swap.h"
#include "game/stages/squeeze/squeeze.h"
#include "gameplay/progress_bar.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

// The canvas an interface element draws in (its first ancestor with one).
eng::Transform* CanvasRoot(eng::GameObject* go) {
    for (eng::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (t->gameObject()->GetComponent<eng::ui::Canvas>()) return t;
    return nullptr;
}

Ending* EndingOf(const Squeeze& squeeze) { return squeeze.gameObject()->GetComponentInParent<Ending>(); }

} // namespace

eng::Coroutine Squeeze::_LoadEndingScene(eng::Ref<Squeeze> self) {
    if (!self) co_return;
    if (!EndingAvailable()) {
        self->_InScene();
        co_return;
    }
    EndingSwap swap;
    swap.stage = self->transform();
    swap.bottle = self->_bottle;
    for (eng::GameObject* go : {self->_holdTutorial.get(), self->_fillParent.get()})
        if (eng::Transform* root = go == self->_fillParent.get() ? (go ? go->transform() : nullptr) : CanvasRoot(go))
            swap.carried.emplace_back(root);
    swap.rope = self->_mesh ? self->_mesh->transform() : nullptr;
    swap.ropeAnimator = self->_meshAnimator;
    swap.score = static_cast<int>(self->_score);
    const int score = swap.score;
    for (const auto& [id, count] : self->_endingCandies) swap.candies.push_back(id);
    auto result = std::make_shared<EndingSwapResult>();
    co_await SwapToEnding(std::move(swap), result);
    if (!self) co_return;
    if (!result->ending) {
        self->_InScene();
        co_return;
    }
    self->_hasEnding = true;
    if (self->_progressBar) self->_progressBar->UpdateVal(-1.0f);
    eng::Debug::Log("Squeeze:: ending: score " + std::to_string(score) + ", extra candies " +
                    std::to_string(self->_endingCandiesExtra));
    self->_RemoveTop();
}

void Squeeze::_EndingStartAnimation() {
    if (Ending* ending = EndingOf(*this)) ending->StartAnimation();
}

void Squeeze::_EndingDontAllow() {
    if (Ending* ending = EndingOf(*this)) ending->DontAllow();
}

void Squeeze::_EndingRelease() {
    if (Ending* ending = EndingOf(*this)) ending->Release();
}

} // namespace Tessary::HyperCasual::Glacimel
