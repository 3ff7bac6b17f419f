// CandyColor: on candy templates; gives each candy instance one of several colour sets
// (fresnel rim, two-tone body) through a property block on one material slot, and tints
// the candy's trail, when it has one, with the body's colour.
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/particles/trail_renderer.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Glacimel {

class CandyColor : public eng::Behaviour {
public:
    struct OptionData {
        eng::Color FresnelColor = eng::Color::White();
        eng::Color ColorA = eng::Color::White();
        eng::Color ColorB = eng::Color::White();
        bool UseColor = true;
    };

    static inline const int Key_FresnelColor = eng::PropertyToID("_FresnelColor");
    static inline const int Key_ColorA = eng::PropertyToID("_color1");
    static inline const int Key_ColorB = eng::PropertyToID("_color2");
    static inline const int Key_UseColor = eng::PropertyToID("_USECOLOR_ON");

    eng::Ref<eng::MeshRenderer> _renderer;
    int _materialIndex = 0;      // the material slot to colour
    int _selectedMaterial = -1;  // −1: a random option
    std::vector<OptionData> _options;
    eng::Ref<eng::TrailRenderer> _trail; // optional

    // The option applied at creation (−1 before, or without options).
    int applied() const { return applied_; }

protected:
    void Awake() override;

private:
    int applied_ = -1;
};

} // namespace Tessary::HyperCasual::Glacimel
