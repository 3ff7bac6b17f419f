// The ending's reaction sounds, synthesised on first use (a few milliseconds) in the
// game's key: the phone's shutter, the hearts' sparkle and the customer's "blergh".
#pragma once

#include "engine/audio/audio.h"

namespace Tessary::HyperCasual::Glacimel {

struct EndingSounds {
    static eng::AudioClip Shutter();
    static eng::AudioClip Hearts();
    static eng::AudioClip Puke();
};

} // namespace Tessary::HyperCasual::Glacimel
