// What the GL benchmarks share: one offscreen context at the game's 540×960 (creating one
// takes ~0.3 s, so every benchmark of the program uses the same), the camera and the
// full-screen quad that is the budget's unit (BM_GlFullScreenQuad), an engine world on
// that context, and the steady-frame loop that counts allocations.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/prefs/prefs.h"
#include "engine/render/image_io.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/screen.h"
#include "tests/engine/particles_alloc.h"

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

// An engine world drawing on the context at 540×960, on an in-memory store, with the null
// audio device (sounds play silently). Torn down, scenes and prefabs included, on exit.
struct GlWorld {
    explicit GlWorld(GlContext& gl, const eng::EngineConfig& config = {}) {
        eng::PlayerPrefs::Use(std::make_unique<eng::MemoryPrefsStore>());
        eng::Engine::Init(config);
        eng::Renderer::SetCurrent(gl.renderer.get());
        eng::Screen::SetSize(kWidth, kHeight);
        eng::RenderSystem::SetScreenSize(kWidth, kHeight);
        eng::RenderSystem::Install(gl.renderer.get());
        eng::Audio::Init();
    }
    ~GlWorld() {
        eng::Engine::SetInputSource(nullptr);
        eng::Engine::Shutdown();
        eng::Audio::Shutdown();
        eng::RenderSystem::Uninstall();
        eng::SceneManager::ClearBuildScenes();
        eng::Prefabs::Clear();
    }
    GlWorld(const GlWorld&) = delete;
    GlWorld& operator=(const GlWorld&) = delete;
};

// With GLACIMEL_BENCH_SHOTS=<folder>, the last measured frame is written there as
// <name>.png, to see that a faster frame still looks the same.
inline void WriteShot(eng::Renderer& r, const char* name) {
    const char* dir = std::getenv("GLACIMEL_BENCH_SHOTS");
    if (dir) eng::WritePng(std::string(dir) + "/" + name + ".png", r.ReadScreen());
}

// Steps the engine once per iteration, finished on the device; reports the heap
// allocations of those frames, and the last frame's triangles and draws.
inline void RunSteadyFrames(benchmark::State& state, eng::Renderer& r) {
    long allocations = 0;
    for (auto _ : state) {
        eng::test::StartCountingAllocations();
        eng::Engine::Step();
        allocations += eng::test::StopCountingAllocations();
        r.device().Finish();
    }
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(r.stats().triangles);
    state.counters["draws"] = r.stats().drawCalls;
}

} // namespace bench
