// The store-rating prompt: asked once per installation through the publisher SDK, with
// an optional pre-prompt screen first.
//
// Index
//   RateUsHelper      RateUsPopup, RateUsPopupShow (once per installation), RateUsButtonClick
//   PreRateUsHelper   the pre-prompt screen's close action
//
// "Once" is kept by the key RATE_US_POPUP_SHOWN of the key-value store, which survives
// restarts. Main thread only.
#pragma once

#include <string>

#include "engine/core/core.h"

namespace Tessary::HyperCasual {

class RateUsHelper {
public:
    // Set to 1 once the rating pop-up has been shown.
    static inline const std::string RATE_US_POPUP_SHOWN = "RATE_US_POPUP_SHOWN";
    // The pre-prompt screen's prefab.
    static inline const std::string kPreRateUsPrefab = "Prefabs/PreRateUsCanvas";

    // With shouldShowPreRateUs, opens the pre-prompt screen (whose close asks for the
    // rating); otherwise RateUsPopupShow. Without the screen's prefab it asks at once.
    static void RateUsPopup(bool shouldShowPreRateUs);
    // Shows the SDK's rating pop-up unless it was shown before on this installation.
    static void RateUsPopupShow();
    // The "rate us" button: the SDK's store action, every time.
    static void RateUsButtonClick();
};

// On the root of the pre-prompt screen.
class PreRateUsHelper : public eng::Behaviour {
public:
    // Asks for the rating pop-up, then destroys the screen.
    void ClosePreRateUsPopup();

    // Registers a plain pre-prompt screen as the prefab "Prefabs/PreRateUsCanvas": a
    // dimmed canvas with a panel, a question and a button that closes it.
    static void RegisterDefaultPrefab();
};

} // namespace Tessary::HyperCasual
