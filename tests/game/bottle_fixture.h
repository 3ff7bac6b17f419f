// A headless world with a null renderer (shaders registered, render system installed)
// and the bottle templates registered: enough to create bottles and read back what they
// would draw.
#pragma once

#include <memory>
#include <string>

#include "content/bottles/bottle_templates.h"
#include "engine/render/scene/scene_render.h"
#include "game/bottle/bottle_item.h"
#include "support/game_world.h"

namespace bottle_testing {

using Tessary::HyperCasual::Glacimel::BottleItem;

class BottleWorld : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        UseRenderer(std::make_unique<eng::Renderer>(eng::CreateNullRenderDevice()));
    }
    void TearDown() override {
        GameWorld::TearDown();
        eng::RenderSystem::Uninstall();
        eng::Prefabs::Clear();
        renderer_.reset();
    }

    void UseRenderer(std::unique_ptr<eng::Renderer> renderer) {
        renderer_ = std::move(renderer);
        eng::Renderer::SetCurrent(renderer_.get());
        renderer_->LoadShaderDirectory(GLACIMEL_ASSETS_DIR "/shaders");
        eng::RenderSystem::Install(renderer_.get());
        Tessary::Content::RegisterBottlePrefabs();
    }

    BottleItem* Make(const std::string& id = "bottles.classic1") {
        eng::GameObject* go = eng::Prefabs::Instantiate(id);
        return go ? go->GetComponent<BottleItem>() : nullptr;
    }

    eng::Renderer& r() { return *renderer_; }
    std::unique_ptr<eng::Renderer> renderer_;
};

} // namespace bottle_testing
