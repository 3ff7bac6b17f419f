/*
 * Looks up the objects behind a choice list once, then slides, shows, clears and reorders them
 * through the stored references. Find comes first: where a lookup gave nothing, the methods that
 * need that object do nothing, or answer 0 or false. Arrange alone works without it, since it
 * moves only the items it is given.
 */
#include "game/stages/common/choice_panel.h"

#include "game/stages/common/choice_item.h"

namespace Tessary::HyperCasual::Glacimel {

void ChoicePanel::Find(ScrollRectSnap* snap, const eng::GameObject* templateEntry) {
    if (snap) {
        _main = eng::ui::RectTransform::Of(snap->transform());
        if (eng::ui::Canvas* canvas = snap->gameObject()->GetComponentInParent<eng::ui::Canvas>())
            _root = eng::ui::RectTransform::Of(canvas->rootCanvas()->transform());
        if (eng::Transform* p = snap->transform()->parent()) _screen = p->gameObject();
    }
    if (templateEntry) _parent = templateEntry->transform()->parent();
}

float ChoicePanel::Width() const { return _root ? _root->rect().width : 0.0f; }

void ChoicePanel::SetX(float x) {
    if (!_main) return;
    _main->SetAnchoredPosition({x, _main->anchoredPosition().y});
}

void ChoicePanel::ShowScreen(bool show) {
    if (_screen) _screen->SetActive(show);
}

bool ChoicePanel::ScreenActive() const { return _screen && _screen->activeInHierarchy(); }

void ChoicePanel::ClearEntries(const eng::GameObject* templateEntry) {
    if (!_parent) return;
    // Runs from the last child down, so the indices still to visit stay valid if a child leaves
    // the parent.
    for (int i = _parent->childCount() - 1; i >= 0; --i) {
        eng::GameObject* child = _parent->GetChild(i)->gameObject();
        if (child == templateEntry) continue;
        // Out of the list (and its layout) at once, gone at the end of the frame.
        child->SetActive(false);
        eng::Object::Destroy(child);
    }
}

// Sending each item to the end in turn leaves them in the given order behind the children not
// named: T, B, A arranged as [A, B] becomes T, A, B.
void ChoicePanel::Arrange(const std::vector<ChoiceItem*>& order) {
    for (ChoiceItem* item : order)
        if (item) item->transform()->SetAsLastSibling();
}

} // namespace Tessary::HyperCasual::Glacimel
