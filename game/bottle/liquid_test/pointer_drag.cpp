/*
 * Tracks a press that began on a collider and converts between pointer and world positions at a
 * view depth. The collider is tested only on the press frame, so a drag goes on when the pointer
 * slides off it.
 */
#include "game/bottle/liquid_test/pointer_drag.h"

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Glacimel {

using eng::Vector3;

bool PointerDrag::Update(const eng::Collider* collider) {
    began_ = false;
    if (eng::Input::GetMouseButtonDown(0)) {
        // Cleared first, so a press without a collider or camera starts no drag.
        dragging_ = false;
        eng::SceneCamera* cam = eng::SceneCamera::main();
        if (collider && cam) {
            Vector3 origin{0.0f}, direction{0.0f};
            cam->ScreenPointToRay(eng::Input::mousePosition(), origin, direction);
            eng::RaycastHit hit;
            dragging_ = collider->Raycast(origin, direction, hit);
        }
        began_ = dragging_;
    } else if (!eng::Input::GetMouseButton(0)) {
        dragging_ = false;
    }
    return dragging_;
}

Vector3 PointerDrag::PointerWorldPoint(float depth, Vector3 fallback) {
    eng::SceneCamera* cam = eng::SceneCamera::main();
    if (!cam) return fallback;
    Vector3 origin{0.0f}, direction{0.0f};
    cam->ScreenPointToRay(eng::Input::mousePosition(), origin, direction);
    const Vector3 eye = cam->transform()->position();
    const float along = glm::dot(direction, cam->transform()->forward());
    if (along <= 1e-5f) return fallback;
    // Depth is measured along the camera's forward axis, not along the ray: with depth 10 and
    // along 0.8, the point is the eye plus 12.5 times direction.
    return eye + direction * (depth / along);
}

float PointerDrag::ScreenDepth(Vector3 world) {
    eng::SceneCamera* cam = eng::SceneCamera::main();
    return cam ? cam->WorldToScreenPoint(world).z : 0.0f;
}

} // namespace Tessary::HyperCasual::Glacimel
