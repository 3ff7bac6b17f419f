// StageBar: the bar of stage icons shown during a level.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Gameplay {

class StageBar : public eng::Behaviour {};

} // namespace Tessary::HyperCasual::Gameplay
