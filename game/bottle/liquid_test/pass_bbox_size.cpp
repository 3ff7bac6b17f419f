/*
 * Publishes the renderer's bounds size once, at start, so scaling the object later leaves the
 * global as it was.
 */
#include "game/bottle/liquid_test/pass_bbox_size.h"

#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Glacimel {

void passBboxSize::Start() {
    auto* renderer = GetComponent<eng::MeshRenderer>();
    eng::Renderer* r = eng::Renderer::Current();
    if (renderer && r) r->SetGlobalVector(Key_BottleBboxSize, eng::Vector4(renderer->bounds().size(), 0.0f));
}

} // namespace Tessary::HyperCasual::Glacimel
