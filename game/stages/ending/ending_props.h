// Small props of the ending scene.
//
// Index
//   FlashFade   a flash: on show it starts bright and fades out, then hides itself
//   TubeSpan    stretches its object (a unit tube along +Y) from one point to another:
//               the frozen filling between the bottle's mouth and the customer's
#pragma once

#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace Tessary::HyperCasual::Glacimel {

class FlashFade : public eng::Behaviour {
public:
    float _duration = 0.45f; // seconds from full brightness to nothing
    // Faded through its alpha when set; the object's scale shrinks with it otherwise.
    eng::Ref<eng::ui::Graphic> _graphic;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Apply(float brightness);
    float _t = 0.0f;
    float _alpha = 1.0f;
    eng::Vector3 _scale{1.0f};
    bool _captured = false;
};

class TubeSpan : public eng::Behaviour {
public:
    eng::Ref<eng::Transform> _from;
    // The far end; without one, the customer's tube anchor is looked up once it exists.
    eng::Ref<eng::Transform> _to;

protected:
    void LateUpdate() override;
};

} // namespace Tessary::HyperCasual::Glacimel
