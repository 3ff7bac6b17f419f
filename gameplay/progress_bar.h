// ProgressBar: the stage progress bar. UpdateVal(-1) resets and hides it.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Gameplay {

class ProgressBar : public eng::Behaviour {
public:
    virtual void UpdateVal(float value) { value_ = value; }
    float value() const { return value_; }

private:
    float value_ = -1.0f;
};

} // namespace Tessary::HyperCasual::Gameplay
