/*
 * Turns an item record and the owned count into a picture, a price or name, and a badge, then acts
 * on clicks. Setup binds the cell to one screen and _Prepare fills it. Select reads the badges'
 * active state back to decide what a click does, so they are working state as well as decoration.
 * A purchase goes through the bound screen, while a watched video grants the item here and
 * re-enters Select.
 */
#include "template/ui/item_ui.h"

#include "game/data/data.h"
#include "gameplay/icons.h"
#include "services/ads/zelto_manager.h"
#include "template/save/save_data.h"
#include "template/screens/customize_ui.h"
#include "template/screens/shop_items.h"
#include "template/screens/truck_customize_screen.h"

namespace Tessary::HyperCasual::Template {

namespace {

// A missing badge counts as hidden. activeSelf ignores the parents, so the answer holds even while
// the screen around the cell is hidden.
bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }

void ShowGraphic(eng::ui::Graphic* g, bool show) {
    if (g) g->gameObject()->SetActive(show);
}

} // namespace

void ItemUI::Setup(const ItemData& item, CustomizeUI* customizeUI) {
    _customizeUI = customizeUI;
    // Clearing the other screen keeps a single owner when a cell changes hands. Both fields must
    // be set before _Prepare, which looks up the item through them.
    _truckCustomizeScreen = nullptr;
    _Prepare(item);
}

void ItemUI::Setup(const ItemData& item, TruckCustomizeScreen* truckCustomizeScreen) {
    _truckCustomizeScreen = truckCustomizeScreen;
    _customizeUI = nullptr;
    _Prepare(item);
}

const ItemData* ItemUI::OwnerRecord() const {
    if (_customizeUI) return _customizeUI->FindItem(Id);
    if (_truckCustomizeScreen) return _truckCustomizeScreen->FindItem(Id);
    // Reached when no screen is bound. The caller checks the result for null.
    return ShopFindItem(Id);
}

void ItemUI::ShowPriceBox(bool show) {
    // Toggles the parent of the price text, so the currency icon in the pill goes with it. The
    // name is set to the opposite, so the two do not overlap.
    if (_amount && _amount->transform()->parent()) _amount->transform()->parent()->gameObject()->SetActive(show);
    if (_name) _name->gameObject()->SetActive(!show);
}

void ItemUI::_Prepare(const ItemData& item) {
    Id = item.Id;
    // All three pictures start hidden, so a reused cell does not keep its old one. A syrup id with
    // no syrup record then shows no picture.
    ShowGraphic(_syrupIcon.get(), false);
    ShowGraphic(_ss.get(), false);
    ShowGraphic(_icon.get(), false);

    if (Id.find("syrup") != std::string::npos) {
        if (const auto* syrup = Glacimel::Data::FindSyrup(Id); syrup && _syrupIcon) {
            _syrupIcon->color = syrup->Color;
            ShowGraphic(_syrupIcon.get(), true);
        }
    } else if (_icon) {
        _icon->sprite = Gameplay::Icons::Get(item.Icon);
        _icon->preserveAspect = true;
        ShowGraphic(_icon.get(), true);
    }

    const bool owned = Items::GetItems(Id) > 0;
    // Ownership wins over any lock, so the record is looked up only for an unowned item. The lock
    // is decided by the owner's record, not by the item passed in.
    const ItemData* record = owned ? nullptr : OwnerRecord();
    const bool rewardLocked = !owned && record && record->Type == RewardType::Unlock;

    if (!rewardLocked && _amount) _amount->SetText(std::to_string(item.Price));
    if (_coinIcon) _coinIcon->SetActive(item.Type != RewardType::Gems);
    if (_gemIcon) _gemIcon->SetActive(item.Type == RewardType::Gems);
    if (_name) _name->SetText(item.Name);
    // The price shows only for an unowned item that is not reward-locked and costs more than zero.
    // An unowned item priced 0 shows its name instead.
    ShowPriceBox(!(owned || rewardLocked || item.Price <= 0));

    ShowIf(_owned, false);
    ShowIf(_locked, false);
    ShowIf(_selected, false);
    ShowIf(_rv, false);
    if (rewardLocked) {
        // A reward-locked item gets either the video offer or the padlock, not both. Each fill
        // that shows the offer reports one impression.
        if (_rv && VideoUnlockable(*record)) {
            _rv->SetActive(true);
            if (_name) _name->gameObject()->SetActive(false); // the offer takes the name's place
            if (auto* ads = ZeltoManager::Instance()) ads->RvImpressionEvent(kVideoLocation);
        } else {
            ShowIf(_locked, true);
        }
    } else if (owned) {
        ShowIf(_owned, true);
    }
    // Filling the cell clears this badge and the selected one, so Soon and Selected have to be
    // called after Setup.
    ShowIf(_soon, false);

    // Stencil pictures sit a little lower in their card.
    if (Id.find("stencil") != std::string::npos && _icon) {
        eng::Transform* t = _icon->transform();
        t->SetLocalPosition(t->localPosition() + eng::Vector3(0.0f, -15.0f, 0.0f));
    }
}

void ItemUI::Select() {
    // Tested first, because an offer stands in for the padlock and must start the video instead of
    // a purchase.
    if (Shown(_rv)) {
        eng::Debug::Log("#### ItemUI:: Ad ShowRewardVideo location: Select");
        // The result comes back through a callback, so the cell is held by a Ref and tested before
        // use.
        eng::Ref<ItemUI> self(this);
        if (auto* ads = ZeltoManager::Instance())
            ads->ShowRewardVideo(kVideoLocation, [self](bool watched) {
                if (self) self->_RvOK(watched);
            });
        return;
    }
    if (Shown(_soon)) return;
    if (_customizeUI) {
        if (Shown(_locked)) return;
        eng::Ref<CustomizeUI> shop = _customizeUI;
        // An item already owned skips Buy. The count is read again afterwards, so a purchase that
        // did not go through leaves it at zero and Use is not called.
        if (Items::GetItems(Id) <= 0) shop->Buy(*this);
        // Buying rebuilds the grid, which destroys this cell at the end of the frame: the
        // id and the shop are read before.
        if (shop && Items::GetItems(Id) > 0) shop->Use(*this);
    } else if (_truckCustomizeScreen) {
        if (Shown(_locked)) return;
        eng::Ref<TruckCustomizeScreen> shop = _truckCustomizeScreen;
        if (Items::GetItems(Id) <= 0) shop->Buy(*this);
        if (shop && Items::GetItems(Id) > 0) shop->Use(*this);
    }
}

void ItemUI::Soon() { ShowIf(_soon, true); }

void ItemUI::Selected() { ShowIf(_selected, true); }

// Works from the owned count alone: it binds no screen and reads no item record, so each unowned
// tile shows the padlock.
void ItemUI::QuickSetup(const std::string& id, const eng::ui::Sprite& icon) {
    Id = id;
    ShowGraphic(_syrupIcon.get(), false);
    ShowGraphic(_ss.get(), false);
    if (_icon) {
        _icon->sprite = icon;
        _icon->preserveAspect = true;
        ShowGraphic(_icon.get(), true);
    }
    if (_amount && _amount->transform()->parent()) _amount->transform()->parent()->gameObject()->SetActive(false);
    const bool owned = Items::GetItems(id) > 0;
    ShowIf(_owned, owned);
    ShowIf(_locked, !owned);
    ShowIf(_soon, false);
    ShowIf(_selected, false);
    ShowIf(_rv, false);
}

void ItemUI::SSOverride(eng::TextureHandle texture) {
    // Returning before anything is hidden leaves the normal icons in place on a cell without this
    // picture.
    if (!_ss) return;
    _ss->texture = texture;
    ShowGraphic(_syrupIcon.get(), false);
    ShowGraphic(_icon.get(), false);
    ShowGraphic(_ss.get(), true);
}

void ItemUI::ClearStuff() {
    // Marks the cell as owned without looking at the stored count.
    ShowIf(_owned, true);
    ShowIf(_locked, false);
    ShowIf(_soon, false);
    ShowIf(_selected, false);
    ShowIf(_rv, false);
}

void ItemUI::_RvOK(bool watched) {
    if (!watched) return;
    Items::AddItems(Id, 1, "General");
    // The item is added and the offer hidden before Select runs again. With the offer still
    // showing, Select would start another video; with the count now above zero it skips Buy and
    // goes straight to Use.
    ShowIf(_rv, false);
    ShowIf(_soon, false);
    ShowIf(_owned, true);
    Select();
}

} // namespace Tessary::HyperCasual::Template
