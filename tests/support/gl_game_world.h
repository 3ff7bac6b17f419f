// A game world drawn through the real GL renderer into an offscreen window of the given
// size. Fixtures call OpenGl from SetUp and skip where the machine has no offscreen GL.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/screen.h"
#include "tests/support/game_world.h"

namespace testing_support {

class GlGameWorld : public GameWorld {
protected:
    // False with the reason in `error` when no offscreen GL can be had.
    bool OpenGl(int width, int height, std::string* error) {
        eng::WindowDesc desc;
        desc.offscreen = true;
        desc.width = width;
        desc.height = height;
        window_ = eng::SdlWindow::Create(desc, error);
        if (!window_) return false;
        auto device = eng::CreateGlRenderDevice(eng::SdlWindow::GlLoader(), error);
        if (!device) return false;
        renderer_ = std::make_unique<eng::Renderer>(std::move(device));
        eng::Renderer::SetCurrent(renderer_.get());
        eng::Screen::SetSize(width, height);
        eng::RenderSystem::SetScreenSize(width, height);
        eng::RenderSystem::Install(renderer_.get());
        return true;
    }
    void TearDown() override {
        GameWorld::TearDown();
        eng::RenderSystem::Uninstall();
        eng::Prefabs::Clear();
        renderer_.reset();
        window_.reset();
    }

    std::unique_ptr<eng::SdlWindow> window_;
    std::unique_ptr<eng::Renderer> renderer_;
};

} // namespace testing_support
