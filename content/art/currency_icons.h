// The coin and gem pictures ("icon.coins", "icon.gems") that currency rewards name, drawn
// in the counters' colours. Registered once per renderer; nothing without one.
#pragma once

namespace Tessary::Content::Art {

void RegisterCurrencyIcons();

} // namespace Tessary::Content::Art
