// What the GL benchmarks share: one offscreen context at the game's 540×960 (creating one
// takes ~0.3 s, so every benchmark of the program uses the same), the camera and the
// full-screen quad that is the budget's unit.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/render.h"

namespace bench {

inline constexpr int kWidth = 540;
inline constexpr int kHeight = 960;

struct GlContext {
    std::unique_ptr<eng::SdlWindow> window;
    std::unique_ptr<eng::Renderer> renderer;
};

// The context, made on first use; its renderer is null when offscreen GL is unavailable.
inline GlContext* Gl() {
    static GlContext* ctx = [] {
        auto* c = new GlContext();
        std::string error;
        c->window = eng::SdlWindow::Create(eng::WindowDesc{.width = kWidth, .height = kHeight, .offscreen = true}, &error);
        if (!c->window) return c;
        auto device = eng::CreateGlRenderDevice(eng::SdlWindow::GlLoader(), &error);
        if (!device) {
            c->window.reset();
            return c;
        }
        c->renderer = std::make_unique<eng::Renderer>(std::move(device));
        c->renderer->LoadShaderDirectory(GLACIMEL_ASSETS_DIR "/shaders");
        c->renderer->WarmUpShaders();
        return c;
    }();
    return ctx;
}

inline eng::Camera MainCamera() {
    eng::Camera c;
    c.position = {0.0f, 1.0f, -6.0f};
    c.fieldOfView = 42.0f;
    return c;
}

// Big enough to cover the view at the camera's distance.
inline eng::MeshData ScreenQuad() {
    eng::MeshData q;
    q.positions = {{-6, -6, 0}, {-6, 8, 0}, {6, 8, 0}, {6, -6, 0}};
    q.normals.assign(4, eng::Vector3(0, 0, -1));
    q.submeshes = {{0, 1, 2, 0, 2, 3}};
    return q;
}

} // namespace bench
