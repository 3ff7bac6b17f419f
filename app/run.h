// The run loop: steps the engine frame by frame on the chosen backend until the game quits.
#pragma once

#include "app/options.h"

namespace glacimel {

// Runs a whole game session; answers the process exit status.
int Run(const Options& options);

} // namespace glacimel
