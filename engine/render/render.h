// The renderer: a service owning GPU resources behind typed handles, drawing frames of
// cameras and submitted draw items, on an OpenGL or a null device.
//
// Index
//   render_types.h     handles, PropertyToID, PropertySet, RenderState, ShaderDesc,
//                      TextureDesc, RenderTextureDesc, Image, Vertex, Camera, Lighting,
//                      Fog, DrawItem, FrameStats
//   render_device.h    RenderDevice (GL 3.3 core / null), CreateGlRenderDevice, CreateNullRenderDevice
//   command_buffer.h   CommandBuffer: recorded target/clear/draw/blit/global commands
//   batch2d.h          Batch2D: rounded rects, images and glyph quads for interfaces
//   font.h             Font: SDF glyph atlas from a TTF, measuring and wrapping
//   virtual_camera.h   VirtualCameraBrain: priorities and eased blends between cameras
//   image_io.h         PNG encode/write, image decode
//   shaders.h          built-in shader names and the prelude every shader gets
//   skinning.h         bone matrices, CPU skinning (the GPU path's twin), skinned bounds
//   Renderer (below)   shaders, meshes, morphs, skins, textures, render textures, materials,
//                      property blocks, globals, lighting, fog and sky, frames, capture, stats
//
// Contracts
//   - Main thread only. Every Create* has a Destroy*; destroying the Renderer releases all.
//   - A frame is BeginFrame → AddCamera/Submit/SubmitOverlay → EndFrame; the platform
//     presents afterwards. Items stay retained after EndFrame until the next BeginFrame,
//     so Capture and Render between frames draw what was last submitted.
//   - Changes to property blocks, morph weights and texture pixels are marked dirty and
//     reach the device once, at their next use: setters are cheap, however many run.
//   - Value lookup for a shader uniform: property block, then material, then global,
//     then the shader's default.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/batch2d.h"
#include "engine/render/command_buffer.h"
#include "engine/render/font.h"
#include "engine/render/image_io.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_device.h"
#include "engine/render/render_types.h"
#include "engine/render/shaders.h"
#include "engine/render/skinning.h"
#include "engine/render/virtual_camera.h"

namespace eng {

namespace detail {
struct RendererState;
}

class Renderer {
public:
    explicit Renderer(std::unique_ptr<RenderDevice> device);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer components use. The first Renderer made becomes current; destroying
    // the current one clears it.
    static Renderer* Current();
    static void SetCurrent(Renderer* renderer);
    // Process-unique number of this renderer; FromId answers null once it is destroyed,
    // so holders of a Renderer* (fonts) can tell a dead renderer from a live one.
    uint64_t id() const;
    static Renderer* FromId(uint64_t id);

    RenderDevice& device();
    // True on the null device (headless): nothing is drawn, read-backs are placeholders.
    bool headless() const;

    // ---- Shaders --------------------------------------------------------------------
    // Registers a shader; it compiles at its first use or in WarmUpShaders. A second
    // shader of the same name replaces the name lookup, not the first shader.
    ShaderHandle CreateShader(const ShaderDesc& desc);
    void DestroyShader(ShaderHandle shader);
    // By name: built-ins (shaders.h) and loaded files (their file stem); null if unknown.
    ShaderHandle FindShader(std::string_view name) const;
    // One ".shader" file (format in shaders.h). Null handle and error set when unreadable
    // or malformed; compile errors show later, at compilation.
    ShaderHandle LoadShaderFile(const std::string& path, std::string* error = nullptr);
    // Every ".shader" file of a folder; answers how many loaded; errors are logged.
    // warmLater: its shaders (variants too) are left to WarmUpShaders(n, true), for
    // shaders that only later screens draw: the first screen is not held up by them.
    int LoadShaderDirectory(const std::string& folder, bool warmLater = false);
    // Compiles (and, on GL, primes with a 1×1 draw) up to maxCount shaders not yet
    // compiled, the ones loaded to warm later only with includeLater. Answers how many of
    // those it considers remain. Call behind a covered frame: compilation is slow.
    int WarmUpShaders(int maxCount = 1 << 30, bool includeLater = false);
    // False until compiled; a failed shader draws with the magenta error shader.
    bool ShaderReady(ShaderHandle shader) const;
    const std::string& ShaderError(ShaderHandle shader) const;
    const std::string& ShaderName(ShaderHandle shader) const;

    // ---- Meshes ---------------------------------------------------------------------
    // Uploads positions, normals (computed when empty), uvs, colours and sub-meshes; the
    // CPU copy is kept for morphs and bounds.
    MeshHandle CreateMesh(const MeshData& data, std::string_view name = {});
    // A mesh whose vertices change often (particles): filled with UpdateMeshVertices.
    MeshHandle CreateDynamicMesh(std::string_view name = {});
    void DestroyMesh(MeshHandle mesh);
    // Replaces all data (one upload). Morphs of this mesh are reset to its new shapes.
    void UpdateMesh(MeshHandle mesh, const MeshData& data);
    // Replaces vertices and indices as one sub-mesh; bounds given by the caller (a
    // dynamic mesh is never culled when bounds are empty). No heap allocation once the
    // buffers have grown to size.
    void UpdateMeshVertices(MeshHandle mesh, std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                            const Bounds& bounds = {});
    int SubMeshCount(MeshHandle mesh) const;
    Bounds MeshBounds(MeshHandle mesh) const;
    int64_t MeshTriangleCount(MeshHandle mesh) const;
    int BlendShapeCount(MeshHandle mesh) const;
    // Index of the blend shape of that name; -1 when absent.
    int BlendShapeIndex(MeshHandle mesh, std::string_view name) const;
    // The CPU copy; null for dynamic or unknown meshes.
    const MeshData* GetMeshData(MeshHandle mesh) const;

    // ---- Morphs: per-renderer blend-shape weights -----------------------------------
    // Weights are 0..100 like the engine component's; the vertices are blended on the
    // CPU and re-uploaded at most once per frame, only after a weight changed.
    MorphHandle CreateMorph(MeshHandle mesh);
    void DestroyMorph(MorphHandle morph);
    void SetBlendShapeWeight(MorphHandle morph, int shape, float weight);
    float GetBlendShapeWeight(MorphHandle morph, int shape) const;

    // ---- Skins: per-renderer bone poses ---------------------------------------------
    // A skinned mesh (MeshData::skinned) is drawn through the bones of a skin on the GPU;
    // blend shapes apply first (a morph of the same mesh). Without a skin it draws at its
    // bind pose. Poses are copied: one matrix per bone in the drawing object's space
    // (BoneMatrix in skinning.h); missing bones read as identity, extra ones are ignored.
    SkinHandle CreateSkin(MeshHandle mesh);
    void DestroySkin(SkinHandle skin);
    void SetBoneMatrices(SkinHandle skin, std::span<const Matrix4> bones);
    std::span<const Matrix4> GetBoneMatrices(SkinHandle skin) const;
    // Object-space bounds of the current pose (used for culling).
    Bounds SkinBounds(SkinHandle skin) const;

    // ---- Textures -------------------------------------------------------------------
    // pixels: width × height texels of the format (RGBA8: 4 bytes, R8: 1), rows
    // bottom-up; null clears to zero. The CPU copy is kept for SetPixel/GetPixel unless
    // desc.keepPixels is false.
    TextureHandle CreateTexture(const TextureDesc& desc, const void* pixels = nullptr);
    TextureHandle CreateTexture(const Image& image, TextureDesc desc = {});
    // The same, taking over the image's pixels as the CPU copy (the image is left empty).
    TextureHandle CreateTexture(Image&& image, TextureDesc desc = {});
    // Decodes a PNG/JPEG/... file; null handle and error set when unreadable.
    TextureHandle LoadTexture(const std::string& path, TextureDesc desc = {}, std::string* error = nullptr);
    void DestroyTexture(TextureHandle texture);
    // CPU-side edits; nothing reaches the device until ApplyTexture.
    void SetPixel(TextureHandle texture, int x, int y, Color color);
    Color GetPixel(TextureHandle texture, int x, int y) const;
    void SetPixels(TextureHandle texture, const void* pixels);
    // Marks the CPU copy for upload; it goes to the device once, at the next use.
    void ApplyTexture(TextureHandle texture);
    // New size and contents (pixels as for CreateTexture); uploaded at the next use.
    void ResizeTexture(TextureHandle texture, int width, int height, const void* pixels);
    const TextureDesc* GetTextureDesc(TextureHandle texture) const;
    // The CPU copy (empty for render-texture attachments).
    const std::vector<uint8_t>* GetTexturePixels(TextureHandle texture) const;
    // Shared textures: 1×1 "white", "black", "gray", "clear", "normal"; 64×64 tiling "noise"
    // (random bytes in every channel, bilinear: value noise in one fetch).
    TextureHandle BuiltinTexture(std::string_view name) const;

    // ---- Render textures ------------------------------------------------------------
    // Contents start cleared to transparent black.
    RenderTextureHandle CreateRenderTexture(const RenderTextureDesc& desc);
    void DestroyRenderTexture(RenderTextureHandle rt);
    TextureHandle ColorTexture(RenderTextureHandle rt) const;
    TextureHandle DepthTexture(RenderTextureHandle rt) const; // null without depth
    const RenderTextureDesc* GetRenderTextureDesc(RenderTextureHandle rt) const;
    // Clears colour (and depth when present) right away.
    void ClearRenderTexture(RenderTextureHandle rt, Color color = Color::Clear());
    // Pixels of the whole target (multisampled targets are resolved first). On the null
    // device: the last clear colour.
    Image ReadPixels(RenderTextureHandle rt);
    // Pooled targets for short use (Capture); pair each with ReleaseTemporary.
    RenderTextureHandle GetTemporary(int width, int height, bool depth = true, int samples = 1);
    void ReleaseTemporary(RenderTextureHandle rt);

    // ---- Materials ------------------------------------------------------------------
    MaterialHandle CreateMaterial(ShaderHandle shader, std::string_view name = {});
    // A new material with the same shader, state, queue and values (per-instance copies).
    MaterialHandle CopyMaterial(MaterialHandle source);
    void DestroyMaterial(MaterialHandle material);
    void SetShader(MaterialHandle material, ShaderHandle shader); // keeps values, takes the shader's state
    ShaderHandle GetShader(MaterialHandle material) const;
    void SetRenderQueue(MaterialHandle material, int queue);
    int GetRenderQueue(MaterialHandle material) const;
    void SetRenderState(MaterialHandle material, const RenderState& state);
    RenderState GetRenderState(MaterialHandle material) const;
    const std::string& MaterialName(MaterialHandle material) const;

    void SetFloat(MaterialHandle m, int id, float v);
    void SetInt(MaterialHandle m, int id, int v);
    void SetVector(MaterialHandle m, int id, Vector4 v);
    void SetColor(MaterialHandle m, int id, Color c);
    void SetMatrix(MaterialHandle m, int id, const Matrix4& v);
    void SetTexture(MaterialHandle m, int id, TextureHandle t);
    // The material's value, else the shader's default, else zero / null.
    float GetFloat(MaterialHandle m, int id) const;
    Vector4 GetVector(MaterialHandle m, int id) const;
    Color GetColor(MaterialHandle m, int id) const;
    TextureHandle GetTexture(MaterialHandle m, int id) const;
    // Whether the material or its shader defines the property.
    bool HasProperty(MaterialHandle m, int id) const;

    // ---- Property blocks: per-renderer overrides ------------------------------------
    PropertyBlockHandle CreatePropertyBlock();
    void DestroyPropertyBlock(PropertyBlockHandle block);
    void SetFloat(PropertyBlockHandle b, int id, float v);
    void SetInt(PropertyBlockHandle b, int id, int v);
    void SetVector(PropertyBlockHandle b, int id, Vector4 v);
    void SetColor(PropertyBlockHandle b, int id, Color c);
    void SetMatrix(PropertyBlockHandle b, int id, const Matrix4& v);
    void SetTexture(PropertyBlockHandle b, int id, TextureHandle t);
    // Replaces every value at once (the read-modify-write pattern of components).
    void SetPropertyBlock(PropertyBlockHandle b, const PropertySet& values);
    // The block's current values (an empty set for unknown blocks).
    const PropertySet& GetPropertyBlock(PropertyBlockHandle b) const;
    void ClearPropertyBlock(PropertyBlockHandle b);

    // ---- Global shader values -------------------------------------------------------
    void SetGlobalFloat(int id, float v);
    void SetGlobalInt(int id, int v);
    void SetGlobalVector(int id, Vector4 v);
    void SetGlobalColor(int id, Color c);
    void SetGlobalMatrix(int id, const Matrix4& v);
    void SetGlobalTexture(int id, TextureHandle t);
    float GetGlobalFloat(int id) const;
    Vector4 GetGlobalVector(int id) const;
    TextureHandle GetGlobalTexture(int id) const;
    const PropertySet& globals() const;

    void SetLighting(const Lighting& lighting);
    const Lighting& lighting() const;

    // ---- Environment: fog and sky ---------------------------------------------------
    // Fog reaches shaders as the globals "_FogColor" and "_FogParams" (mode, start, end,
    // density; mode 0 is off) that the prelude's ApplyFog reads. Setting it costs a few
    // global writes and nothing per frame.
    void SetFog(const Fog& fog);
    const Fog& fog() const;
    // The sky that cameras clearing with ClearFlags::Skybox draw after their opaque pass,
    // on the pixels nothing covered (far-plane depth, no depth writes). The material's
    // shader must take @input none (the built-in "Sky" is a gradient); any other is
    // refused with an error. Null: those cameras clear to their colour.
    void SetSky(MaterialHandle material);
    MaterialHandle sky() const;

    // ---- Frames ---------------------------------------------------------------------
    // screen size: the drawable's pixels; time: seconds since start (published as _Time).
    void BeginFrame(int screenWidth, int screenHeight, float timeSeconds, float deltaSeconds = 1.0f / 60.0f);
    void AddCamera(const Camera& camera);
    void Submit(const DrawItem& item);
    // Drawn onto the screen after every camera, in submission order. The batch must stay
    // unchanged and alive until EndFrame.
    void SubmitOverlay(const Batch2D& batch);
    void EndFrame();
    bool inFrame() const;
    Vector2 screenSize() const;
    // Counters of the last finished frame; currentStats() of the one in progress (work
    // between frames, like command buffers, counts into the next frame).
    const FrameStats& stats() const;
    const FrameStats& currentStats() const;
    int64_t frameIndex() const;
    // The screen's pixels after EndFrame (before the platform presents).
    Image ReadScreen();

    // ---- Immediate work ---------------------------------------------------------------
    void ExecuteCommandBuffer(const CommandBuffer& buffer);
    // Draws the retained items with this camera into its target, now.
    void Render(const Camera& camera);
    // Draws only these items (icons of a prefab, say) with this camera into its target.
    void Render(const Camera& camera, std::span<const DrawItem> items);
    // Renders the camera once into a width × height target (24-bit depth) and reads it
    // into a new point-filtered texture, with a CPU copy unless keepPixels is false (a
    // picture that is only shown). On the null device the picture is the camera's clear
    // colour. The caller destroys the texture.
    TextureHandle Capture(const Camera& camera, int width, int height, int samples = 1, bool keepPixels = true);
    // The same, as a CPU image only.
    Image CaptureImage(const Camera& camera, int width, int height, int samples = 1);
    // A picture of only these items (icons rendered at start).
    Image CaptureImage(const Camera& camera, int width, int height, int samples, std::span<const DrawItem> items);
    // Draws a 2D batch into a render texture (null: the screen) now, over its contents.
    void DrawBatch2D(const Batch2D& batch, RenderTextureHandle target = {});
    // Full-target pass: src bound as "_MainTex" (may be null), through material (null:
    // a plain copy) into dst (null: the screen).
    void Blit(TextureHandle src, RenderTextureHandle dst, MaterialHandle material = {});

    // ---- Liveness -----------------------------------------------------------------------
    bool IsValid(MeshHandle h) const;
    bool IsValid(TextureHandle h) const;
    bool IsValid(MaterialHandle h) const;
    bool IsValid(ShaderHandle h) const;
    bool IsValid(RenderTextureHandle h) const;
    bool IsValid(PropertyBlockHandle h) const;
    bool IsValid(MorphHandle h) const;
    bool IsValid(SkinHandle h) const;

    // Live resource counts, for leak checks.
    struct ResourceCounts {
        int meshes = 0, textures = 0, materials = 0, shaders = 0, renderTextures = 0, blocks = 0, morphs = 0, skins = 0;
    };
    ResourceCounts resourceCounts() const;

private:
    std::unique_ptr<detail::RendererState> s_;
};

} // namespace eng
