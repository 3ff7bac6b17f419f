/*
 * Shows an order as two rows of cells, one for candies and one for syrups. Setup hands each
 * authored image to FillRow, which takes the image's parent as the cell template, empties the row
 * and adds one copy per entry. Each call rebuilds both rows, so Setup can be run again whenever
 * the order changes.
 */
#include "game/order/hint_ui.h"

#include "engine/ui/text.h"
#include "gameplay/icons.h"
#include "template/data/data_files.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

// Clears the row of everything but the template.
void ClearRow(eng::GameObject* templ) {
    eng::Transform* row = templ->transform()->parent();
    if (!row) return;
    // Loops over a copy of the child list, so destroying children cannot disturb the iteration.
    for (eng::Transform* child : std::vector<eng::Transform*>(row->children()))
        if (child != templ->transform()) eng::Object::Destroy(child->gameObject());
}

// The copy's image in the same place as `image` inside the template.
eng::ui::Image* MatchingImage(eng::GameObject* copy, eng::ui::Image* image, eng::GameObject* templ) {
    if (image->gameObject() == templ) return copy->GetComponent<eng::ui::Image>();
    // The first image with the same name wins, so the picture's name should be unique among the
    // images in its cell.
    for (auto* candidate : copy->GetComponentsInChildren<eng::ui::Image>(true))
        if (candidate->gameObject()->name() == image->gameObject()->name()) return candidate;
    return nullptr;
}

// The template is filled before each copy is made, then the copy's own image is filled as well.
// For two entries: fill with 0, copy, fill with 1, copy, then hide the template. A count of zero
// leaves just the hidden template.
template <class Fill>
void FillRow(eng::ui::Image* image, size_t count, Fill fill) {
    eng::GameObject* templ = image->transform()->parent()->gameObject();
    ClearRow(templ);
    templ->SetActive(true);
    for (size_t i = 0; i < count; ++i) {
        fill(*image, i);
        if (eng::GameObject* copy = eng::Instantiate(templ, templ->transform()->parent())) {
            if (auto* img = MatchingImage(copy, image, templ)) fill(*img, i);
        }
    }
    templ->SetActive(false);
}

} // namespace

void HintUI::Setup(const std::vector<CandyOrderData>& candies, const std::vector<SyrupOrderData>& syrups) {
    // FillRow uses the image's parent unchecked, so both are tested first; if either is missing,
    // neither row is touched.
    if (!_candy || !_syrup || !_candy->transform()->parent() || !_syrup->transform()->parent()) return;
    FillRow(_candy.get(), candies.size(), [&](eng::ui::Image& img, size_t i) {
        img.sprite = Gameplay::Icons::Get(candies[i].Candy.Icon);
    });
    FillRow(_syrup.get(), syrups.size(), [&](eng::ui::Image& img, size_t i) {
        img.color = syrups[i].Syrup.Color;
        // A "Name" caption in the cell, where the cell has one, names the syrup.
        eng::Transform* cell = img.transform()->parent();
        if (eng::Transform* label = cell ? cell->Find("Name") : nullptr) {
            if (auto* text = label->gameObject()->GetComponent<eng::ui::Text>()) {
                const auto* item = Template::DataFiles::FindItem(syrups[i].Syrup.Id);
                text->SetText(item ? item->Name : syrups[i].Syrup.Id);
            }
        }
    });
}

} // namespace Tessary::HyperCasual::Glacimel
