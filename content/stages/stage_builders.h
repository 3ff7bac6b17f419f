// The real making stages of the gameplay scene, each built with its interface and wired
// to the parts it needs, and the workbench the bottle stands on.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {
class BottleSelect;
class SyrupDrop;
class StencilSelect;
}

namespace Tessary::Content::Stages {

// Where the bottle stands on the truck's counter (with its shadow).
eng::Transform* BuildWorkbench(eng::Transform* root);

// The bottle stage on root (the sequencer's object): its list panel under canvas; the
// chosen bottle is placed under bottlePlace.
HyperCasual::Glacimel::BottleSelect* BuildBottleStage(eng::GameObject* root, eng::Transform* canvas,
                                                      eng::Transform* bottlePlace);

// The syrup stage on root: its list panel under canvas, the pouring bottle above the
// bottle's place, the stream and the trigger at the mouth.
HyperCasual::Glacimel::SyrupDrop* BuildSyrupStage(eng::GameObject* root, eng::Transform* canvas);

// The stencil stage on root: its list panel (with OK) under canvas.
HyperCasual::Glacimel::StencilSelect* BuildStencilStage(eng::GameObject* root, eng::Transform* canvas);
// Draws the stencil pictures and registers them by texture name (once per renderer).
void RegisterStencilArt();

} // namespace Tessary::Content::Stages
