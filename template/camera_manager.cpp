#include "template/camera_manager.h"

namespace Tessary::HyperCasual::Template {

void CameraManager::Awake() {
    if (_instance && _instance.get() != this) {
        // Disabled now, gone at the end of the frame: freeing a component inside its own
        // Awake would pull it from under the engine's activation of it.
        SetEnabled(false);
        eng::Object::Destroy(this);
        return;
    }
    _instance = this;
}

void CameraManager::Set(int menu, int game) {
    if (_menu) _menu->SetPriority(menu);
    if (_game) _game->SetPriority(game);
}

void CameraManager::ToMenu() {
    if (_instance) _instance->Set(1, 0);
}

void CameraManager::ToGame() {
    if (_instance) _instance->Set(0, 1);
}

} // namespace Tessary::HyperCasual::Template
