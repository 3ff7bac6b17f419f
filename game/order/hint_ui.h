// HintUI: the order hint on the order card — one cell per ordered candy kind (its icon)
// or per syrup (its colour).
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/ui/graphic.h"
#include "game/order/order_data.h"

namespace Tessary::HyperCasual::Glacimel {

class HintUI : public eng::Behaviour {
public:
    // The picture inside the candy cell template and the one inside the syrup cell
    // template; the templates are their parents, the rows the templates' parents.
    eng::Ref<eng::ui::Image> _candy;
    eng::Ref<eng::ui::Image> _syrup;

    void Setup(const std::vector<CandyOrderData>& candies, const std::vector<SyrupOrderData>& syrups);
};

} // namespace Tessary::HyperCasual::Glacimel
