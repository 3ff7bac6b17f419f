// CameraDetect: gives an interface canvas the scene's main camera once the scene starts.
#pragma once

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Gameplay {

class CameraDetect : public eng::Behaviour {
public:
    // The camera the canvas on this object works with: the main camera, taken at start.
    // Our canvases draw as screen overlays, so it is recorded for the components that
    // place interface elements over the 3D scene.
    eng::Ref<eng::SceneCamera> worldCamera;

protected:
    void Start() override;
};

} // namespace Tessary::HyperCasual::Gameplay
