// Plain types of the renderer: handles, creation descriptors, property values, cameras,
// draw items, frame statistics and CPU images. Included by render.h; see its index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace eng {

// ---------------------------------------------------------------------------------------
// Handles. A handle names a resource owned by the Renderer. A default-constructed handle is
// null; after the resource is destroyed its generation no longer matches and
// Renderer::IsValid answers false (operations on it log a warning and do nothing).
template <class Tag>
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0; // 0: null

    // Non-null; says nothing about whether the resource is still alive (ask the Renderer).
    bool IsSet() const { return generation != 0; }
    explicit operator bool() const { return IsSet(); }
    bool operator==(const Handle&) const = default;
};

using MeshHandle = Handle<struct MeshTag>;
using TextureHandle = Handle<struct TextureTag>;
using MaterialHandle = Handle<struct MaterialTag>;
using ShaderHandle = Handle<struct ShaderTag>;
using RenderTextureHandle = Handle<struct RenderTextureTag>;
using PropertyBlockHandle = Handle<struct PropertyBlockTag>;
using MorphHandle = Handle<struct MorphTag>; // per-renderer blend-shape weights of one mesh
using SkinHandle = Handle<struct SkinTag>;   // per-renderer bone pose of one skinned mesh

// ---------------------------------------------------------------------------------------
// Property names become integer ids once (process-wide, stable for the run, safe from any
// thread and in static initialisers). Shader uniforms are named after the property they
// read ("_LiquidLevel").
int PropertyToID(std::string_view name);
// The name behind an id; empty for an unknown id.
const std::string& PropertyName(int id);

enum class PropertyType : uint8_t { None, Float, Vector, Matrix, Texture };

// One property value. Colours and ints are stored as vectors and floats.
struct PropertyValue {
    PropertyType type = PropertyType::None;
    Vector4 vector{0.0f};   // Float uses x
    Matrix4 matrix{1.0f};
    TextureHandle texture;
};

// A small ordered set of (id, value); materials, property blocks and globals keep one.
// Value type: copy it, hand it to SetPropertyBlock, compare it.
class PropertySet {
public:
    void SetFloat(int id, float v);
    void SetInt(int id, int v) { SetFloat(id, static_cast<float>(v)); }
    void SetVector(int id, Vector4 v);
    void SetColor(int id, Color c) { SetVector(id, c.ToVector()); }
    void SetMatrix(int id, const Matrix4& m);
    void SetTexture(int id, TextureHandle t);

    // Missing ids answer the fallback.
    float GetFloat(int id, float fallback = 0.0f) const;
    Vector4 GetVector(int id, Vector4 fallback = Vector4(0.0f)) const;
    Color GetColor(int id, Color fallback = Color::Clear()) const;
    Matrix4 GetMatrix(int id, const Matrix4& fallback = Matrix4(1.0f)) const;
    TextureHandle GetTexture(int id) const;

    bool Has(int id) const { return Find(id) != nullptr; }
    const PropertyValue* Find(int id) const;
    bool Remove(int id);
    void Clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    struct Entry {
        int id = 0;
        PropertyValue value;
    };
    const std::vector<Entry>& entries() const { return entries_; }

private:
    PropertyValue& Slot(int id, PropertyType type);
    std::vector<Entry> entries_; // sorted by id
};

// ---------------------------------------------------------------------------------------
// Render state of a material (defaults come from its shader).
enum class BlendMode : uint8_t { Opaque, Alpha, Premultiplied, Additive, Multiply, One };
// Unity-compatible numbering: a property holding 0 means Add, 2 ReverseSubtract.
enum class BlendOp : uint8_t { Add = 0, Subtract = 1, ReverseSubtract = 2, Min = 3, Max = 4 };
enum class CullMode : uint8_t { Back, Front, Off };
enum class CompareFunc : uint8_t { Always, Less, LessEqual, Equal, GreaterEqual, Greater, Never };

// Render queues: up to kLastOpaqueQueue draws in the opaque pass (front to back by the far
// side of its bounds), above it in the transparent pass (back to front).
inline constexpr int kQueueBackground = 1000;
inline constexpr int kQueueGeometry = 2000;
inline constexpr int kQueueAlphaTest = 2450;
inline constexpr int kLastOpaqueQueue = 2500;
inline constexpr int kQueueTransparent = 3000;
inline constexpr int kQueueOverlay = 4000;

// Clip distances a shader may write (GL guarantees at least 8).
constexpr int kMaxClipDistances = 4;

struct RenderState {
    BlendMode blend = BlendMode::Opaque;
    BlendOp blendOp = BlendOp::Add;
    // When >= 0, the blend operation is read at each draw from this property (block,
    // material, then global), as a number in BlendOp's numbering.
    int blendOpProperty = -1;
    bool zWrite = true;
    CompareFunc zTest = CompareFunc::LessEqual;
    CullMode cull = CullMode::Back;
    bool colorWrite = true;
    // How many gl_ClipDistance values the vertex stage writes (clipped by the rasteriser
    // before any fragment is shaded). Zero on platforms without clip distances.
    int clipDistances = 0;
    bool operator==(const RenderState&) const = default;
};

// ---------------------------------------------------------------------------------------
// Shaders. Sources are GLSL 330 core bodies without #version; the renderer prepends a
// prelude declaring the engine's uniforms, the vertex inputs and helper functions (see
// shaders.h for what it declares).
enum class VertexInput : uint8_t { Mesh, Ui, None };

struct ShaderPropertyDefault {
    std::string name;
    PropertyValue value;
    // For textures: "white", "black", "gray", "clear", "normal" or "noise" (used when value.texture is null).
    std::string textureDefault = "white";
};

// A second shader built from the same source with one macro defined (see ShaderVariant).
struct ShaderVariantDesc {
    std::string name;
    std::string define;
};

struct ShaderDesc {
    std::string name;
    std::string vertexSource;
    std::string fragmentSource;
    VertexInput input = VertexInput::Mesh;
    RenderState state;
    int renderQueue = kQueueGeometry;
    std::vector<ShaderPropertyDefault> properties;
    std::vector<ShaderVariantDesc> variants;
};

// ---------------------------------------------------------------------------------------
// Textures.
enum class TextureFormat : uint8_t { RGBA8, R8, Depth24 };
enum class FilterMode : uint8_t { Point, Bilinear };
enum class WrapMode : uint8_t { Clamp, Repeat, Mirror };

struct TextureDesc {
    int width = 1;
    int height = 1;
    TextureFormat format = TextureFormat::RGBA8;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    bool mipmaps = false;
    std::string name;
    // False: the pixels live only on the device once uploaded (pictures made once, such
    // as icons); SetPixel and GetPixel then do nothing and read clear.
    bool keepPixels = true;
};

struct RenderTextureDesc {
    int width = 256;
    int height = 256;
    TextureFormat colorFormat = TextureFormat::RGBA8;
    bool depth = false;   // a 24-bit depth buffer, sampleable through DepthTexture()
    int samples = 1;      // >1: multisampled, resolved into the colour texture when read
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    std::string name;
};

// An RGBA8 picture in CPU memory. Row 0 is the bottom row (y up, like the screen and GL).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4

    bool empty() const { return width <= 0 || height <= 0; }
    // Pixel (x, y) as a colour in 0..1; (0, 0) is the bottom-left.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
};

// ---------------------------------------------------------------------------------------
// Meshes. Interleaved vertex as the device sees it (dynamic meshes are filled with these).
struct Vertex {
    Vector3 position{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    Vector2 uv{0.0f};
    uint32_t color = 0xffffffffu; // RGBA8, r in the lowest byte
};
static_assert(sizeof(Vertex) == 36, "the device's vertex layout assumes 36 bytes");

uint32_t PackColor(Color c);
Color UnpackColor(uint32_t rgba);

struct SubMeshInfo {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// ---------------------------------------------------------------------------------------
// Cameras and lighting. The world is left-handed like the transform system: +X right,
// +Y up, a camera looks along its +Z. Front faces are those whose cross(b − a, c − a)
// points outward (clockwise as seen from the front).
// Skybox: clear like Color, then the renderer's sky (Renderer::SetSky) fills whatever the
// opaque pass left empty; without a sky it is Color.
enum class ClearFlags : uint8_t { Color, Depth, Nothing, Skybox };

struct Camera {
    Vector3 position{0.0f, 0.0f, -10.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 42.0f;       // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 200.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;   // half the view height in world units
    ClearFlags clearFlags = ClearFlags::Color;
    Color clearColor = Color::FromHex("#9ED8FF");
    float depth = 0.0f;              // cameras render in increasing depth
    uint32_t cullingMask = 0xffffffffu; // bit i: draw items on layer i
    Rect viewport{0.0f, 0.0f, 1.0f, 1.0f}; // normalised, of the target
    RenderTextureHandle target;      // null: the screen
    bool depthTexture = false;       // publish "_CameraDepthTexture" after the opaque pass
    // Explicit matrices instead of the ones derived from the pose and lens (the position
    // still orders transparent items).
    bool customMatrices = false;
    Matrix4 customView{1.0f};
    Matrix4 customProjection{1.0f};

    // Derived matrices for a target of the given aspect (width / height).
    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix(float aspect) const;
    // Screen point (pixels, y up, within a viewport of size) to a world-space ray.
    void ScreenPointToRay(Vector2 screen, Vector2 viewportSize, Vector3& origin, Vector3& direction) const;
    // World point to screen pixels (y up); z is the distance along the view direction.
    Vector3 WorldToScreenPoint(Vector3 world, Vector2 viewportSize) const;
};

// The scene's one directional light, ambient and rim colours (published as globals).
struct Lighting {
    Vector3 direction = glm::normalize(Vector3(0.45f, -0.75f, 0.5f)); // the way the light travels
    Color color = Color::FromHex("#FFF1DC");   // warm key
    float intensity = 1.0f;
    Color ambient = Color::FromHex("#B9B4D6"); // cool fill
    Color rim = Color::FromHex("#BFE6FF");     // cool rim
    float rimStrength = 0.35f;
};

// Distance fog, blended in by the shaders that call ApplyFog (the built-in world shaders
// do). The factor of the scene's colour at distance d from the camera: Linear
// (end − d) / (end − start); Exponential e^(−density·d); ExponentialSquared e^(−(density·d)²).
enum class FogMode : uint8_t { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct Fog {
    bool enabled = false;
    Color color = Color::White();
    FogMode mode = FogMode::Linear;
    float startDistance = 0.0f; // Linear: where fog begins
    float endDistance = 300.0f; // Linear: where only fog remains
    float density = 0.01f;      // the exponential modes
    bool operator==(const Fog&) const = default;
};

// ---------------------------------------------------------------------------------------
// One thing to draw in a frame: one sub-mesh with one material.
struct DrawItem {
    MeshHandle mesh;
    int subMesh = 0;
    MaterialHandle material;
    PropertyBlockHandle block;  // optional per-renderer values, override the material's
    MorphHandle morph;          // optional blend-shape weights (must belong to mesh)
    SkinHandle skin;            // optional bone pose (must belong to mesh); culled by its bounds
    Matrix4 world{1.0f};
    int layer = 0;              // 0..31, tested against Camera::cullingMask
    int sortingOrder = 0;       // tie-break inside a queue (higher draws later)
};

// ---------------------------------------------------------------------------------------
// Per-frame counters. "Uploads" are data sent to the device: vertex buffers (meshes and
// morph re-blends), texture pixels, and property-block flushes.
struct FrameStats {
    int drawCalls = 0;
    int64_t triangles = 0;
    int meshUploads = 0;
    int textureUploads = 0;
    int blockUploads = 0;
    int programBinds = 0;
    int cameras = 0;
    int culled = 0;
    int uploads() const { return meshUploads + textureUploads + blockUploads; }
};

} // namespace eng
