// ButtonAnimationMatch: keeps a button's animator running exactly while the button is
// interactable, so a greyed-out button stops its idle pulse and starts it afresh when it
// comes back.
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "engine/ui/selectable.h"

namespace Tessary::Template {

class ButtonAnimationMatch : public eng::Behaviour {
public:
    eng::Ref<eng::Animator> _animator;
    eng::Ref<eng::ui::Button> _button;

protected:
    void OnEnable() override;
    void LateUpdate() override;
};

} // namespace Tessary::Template
