// Shared set-up of the render tests: an offscreen GL window and a renderer on it, or
// a skip when this machine cannot make a GL 3.3 context.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/render.h"

namespace eng::test {

// A square quad in the z plane facing a camera that looks along +Z; size 2 fills an
// orthographic view of size 1.
inline MeshData Quad(float size = 1.0f, float z = 0.0f) {
    MeshData q;
    const float h = size * 0.5f;
    q.positions = {{-h, -h, z}, {-h, h, z}, {h, h, z}, {h, -h, z}};
    q.normals.assign(4, Vector3(0.0f, 0.0f, -1.0f));
    q.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    q.submeshes = {{0, 1, 2, 0, 2, 3}};
    return q;
}

class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        WindowDesc desc;
        desc.offscreen = true;
        desc.width = 64;
        desc.height = 64;
        window_ = SdlWindow::Create(desc, &error);
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << error;
        auto device = CreateGlRenderDevice(SdlWindow::GlLoader(), &error);
        if (!device) GTEST_SKIP() << "no GL device: " << error;
        renderer_ = std::make_unique<Renderer>(std::move(device));
    }
    void TearDown() override {
        renderer_.reset();
        window_.reset();
    }

    Renderer& r() { return *renderer_; }

    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<Renderer> renderer_;
};

// With GLACIMEL_RENDER_DUMP=<folder> set, tests write what they read back as PNGs there.
inline void MaybeDump(const Image& img, const std::string& name) {
    if (const char* dir = std::getenv("GLACIMEL_RENDER_DUMP")) WritePng(std::string(dir) + "/" + name + ".png", img);
}

// Channel distance of two colours, 0..255 scale.
inline int ColorDistance(Color a, Color b) {
    auto d = [](float x, float y) { return static_cast<int>(std::fabs(x - y) * 255.0f + 0.5f); };
    return std::max({d(a.r, b.r), d(a.g, b.g), d(a.b, b.b)});
}

} // namespace eng::test
