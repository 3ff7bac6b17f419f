/*
 * Sells truck parts and keeps the chosen shape, skin and sign. After Init has loaded the choices,
 * the work runs in a loop: _Filter regroups the item records and fills the grid, a cell calls Buy
 * or Use, and both end in _Filter again so the cells show the new state. Open notes whether the
 * settings button and the level caption were showing, and Close brings them back from those notes.
 * A new choice goes to the field, then to the store, then to the listeners.
 */
#include "template/screens/truck_customize_screen.h"

#include "engine/core/prefab.h"
#include "game/data/customer_names.h"
#include "game/flow.h"
#include "game/intro/intro.h"
#include "game/order_manager.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"
#include "template/screens/shop_items.h"
#include "template/ui/coin_burst.h"
#include "template/ui/item_ui.h"
#include "template/ui/shop_balance.h"

namespace Tessary::HyperCasual::Template {

namespace {

// The names must equal the middle part of the item ids: _Filter uses the same string to mark the
// tab and to look up _items.
constexpr TabBinding<TruckCustomizeScreen> kTabs[] = {
    {"shape", &TruckCustomizeScreen::_shape, &TruckCustomizeScreen::_notSelectShape},
    {"skin", &TruckCustomizeScreen::_skin, &TruckCustomizeScreen::_notSelectSkin},
    {"sign", &TruckCustomizeScreen::_sign, &TruckCustomizeScreen::_notSelectSign},
};

// A truck id's own category ("truck.skin.blue" → "skin"); empty for anything else.
std::string TruckCategory(std::string_view id) {
    // "truck.sign.none" has three parts and gives "sign"; "truck.sign" has two and gives an empty
    // string, so Refresh leaves it out.
    const std::vector<std::string> parts = IdParts(id);
    return parts.size() >= 3 && parts[0] == "truck" ? parts[1] : std::string();
}

} // namespace

void CustomizeCameraTag::Show() {
    if (_camera) _camera->SetPriority(999);
}

void CustomizeCameraTag::Hide() {
    if (_camera) _camera->SetPriority(-1);
}

void TruckCustomizeScreen::Awake() {
    // Buy starts and cancels this timer by name, so the name has to be bound first. The handle is
    // tested when the timer fires, not when it is set.
    eng::Ref<TruckCustomizeScreen> self(this);
    BindInvoke("_EffectOff", [self] {
        if (self) self->_EffectOff();
    });
}

void TruckCustomizeScreen::Init() {
    if (!_flow) _flow = eng::FindObjectOfType<Glacimel::Flow>();
    _items.clear();
    struct Choice {
        const char* category;
        const char* fallback;
        // A pointer to member lets one loop body fill three different fields.
        std::string TruckCustomizeScreen::*selected;
    };
    for (const Choice& c : {Choice{kShape, kDefaultShape, &TruckCustomizeScreen::_shapeSelected},
                            Choice{kSkin, kDefaultSkin, &TruckCustomizeScreen::_skinSelected},
                            Choice{kSign, kDefaultSign, &TruckCustomizeScreen::_signSelected}}) {
        this->*c.selected = Items::GetSelected(c.category, "");
        if ((this->*c.selected).empty()) {
            Items::SetSelected(c.category, c.fallback);
            // Read back instead of assigned, so the field holds what the store returns.
            this->*c.selected = Items::GetSelected(c.category, "");
        }
    }
    Close();
}

void TruckCustomizeScreen::Refresh() {
    // _Filter comes through here on each tab change, purchase and choice; without the clear the
    // lists would grow by a full copy each time.
    _items.clear();
    for (const ItemData& item : DataFiles::Items()) {
        const std::string category = TruckCategory(item.Id);
        if (!category.empty()) _items[category].push_back(item);
    }
}

void TruckCustomizeScreen::Open() {
    // A second pass would find the settings button and caption already hidden, note them as not
    // showing, and Close would then leave them off.
    if (IsOpen()) return;
    if (!_camera) _camera = eng::FindObjectOfType<CustomizeCameraTag>();
    if (!_hint)
        if (auto* intro = eng::FindObjectOfType<Glacimel::Intro>()) _hint = intro->GetHintRoot();
    if (_camera) _camera->Show();
    ShowIf(_hint, false);
    if (_flow) _flow->HideAll();
    _wasSettingsEffected = _settingsButton && _settingsButton->activeSelf();
    if (_wasSettingsEffected) _settingsButton->SetActive(false);
    // The level caption would stand over the truck the camera frames.
    _wasHeaderShown = _flow && _flow->_headerObj && _flow->_headerObj->activeSelf();
    if (_wasHeaderShown) _flow->_headerObj->SetActive(false);
    gameObject()->SetActive(true);
    AudioEffects::PlayButtonPress();
    Haptics::LightImpact();
    _EffectOff();
    for (auto& b : _balances)
        if (b) b->Show();
    // The screen starts on the skins, whichever tab was last in use.
    _category = "skin";
    _Filter();
}

void TruckCustomizeScreen::Close() {
    if (!IsOpen()) return;
    AudioEffects::PlayButtonPress();
    Haptics::LightImpact();
    gameObject()->SetActive(false);
    if (_camera) _camera->Hide();
    if (_hint) {
        // The hint returns when an order is chosen and its lower-cased name lacks "gift":
        // "GiftBox" keeps it hidden, and so does having no order.
        const std::string name = Glacimel::OrderManager::Prefab ? Glacimel::ToLower(Glacimel::OrderManager::Prefab.name()) : "";
        _hint->SetActive(!name.empty() && name.find("gift") == std::string::npos);
    }
    if (_flow) _flow->ShowAll();
    if (_wasSettingsEffected) {
        ShowIf(_settingsButton, true);
        _wasSettingsEffected = false;
    }
    if (_wasHeaderShown && _flow && _flow->_headerObj) _flow->_headerObj->SetActive(true);
    _wasHeaderShown = false;
}

void TruckCustomizeScreen::ChangeCategory(const std::string& category) {
    // Tapping the current tab makes no sound but still refills the grid.
    if (category != _category) AudioEffects::PlayButtonPress();
    _category = category;
    _Filter();
}

const ItemData* TruckCustomizeScreen::FindItem(std::string_view id) const { return ShopFindItem(id); }

std::vector<ItemUI*> TruckCustomizeScreen::Cells() const { return GridCells(_item.get()); }

void TruckCustomizeScreen::_Filter() {
    Refresh();
    // The sign tab keeps its own sorting order.
    MarkTabs(*this, kTabs, _category, &TruckCustomizeScreen::_sign);
    auto list = _items.find(_category);
    // Refresh creates a key only for a category that has items, so a missing key means an empty
    // tab and old cells must go.
    if (list == _items.end()) {
        ClearGrid(_item.get());
        return;
    }
    FillGrid(_item.get(), list->second,
             [this](ItemUI& cell, const ItemData& item) {
                 cell.Setup(item, this);
                 // "No sign" leads the strip, whatever it costs.
                 if (item.Id.find("none") != std::string::npos) cell.transform()->SetAsFirstSibling();
                 // The ids carry their category, so comparing with all three choices works on
                 // whichever tab is showing.
                 if (item.Id == _shapeSelected || item.Id == _signSelected || item.Id == _skinSelected) cell.Selected();
             },
             TruckFillers(static_cast<int>(list->second.size())));
}

void TruckCustomizeScreen::Buy(ItemUI& item) {
    const ItemData* data = FindItem(item.Id);
    if (!data || !CanAfford(*data, true)) return;
    CompletePurchase(*data, "Truck", {_currencyUI.get(), &_balances, _flow.get(), _rewardEffect.get(), &item});
    // Restarts the countdown: with purchases at 0 s and 3 s the effect goes off at 7 s, where the
    // first timer would have cut the second burst at 4 s.
    CancelInvoke("_EffectOff");
    Invoke("_EffectOff", 4.0f);
    _Filter();
}

void TruckCustomizeScreen::Use(ItemUI& item) {
    const ItemData* data = FindItem(item.Id);
    if (!data) return;
    // The id's own category part decides, so an id naming two categories ("truck.sign.skinny")
    // lands in one.
    const std::string category = TruckCategory(data->Id);
    const std::string id = data->Id;
    if (category == "skin") {
        _skinSelected = id;
        Items::SetSelected(kSkin, id);
    } else if (category == "shape") {
        _shapeSelected = id;
        Items::SetSelected(kShape, id);
    } else if (category == "sign") {
        _signSelected = id;
        Items::SetSelected(kSign, id);
    } else {
        // An id of another category changes nothing: no store, no listener call, no sound.
        return;
    }
    // Runs after the field and the store are set, so a listener that reads either finds the new
    // choice.
    _onSkinChanged.Invoke(id);
    AudioEffects::PlayClaim();
    Haptics::Selection();
    _Filter();
}

void TruckCustomizeScreen::_EffectOff() {
    if (_rewardEffect) _rewardEffect->gameObject()->SetActive(false);
}

int TruckCustomizeScreen::AddSkinChanged(std::function<void(const std::string&)> handler) {
    if (!handler) return 0;
    // A late listener is brought up to date here and needs no first read of its own. Before Init
    // the three strings are still empty, and it would receive them so.
    handler(_skinSelected);
    handler(_shapeSelected);
    handler(_signSelected);
    return _onSkinChanged.Add(std::move(handler));
}

void TruckCustomizeScreen::RemoveSkinChanged(int id) { _onSkinChanged.Remove(id); }

} // namespace Tessary::HyperCasual::Template
