// The candy stage's controller. The order composer reads its static upper bound.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class CandySelect : public eng::Behaviour {
public:
    // Upper bound (exclusive) of an order's total candy amount, and the stage's limit.
    static inline int Limit = 35;
};

} // namespace Tessary::HyperCasual::Glacimel
