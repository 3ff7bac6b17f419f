// TruckCustomizeScreen: the truck screen. While it is open the truck camera frames the
// food truck and a strip of item cells below it offers shapes, paints (skins) and signs,
// bought and chosen like the customize screen's items. Truck selectors listen to
// OnSkinChanged and reshape or repaint the truck at once.
//
//   CustomizeCameraTag   on the truck's virtual camera: Show takes over (999), Hide gives back (−1)
//   Init                 once at start: the stored choices, defaults where empty; ends closed
//   Open / Close         the camera, the menu buttons, the hint, the settings button and
//                        the level caption
//   Buy, Use             called by the cells
//   AddSkinChanged       truck listeners, told the skin, shape and sign at once
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"
#include "template/screens/customize_ui.h"

namespace Tessary::HyperCasual::Glacimel {
class Flow;
}

namespace Tessary::HyperCasual::Template {

class CustomizeCameraTag : public eng::Behaviour {
public:
    eng::Ref<eng::VirtualCamera> _camera;
    void Show();
    void Hide();
};

class TruckCustomizeScreen : public Panel {
public:
    static constexpr const char* kShape = "truck.shape";
    static constexpr const char* kSkin = "truck.skin";
    static constexpr const char* kSign = "truck.sign";
    static constexpr const char* kDefaultShape = "truck.shape.small";
    static constexpr const char* kDefaultSkin = "truck.skin.blue";
    static constexpr const char* kDefaultSign = "truck.sign.none";

    // Authored.
    eng::Ref<Glacimel::Flow> _flow;           // found when not set
    eng::Ref<CustomizeCameraTag> _camera;     // found when not set
    eng::Ref<eng::GameObject> _hint;          // the intro's hint root when not set
    eng::Ref<eng::GameObject> _settingsButton;
    eng::Ref<CurrencyUI> _currencyUI;
    ShopTab _shape, _skin, _sign;
    eng::Ref<eng::GameObject> _notSelectShape, _notSelectSkin, _notSelectSign;
    eng::Ref<CoinBurst> _rewardEffect;
    eng::Ref<ItemUI> _item;
    std::vector<eng::Ref<ShopBalance>> _balances;

    // Run time.
    std::map<std::string, std::vector<ItemData>> _items;
    std::string _category = "skin";
    std::string _shapeSelected, _skinSelected, _signSelected;
    bool _wasSettingsEffected = false;
    bool _wasHeaderShown = false; // the level caption was showing when the screen opened

    void Init() override;
    void Refresh() override;
    void Open() override;
    void Close() override;
    void ChangeCategory(const std::string& category);
    const ItemData* FindItem(std::string_view id) const;
    void Buy(ItemUI& item);
    void Use(ItemUI& item);
    void _EffectOff();

    int AddSkinChanged(std::function<void(const std::string&)> handler);
    void RemoveSkinChanged(int id);

    std::vector<ItemUI*> Cells() const;

protected:
    void Awake() override;

private:
    void _Filter();
    eng::Event<void(const std::string&)> _onSkinChanged;
};

} // namespace Tessary::HyperCasual::Template
