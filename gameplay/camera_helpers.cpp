/*
 * Writes one camera setting per component and does nothing when the camera is missing.
 */
#include "gameplay/camera_helpers.h"

namespace Tessary::HyperCasual::Gameplay {

// Runs on every enable, so the latest one enabled wins; disabling does not clear the target.
void TakeCameraControl::OnEnable() {
    if (_virtualCamera) _virtualCamera->follow = transform();
}

void EnableCameraDepth::Awake() {
    if (auto* camera = GetComponent<eng::SceneCamera>()) camera->settings.depthTexture = true;
}

} // namespace Tessary::HyperCasual::Gameplay
