// CoinBurst: a purchase answered on screen — coins spring out of the bought cell, arc
// down and fade, over about a second. It plays each time its object is enabled; the coins
// are made once (copies of the template) and reused.
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Tessary::HyperCasual::Template {

class CoinBurst : public eng::Behaviour {
public:
    static constexpr int kCoins = 14;
    static constexpr float kSeconds = 1.0f;

    eng::Ref<eng::GameObject> _coin; // the template (inactive), under this object

    // Moves the burst's centre over a rectangle (the cell bought) and plays it again.
    void PlayAt(const eng::ui::RectTransform* over);
    bool Playing() const { return t_ >= 0.0f && t_ < kSeconds; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct Coin {
        eng::Ref<eng::GameObject> go;
        eng::Ref<eng::ui::Graphic> face; // faded out at the end
        eng::Vector2 velocity{0.0f};
    };
    void Restart();
    std::vector<Coin> coins_;
    float t_ = -1.0f;
};

} // namespace Tessary::HyperCasual::Template
