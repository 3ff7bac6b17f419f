// Camera switches set once by the scene.
//
//   TakeCameraControl  when enabled, makes this object the follow target of a virtual camera
//   EnableCameraDepth  at creation, has the camera on its object publish a depth texture
// (CameraDetect, which hands a canvas the main camera, is in camera_detect.h.)
#pragma once

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Gameplay {

class TakeCameraControl : public eng::Behaviour {
public:
    eng::Ref<eng::VirtualCamera> _virtualCamera;

protected:
    void OnEnable() override;
};

class EnableCameraDepth : public eng::Behaviour {
protected:
    void Awake() override;
};

} // namespace Tessary::HyperCasual::Gameplay
