// PointerHandler: an interface marker under the finger. While the primary button (or the
// first touch) is down it follows the pointer, and its first child's animator holds "Down".
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "engine/ui/rect_transform.h"

namespace Tessary::HyperCasual::Gameplay {

class PointerHandler : public eng::Behaviour {
public:
    static constexpr int Down = eng::AnimatorHash("Down");

    // Both taken at creation: this object's rectangle and the animator on its first child.
    eng::Ref<eng::ui::RectTransform> _rectTransform;
    eng::Ref<eng::Animator> _animator;
    bool _down = false;

protected:
    void Awake() override;
    void Update() override;
};

} // namespace Tessary::HyperCasual::Gameplay
