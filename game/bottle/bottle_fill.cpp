/*
 * Fills a bottle over time by sending it a rising level and the colour of the band that level
 * falls in.
 */
#include "game/bottle/bottle_fill.h"

#include <algorithm>

#include "game/bottle/bottle_item.h"

namespace Tessary::HyperCasual::Glacimel {

eng::Color BottleFill::ColorAt(float p) const {
    const Set* best = nullptr;
    for (const Set& s : _fill) {
        if (s.ToAmount > 1.0f || s.ToAmount < p) continue;
        // With bands ending at 0.3 and 0.7, p = 0.5 skips the first and picks the second.
        if (!best || s.ToAmount <= best->ToAmount) best = &s;
    }
    return best ? best->Color : eng::Color(0.0f, 0.0f, 0.0f, 0.0f);
}

void BottleFill::Start() {
    if (!_bottle) return;
    _bottle->HideCap();
    for (const Set& s : _fill) _bottle->SetFillLiquidLevel(s.ToAmount, s.Color);
}

void BottleFill::Update() {
    // A _time of zero or less stops here, leaving the bottle as Start set it.
    if (!_bottle || _t >= _time) return;
    _t += eng::Time::deltaTime();
    const float p = _time > 0.0f ? _t / _time : 1.0f;
    _bottle->SetFillLiquidLevel(std::min(p, 1.0f), ColorAt(p));
}

} // namespace Tessary::HyperCasual::Glacimel
