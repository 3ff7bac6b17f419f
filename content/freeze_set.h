// The freeze stage's scene parts: the choice screen with its two badged buttons, the
// freezer (a cabinet whose door and a lifting anchor are driven by two timelines
// signalling FreezeEvents), the clock, the cold mist and hum, the nitrogen set (turntable,
// nozzle with its IcePainter, spray and hiss), the hints, and a stand-in bottle the
// stages use while no bottle object has been chosen. The Freeze controller goes on the
// stage sequencer's object.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {
class Freeze;
}

namespace Tessary::Content {

// Where the bottle stands while it is frozen and squeezed (base of the bottle).
inline const eng::Vector3 kBottleSpot{0.0f, 0.0f, 0.0f};

HyperCasual::Glacimel::Freeze* BuildFreezeSet(eng::GameObject* sequencer);

} // namespace Tessary::Content
