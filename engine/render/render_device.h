// The device layer under the Renderer: GPU objects by number, state, draws, read-back.
// Two implementations: OpenGL 3.3 core (window and offscreen EGL) and null (headless: no
// GPU, same call sequence, read-back answers the last clear colour). Only the Renderer
// calls a device; game code never does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_types.h"

namespace eng {

class ProgramCache;

enum class DeviceKind : uint8_t { Null, OpenGL };

enum class UniformType : uint8_t { Float, Vec2, Vec3, Vec4, Mat3, Mat4, Int, Sampler2D, Other };

// One active uniform of a linked program.
struct DeviceUniform {
    std::string name;
    UniformType type = UniformType::Other;
    int location = -1;
    int arraySize = 1;
};

struct IntRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const IntRect&) const = default;
};

// Everything the pipeline needs besides the program (resolved from RenderState).
struct PipelineState {
    BlendMode blend = BlendMode::Opaque;
    BlendOp blendOp = BlendOp::Add;
    bool zWrite = true;
    CompareFunc zTest = CompareFunc::LessEqual;
    CullMode cull = CullMode::Back;
    bool colorWrite = true;
    int clipDistances = 0;
    bool operator==(const PipelineState&) const = default;
};

struct RenderTargetInfo {
    int width = 0;
    int height = 0;
    int samples = 1;
};

// Vertex of the 2D batch (see batch2d.h). 64 bytes.
struct UiVertex {
    Vector2 position{0.0f};  // canvas pixels
    Vector2 uv{0.0f};
    uint32_t color = 0xffffffffu;
    uint32_t outlineColor = 0;
    Vector2 local{0.0f};     // pixels from the shape's centre
    Vector4 shape{0.0f};     // half width, half height, corner radius, outline width
    Vector4 extra{0.0f};     // mode, shadow blur, glyph pixels per field unit, unused
};
static_assert(sizeof(UiVertex) == 64, "the device's 2D vertex layout assumes 64 bytes");

// Per-vertex bone stream of a skinned mesh (attributes 4 and 5), beside the Vertex buffer.
struct SkinVertex {
    uint8_t bones[4] = {0, 0, 0, 0};
    float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(SkinVertex) == 20, "the device's bone stream layout assumes 20 bytes");

// Device ids are nonzero; 0 means none (the screen, for render targets).
class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual DeviceKind kind() const = 0;
    virtual std::string description() const = 0;

    // Frame bracket: BeginFrame resets cached state the platform may have touched.
    virtual void BeginFrame(int screenWidth, int screenHeight) = 0;
    virtual void EndFrame() = 0;

    // Programs. Sources are complete (with #version). Returns 0 and fills log on failure.
    virtual uint32_t CreateProgram(const std::string& vertex, const std::string& fragment,
                                   std::vector<DeviceUniform>& uniforms, std::string& log) = 0;
    virtual void DestroyProgram(uint32_t program) = 0;
    // Programs created from now on are loaded from (and saved to) cache where the device
    // can; devices without program binaries ignore it. Null stops using one.
    virtual void UseProgramCache(std::shared_ptr<const ProgramCache> cache) { (void)cache; }
    // Sampler uniforms are bound to fixed texture units once, right after linking.
    virtual void SetSamplerUnit(uint32_t program, int location, int unit) = 0;

    // Meshes: interleaved Vertex + 32-bit indices. Dynamic meshes stream their updates.
    virtual uint32_t CreateMesh(const Vertex* vertices, size_t vertexCount, const uint32_t* indices,
                                size_t indexCount, bool dynamic) = 0;
    // indices may be null to keep the index buffer (morph re-blends).
    virtual void UpdateMesh(uint32_t mesh, const Vertex* vertices, size_t vertexCount, const uint32_t* indices,
                            size_t indexCount) = 0;
    virtual void DestroyMesh(uint32_t mesh) = 0;
    // Attaches (or replaces) a mesh's bone stream; count matches its vertices. Null/0
    // removes it.
    virtual void SetMeshSkin(uint32_t mesh, const SkinVertex* skin, size_t count) = 0;

    // Textures. pixels may be null (contents cleared to zero). Rows bottom-up.
    virtual uint32_t CreateTexture(const TextureDesc& desc, const uint8_t* pixels) = 0;
    virtual void UpdateTexture(uint32_t texture, const TextureDesc& desc, const uint8_t* pixels) = 0;
    virtual void DestroyTexture(uint32_t texture) = 0;

    // Render targets over textures made by CreateTexture (depth may be 0).
    virtual uint32_t CreateRenderTarget(uint32_t colorTexture, uint32_t depthTexture, const RenderTargetInfo& info) = 0;
    virtual void DestroyRenderTarget(uint32_t target) = 0;
    // Multisampled targets: copy samples into the colour texture. No-op otherwise.
    virtual void ResolveRenderTarget(uint32_t target) = 0;
    // Copies the depth of src (0: screen) into dst's depth attachment; both the same size.
    virtual void CopyDepth(uint32_t src, uint32_t dst, int width, int height) = 0;
    // Copies colour from src to dst (0: screen), scaling with a linear filter.
    virtual void BlitColor(uint32_t src, IntRect srcRect, uint32_t dst, IntRect dstRect) = 0;

    // Drawing.
    virtual void BindRenderTarget(uint32_t target, const IntRect& viewport) = 0;
    virtual void Clear(bool color, bool depth, Color clearColor, float clearDepth) = 0;
    virtual void SetPipeline(const PipelineState& state) = 0;
    virtual void UseProgram(uint32_t program) = 0;
    virtual void SetUniform(const DeviceUniform& uniform, const float* data) = 0;
    // The first count elements of an array uniform (clamped to its size), tightly packed.
    virtual void SetUniformArray(const DeviceUniform& uniform, const float* data, int count) = 0;
    virtual void BindTexture(int unit, uint32_t texture) = 0;
    virtual void DrawMesh(uint32_t mesh, uint32_t firstIndex, uint32_t indexCount) = 0;
    // Quads of four vertices each (0-1-2, 0-2-3), streamed.
    virtual void DrawUiQuads(const UiVertex* vertices, size_t quadCount) = 0;
    // One triangle covering the viewport; the vertex shader builds it from gl_VertexID.
    virtual void DrawFullscreenTriangle() = 0;

    // RGBA8 pixels of rect from target (0: screen), rows bottom-up, into out (w*h*4 bytes).
    virtual void ReadPixels(uint32_t target, const IntRect& rect, uint8_t* out) = 0;
    // Waits for the device to finish (benchmarks, read-back timing).
    virtual void Finish() = 0;
};

// Function loader for GL entry points (SDL_GL_GetProcAddress, eglGetProcAddress).
using GlProcLoader = void* (*)(const char* name);

std::unique_ptr<RenderDevice> CreateNullRenderDevice();
// Needs a current OpenGL 3.3 core context. Returns null and sets error when the context
// is missing or too old.
std::unique_ptr<RenderDevice> CreateGlRenderDevice(GlProcLoader loader, std::string* error = nullptr);

} // namespace eng
