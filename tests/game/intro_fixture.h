// Game tests of the intro scene and its customers: a headless world (memory store,
// recording SDK fakes, fixed 1/60 s frames) with the null renderer current, the shared
// prefabs registered and helpers to run the game's clock.
#pragma once

#include <memory>
#include <string>

#include "content/customers/customers.h"
#include "content/intro_scene.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "game/order_manager.h"
#include "template/save/save_data.h"
#include "tests/support/game_world.h"

namespace intro_testing {

class IntroWorld : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        renderer_ = std::make_unique<eng::Renderer>(eng::CreateNullRenderDevice());
        eng::Renderer::SetCurrent(renderer_.get());
        Tessary::Content::RegisterIntroScene();
    }
    void TearDown() override {
        GameWorld::TearDown();
        eng::Prefabs::Clear();
        renderer_.reset();
    }

    eng::Renderer& r() { return *renderer_; }
    static void SetLevel(int level) { eng::PlayerPrefs::SetInt("GameData::Level", level); }
    static void Own(const std::string& id) { eng::PlayerPrefs::SetInt(Tessary::HyperCasual::Items::OwnsKey(id), 1); }
    // Runs frames until `seconds` of game time have passed.
    static void RunSeconds(float seconds) { eng::Engine::RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // An order manager with the authored customers and order table.
    Tessary::HyperCasual::Glacimel::OrderManager* MakeOrderManager() {
        auto* om = eng::GameObject::Create("OrderManager")->AddComponent<Tessary::HyperCasual::Glacimel::OrderManager>();
        om->_customers = Tessary::Content::CustomerPrefabs();
        om->_order = Tessary::Content::AuthoredOrder();
        return om;
    }

private:
    std::unique_ptr<eng::Renderer> renderer_;
};

} // namespace intro_testing
