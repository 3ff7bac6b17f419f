/*
 * Puts the wait in the base class, while each subclass supplies the Apply that writes to the main
 * camera or to the render settings of its own scene.
 */
#include "gameplay/environment_changers.h"

namespace Tessary::HyperCasual::Gameplay {

namespace {

// Index of a uniform pick from n options; n > 0.
size_t Pick(size_t n) { return static_cast<size_t>(eng::Random::Range(0, static_cast<int>(n))); }

} // namespace

void EnvironmentChanger::LateUpdate() {
    if (applied_ || !(eng::SceneManager::GetActiveScene() == gameObject()->scene())) return;
    // An early return inside Apply still counts as applied: without a main camera the colour is
    // not tried again later.
    applied_ = true;
    Apply();
    SetEnabled(false);
}

void ColorSkyChanger::Apply() {
    eng::SceneCamera* camera = eng::SceneCamera::main();
    if (_skyboxes.empty() || !camera) return;
    camera->settings.clearFlags = eng::ClearFlags::Color;
    camera->settings.clearColor = _skyboxes[Pick(_skyboxes.size())];
}

void SkyboxChanger::Apply() {
    if (_skyboxes.empty()) return;
    // The sky belongs to the scene, so it is set even when there is no main camera to switch over.
    eng::RenderSettings::SetSky(gameObject()->scene(), _skyboxes[Pick(_skyboxes.size())]);
    if (eng::SceneCamera* camera = eng::SceneCamera::main()) camera->settings.clearFlags = eng::ClearFlags::Skybox;
}

void FogChanger::Apply() {
    eng::Fog fog;
    fog.enabled = _isOn;
    fog.color = _color;
    fog.mode = _mode;
    fog.startDistance = _range.x;
    fog.endDistance = _range.y;
    fog.density = _density;
    eng::RenderSettings::SetFog(gameObject()->scene(), fog);
}

} // namespace Tessary::HyperCasual::Gameplay
