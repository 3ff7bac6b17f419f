// The squeeze stage's scene parts: the rope (a tube skinned to a flat rig of bones whose
// "Action" clip pushes it out of the tube and coils it on top), the hold and swipe hints,
// the progress fill, and the Squeeze controller wired to them.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {
class Squeeze;
}

namespace Tessary::Content {

// Bones of the rope; its clip plays the whole squeeze in its first quarter.
inline constexpr int kRopeBones = 24;

// The rope object under parent (hidden until the squeeze shows it): a SkinnedMeshRenderer
// and an Animator whose "Action" state poses the rig at normalized time 4·progress.
eng::GameObject* MakeRope(eng::Transform* parent);

// The Squeeze controller on its own object under parent, with its rope, hints and fill.
HyperCasual::Glacimel::Squeeze* BuildSqueezeSet(eng::Transform* parent);

} // namespace Tessary::Content
