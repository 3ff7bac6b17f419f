// Environment changers: each sits in a level scene, waits until that scene has become the
// active scene (it is loaded additively and made active afterwards), applies its setting
// once and disables itself. A scene that never becomes active never gets the setting.
//
//   ColorSkyChanger  the main camera clears to one of its colours, chosen at random
//   SkyboxChanger    the scene's sky becomes one of its materials, chosen at random, and
//                    the main camera clears to the sky
//   FogChanger       the scene's fog: on or off, colour, mode and distances
// An empty list of options changes nothing (the changer still finishes).
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Gameplay {

// The waiting shared by the changers: Apply runs once, in the first LateUpdate in which
// the object's own scene is the active one. LateUpdate, so a scene made active by a
// routine (after Update) is drawn with its setting in that same frame.
class EnvironmentChanger : public eng::Behaviour {
public:
    bool applied() const { return applied_; }

protected:
    virtual void Apply() = 0;
    void LateUpdate() override;

private:
    bool applied_ = false;
};

class ColorSkyChanger : public EnvironmentChanger {
public:
    std::vector<eng::Color> _skyboxes;

protected:
    void Apply() override;
};

class SkyboxChanger : public EnvironmentChanger {
public:
    std::vector<eng::MaterialHandle> _skyboxes;

protected:
    void Apply() override;
};

class FogChanger : public EnvironmentChanger {
public:
    bool _isOn = true;
    eng::Color _color = eng::Color::White();
    eng::FogMode _mode = eng::FogMode::Linear;
    eng::Vector2 _range{0.0f, 1.0f}; // start and end distance
    // The exponential modes' density (the range serves the linear mode).
    float _density = 0.01f;

protected:
    void Apply() override;
};

} // namespace Tessary::HyperCasual::Gameplay
