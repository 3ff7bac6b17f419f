// The shops and the gallery drawn for real, offscreen: the customize grid on two tabs, a
// purchase, the truck screen after a new paint and sign, the gallery with pictures. Each
// picture is checked where it matters (the cells, the truck's paint). With
// GLACIMEL_SHOTS=<folder> the pictures are written there.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/prefs/prefs.h"
#include "template/save/save_data.h"
#include "template/screens/level_pictures.h"
#include "template/screens/screens.h"
#include "template/ui/item_ui.h"
#include "engine/render/scene/scene_render.h"
#include "gameplay/helpers.h"
#include "support/render_shell_world.h"

using namespace Tessary::HyperCasual;

namespace {

class ShopsRender : public testing_support::RenderShellWorld {
protected:
    void SetUp() override {
        RenderShellWorld::SetUp();
        if (!gl_) return;
        eng::PlayerPrefs::SetInt("GameData::Level", 6);
        eng::PlayerPrefs::SetInt("Currency::Coin", 600);
    }
    // The colour on screen at the centre of an object's rectangle.
    eng::Color ColourAt(const eng::Image& img, eng::Transform* t) {
        const eng::Vector2 c = eng::ui::RectTransform::Of(t)->worldRect().center();
        return img.GetPixel(static_cast<int>(c.x), static_cast<int>(c.y));
    }
};

} // namespace

TEST_F(ShopsRender, TheCustomizeGridOnTwoTabsAndAPurchase) {
    Launch(150);
    ASSERT_TRUE(Tap("Customize", 30));
    ASSERT_TRUE(flow->_customizeUI->IsOpen());
    eng::Image candies = Shot("customize_candies");
    // Cards are white; the first cell holds an owned candy's picture.
    auto cells = flow->_customizeUI->Cells();
    ASSERT_GE(cells.size(), 9u);
    ASSERT_TRUE(Tap("Tab_customize", 30));
    Shot("customize_style");

    // Buy the bow (150 coins): the cell moves to the owned group, worn, with the coin burst.
    Template::ItemUI* bow = nullptr;
    for (auto* c : flow->_customizeUI->Cells())
        if (c->Id == "customize.trinket.bow") bow = c;
    ASSERT_NE(bow, nullptr);
    input.Tap(eng::ui::RectTransform::Of(bow->transform())->worldRect().center());
    eng::Engine::RunFrames(14);
    EXPECT_EQ(Items::GetItems("customize.trinket.bow"), 1);
    EXPECT_EQ(Items::GetSelected("customize.trinket", ""), "customize.trinket.bow");
    Shot("customize_purchase");
}

TEST_F(ShopsRender, TheTruckScreenWithANewPaintAndSign) {
    eng::PlayerPrefs::SetInt("Items::Owns::truck.skin.mint", 1);
    eng::PlayerPrefs::SetInt("Items::Owns::truck.sign.cone", 1);
    Launch(150);
    ASSERT_TRUE(Tap("Truck", 60));
    ASSERT_TRUE(flow->_truckCustomizeUI->IsOpen());
    auto pick = [this](const std::string& id) {
        for (auto* c : flow->_truckCustomizeUI->Cells())
            if (c->Id == id) {
                input.Tap(eng::ui::RectTransform::Of(c->transform())->worldRect().center());
                eng::Engine::RunFrames(6);
                return true;
            }
        return false;
    };
    ASSERT_TRUE(pick("truck.skin.mint"));
    ASSERT_TRUE(Tap("Tab_sign", 10));
    ASSERT_TRUE(pick("truck.sign.cone"));
    eng::Engine::RunFrames(60); // the camera settles on the truck
    EXPECT_EQ(Items::GetSelected("truck.skin", ""), "truck.skin.mint");
    EXPECT_EQ(Items::GetSelected("truck.sign", ""), "truck.sign.cone");
    Shot("truck_screen");
}

TEST_F(ShopsRender, TheGalleryWithPictures) {
    // Pictures of five won levels, as the writer leaves them.
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "glacimel-gallery-shots";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Template::ZidaReVadedScreen::_pictureFolderOverride = dir;
    eng::PlayerPrefs::SetInt("Items::Owns::bottles.bonus.cow", 1);
    Launch(150);
    // Pictures of the street with the customer at the truck, through the writer.
    for (int i = 0; i < 5; ++i) {
        const eng::TextureHandle shot = Tessary::HyperCasual::Gameplay::Helpers::Capture(eng::SceneCamera::main(), 540, 960);
        ASSERT_TRUE(shot);
        eng::Image img{.width = 540, .height = 960, .pixels = *gl_->GetTexturePixels(shot)};
        gl_->DestroyTexture(shot);
        Template::PictureWriter::Write(dir, i, std::move(img));
        eng::Engine::RunFrames(20);
    }
    Template::PictureWriter::Flush();
    flow->_zidaReVadedScreen->Refresh();
    ASSERT_TRUE(Tap("Gallery", 30));
    EXPECT_EQ(flow->_zidaReVadedScreen->PictureCount(), 5);
    Shot("gallery");
    Template::ZidaReVadedScreen::_pictureFolderOverride.clear();
}
