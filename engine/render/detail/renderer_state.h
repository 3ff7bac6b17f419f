// Internal records of the Renderer. No stability promise: only engine/render uses this.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/render.h"

namespace eng::detail {

// Generational slot storage behind the typed handles. Careful: Add may move every record,
// so a pointer from Get must not be held across an Add to the same pool.
template <class T, class H>
class Pool {
public:
    struct Slot {
        T value{};
        uint32_t generation = 1;
        bool alive = false;
    };

    H Add(T value) {
        uint32_t index = 0;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[index];
        s.value = std::move(value);
        s.alive = true;
        ++count_;
        return H{index, s.generation};
    }

    T* Get(H h) {
        if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
        Slot& s = slots_[h.index];
        return s.alive && s.generation == h.generation ? &s.value : nullptr;
    }
    const T* Get(H h) const { return const_cast<Pool*>(this)->Get(h); }

    bool Remove(H h) {
        if (!Get(h)) return false;
        Slot& s = slots_[h.index];
        s.alive = false;
        s.value = T{};
        // Generation 0 is the null handle; skip it on wrap-around.
        if (++s.generation == 0) s.generation = 1;
        free_.push_back(h.index);
        --count_;
        return true;
    }

    template <class F>
    void ForEach(F&& f) {
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].alive) f(H{i, slots_[i].generation}, slots_[i].value);
    }

    int count() const { return count_; }

private:
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    int count_ = 0;
};

enum class Builtin : uint8_t {
    None, ObjectToWorld, WorldToObject, NormalMatrix, BoundsMin, BoundsMax, TexelSize, BoneMatrices, SkinBones
};

struct UniformBinding {
    DeviceUniform uniform;
    int propertyId = -1;
    Builtin builtin = Builtin::None;
    int unit = -1;        // samplers
    int texelOf = -1;     // TexelSize: the sampler property it describes
};

struct ShaderRec {
    ShaderDesc desc;
    PropertySet defaults;             // texture defaults resolved to built-in textures
    uint32_t program = 0;
    bool compiled = false;
    bool failed = false;
    bool primed = false;
    bool warmLater = false;           // skipped by WarmUpShaders unless asked for all
    std::string error;
    std::vector<UniformBinding> bindings;
    bool needsInverse = false;        // WorldToObject or NormalMatrix in use
    bool readsCameraDepth = false;    // samples _CameraDepthTexture
    // A shader whose fragment tests ENG_WHITE_MAINTEX gets a second program compiled with
    // it defined, drawn whenever _MainTex is white: a software rasteriser pays for every
    // texture fetch, even of the 1×1 default.
    ShaderHandle whiteVariant;
};

struct MeshRec {
    std::string name;
    MeshData data;                    // CPU copy (empty for dynamic meshes)
    std::vector<Vertex> baseVertices; // interleaved base pose, kept when blend shapes exist
    std::vector<SubMeshInfo> subMeshes;
    Bounds bounds;
    bool cullable = true;
    bool dynamic = false;
    std::vector<SkinVertex> skin;     // bone stream of a skinned mesh (empty: not skinned)
    uint32_t device = 0;
    uint32_t version = 1;             // bumped by UpdateMesh; morphs follow it
    size_t vertexCount = 0;
};

struct MorphRec {
    MeshHandle mesh;
    uint32_t meshVersion = 0;
    std::vector<float> weights;       // 0..100
    std::vector<Vertex> blended;
    uint32_t device = 0;
    bool dirty = true;
};

struct SkinRec {
    MeshHandle mesh;
    std::vector<Matrix4> bones;       // sized to the mesh's bones once; copied into each set
    Bounds bounds;                    // object space, of the current pose
};

struct TextureRec {
    TextureDesc desc;
    std::vector<uint8_t> pixels;      // CPU copy; empty for attachments
    uint32_t device = 0;
    bool dirty = false;
    bool attachment = false;          // owned by a render texture
};

struct RenderTextureRec {
    RenderTextureDesc desc;
    TextureHandle color;
    TextureHandle depth;
    uint32_t target = 0;
    bool temporary = false;
    bool inUse = false;
    bool needsResolve = false;
};

struct MaterialRec {
    std::string name;
    ShaderHandle shader;
    PropertySet props;
    RenderState state;
    int queue = kQueueGeometry;
};

struct BlockRec {
    PropertySet props;
    bool dirty = true;
};

// One visible item of a camera, with what sorting needs.
struct VisibleItem {
    int queue = 0;
    int order = 0;
    uint32_t shader = 0;
    uint32_t material = 0;
    float depth = 0.0f;    // the bounds' centre along the camera's forward axis
    float farDepth = 0.0f; // the bounding sphere's far side along that axis
    uint32_t item = 0;
};

// Puts a camera's visible items in drawing order (opaque front to back, then transparent
// back to front).
void SortVisible(std::vector<VisibleItem>& visible);

struct PropertyIds {
    int objectToWorld, worldToObject, normalMatrix, boundsMin, boundsMax;
    int matrixV, matrixP, matrixVP, cameraPos, screenParams, time;
    int lightDir, lightColor, ambientColor, rimColor, cameraDepthTexture;
    int mainTex, color, uiProjection, uiScale, boneMatrices, skinBones;
    int fogColor, fogParams;
};

struct RendererState {
    uint64_t id = 0;
    std::unique_ptr<RenderDevice> device;
    bool headless = false;

    Pool<MeshRec, MeshHandle> meshes;
    Pool<MorphRec, MorphHandle> morphs;
    Pool<SkinRec, SkinHandle> skins;
    Pool<TextureRec, TextureHandle> textures;
    Pool<RenderTextureRec, RenderTextureHandle> renderTextures;
    Pool<MaterialRec, MaterialHandle> materials;
    Pool<ShaderRec, ShaderHandle> shaders;
    Pool<BlockRec, PropertyBlockHandle> blocks;

    std::unordered_map<std::string, ShaderHandle> shaderNames;
    std::unordered_map<std::string, TextureHandle> builtinTextures;
    TextureHandle whiteTexture, blackTexture; // the fallbacks of UseTexture
    ShaderHandle uiShader, blitShader, errorShader;
    ShaderHandle uiUnmaskedShader; // the UI program for runs without a masked shadow
    MeshHandle primeMesh;
    bool newShadersWarmLater = false; // set while LoadShaderDirectory(..., true) runs
    PropertySet globals;
    Lighting lighting;
    Fog fog;
    MaterialHandle sky;               // drawn by ClearFlags::Skybox cameras
    PropertyIds ids{};

    // Frame.
    bool inFrame = false;
    int screenWidth = 1, screenHeight = 1;
    int64_t frameIndex = 0;
    std::vector<DrawItem> items;
    std::vector<Camera> cameras;
    std::vector<const Batch2D*> overlays;
    std::vector<VisibleItem> visible;
    std::vector<uint32_t> cameraOrder;
    FrameStats current, last;
    PropertySet scratch;              // per-draw overrides (blit source, UI projection)

    // Bound target bookkeeping (resolve of multisampled targets, feedback checks).
    RenderTextureHandle boundTarget;
    bool boundScreen = false;
    uint32_t boundColorDevice = 0;    // device id of the bound target's colour texture
    RenderTextureHandle depthCopy;    // camera depth textures are copied here
    bool warnedFeedback = false;
    bool fogSkipped = false;          // the draw being bound lies wholly before linear fog starts
    uint32_t lastProgram = 0;         // for FrameStats::programBinds

    // Helpers shared by the renderer's source files.
    ShaderRec* ShaderFor(MaterialRec& m);
    // s, or its white-_MainTex variant when the draw's _MainTex resolves to white.
    ShaderRec* VariantFor(ShaderRec& s, const PropertySet* block, const MaterialRec* mat);
    bool Compile(ShaderRec& s);
    void BindTarget(RenderTextureHandle rt, const Rect* normalizedViewport, IntRect* outViewport = nullptr);
    void EndTarget();
    uint32_t UseTexture(TextureHandle h, const ShaderRec& s, int propertyId);
    const PropertyValue* Lookup(int id, const PropertySet* block, const MaterialRec* mat, const ShaderRec& s) const;
    // Whether bounds under this world matrix lie wholly nearer the camera than linear fog's start.
    bool NearerThanFog(const Matrix4& world, const Bounds& local) const;
    // bones: the pose of a skinned draw (empty: not skinned).
    void ApplyBindings(const ShaderRec& s, const MaterialRec* mat, const PropertySet* block, const Matrix4& world,
                       const Bounds& bounds, std::span<const Matrix4> bones = {});
    // Draws one sub-mesh; answers false when something needed is missing.
    bool DrawSubMesh(MeshHandle mesh, MorphHandle morph, int subMesh, MaterialHandle material,
                     PropertyBlockHandle block, const PropertySet* overrides, const Matrix4& world,
                     SkinHandle skin = {});
    // The pose a draw of mesh with skin uses: empty unless the skin belongs to the mesh.
    std::span<const Matrix4> BonesFor(const MeshRec& mesh, SkinHandle skin) const;
    void DrawFullscreen(MaterialHandle material, TextureHandle source);
    void DrawBatch(const Batch2D& batch);
    void RenderCamera(const Camera& camera, std::span<const DrawItem> drawItems);
    void SetCameraGlobals(const Camera& camera, int width, int height);
    uint32_t MeshDeviceFor(MeshRec& mesh, MorphHandle morph);
    void ReleaseRenderTexture(RenderTextureRec& rec);
};

// Misuse through stale handles is a programmer error, but one that can fire every frame:
// logs the first few and then stays quiet.
void WarnInvalid(const char* what);
size_t BytesPerTexel(TextureFormat format);

// The GLSL dialect shaders are compiled in: desktop GL 3.3 core, or GLES 3.0 (WebGL 2),
// which differs only in the version line and needs default precisions.
enum class GlslDialect { Core330, Es300 };
#if defined(__EMSCRIPTEN__)
inline constexpr GlslDialect kDeviceDialect = GlslDialect::Es300;
#else
inline constexpr GlslDialect kDeviceDialect = GlslDialect::Core330;
#endif

// Full GLSL sources for a description (prelude + body), by stage.
std::string ComposeVertexSource(const ShaderDesc& desc, GlslDialect dialect = kDeviceDialect);
std::string ComposeFragmentSource(const ShaderDesc& desc, GlslDialect dialect = kDeviceDialect);
// Built-in shader descriptions registered by every Renderer.
std::vector<ShaderDesc> BuiltinShaderDescs();

} // namespace eng::detail
