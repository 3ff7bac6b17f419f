// The intro scene drawn offscreen through the real GL renderer: the sky at the top, the
// truck in its skin colour in the middle, within the frame budget. With
// GLACIMEL_RENDER_DUMP=<folder> the frame is written there as intro_*.png.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/art/truck_art.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/screen.h"
#include "game/intro/intro.h"
#include "tests/game/intro_fixture.h"
#include "tests/support/gl_game_world.h"

namespace intro_testing {

namespace {

class IntroRender : public testing_support::GlGameWorld {
protected:
    void SetUp() override {
        GlGameWorld::SetUp();
        std::string error;
        if (!OpenGl(kWidth, kHeight, &error)) GTEST_SKIP() << "no offscreen GL: " << error;
        Tessary::Content::RegisterIntroScene();
    }

    eng::Image Shoot(const std::string& name, int frames) {
        eng::SceneManager::LoadScene(1, eng::LoadSceneMode::Additive);
        eng::Engine::RunFrames(frames);
        eng::Image img = renderer_->ReadScreen();
        if (const char* dir = std::getenv("GLACIMEL_RENDER_DUMP")) eng::WritePng(std::string(dir) + "/intro_" + name + ".png", img);
        return img;
    }

    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;
};

float Distance(eng::Color a, eng::Color b) { return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}); }

// Pixels in a band of rows whose colour is within tolerance of c.
int Count(const eng::Image& img, eng::Color c, float tolerance, int rowFrom, int rowTo) {
    int n = 0;
    for (int y = rowFrom; y < rowTo; ++y)
        for (int x = 0; x < img.width; ++x) n += Distance(img.GetPixel(x, y), c) < tolerance ? 1 : 0;
    return n;
}

TEST_F(IntroRender, TheMenuShowsSkyTruckAndCustomerWithinBudget) {
    const eng::Image img = Shoot("menu", 90);
    ASSERT_EQ(img.width, kWidth);
    // The level's sky between the clouds and the roofs at the top: colours of its gradient.
    const eng::MaterialHandle skyMaterial = renderer_->sky();
    ASSERT_TRUE(skyMaterial.IsSet()) << "the street sets a sky once its scene is active";
    const eng::Vector4 top = renderer_->GetColor(skyMaterial, eng::PropertyToID("_SkyTop")).ToVector();
    const eng::Vector4 horizon = renderer_->GetColor(skyMaterial, eng::PropertyToID("_SkyHorizon")).ToVector();
    int sky = 0;
    for (int y = kHeight * 9 / 10; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const eng::Vector4 c = img.GetPixel(x, y).ToVector();
            const float t = eng::Mathf::Clamp01(glm::dot(c - horizon, top - horizon) / glm::dot(top - horizon, top - horizon));
            sky += glm::length(eng::Vector3(c - (horizon + (top - horizon) * t))) < 0.03f && t > 0.3f ? 1 : 0;
        }
    EXPECT_GT(sky, kWidth * kHeight / 10 / 5);
    // The default blue truck fills a good part of the middle of the screen (lit or shaded).
    const int blue = Count(img, eng::Color::FromHex("#4FA8EE"), 0.16f, kHeight / 3, kHeight * 3 / 4);
    EXPECT_GT(blue, kWidth * kHeight / 40);
    const eng::FrameStats& stats = renderer_->stats();
    EXPECT_LT(stats.triangles, 30000);
    EXPECT_LT(stats.drawCalls, 120);
}

TEST_F(IntroRender, ALaterLevelShowsTheOrderCardAndAnotherTruck) {
    eng::PlayerPrefs::SetInt("GameData::Level", 5); // the queen, with the crown and the hint
    for (const char* id : {"candies.bear", "candies.star", "syrup.strawberry"}) eng::PlayerPrefs::SetInt(Tessary::HyperCasual::Items::OwnsKey(id), 1);
    Tessary::HyperCasual::Items::SetSelected("truck.skin", "truck.skin.pink");
    Tessary::HyperCasual::Items::SetSelected("truck.shape", "truck.shape.van");
    Tessary::HyperCasual::Items::SetSelected("truck.sign", "truck.sign.cone");
    const eng::Image img = Shoot("queen", 100);
    // The white card over the scene.
    EXPECT_GT(Count(img, eng::Color::White(), 0.03f, kHeight / 2, kHeight), 4000);
    EXPECT_GT(Count(img, eng::Color::FromHex("#FF8DB6"), 0.16f, kHeight / 3, kHeight * 3 / 4), kWidth * kHeight / 60);
}

TEST_F(IntroRender, EveryCustomerAtTheWindow) {
    if (!std::getenv("GLACIMEL_RENDER_DUMP")) GTEST_SKIP() << "pictures for a person to look at";
    const int levels[] = {1, 2, 3, 4, 6, 7, 9, 10, 12, 16};
    for (int level : levels) {
        eng::PlayerPrefs::SetInt("GameData::Level", level);
        Shoot("level" + std::to_string(level), 100);
        eng::SceneManager::UnloadSceneAsync(1);
        eng::Engine::Step();
    }
}

} // namespace

} // namespace intro_testing
