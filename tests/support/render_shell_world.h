// The whole shell drawn for real, offscreen (GL through SDL's offscreen driver): skipped
// where no offscreen GL exists. Shot() checks that the last frame holds a picture and,
// with GLACIMEL_SHOTS=<folder>, writes it there as <name>.png.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/platform/sdl/sdl_window.h"
#include "engine/prefs/prefs.h"
#include "support/shell_world.h"

namespace testing_support {

class RenderShellWorld : public ShellWorld {
protected:
    void SetUp() override {
        std::string error;
        eng::WindowDesc desc;
        desc.offscreen = true;
        window_ = eng::SdlWindow::Create(desc, &error);
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << error;
        auto device = eng::CreateGlRenderDevice(eng::SdlWindow::GlLoader(), &error);
        if (!device) GTEST_SKIP() << "no GL device: " << error;
        gl_ = std::make_unique<eng::Renderer>(std::move(device));
        gl_->LoadShaderDirectory(std::string(GLACIMEL_ASSETS_DIR) + "/shaders");
        ShellWorld::SetUp();
        eng::Renderer::SetCurrent(gl_.get());
        eng::RenderSystem::Install(gl_.get());
        eng::PlayerPrefs::SetInt("FirstRunFlag", 0);
        eng::PlayerPrefs::SetInt("GameData::Level", 3);
        for (const char* k : {"FirstTimeEverRateUs", "FirstTimeEverTruck", "FirstTimeEver"}) eng::PlayerPrefs::SetInt(k, 1);
    }
    void TearDown() override {
        if (!gl_) return;
        eng::Engine::Shutdown();
        eng::RenderSystem::Uninstall();
        gl_.reset();
        window_.reset();
        ShellWorld::TearDown();
    }

    // The last frame: it must hold a real picture (many distinct colours), and is written
    // out when pictures are asked for. Answers the picture.
    eng::Image Shot(const std::string& name) {
        eng::Image img = gl_->ReadScreen();
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < img.pixels.size(); i += 4 * 97)
            colours.insert(img.pixels[i] | img.pixels[i + 1] << 8 | img.pixels[i + 2] << 16);
        EXPECT_GT(colours.size(), 40u) << name << " looks blank";
        if (const char* dir = std::getenv("GLACIMEL_SHOTS")) {
            std::filesystem::create_directories(dir);
            eng::WritePng(std::string(dir) + "/" + name + ".png", img);
        }
        return img;
    }

    std::unique_ptr<eng::SdlWindow> window_;
    std::unique_ptr<eng::Renderer> gl_;
};

} // namespace testing_support
