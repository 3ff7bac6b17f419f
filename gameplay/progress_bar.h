// ProgressBar: the current stage's progress as a fill image. A negative value hides the
// bar and empties it; any other value shows it filled to that share.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/graphic.h"

namespace Tessary::HyperCasual::Gameplay {

class ProgressBar : public eng::Behaviour {
public:
    // Authored: the fill image (a Filled image; its fill is clamped to 0..1).
    eng::Ref<eng::ui::Image> _image;

    // val < 0 (or not a number): hide the bar's object and empty the fill. Otherwise
    // fill to val and show the object when hidden.
    void UpdateVal(float val);
};

} // namespace Tessary::HyperCasual::Gameplay
