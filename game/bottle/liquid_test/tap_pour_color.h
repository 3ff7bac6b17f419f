// tapPourColor: a colour button in the 3D scene for the liquid sandbox. It shows its
// colour; held down under the pointer it fires holdEvent and pours that colour into
// its colorTexture every frame. Needs a collider to be pressed.
#pragma once

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "game/bottle/liquid_test/pointer_drag.h"

namespace Tessary::HyperCasual::Glacimel {

class colorTexture;

class tapPourColor : public eng::Behaviour {
public:
    static inline const int Key_Color = eng::PropertyToID("_Color");

    eng::Color myCol = eng::Color::White();
    eng::Ref<colorTexture> target;
    eng::Event<void()> holdEvent;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    PointerDrag _drag;
    eng::MaterialHandle _tint; // this button's copy of its renderer's material
};

} // namespace Tessary::HyperCasual::Glacimel
