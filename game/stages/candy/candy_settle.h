// CandySettle: a counted candy that is still falling when the candy stage ends. It keeps
// its body until it comes to rest (or a short time has passed), then loses body, collider
// and trail like the candies that were already lying still; taken at once, it would hang
// in mid-air inside the bottle through the syrup stage.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class CandySettle : public eng::Behaviour {
public:
    float _maxSeconds = 2.0f; // lets go by then whatever it does

    // Below this speed (m/s) a candy counts as lying still.
    static constexpr float kRestSpeed = 0.05f;
    // Takes the candy's body (or the first among its parents), collider and first trail.
    static void Still(eng::GameObject* candy);
    // Whether the candy's own body still moves faster than kRestSpeed.
    static bool Moving(const eng::GameObject* candy);

protected:
    void FixedUpdate() override;

private:
    float _t = 0.0f;
};

} // namespace Tessary::HyperCasual::Glacimel
