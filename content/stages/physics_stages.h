// Builders of the physics stages of the gameplay scene: the candy stage and the shake
// stage, each on the sequencer's object with the parts it needs.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {
class CandySelect;
class Shake;
} // namespace Tessary::HyperCasual::Glacimel

namespace Tessary::Content::Stages {

// The candy stage on root: its list panel under canvas, the preview surface, the
// counting trigger and the set pieces in the scene under root.
HyperCasual::Glacimel::CandySelect* BuildCandyStage(eng::GameObject* root, eng::Transform* canvas);

// The shake stage on root, its hint under canvas.
HyperCasual::Glacimel::Shake* BuildShakeStage(eng::GameObject* root, eng::Transform* canvas);

} // namespace Tessary::Content::Stages
