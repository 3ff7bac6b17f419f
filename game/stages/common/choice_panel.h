// ChoicePanel: the sliding panel of a stage's choice list, found from the list's snapper
// when the stage is created — the panel (the snapper's own rectangle), the slide distance
// (the width of its canvas's root rectangle), the stage's screen (the panel's parent
// object) and the entries' parent (the template entry's parent).
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "gameplay/scroll_rect_snap.h"

namespace Tessary::HyperCasual::Glacimel {

class ChoiceItem;

struct ChoicePanel {
    eng::Ref<eng::ui::RectTransform> _main;
    eng::Ref<eng::ui::RectTransform> _root;
    eng::Ref<eng::GameObject> _screen;
    eng::Ref<eng::Transform> _parent;

    void Find(ScrollRectSnap* snap, const eng::GameObject* templateEntry);
    // The slide distance; 0 without a root.
    float Width() const;
    // Anchored x of the panel, keeping its y.
    void SetX(float x);
    void ShowScreen(bool show);
    bool ScreenActive() const;
    // Destroys every entry under the parent except the template.
    void ClearEntries(const eng::GameObject* templateEntry);
    // Moves the entries to the end of the parent's children in this order.
    void Arrange(const std::vector<ChoiceItem*>& order);
};

} // namespace Tessary::HyperCasual::Glacimel
