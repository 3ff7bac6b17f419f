#include "game/stages/candy/candy_color.h"

#include <algorithm>

namespace Tessary::HyperCasual::Glacimel {

void CandyColor::Awake() {
    if (_options.empty()) return;
    int index = _selectedMaterial;
    if (index < 0) index = eng::Random::Range(0, static_cast<int>(_options.size()));
    index = std::min(index, static_cast<int>(_options.size()) - 1);
    applied_ = index;
    const OptionData& o = _options[static_cast<size_t>(index)];
    if (_trail) {
        // The streak keeps the candy's hue, lighter, fading out behind it.
        const eng::Color c = eng::Color::Lerp(o.ColorA, eng::Color::White(), 0.15f);
        _trail->startColor = eng::Color(c.r, c.g, c.b, _trail->startColor.a);
        _trail->endColor = eng::Color(c.r, c.g, c.b, 0.0f);
    }
    if (!_renderer) return;
    eng::PropertySet values;
    values.SetColor(Key_FresnelColor, o.FresnelColor);
    values.SetColor(Key_ColorA, o.ColorA);
    values.SetColor(Key_ColorB, o.ColorB);
    values.SetFloat(Key_UseColor, o.UseColor ? 1.0f : 0.0f);
    // Renderers here hold one block for all their slots; candy meshes have the one slot
    // _materialIndex names.
    _renderer->SetPropertyBlock(values);
}

} // namespace Tessary::HyperCasual::Glacimel
