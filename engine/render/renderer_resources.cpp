// Renderer: textures, render textures, materials, property blocks, globals, liveness.
#include <algorithm>
#include <cstring>

#include "engine/core/debug.h"
#include "engine/render/detail/renderer_state.h"

namespace eng {

using detail::BlockRec;
using detail::BytesPerTexel;
using detail::MaterialRec;
using detail::RendererState;
using detail::RenderTextureRec;
using detail::TextureRec;
using detail::WarnInvalid;

// ---- textures ---------------------------------------------------------------------------------

TextureHandle Renderer::CreateTexture(const TextureDesc& descIn, const void* pixels) {
    // The caller's descriptor is copied so the size can be clamped: a 0 by 5 request becomes 1 by
    // 5, and the stored record describes that clamped size. When `pixels` is given it must cover
    // the clamped size.
    TextureDesc desc = descIn;
    desc.width = std::max(1, desc.width);
    desc.height = std::max(1, desc.height);
    TextureRec t;
    t.desc = desc;
    // Each factor is widened before multiplying, because the product can pass the range of int:
    // 32768 x 32768 at 4 bytes is already 4 GiB.
    size_t bytes = static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height) * BytesPerTexel(desc.format);
    if (!desc.keepPixels) {
        // Straight to the device: a copy made only to be freed again would still count
        // towards the peak (a full-screen picture is 2 MB).
        std::vector<uint8_t> zeros;
        // With no source pixels the device still gets defined contents. The zero buffer lives only
        // until the end of this branch, and the record keeps no CPU copy.
        if (!pixels && bytes) zeros.assign(bytes, 0);
        t.device = s_->device->CreateTexture(desc, pixels ? static_cast<const uint8_t*>(pixels) : zeros.data());
    } else {
        if (bytes) {
            // The CPU copy is sized and zeroed first, then overwritten, so a null `pixels` leaves
            // a black, fully defined copy that SetPixel can edit.
            t.pixels.assign(bytes, 0);
            if (pixels) std::memcpy(t.pixels.data(), pixels, bytes);
        }
        // The upload reads from the CPU copy, so device and CPU contents start out identical.
        t.device = s_->device->CreateTexture(desc, t.pixels.empty() ? nullptr : t.pixels.data());
    }
    // Every creation counts as an upload here, even one that only sent zeros.
    ++s_->current.textureUploads;
    return s_->textures.Add(std::move(t));
}

// Size and format come from the image and replace whatever the descriptor held; its other fields
// stay as the caller set them. An empty image yields an unset handle without a warning.
TextureHandle Renderer::CreateTexture(const Image& image, TextureDesc desc) {
    if (image.empty()) return {};
    desc.width = image.width;
    desc.height = image.height;
    desc.format = TextureFormat::RGBA8;
    return CreateTexture(desc, image.pixels.data());
}

// Takes over the image's buffer when a CPU copy is wanted and the buffer is exactly width x height
// x 4 bytes, for example 8192 for 64 x 32. Otherwise it goes through the copying path and the
// caller's image is left unchanged.
TextureHandle Renderer::CreateTexture(Image&& image, TextureDesc desc) {
    if (image.empty()) return {};
    desc.width = image.width;
    desc.height = image.height;
    desc.format = TextureFormat::RGBA8;
    if (!desc.keepPixels || image.pixels.size() != static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height) * 4)
        return CreateTexture(desc, image.pixels.data());
    // The image's buffer becomes the CPU copy: no second full-size buffer, even briefly.
    TextureRec t;
    t.desc = desc;
    t.pixels = std::move(image.pixels);
    // Moving the vector leaves the old width and height behind, so the image is reset as a whole
    // and cannot describe pixels it no longer holds.
    image = Image{};
    // The buffer now belongs to the record, so the upload must read it from there and not from the
    // emptied image.
    t.device = s_->device->CreateTexture(desc, t.pixels.data());
    ++s_->current.textureUploads;
    return s_->textures.Add(std::move(t));
}

// Reports failure through an unset handle. `error` may be null, and on success it is not written,
// so callers should test the handle rather than the string.
TextureHandle Renderer::LoadTexture(const std::string& path, TextureDesc desc, std::string* error) {
    ImageResult r = LoadImageFile(path);
    if (!r.ok()) {
        if (error) *error = r.error;
        return {};
    }
    // The path serves as the name only when the caller gave none.
    if (desc.name.empty()) desc.name = path;
    return CreateTexture(r.image, desc);
}

void Renderer::DestroyTexture(TextureHandle texture) {
    TextureRec* t = s_->textures.Get(texture);
    if (!t) return WarnInvalid("DestroyTexture");
    // Attachments belong to their render texture, whose device target refers to them.
    // ReleaseRenderTexture removes them from the pool directly and so does not pass through this
    // check.
    if (t->attachment) {
        Debug::LogError("render: a render texture's attachment is destroyed with its render texture");
        return;
    }
    // The device id lives in the record, so the device texture has to go before the record is
    // removed.
    s_->device->DestroyTexture(t->device);
    s_->textures.Remove(texture);
}

// Edits the CPU copy only; call ApplyTexture afterwards to mark the texture for upload.
// Coordinates out of range and textures without a CPU copy are ignored without a warning.
void Renderer::SetPixel(TextureHandle texture, int x, int y, Color color) {
    TextureRec* t = s_->textures.Get(texture);
    if (!t) return WarnInvalid("SetPixel");
    if (x < 0 || y < 0 || x >= t->desc.width || y >= t->desc.height || t->pixels.empty()) return;
    size_t bpp = BytesPerTexel(t->desc.format);
    // Rows are stored one after another without padding. In a texture 4 wide with 4 bytes per
    // texel, x = 1, y = 2 lands at (2 * 4 + 1) * 4 = 36.
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(t->desc.width) + static_cast<size_t>(x)) * bpp;
    uint32_t packed = PackColor(color);
    // Bytes are taken from the low end of the packed value upwards, whatever the host byte order.
    // A one-byte format keeps just the lowest byte. GetPixel reads byte 0 as red, so this order
    // and that one must change together.
    for (size_t i = 0; i < bpp; ++i) t->pixels[at + i] = static_cast<uint8_t>((packed >> (8 * i)) & 0xffu);
}

// Reads the CPU copy, so it sees SetPixel edits before they are applied. A stale handle, a missing
// CPU copy and coordinates out of range all give Color::Clear() without a warning.
Color Renderer::GetPixel(TextureHandle texture, int x, int y) const {
    const TextureRec* t = s_->textures.Get(texture);
    if (!t || t->pixels.empty() || x < 0 || y < 0 || x >= t->desc.width || y >= t->desc.height) return Color::Clear();
    size_t bpp = BytesPerTexel(t->desc.format);
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(t->desc.width) + static_cast<size_t>(x)) * bpp;
    // A one-byte texel carries red alone; green and blue read as 0 and alpha as 1. A stored 51
    // comes back as red 0.2.
    if (bpp == 1) return {t->pixels[at] / 255.0f, 0.0f, 0.0f, 1.0f};
    return {t->pixels[at] / 255.0f, t->pixels[at + 1] / 255.0f, t->pixels[at + 2] / 255.0f, t->pixels[at + 3] / 255.0f};
}

void Renderer::SetPixels(TextureHandle texture, const void* pixels) {
    TextureRec* t = s_->textures.Get(texture);
    if (!t) return WarnInvalid("SetPixels");
    // The length comes from the CPU copy, so the source must hold at least width x height texels
    // in the texture's own format. Without a CPU copy, or with a null source, nothing happens.
    if (pixels && !t->pixels.empty()) std::memcpy(t->pixels.data(), pixels, t->pixels.size());
}

void Renderer::ApplyTexture(TextureHandle texture) {
    TextureRec* t = s_->textures.Get(texture);
    if (!t) return WarnInvalid("ApplyTexture");
    // Sets a flag and uploads nothing here, so a batch of SetPixel calls needs one ApplyTexture at
    // the end. Attachments are skipped because their contents are produced on the device.
    if (!t->attachment) t->dirty = true;
}

void Renderer::ResizeTexture(TextureHandle texture, int width, int height, const void* pixels) {
    TextureRec* t = s_->textures.Get(texture);
    // Attachments are refused because their size must stay equal to that of the render target
    // built from them.
    if (!t || t->attachment) return WarnInvalid("ResizeTexture");
    t->desc.width = std::max(1, width);
    t->desc.height = std::max(1, height);
    size_t bytes = static_cast<size_t>(t->desc.width) * static_cast<size_t>(t->desc.height) * BytesPerTexel(t->desc.format);
    // The old contents are dropped, not scaled or cropped. This also gives a CPU copy to a texture
    // that had none. `pixels` must not point into the texture's own copy, which has been
    // overwritten by the time it is read.
    t->pixels.assign(bytes, 0);
    if (pixels) std::memcpy(t->pixels.data(), pixels, bytes);
    // The device texture is not touched here, while the descriptor reports the new size at once.
    t->dirty = true;
}

const TextureDesc* Renderer::GetTextureDesc(TextureHandle texture) const {
    const TextureRec* t = s_->textures.Get(texture);
    // Points into the live record, so it reflects later resizes and must not be kept past
    // DestroyTexture.
    return t ? &t->desc : nullptr;
}

const std::vector<uint8_t>* Renderer::GetTexturePixels(TextureHandle texture) const {
    const TextureRec* t = s_->textures.Get(texture);
    // Null means a stale handle; a live texture without a CPU copy gives an empty vector instead.
    return t ? &t->pixels : nullptr;
}

TextureHandle Renderer::BuiltinTexture(std::string_view name) const {
    auto it = s_->builtinTextures.find(std::string(name));
    // An unknown name gives an unset handle and no warning, so callers can probe for names.
    return it == s_->builtinTextures.end() ? TextureHandle{} : it->second;
}

// ---- render textures --------------------------------------------------------------------------

RenderTextureHandle Renderer::CreateRenderTexture(const RenderTextureDesc& descIn) {
    RenderTextureDesc desc = descIn;
    desc.width = std::max(1, desc.width);
    desc.height = std::max(1, desc.height);
    // Depth has its own attachment below, so a depth format asked for as colour falls back to
    // RGBA8.
    if (desc.colorFormat == TextureFormat::Depth24) desc.colorFormat = TextureFormat::RGBA8;
    RenderTextureRec r;
    r.desc = desc;
    TextureRec color;
    color.desc = TextureDesc{desc.width, desc.height, desc.colorFormat, desc.filter, desc.wrap, false, desc.name};
    // This flag makes DestroyTexture, ApplyTexture and ResizeTexture leave the texture alone. No
    // pixels are stored either, so SetPixel has no effect on it.
    color.attachment = true;
    color.device = s_->device->CreateTexture(color.desc, nullptr);
    r.color = s_->textures.Add(std::move(color));
    // Stays 0 when no depth is requested, and is passed on to the target in that form.
    uint32_t depthDevice = 0;
    if (desc.depth) {
        TextureRec depth;
        depth.desc = TextureDesc{desc.width, desc.height, TextureFormat::Depth24, FilterMode::Point, WrapMode::Clamp,
                                 false, desc.name + ".depth"};
        depth.attachment = true;
        depth.device = s_->device->CreateTexture(depth.desc, nullptr);
        // The device id is saved before the record is moved into the pool.
        depthDevice = depth.device;
        r.depth = s_->textures.Add(std::move(depth));
    }
    // The colour record was moved from above, so its device id is fetched again through the
    // handle.
    r.target = s_->device->CreateRenderTarget(s_->textures.Get(r.color)->device, depthDevice,
                                              RenderTargetInfo{desc.width, desc.height, desc.samples});
    RenderTextureHandle h = s_->renderTextures.Add(std::move(r));
    // The attachments were created without data, so a first clear gives them defined contents. It
    // works through the handle and must therefore follow Add.
    ClearRenderTexture(h, Color::Clear());
    return h;
}

// Frees the device target and both attachments but leaves the render texture's own record in its
// pool; the caller removes that.
void RendererState::ReleaseRenderTexture(RenderTextureRec& r) {
    // If this target is the bound one, the cached binding is reset first, so the state does not go
    // on naming a target that is gone.
    if (boundTarget.IsSet() && renderTextures.Get(boundTarget) == &r) {
        boundTarget = {};
        boundScreen = false;
        boundColorDevice = 0;
    }
    // The target refers to the attachment textures, so it is destroyed before them.
    device->DestroyRenderTarget(r.target);
    // Without depth, `r.depth` is unset and the lookup skips it.
    for (TextureHandle t : {r.color, r.depth}) {
        if (TextureRec* tr = textures.Get(t)) {
            device->DestroyTexture(tr->device);
            textures.Remove(t);
        }
    }
}

void Renderer::DestroyRenderTexture(RenderTextureHandle rt) {
    RenderTextureRec* r = s_->renderTextures.Get(rt);
    if (!r) return WarnInvalid("DestroyRenderTexture");
    // The release works on the record itself, so removing it from the pool comes last.
    s_->ReleaseRenderTexture(*r);
    s_->renderTextures.Remove(rt);
}

TextureHandle Renderer::ColorTexture(RenderTextureHandle rt) const {
    const RenderTextureRec* r = s_->renderTextures.Get(rt);
    return r ? r->color : TextureHandle{};
}

TextureHandle Renderer::DepthTexture(RenderTextureHandle rt) const {
    const RenderTextureRec* r = s_->renderTextures.Get(rt);
    // Unset both for a stale handle and for a render texture made without depth.
    return r ? r->depth : TextureHandle{};
}

const RenderTextureDesc* Renderer::GetRenderTextureDesc(RenderTextureHandle rt) const {
    const RenderTextureRec* r = s_->renderTextures.Get(rt);
    return r ? &r->desc : nullptr;
}

void Renderer::ClearRenderTexture(RenderTextureHandle rt, Color color) {
    RenderTextureRec* r = s_->renderTextures.Get(rt);
    if (!r) return WarnInvalid("ClearRenderTexture");
    s_->BindTarget(rt, nullptr);
    // Depth is cleared only if the target has it, to 1.0, the far end of the usual depth range.
    s_->device->Clear(true, r->desc.depth, color, 1.0f);
    s_->EndTarget();
}

// Lends out a pooled target that matches size, depth and sample count exactly, or creates one. A
// reused target keeps its old contents, since only creation clears, so callers must clear it or
// draw over all of it.
RenderTextureHandle Renderer::GetTemporary(int width, int height, bool depth, int samples) {
    RenderTextureHandle found;
    s_->renderTextures.ForEach([&](RenderTextureHandle h, RenderTextureRec& r) {
        // ForEach visits the whole pool; testing `found` keeps the first match.
        if (!found.IsSet() && r.temporary && !r.inUse && r.desc.width == width && r.desc.height == height &&
            r.desc.depth == depth && r.desc.samples == samples)
            found = h;
    });
    if (!found.IsSet()) {
        RenderTextureDesc d;
        d.width = width;
        d.height = height;
        d.depth = depth;
        d.samples = samples;
        d.name = "temporary";
        found = CreateRenderTexture(d);
        // ReleaseTemporary accepts only targets carrying this mark.
        s_->renderTextures.Get(found)->temporary = true;
    }
    // Keeps the target from being lent again until ReleaseTemporary clears the flag.
    s_->renderTextures.Get(found)->inUse = true;
    return found;
}

void Renderer::ReleaseTemporary(RenderTextureHandle rt) {
    RenderTextureRec* r = s_->renderTextures.Get(rt);
    if (!r || !r->temporary) return WarnInvalid("ReleaseTemporary");
    r->inUse = false;
    // Keep a few small spare targets for the next capture; release the rest, and every
    // large one at once: a full-screen multisampled target holds tens of megabytes.
    constexpr long long kLargeSamples = 1 << 20;
    // The limit is 1048576 samples and the test is strict: 1024 x 1024 with one sample may stay,
    // while the same size with 4 samples counts 4194304 and goes. A sample count of 0 counts as 1,
    // and the widening comes before the multiplications.
    if (static_cast<long long>(r->desc.width) * r->desc.height * std::max(1, r->desc.samples) > kLargeSamples) {
        DestroyRenderTexture(rt);
        return;
    }
    // The count includes the target just returned, whose `inUse` was cleared above. With four
    // spares already waiting it reaches 5 and the returned one is destroyed, so at most four stay
    // after a release.
    int spare = 0;
    s_->renderTextures.ForEach([&](RenderTextureHandle, RenderTextureRec& o) {
        if (o.temporary && !o.inUse) ++spare;
    });
    if (spare > 4) DestroyRenderTexture(rt);
}

// ---- materials ----------------------------------------------------------------------------------

MaterialHandle Renderer::CreateMaterial(ShaderHandle shader, std::string_view name) {
    const detail::ShaderRec* s = s_->shaders.Get(shader);
    // A dead shader handle still yields a usable material, drawn with the error shader. That
    // shader must be live, because its record is read below without another check.
    if (!s) {
        WarnInvalid("CreateMaterial");
        shader = s_->errorShader;
        s = s_->shaders.Get(shader);
    }
    MaterialRec m;
    m.name = std::string(name);
    m.shader = shader;
    // Render state and queue are copied, so later changes on the material do not reach the shader.
    // Properties start empty, and getters fall back to the shader's defaults.
    m.state = s->desc.state;
    m.queue = s->desc.renderQueue;
    return s_->materials.Add(std::move(m));
}

MaterialHandle Renderer::CopyMaterial(MaterialHandle source) {
    const MaterialRec* m = s_->materials.Get(source);
    if (!m) {
        WarnInvalid("CopyMaterial");
        return {};
    }
    // The copy is taken before Add changes the pool. It carries the shader, state, queue and
    // properties; textures are shared through their handles, not duplicated.
    MaterialRec copy = *m;
    return s_->materials.Add(std::move(copy));
}

void Renderer::DestroyMaterial(MaterialHandle material) {
    if (!s_->materials.Remove(material)) WarnInvalid("DestroyMaterial");
}

void Renderer::SetShader(MaterialHandle material, ShaderHandle shader) {
    MaterialRec* m = s_->materials.Get(material);
    const detail::ShaderRec* s = s_->shaders.Get(shader);
    // Both handles are checked before anything changes, so a failed call leaves the material as it
    // was.
    if (!m || !s) return WarnInvalid("SetShader");
    m->shader = shader;
    // State and queue are reset to the new shader's values, so call SetRenderState and
    // SetRenderQueue after SetShader, not before. Property values are kept.
    m->state = s->desc.state;
    m->queue = s->desc.renderQueue;
}

ShaderHandle Renderer::GetShader(MaterialHandle material) const {
    const MaterialRec* m = s_->materials.Get(material);
    return m ? m->shader : ShaderHandle{};
}

void Renderer::SetRenderQueue(MaterialHandle material, int queue) {
    if (MaterialRec* m = s_->materials.Get(material)) m->queue = queue;
    else WarnInvalid("SetRenderQueue");
}

int Renderer::GetRenderQueue(MaterialHandle material) const {
    const MaterialRec* m = s_->materials.Get(material);
    // A stale handle reads as 0, which can also be a real queue value; IsValid tells them apart.
    return m ? m->queue : 0;
}

void Renderer::SetRenderState(MaterialHandle material, const RenderState& state) {
    if (MaterialRec* m = s_->materials.Get(material)) m->state = state;
    else WarnInvalid("SetRenderState");
}

RenderState Renderer::GetRenderState(MaterialHandle material) const {
    const MaterialRec* m = s_->materials.Get(material);
    return m ? m->state : RenderState{};
}

const std::string& Renderer::MaterialName(MaterialHandle material) const {
    // Static, because the method returns a reference that must outlive the call.
    static const std::string kEmpty;
    const MaterialRec* m = s_->materials.Get(material);
    return m ? m->name : kEmpty;
}

// Defines one setter per value type. `Name` serves as the Renderer method, the PropertySet method
// it forwards to and the text of the warning, so the two classes must keep matching names.
#define ENG_MATERIAL_SETTER(Name, Type)                                                          \
    void Renderer::Name(MaterialHandle material, int id, Type v) {                               \
        if (MaterialRec* m = s_->materials.Get(material)) m->props.Name(id, v);                  \
        else WarnInvalid(#Name);                                                                  \
    }
ENG_MATERIAL_SETTER(SetFloat, float)
ENG_MATERIAL_SETTER(SetInt, int)
ENG_MATERIAL_SETTER(SetVector, Vector4)
ENG_MATERIAL_SETTER(SetColor, Color)
ENG_MATERIAL_SETTER(SetMatrix, const Matrix4&)
ENG_MATERIAL_SETTER(SetTexture, TextureHandle)
#undef ENG_MATERIAL_SETTER

namespace {
// The material's own value wins over the shader's default, and null means neither has one. Globals
// are not consulted, so the getters built on this can miss a value set through SetGlobalFloat and
// its siblings.
const PropertyValue* MaterialValue(const RendererState& s, MaterialHandle material, int id) {
    const MaterialRec* m = s.materials.Get(material);
    if (!m) return nullptr;
    if (const PropertyValue* v = m->props.Find(id)) return v;
    const detail::ShaderRec* sh = s.shaders.Get(m->shader);
    return sh ? sh->defaults.Find(id) : nullptr;
}
} // namespace

float Renderer::GetFloat(MaterialHandle m, int id) const {
    const PropertyValue* v = MaterialValue(*s_, m, id);
    // Reads the first vector component without checking the type; a missing property gives 0.
    return v ? v->vector.x : 0.0f;
}

Vector4 Renderer::GetVector(MaterialHandle m, int id) const {
    const PropertyValue* v = MaterialValue(*s_, m, id);
    return v ? v->vector : Vector4(0.0f);
}

Color Renderer::GetColor(MaterialHandle m, int id) const {
    // Goes through GetVector, so a missing colour comes back with all four channels 0, alpha
    // included.
    Vector4 v = GetVector(m, id);
    return {v.x, v.y, v.z, v.w};
}

TextureHandle Renderer::GetTexture(MaterialHandle m, int id) const {
    const PropertyValue* v = MaterialValue(*s_, m, id);
    // The type is checked because a number or colour property holds no meaningful texture handle.
    return v && v->type == PropertyType::Texture ? v->texture : TextureHandle{};
}

// Also true for a property that only the shader's defaults supply.
bool Renderer::HasProperty(MaterialHandle m, int id) const { return MaterialValue(*s_, m, id) != nullptr; }

// ---- property blocks ------------------------------------------------------------------------------

PropertyBlockHandle Renderer::CreatePropertyBlock() { return s_->blocks.Add(BlockRec{}); }

void Renderer::DestroyPropertyBlock(PropertyBlockHandle block) {
    if (!s_->blocks.Remove(block)) WarnInvalid("DestroyPropertyBlock");
}

// Like the material setters, but each write also marks the block dirty, even if the value is
// unchanged. Code that changes `props` by another route must set the flag too.
#define ENG_BLOCK_SETTER(Name, Type)                                                             \
    void Renderer::Name(PropertyBlockHandle block, int id, Type v) {                             \
        if (BlockRec* b = s_->blocks.Get(block)) {                                               \
            b->props.Name(id, v);                                                                 \
            b->dirty = true;                                                                      \
        } else {                                                                                  \
            WarnInvalid(#Name);                                                                   \
        }                                                                                         \
    }
ENG_BLOCK_SETTER(SetFloat, float)
ENG_BLOCK_SETTER(SetInt, int)
ENG_BLOCK_SETTER(SetVector, Vector4)
ENG_BLOCK_SETTER(SetColor, Color)
ENG_BLOCK_SETTER(SetMatrix, const Matrix4&)
ENG_BLOCK_SETTER(SetTexture, TextureHandle)
#undef ENG_BLOCK_SETTER

void Renderer::SetPropertyBlock(PropertyBlockHandle block, const PropertySet& values) {
    BlockRec* b = s_->blocks.Get(block);
    if (!b) return WarnInvalid("SetPropertyBlock");
    // Replaces the whole set: a property missing from `values` is gone afterwards, not kept from
    // before.
    b->props = values;
    b->dirty = true;
}

const PropertySet& Renderer::GetPropertyBlock(PropertyBlockHandle block) const {
    static const PropertySet kEmpty;
    const BlockRec* b = s_->blocks.Get(block);
    return b ? b->props : kEmpty;
}

void Renderer::ClearPropertyBlock(PropertyBlockHandle block) {
    BlockRec* b = s_->blocks.Get(block);
    if (!b) return WarnInvalid("ClearPropertyBlock");
    // Empties the block but keeps its handle valid, so it can be filled again.
    b->props.Clear();
    b->dirty = true;
}

// ---- globals --------------------------------------------------------------------------------------

void Renderer::SetGlobalFloat(int id, float v) { s_->globals.SetFloat(id, v); }
void Renderer::SetGlobalInt(int id, int v) { s_->globals.SetInt(id, v); }
void Renderer::SetGlobalVector(int id, Vector4 v) { s_->globals.SetVector(id, v); }
void Renderer::SetGlobalColor(int id, Color c) { s_->globals.SetColor(id, c); }
void Renderer::SetGlobalMatrix(int id, const Matrix4& v) { s_->globals.SetMatrix(id, v); }
void Renderer::SetGlobalTexture(int id, TextureHandle t) { s_->globals.SetTexture(id, t); }
float Renderer::GetGlobalFloat(int id) const { return s_->globals.GetFloat(id); }
Vector4 Renderer::GetGlobalVector(int id) const { return s_->globals.GetVector(id); }
TextureHandle Renderer::GetGlobalTexture(int id) const { return s_->globals.GetTexture(id); }
const PropertySet& Renderer::globals() const { return s_->globals; }

void Renderer::SetLighting(const Lighting& l) {
    // The input is kept as given for lighting(); the globals below hold the derived values.
    s_->lighting = l;
    // Shaders get the direction towards the light, so a light pointing (0, -2, 0) becomes (0, 1,
    // 0). A zero vector cannot be normalized, as it would divide by zero, and is replaced by
    // straight up.
    Vector3 toLight = glm::length(l.direction) > 0.0f ? -glm::normalize(l.direction) : Vector3(0.0f, 1.0f, 0.0f);
    s_->globals.SetVector(s_->ids.lightDir, Vector4(toLight, 0.0f));
    // Intensity is multiplied in, so a channel of 0.5 at intensity 3 is sent as 1.5. The light's
    // own alpha is dropped and w is fixed at 1.
    s_->globals.SetVector(s_->ids.lightColor, Vector4(Vector3(l.color.r, l.color.g, l.color.b) * l.intensity, 1.0f));
    s_->globals.SetColor(s_->ids.ambientColor, l.ambient);
    // The rim strength travels in w, unmultiplied, in place of the rim colour's alpha.
    s_->globals.SetVector(s_->ids.rimColor, Vector4(l.rim.r, l.rim.g, l.rim.b, l.rimStrength));
}

const Lighting& Renderer::lighting() const { return s_->lighting; }

void Renderer::SetFog(const Fog& fog) {
    s_->fog = fog;
    // Mode 0 is "off" to the shaders; a linear range of zero length reads as a hard edge.
    const float mode = fog.enabled ? static_cast<float>(fog.mode) : 0.0f;
    s_->globals.SetColor(s_->ids.fogColor, fog.color);
    // Packed as mode, start, end, density, with negative density raised to 0. Disabled fog with
    // start 10, end 50 and density -1 is sent as (0, 10, 50, 0), while fog() still returns the
    // values as given.
    s_->globals.SetVector(s_->ids.fogParams, Vector4(mode, fog.startDistance, fog.endDistance, std::max(0.0f, fog.density)));
}

const Fog& Renderer::fog() const { return s_->fog; }

void Renderer::SetSky(MaterialHandle material) {
    // An unset handle skips the check and removes the current sky.
    if (material.IsSet()) {
        const MaterialRec* m = s_->materials.Get(material);
        const detail::ShaderRec* shader = m ? s_->shaders.Get(m->shader) : nullptr;
        // `shader` is null when either the material or its shader is gone, so this one test covers
        // both as well as the wrong vertex input.
        if (!shader || shader->desc.input != VertexInput::None) {
            Debug::LogError("render: a sky needs a live material whose shader takes @input none; the sky is unchanged");
            return;
        }
    }
    s_->sky = material;
}

MaterialHandle Renderer::sky() const { return s_->sky; }

// ---- liveness ---------------------------------------------------------------------------------------

bool Renderer::IsValid(MeshHandle h) const { return s_->meshes.Get(h) != nullptr; }
// Each overload asks its own pool whether the handle still resolves to a record, and none of them
// warns.
bool Renderer::IsValid(TextureHandle h) const { return s_->textures.Get(h) != nullptr; }
bool Renderer::IsValid(MaterialHandle h) const { return s_->materials.Get(h) != nullptr; }
bool Renderer::IsValid(ShaderHandle h) const { return s_->shaders.Get(h) != nullptr; }
bool Renderer::IsValid(RenderTextureHandle h) const { return s_->renderTextures.Get(h) != nullptr; }
bool Renderer::IsValid(PropertyBlockHandle h) const { return s_->blocks.Get(h) != nullptr; }
bool Renderer::IsValid(MorphHandle h) const { return s_->morphs.Get(h) != nullptr; }
bool Renderer::IsValid(SkinHandle h) const { return s_->skins.Get(h) != nullptr; }

Renderer::ResourceCounts Renderer::resourceCounts() const {
    ResourceCounts c;
    c.meshes = s_->meshes.count();
    // Attachments are counted as textures: one render texture with depth adds 2 here and 1 to
    // `renderTextures`. Spare temporaries are included in both.
    c.textures = s_->textures.count();
    c.materials = s_->materials.count();
    c.shaders = s_->shaders.count();
    c.renderTextures = s_->renderTextures.count();
    c.blocks = s_->blocks.count();
    c.morphs = s_->morphs.count();
    c.skins = s_->skins.count();
    return c;
}

} // namespace eng
