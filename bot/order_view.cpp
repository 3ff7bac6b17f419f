/*
 * Rebuilds the customer's order from the pictures now on the interface. One pass over the images
 * assigns each visible cell picture to the display holding its row, counting candies and
 * collecting syrup colours with their horizontal centres. The display with the most cells wins,
 * and its colours come back from left to right.
 */
#include "bot/order_view.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace glacimel::bot {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

struct Display {
    const eng::Transform* root = nullptr; // the object holding the rows
    int candies = 0;
    std::vector<std::pair<float, eng::Color>> syrups;
};

} // namespace

ShownOrder ReadShownOrder() {
    std::vector<Display> displays;
    for (auto* image : eng::FindObjectsOfType<eng::ui::Image>()) {
        // A cell's picture: the copies a hint fills are "CandyCell(Clone)" and the like;
        // the templates themselves stay hidden.
        const eng::Transform* cell = image->transform()->parent();
        const eng::Transform* row = cell ? cell->parent() : nullptr;
        if (!row || !image->gameObject()->activeInHierarchy()) continue;
        const std::string& name = cell->gameObject()->name();
        const bool candy = StartsWith(name, "CandyCell"), syrup = StartsWith(name, "SyrupCell");
        if (!candy && !syrup) continue;
        // A faded display can still be active in the hierarchy, so its alpha is checked too; a
        // picture under no CanvasGroup counts as visible.
        const auto* group = image->gameObject()->GetComponentInParent<eng::ui::CanvasGroup>();
        if (group && group->effectiveAlpha() < 0.05f) continue;
        // Grouping by the row's parent joins the candy and syrup rows of one order and keeps two
        // displays apart.
        auto it = std::find_if(displays.begin(), displays.end(), [&](const Display& d) { return d.root == row->parent(); });
        if (it == displays.end()) it = displays.insert(displays.end(), Display{row->parent()});
        if (candy) ++it->candies;
        else it->syrups.emplace_back(eng::ui::RectTransform::Of(image->transform())->worldRect().center().x, image->color);
    }
    if (displays.empty()) return {};
    // The card and the hint show the same order when both are up: take the fuller one.
    const Display& d = *std::max_element(displays.begin(), displays.end(), [](const Display& a, const Display& b) {
        // Two candies and three syrups make 5 and beat 2 and 1; on a tie the display found first
        // stays.
        return a.candies + a.syrups.size() < b.candies + b.syrups.size();
    });
    ShownOrder out{.shown = true, .candyKinds = d.candies};
    std::vector<std::pair<float, eng::Color>> syrups = d.syrups;
    // The scan need not follow the layout: centres 300, 100, 200 become 100, 200, 300.
    std::stable_sort(syrups.begin(), syrups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [x, color] : syrups) out.syrups.push_back(color);
    return out;
}

} // namespace glacimel::bot
