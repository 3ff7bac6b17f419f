// ItemUI: one cell of an item grid, shared by the customize screen, the truck screen and
// the gallery. It shows the item's picture, its price in a pill with the currency's icon
// (or its name once owned) and one state badge: owned (a tick), locked (a padlock), a
// video offer (a play triangle), worn (an aqua ring) or a coming-soon placeholder.
//
//   Setup        fill the cell for an item of a shop; the owning shop is kept (one at a time)
//   Select       the cell's button: a video offer plays the video; else buy if needed, then use
//   QuickSetup   the gallery's tile: an id and a picture, owned or locked, no price
//   SSOverride   show a picture (a texture the tile does not own) in place of the icons
#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "template/data/records.h"

namespace Tessary::HyperCasual::Template {

class CustomizeUI;
class TruckCustomizeScreen;

class ItemUI : public eng::Behaviour {
public:
    // Authored. _selected, _rv, _ss, _name and the currency icons may be missing.
    eng::Ref<eng::GameObject> _owned, _locked, _selected, _soon, _rv;
    eng::Ref<eng::ui::Text> _amount; // the price; its parent is the price pill
    eng::Ref<eng::GameObject> _coinIcon, _gemIcon; // inside the price pill
    eng::Ref<eng::ui::Text> _name;   // shown where the price pill is, while the pill is hidden
    eng::Ref<eng::ui::Image> _icon;
    eng::Ref<eng::ui::Image> _syrupIcon; // a white drop tinted with the syrup's colour
    eng::Ref<eng::ui::RawImage> _ss;

    // Run time: the owning screen (at most one is set) and the id shown.
    eng::Ref<CustomizeUI> _customizeUI;
    eng::Ref<TruckCustomizeScreen> _truckCustomizeScreen;
    std::string Id;

    void Setup(const ItemData& item, CustomizeUI* customizeUI);
    void Setup(const ItemData& item, TruckCustomizeScreen* truckCustomizeScreen);
    void Select();
    void Soon();
    void Selected();
    void QuickSetup(const std::string& id, const eng::ui::Sprite& icon);
    void SSOverride(eng::TextureHandle texture);
    void ClearStuff();
    // The rewarded video's result: a watched video grants the item ("General") and uses it.
    void _RvOK(bool watched);

    static constexpr const char* kVideoLocation = "MenuItemUnlock";

private:
    void _Prepare(const ItemData& item);
    const ItemData* OwnerRecord() const;
    void ShowPriceBox(bool show);
};

// Shows or hides an optional object.
inline void ShowIf(const eng::Ref<eng::GameObject>& go, bool show) {
    if (go) go->SetActive(show);
}

} // namespace Tessary::HyperCasual::Template
