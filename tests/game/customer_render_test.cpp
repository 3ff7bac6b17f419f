// The customers seen close up from every side, drawn offscreen through the real GL
// renderer. With GLACIMEL_RENDER_DUMP=<folder> each view is written there as
// customer_<name>_<yaw>.png for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/art/art_kit.h"
#include "content/customers/customer_looks.h"
#include "content/customers/customers.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/screen.h"
#include "game/characters/character_targets.h"
#include "tests/support/gl_game_world.h"

namespace {

// Photographs each customer from several angles and writes the pictures as PNG files. SetUp opens
// the offscreen GL before the customers are registered, and a machine without GL skips the test.
// The one case builds a sun and a camera, then takes the customers one at a time through their
// plain, grinning and sick faces.
class CustomerRender : public testing_support::GlGameWorld {
protected:
    void SetUp() override {
        GlGameWorld::SetUp();
        std::string error;
        if (!OpenGl(kSide, kSide, &error)) GTEST_SKIP() << "no offscreen GL: " << error;
        Tessary::Content::RegisterCustomers();
    }

    static constexpr int kSide = 360;
};

TEST_F(CustomerRender, EveryCustomerFromEverySide) {
    const char* dir = std::getenv("GLACIMEL_RENDER_DUMP");
    if (!dir) GTEST_SKIP() << "pictures for a person to look at";
    namespace Art = Tessary::Content::Art;
    eng::GameObject* sun = Art::Node("Sun", nullptr);
    sun->transform()->LookAt(eng::Lighting{}.direction);
    sun->AddComponent<eng::SceneLight>();
    eng::GameObject* cam = Art::Node("Main Camera", nullptr, {0.0f, 1.45f, 1.9f});
    cam->transform()->LookAt(eng::Vector3(0.0f, 1.35f, 0.0f));
    auto* camera = cam->AddComponent<eng::SceneCamera>();
    camera->settings.fieldOfView = 30.0f;
    camera->settings.clearColor = eng::Color::FromHex("#9ED8FF");
    for (const auto& look : Tessary::Content::CustomerLooks()) {
        eng::GameObject* customer = eng::Prefabs::Instantiate(look.name);
        // The customer turns while camera and sun stay put, so light and framing are the same in
        // every picture. The face suffix and yaw keep the names apart: a look called Cowboy gives
        // customer_Cowboy_grin_40.png.
        auto shoot = [&](const std::string& face, int yaw) {
            customer->transform()->SetLocalRotation(Art::YawPitchRoll({static_cast<float>(yaw), 0.0f, 0.0f}));
            eng::Engine::RunFrames(2);
            eng::WritePng(std::string(dir) + "/customer_" + look.name + face + "_" + std::to_string(yaw) + ".png", renderer_->ReadScreen());
        };
        for (int yaw : {0, 40, 80, 130, 180}) shoot("", yaw);
        auto* targets = customer->GetComponent<Tessary::HyperCasual::Glacimel::CharacterTargets>();
        targets->Heart()->SetActive(true);
        for (int yaw : {0, 40, 80}) shoot("_grin", yaw);
        // The heart goes off before the sick face comes on, so the two never share a picture.
        targets->Heart()->SetActive(false);
        targets->Puke()->SetActive(true);
        for (int yaw : {0, 40, 80}) shoot("_sick", yaw);
        // Removed at once, or it would stand in the next customer's pictures.
        eng::Object::DestroyImmediate(customer);
    }
}

} // namespace
