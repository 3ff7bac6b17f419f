// The customer's reaction props for the ending, built hidden on every customer: the phone
// in the right hand with its flash as first child, the heart effect (hearts bursting up
// and a wide grin), the puke effect (a green face, a puke stream) and the photo camera.
// Internal to content/customers.
#pragma once

#include "content/customers/head_surface.h"
#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {
class CharacterTargets;
}

namespace Tessary::Content {

struct ReactionAnchors {
    eng::Transform* root = nullptr;
    eng::Transform* head = nullptr;
    eng::Transform* rightHand = nullptr;
    HeadSphere surface;            // the head's shape, head-local
    eng::Vector3 mouth{0.0f};      // head-local, on the face
};

// Builds the props, fills the targets' phone, heart, puke and camera, and hides them.
void AddReactionProps(HyperCasual::Glacimel::CharacterTargets& targets, const ReactionAnchors& anchors);

} // namespace Tessary::Content
