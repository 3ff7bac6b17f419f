// CameraManager: switches the level scene between its menu and game virtual cameras.
#pragma once

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Template {

class CameraManager : public eng::Behaviour {
public:
    // The one live manager; a second one disables itself at once and is destroyed
    // at the end of the frame.
    static inline eng::Ref<CameraManager> _instance;

    // Authored: the menu camera and the game camera.
    eng::Ref<eng::VirtualCamera> _menu;
    eng::Ref<eng::VirtualCamera> _game;

    // Menu camera priority 1, game camera 0. Nothing without an instance.
    static void ToMenu();
    // Menu camera priority 0, game camera 1. Nothing without an instance.
    static void ToGame();

protected:
    void Awake() override;

private:
    void Set(int menu, int game);
};

} // namespace Tessary::HyperCasual::Template
