// The shops' choices reach the scene at once: a worn trinket stands on the truck's counter,
// a new paint and shape change the intro's truck while the truck screen is open, and the
// truck camera takes over and gives back.
#include <gtest/gtest.h>

#include "content/art/art_kit.h"
#include "content/art/truck_art.h"
#include "engine/prefs/prefs.h"
#include "template/save/save_data.h"
#include "template/screens/screens.h"
#include "template/ui/item_ui.h"
#include "support/shell_world.h"

using namespace Tessary::HyperCasual;
using Tessary::Content::Art::TruckRig;

namespace {

// Starts each test from a saved game past its first run, at level 2 with 2000 coins to spend. The
// tests launch the shell, open a shop by its button, tap a cell by item id and then look at the
// TruckRig in the scene, so a choice is followed from the tap to both the saved selection and the
// model.
class ShopSelectors : public testing_support::ShellWorld {
protected:
    void SetUp() override {
        // The values are written after the base set-up and before a test calls Launch, so the
        // shell starts on them.
        ShellWorld::SetUp();
        eng::PlayerPrefs::SetInt("FirstRunFlag", 0);
        eng::PlayerPrefs::SetInt("GameData::Level", 2);
        eng::PlayerPrefs::SetInt("Currency::Coin", 2000);
    }
    // A template because the two shops are different types; all it needs is Cells() with an Id on
    // each. FAIL() returns from Pick alone, so the calling test still runs its later checks.
    template <class TScreen>
    void Pick(TScreen* screen, const std::string& id) {
        for (Template::ItemUI* c : screen->Cells())
            if (c->Id == id) {
                TapCell(c);
                return;
            }
        FAIL() << id << " is not on the screen";
    }
    using ShellWorld::Tap;
    void TapCell(Template::ItemUI* cell) {
        input.Tap(eng::ui::RectTransform::Of(cell->transform())->worldRect().center());
        eng::Engine::RunFrames(8);
    }
    // Reads the object's own flag, not its parents'. A path that is not found also answers false.
    static bool Active(eng::Transform* root, const std::string& path) {
        eng::Transform* t = root->Find(path);
        return t && t->gameObject()->activeSelf();
    }
};

} // namespace

TEST_F(ShopSelectors, AWornTrinketStandsOnTheCounter) {
    Launch(150);
    auto* truck = eng::FindObjectOfType<TruckRig>();
    ASSERT_NE(truck, nullptr);
    // Seen active before the shop opens, so the later false for the same path shows a change.
    EXPECT_TRUE(Active(truck->transform(), "TrinketMount/Trinket_tips")) << "the default trinket";
    ASSERT_TRUE(Tap("Customize", 20));
    ASSERT_TRUE(Tap("Tab_customize", 10));
    Pick(flow->_customizeUI.get(), "customize.trinket.bow");
    EXPECT_EQ(Items::GetSelected("customize.trinket", ""), "customize.trinket.bow");
    EXPECT_TRUE(Active(truck->transform(), "TrinketMount/Trinket_bow"));
    EXPECT_FALSE(Active(truck->transform(), "TrinketMount/Trinket_tips"));
}

TEST_F(ShopSelectors, PaintAndShapeChangeTheTruckWhileTheCameraLooksAtIt) {
    Launch(150);
    auto* truck = eng::FindObjectOfType<TruckRig>();
    auto* camera = eng::FindObjectOfType<Template::CustomizeCameraTag>();
    ASSERT_NE(truck, nullptr);
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(Tap("Truck", 20));
    EXPECT_EQ(camera->_camera->priority(), 999);
    EXPECT_FALSE(FindButton("Play")) << "the menu buttons make room for the truck";

    Pick(flow->_truckCustomizeUI.get(), "truck.skin.pink");
    ASSERT_FALSE(truck->painted.empty());
    // The material's name is "truck." plus the item id, so "truck.skin.pink" gives
    // "truck.truck.skin.pink".
    EXPECT_EQ(truck->painted[0]->materials.at(0), Tessary::Content::Art::Toon("truck.truck.skin.pink"));
    ASSERT_TRUE(Tap("Tab_shape", 10));
    Pick(flow->_truckCustomizeUI.get(), "truck.shape.long");
    EXPECT_EQ(Items::GetItems("truck.shape.long"), 1);
    EXPECT_TRUE(Active(truck->transform(), "Shape_long"));
    EXPECT_FALSE(Active(truck->transform(), "Shape_small"));

    ASSERT_TRUE(Tap("Close", 20));
    EXPECT_EQ(camera->_camera->priority(), -1);
    EXPECT_TRUE(FindButton("Play"));
    // Read after Close, so the choices must outlive the screen they were made on.
    EXPECT_EQ(Items::GetSelected("truck.skin", ""), "truck.skin.pink");
    EXPECT_EQ(Items::GetSelected("truck.shape", ""), "truck.shape.long");
}
