#include "gameplay/progress_bar.h"

namespace Tessary::HyperCasual::Gameplay {

void ProgressBar::UpdateVal(float val) {
    // Written as "not at least 0" so that a NaN hides the bar instead of filling it with NaN.
    if (!(val >= 0.0f)) {
        gameObject()->SetActive(false);
        if (_image) _image->SetFillAmount(0.0f);
        return;
    }
    if (_image) _image->SetFillAmount(val);
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
}

} // namespace Tessary::HyperCasual::Gameplay
