/*
 * Looks the main camera up once, so a later change of main camera is not followed.
 */
#include "gameplay/camera_detect.h"

namespace Tessary::HyperCasual::Gameplay {

void CameraDetect::Start() { worldCamera = eng::SceneCamera::main(); }

} // namespace Tessary::HyperCasual::Gameplay
