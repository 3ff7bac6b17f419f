// Renderer: frames, cameras, the per-draw property resolution, command buffers, 2D
// batches, blits, capture and read-back.
#include <algorithm>
#include <array>

#include "engine/core/debug.h"
#include "engine/render/detail/renderer_state.h"

namespace eng {

using detail::BlockRec;
using detail::MaterialRec;
using detail::MeshRec;
using detail::RendererState;
using detail::RenderTextureRec;
using detail::ShaderRec;
using detail::TextureRec;
using detail::VisibleItem;

namespace {

// Copies the fixed pipeline state of a material or shader. The blend operation taken here is a
// starting value: DrawSubMesh and DrawFullscreen may replace it from a property afterwards.
PipelineState PipelineFrom(const RenderState& s) {
    PipelineState p;
    p.blend = s.blend;
    p.blendOp = s.blendOp;
    p.zWrite = s.zWrite;
    p.zTest = s.zTest;
    p.cull = s.cull;
    p.colorWrite = s.colorWrite;
    p.clipDistances = s.clipDistances;
    return p;
}

// The six clip planes of a view-projection matrix in world space, with normals pointing inward.
// They are normalised so that a plane's dot product is a distance in world units and can be
// compared with a sphere's radius.
struct Frustum {
    std::array<Vector4, 6> planes;
    explicit Frustum(const Matrix4& m) {
        // glm stores columns first, so m[column][row]; each of these vectors gathers one row of
        // the matrix.
        Vector4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
        Vector4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
        Vector4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
        Vector4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
        // A point is inside when -w <= x <= w, and the same for y and z. Written with rows, -w <=
        // x becomes dot(r3 + r0, p) >= 0 and x <= w becomes dot(r3 - r0, p) >= 0.
        planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (auto& p : planes) {
            float len = glm::length(Vector3(p));
            // A plane without a normal stays undivided, which keeps NaN out of the distance test.
            if (len > 0.0f) p /= len;
        }
    }
    // True when the sphere lies wholly behind one plane: with radius 2, a signed distance of -3
    // rejects it and -1 keeps it. The test errs towards keeping, since a sphere near a frustum
    // corner can be out of view yet not wholly behind a single plane.
    bool Outside(Vector3 c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(Vector3(p), c) + p.w < -r) return true;
        return false;
    }
};

// The radius of the sphere around an item's bounds, in world units.
float ItemRadius(const Matrix4& world, const Bounds& local) {
    // The columns' lengths are the scales along the three local axes. The largest is used because
    // a sphere has one radius: extents (3, 4, 0) under scale (1, 2, 1) give 5 * 2 = 10.
    float scale = std::max({glm::length(Vector3(world[0])), glm::length(Vector3(world[1])), glm::length(Vector3(world[2]))});
    return glm::length(local.extents) * scale;
}

} // namespace

// Opaque: by queue and sorting order, then front to back by where each item ends (its
// bounding sphere's far side), shader and material only breaking ties. On a software
// rasteriser every fragment that survives the depth test is shaded, so what hides others
// goes first; by the far side, not the centre, because a ground or a backdrop spans the
// whole view and its centre says nothing about what it covers. Program switches cost
// ~1 µs, a needless screen of fragments milliseconds. Transparent: by queue and sorting
// order, then back to front.
void detail::SortVisible(std::vector<VisibleItem>& visible) {
    // Both branches end on the item index, so two different items do not compare equal and the
    // order repeats from frame to frame although std::sort is not stable.
    std::sort(visible.begin(), visible.end(), [](const VisibleItem& a, const VisibleItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.order != b.order) return a.order < b.order;
        // The queues are equal by now, so testing a's queue settles the branch for both items.
        if (a.queue <= kLastOpaqueQueue) {
            if (a.farDepth != b.farDepth) return a.farDepth < b.farDepth;
            if (a.shader != b.shader) return a.shader < b.shader;
            if (a.material != b.material) return a.material < b.material;
            return a.item < b.item;
        }
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.item < b.item;
    });
}

// ---- targets ------------------------------------------------------------------------------------

void RendererState::BindTarget(RenderTextureHandle rt, const Rect* nv, IntRect* out) {
    // A handle that finds no record selects the screen, whether it is unset or its texture was
    // destroyed. Callers that must not draw to the screen by accident check the handle before
    // calling.
    RenderTextureRec* r = renderTextures.Get(rt);
    // Moving to another target first resolves the one being left; binding the same target again
    // goes on drawing into it.
    if (boundTarget != rt || boundScreen != (r == nullptr)) EndTarget();
    int w = screenWidth, h = screenHeight;
    uint32_t target = 0;
    if (r) {
        w = r->desc.width;
        h = r->desc.height;
        target = r->target;
        const TextureRec* c = textures.Get(r->color);
        // Kept so that UseTexture can notice a draw that samples the texture it is drawing into; 0
        // stands for no such texture.
        boundColorDevice = c ? c->device : 0;
        // Set at binding time, so a multisampled target is resolved by EndTarget even if it was
        // merely cleared.
        r->needsResolve = r->desc.samples > 1;
    } else {
        boundColorDevice = 0;
    }
    IntRect vp{0, 0, w, h};
    if (nv) {
        // The normalised viewport is scaled to pixels and rounded to the nearest: 0.333 of 540 is
        // 179.82, which becomes 180. Width and height are kept at 1 or more so that a tiny
        // viewport is not empty.
        vp.x = static_cast<int>(nv->x * static_cast<float>(w) + 0.5f);
        vp.y = static_cast<int>(nv->y * static_cast<float>(h) + 0.5f);
        vp.width = std::max(1, static_cast<int>(nv->width * static_cast<float>(w) + 0.5f));
        vp.height = std::max(1, static_cast<int>(nv->height * static_cast<float>(h) + 0.5f));
    }
    device->BindRenderTarget(target, vp);
    // A handle without a record is not remembered; the screen is recorded as an empty handle plus
    // boundScreen.
    boundTarget = r ? rt : RenderTextureHandle{};
    boundScreen = r == nullptr;
    if (out) *out = vp;
}

// Resolves the bound target if it still needs it, then drops the flag, so a second call does
// nothing. The target stays recorded as bound, and the screen has nothing to resolve.
void RendererState::EndTarget() {
    if (RenderTextureRec* r = renderTextures.Get(boundTarget)) {
        if (r->needsResolve) device->ResolveRenderTarget(r->target);
        r->needsResolve = false;
    }
}

// ---- per-draw property resolution ------------------------------------------------------------------

const PropertyValue* RendererState::Lookup(int id, const PropertySet* block, const MaterialRec* mat,
                                           const ShaderRec& s) const {
    // The first hit wins: block, material, globals, then the shader's defaults. The type of the
    // value is not checked here, so callers check it where it matters, and they must expect null
    // when no level holds the property.
    if (block)
        if (const PropertyValue* v = block->Find(id)) return v;
    if (mat)
        if (const PropertyValue* v = mat->props.Find(id)) return v;
    if (const PropertyValue* v = globals.Find(id)) return v;
    return s.defaults.Find(id);
}

// Turns a handle into a device texture at draw time. A missing texture falls back to the shader's
// default for the property, then to white, and to 0 when even that is gone.
uint32_t RendererState::UseTexture(TextureHandle h, const ShaderRec& s, int propertyId) {
    TextureRec* t = textures.Get(h);
    if (!t) {
        t = textures.Get(s.defaults.GetTexture(propertyId));
        if (!t) t = textures.Get(whiteTexture);
        if (!t) return 0;
    }
    // Changed pixels are uploaded on first use rather than when they are set, so several changes
    // between two draws cost one upload.
    if (t->dirty && !t->pixels.empty()) {
        device->UpdateTexture(t->device, t->desc, t->pixels.data());
        ++current.textureUploads;
        t->dirty = false;
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        if (!t->desc.keepPixels) std::vector<uint8_t>().swap(t->pixels);
    }
    if (boundColorDevice != 0 && t->device == boundColorDevice) {
        // Sampling the texture being drawn into is undefined on GPUs; draw black instead.
        if (!warnedFeedback) Debug::LogWarning("render: a draw samples its own render target; black is bound instead");
        // Set for good after the first case, so a feedback loop that repeats in each frame does
        // not flood the log.
        warnedFeedback = true;
        TextureRec* black = textures.Get(blackTexture);
        return black ? black->device : 0;
    }
    return t->device;
}

// Feeds the shader's uniforms for one draw. Built-in ones are computed from the arguments and skip
// to the next binding with continue; Builtin::None breaks out of the switch and takes its value
// through Lookup.
void RendererState::ApplyBindings(const ShaderRec& s, const MaterialRec* mat, const PropertySet* block,
                                  const Matrix4& world, const Bounds& bounds, std::span<const Matrix4> bones) {
    Matrix4 inverse(1.0f);
    // Inverting a matrix per draw is costly, so it is done on the shader's request; otherwise the
    // inverse stays the identity.
    if (s.needsInverse) inverse = glm::inverse(world);
    float data[16] = {0.0f};
    for (const detail::UniformBinding& b : s.bindings) {
        const DeviceUniform& u = b.uniform;
        switch (b.builtin) {
        case detail::Builtin::ObjectToWorld: device->SetUniform(u, glm::value_ptr(world)); continue;
        case detail::Builtin::WorldToObject: device->SetUniform(u, glm::value_ptr(inverse)); continue;
        case detail::Builtin::NormalMatrix: {
            // The inverse transpose keeps normals perpendicular to their surface under non-uniform
            // scale, where the world matrix itself would tilt them.
            Matrix4 n = glm::transpose(inverse);
            device->SetUniform(u, glm::value_ptr(n));
            continue;
        }
        case detail::Builtin::BoundsMin: {
            Vector4 v(bounds.min(), 1.0f);
            device->SetUniform(u, glm::value_ptr(v));
            continue;
        }
        case detail::Builtin::BoundsMax: {
            Vector4 v(bounds.max(), 1.0f);
            device->SetUniform(u, glm::value_ptr(v));
            continue;
        }
        case detail::Builtin::TexelSize: {
            const PropertyValue* tv = Lookup(b.texelOf, block, mat, s);
            // The size must belong to the texture that is sampled, so the property goes through
            // the same lookup and shader default as the sampler. A 256 by 128 texture gives
            // (1/256, 1/128, 256, 128); with no texture all four are 1.
            const TextureRec* t = textures.Get(tv && tv->type == PropertyType::Texture ? tv->texture : TextureHandle{});
            if (!t) t = textures.Get(s.defaults.GetTexture(b.texelOf));
            float w = t ? static_cast<float>(t->desc.width) : 1.0f;
            float h = t ? static_cast<float>(t->desc.height) : 1.0f;
            Vector4 v(1.0f / w, 1.0f / h, w, h);
            device->SetUniform(u, glm::value_ptr(v));
            continue;
        }
        case detail::Builtin::BoneMatrices:
            // An empty span has no first element to point at. The shader learns from SkinBones,
            // sent as 0, that there are no bones to apply.
            if (!bones.empty())
                device->SetUniformArray(u, glm::value_ptr(bones[0]), static_cast<int>(bones.size()));
            continue;
        case detail::Builtin::SkinBones: {
            const float count = static_cast<float>(bones.size());
            device->SetUniform(u, &count);
            continue;
        }
        case detail::Builtin::None: break;
        }
        const PropertyValue* v = Lookup(b.propertyId, block, mat, s);
        // Clearing x in a copy turns the fog off for this draw alone; the stored value stays as it
        // was for the next one.
        if (fogSkipped && b.propertyId == ids.fogParams && v) {
            Vector4 off = v->vector;
            off.x = 0.0f;
            device->SetUniform(u, glm::value_ptr(off));
            continue;
        }
        if (u.type == UniformType::Sampler2D) {
            // A value of another type counts as no texture, which leads UseTexture to its
            // fallbacks.
            TextureHandle th = v && v->type == PropertyType::Texture ? v->texture : TextureHandle{};
            device->BindTexture(b.unit, UseTexture(th, s, b.propertyId));
            continue;
        }
        if (!v) {
            // An unset property is sent as zeros instead of being skipped, so the result does not
            // depend on what an earlier draw left in the uniform. Sixteen floats are enough for a
            // 4×4 matrix.
            std::fill(std::begin(data), std::end(data), 0.0f);
            device->SetUniform(u, data);
            continue;
        }
        switch (u.type) {
        case UniformType::Mat4:
            if (v->type == PropertyType::Matrix) {
                device->SetUniform(u, glm::value_ptr(v->matrix));
            } else {
                // A matrix uniform whose property holds something else gets the identity, which
                // leaves points where they are instead of collapsing them to zero.
                Matrix4 id(1.0f);
                device->SetUniform(u, glm::value_ptr(id));
            }
            break;
        case UniformType::Mat3: {
            glm::mat3 m3 = v->type == PropertyType::Matrix ? glm::mat3(v->matrix) : glm::mat3(1.0f);
            device->SetUniform(u, glm::value_ptr(m3));
            break;
        }
        default:
            // Floats and vectors share the same storage, with a float in x, so one pointer serves
            // the remaining uniform types.
            device->SetUniform(u, glm::value_ptr(v->vector));
            break;
        }
    }
}

// ---- draws ------------------------------------------------------------------------------------------

// Linear fog leaves everything before its start exactly as it is, and most of a scene's
// props stand there: their draws get the fog's mode as off, so shaders that branch on it
// (a uniform branch is a real one even on llvmpipe) skip the fog's per-fragment work.
bool RendererState::NearerThanFog(const Matrix4& world, const Bounds& local) const {
    // Other fog modes have no start distance before which they do nothing, so their draws keep the
    // fog.
    if (!fog.enabled || fog.mode != FogMode::Linear || fog.startDistance <= 0.0f) return false;
    const Vector3 centre = Vector3(world * Vector4(local.center, 1.0f));
    const Vector3 eye = Vector3(globals.GetVector(ids.cameraPos));
    // The whole bounding sphere must be nearer than the start. With a start of 50 and a centre 40
    // away, radius 8 reaches 48 and skips the fog, while radius 12 reaches 52 and keeps it.
    return glm::length(centre - eye) + ItemRadius(world, local) < fog.startDistance;
}

// Draws one part of a mesh into whatever target is bound. It returns false, before changing device
// state, for a dead mesh or material, a sub-mesh index out of range, no indices, or a shader that
// does not take mesh vertices.
bool RendererState::DrawSubMesh(MeshHandle meshH, MorphHandle morph, int subMesh, MaterialHandle matH,
                                PropertyBlockHandle blockH, const PropertySet* overrides, const Matrix4& world,
                                SkinHandle skin) {
    MeshRec* mesh = meshes.Get(meshH);
    MaterialRec* mat = materials.Get(matH);
    if (!mesh || !mat || subMesh < 0 || subMesh >= static_cast<int>(mesh->subMeshes.size())) return false;
    const SubMeshInfo& sub = mesh->subMeshes[static_cast<size_t>(subMesh)];
    if (sub.indexCount == 0) return false;
    ShaderRec* s = ShaderFor(*mat);
    if (!s || s->desc.input != VertexInput::Mesh) return false;
    const PropertySet* props = overrides;
    if (BlockRec* b = blocks.Get(blockH)) {
        // The block's values go to the device once per change, whatever number of
        // setters ran since the last draw.
        if (b->dirty) {
            ++current.blockUploads;
            b->dirty = false;
        }
        // A live block replaces the overrides passed in; the two are not merged.
        props = &b->props;
    }
    // The properties and the material choose the variant. From here on s is that variant, so the
    // defaults, the program and the bindings all come from one record.
    s = VariantFor(*s, props, mat);
    uint32_t dev = MeshDeviceFor(*mesh, morph);
    PipelineState ps = PipelineFrom(mat->state);
    // A property can choose the blend operation per draw. The float is rounded and clamped to the
    // range 0 to 4 before the cast: 1.9 becomes 2, and 7 becomes 4.
    if (mat->state.blendOpProperty >= 0)
        if (const PropertyValue* op = Lookup(mat->state.blendOpProperty, props, mat, *s))
            ps.blendOp = static_cast<BlendOp>(std::clamp(static_cast<int>(op->vector.x + 0.5f), 0, 4));
    device->SetPipeline(ps);
    // This check feeds the statistics; UseProgram is called either way.
    if (lastProgram != s->program) {
        ++current.programBinds;
        lastProgram = s->program;
    }
    device->UseProgram(s->program);
    std::span<const Matrix4> bones = BonesFor(*mesh, skin);
    // A posed skin can reach outside the mesh's rest bounds, so the fog test uses the skin's own
    // bounds when bones are in use.
    const detail::SkinRec* skinRec = bones.empty() ? nullptr : skins.Get(skin);
    fogSkipped = NearerThanFog(world, skinRec ? skinRec->bounds : mesh->bounds);
    ApplyBindings(*s, mat, props, world, mesh->bounds, bones);
    // ApplyBindings reads this member, and full-screen and 2D draws go through it too, so the flag
    // must not outlive the draw it was computed for.
    fogSkipped = false;
    device->DrawMesh(dev, sub.firstIndex, sub.indexCount);
    ++current.drawCalls;
    current.triangles += sub.indexCount / 3;
    return true;
}

// Covers the bound target using the material's shader, or the built-in blit shader when the
// material handle finds nothing. EndFrame's sky, command buffer blits and Renderer::Blit all end
// up here.
void RendererState::DrawFullscreen(MaterialHandle matH, TextureHandle source) {
    MaterialRec* mat = materials.Get(matH);
    ShaderRec* s = nullptr;
    if (mat) {
        s = ShaderFor(*mat);
        if (s && s->desc.input != VertexInput::None) {
            Debug::LogError("render: blit material '" + mat->name + "' needs a shader with @input none");
            return;
        }
    } else {
        s = shaders.Get(blitShader);
        if (s) Compile(*s);
    }
    if (!s || !s->compiled) return;
    // This set is shared with DrawBatch, so old values must go first. It takes the block's place
    // in Lookup, which lets the source win over a main texture set on the material; without a
    // source the material's own is used.
    scratch.Clear();
    if (source.IsSet()) scratch.SetTexture(ids.mainTex, source);
    PipelineState ps = PipelineFrom(mat ? mat->state : s->desc.state);
    // The triangle must appear whichever way it winds, even if the material culls one side.
    ps.cull = CullMode::Off;
    if (mat && mat->state.blendOpProperty >= 0)
        if (const PropertyValue* op = Lookup(mat->state.blendOpProperty, &scratch, mat, *s))
            ps.blendOp = static_cast<BlendOp>(std::clamp(static_cast<int>(op->vector.x + 0.5f), 0, 4));
    device->SetPipeline(ps);
    if (lastProgram != s->program) {
        ++current.programBinds;
        lastProgram = s->program;
    }
    device->UseProgram(s->program);
    ApplyBindings(*s, mat, &scratch, Matrix4(1.0f), Bounds{});
    device->DrawFullscreenTriangle();
    ++current.drawCalls;
    current.triangles += 1;
}

// Draws a 2D batch into the target that is already bound, one draw call per segment that has
// quads.
void RendererState::DrawBatch(const Batch2D& batch) {
    if (batch.empty()) return;
    ShaderRec* s = shaders.Get(uiShader);
    if (!s || !Compile(*s)) return;
    ShaderRec* unmasked = shaders.Get(uiUnmaskedShader);
    // The unmasked program is a shortcut, not a need: if it is missing or fails to compile, the
    // full UI program draws those segments too.
    if (unmasked && !Compile(*unmasked)) unmasked = nullptr;
    Vector2 size = batch.canvasSize();
    // The projection and the scale below both divide by the canvas size.
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    // Canvas coordinates start at the bottom left with y going up.
    Matrix4 proj = glm::ortho(0.0f, size.x, 0.0f, size.y, -1.0f, 1.0f);
    // Target pixels per canvas pixel: the width of one pixel of antialiasing.
    int tw = screenWidth, th = screenHeight;
    if (const RenderTextureRec* rt = renderTextures.Get(boundTarget)) {
        tw = rt->desc.width;
        th = rt->desc.height;
    }
    // The mean of the horizontal and vertical ratios: a 1000 by 500 canvas on a 2000 by 1500
    // target gives 0.5 * (2 + 3) = 2.5.
    float uiScale = 0.5f * (static_cast<float>(tw) / size.x + static_cast<float>(th) / size.y);
    device->SetPipeline(PipelineFrom(s->desc.state));
    const std::vector<UiVertex>& v = batch.vertices();
    for (const Batch2D::Segment& seg : batch.segments()) {
        if (seg.quadCount == 0) continue;
        scratch.Clear();
        scratch.SetMatrix(ids.uiProjection, proj);
        scratch.SetFloat(ids.uiScale, uiScale);
        scratch.SetTexture(ids.mainTex, seg.texture);
        // Plain shapes (no picture, no glyphs) draw with the program that fetches nothing.
        ShaderRec* use = VariantFor(seg.masked || !unmasked ? *s : *unmasked, &scratch, nullptr);
        if (lastProgram != use->program) {
            ++current.programBinds;
            lastProgram = use->program;
        }
        device->UseProgram(use->program);
        ApplyBindings(*use, nullptr, &scratch, Matrix4(1.0f), Bounds{});
        // A quad has four vertices, so a segment that starts at quad 10 starts at vertex 40.
        // Counting its two triangles in 64 bits avoids overflow.
        device->DrawUiQuads(&v[static_cast<size_t>(seg.firstQuad) * 4], seg.quadCount);
        ++current.drawCalls;
        current.triangles += static_cast<int64_t>(seg.quadCount) * 2;
    }
}

// ---- cameras ------------------------------------------------------------------------------------------

void RendererState::SetCameraGlobals(const Camera& cam, int width, int height) {
    // The aspect ratio comes from the size passed in, which RenderCamera takes from the viewport,
    // so a half-width camera is not stretched.
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    Matrix4 v = cam.ViewMatrix();
    Matrix4 p = cam.ProjectionMatrix(aspect);
    globals.SetMatrix(ids.matrixV, v);
    globals.SetMatrix(ids.matrixP, p);
    // Vectors are columns, so the view matrix on the right is applied first.
    globals.SetMatrix(ids.matrixVP, p * v);
    globals.SetVector(ids.cameraPos, Vector4(cam.position, 1.0f));
    float w = static_cast<float>(std::max(1, width)), h = static_cast<float>(std::max(1, height));
    globals.SetVector(ids.screenParams, Vector4(w, h, 1.0f / w, 1.0f / h));
}

// Draws one camera in a fixed order: bind and clear, publish the camera's globals, cull and sort,
// then opaque items, sky, an optional depth copy and transparent items. The opaque depth must be
// complete before the sky and the copy use it.
void RendererState::RenderCamera(const Camera& cam, std::span<const DrawItem> drawItems) {
    RenderTextureRec* rt = nullptr;
    if (cam.target.IsSet()) {
        rt = renderTextures.Get(cam.target);
        // An unset target means the screen. A destroyed one must stop here, because BindTarget
        // would treat it as the screen and draw over it.
        if (!rt) {
            Debug::LogWarning("render: camera target was destroyed; camera skipped");
            return;
        }
    }
    IntRect vp;
    BindTarget(cam.target, &cam.viewport, &vp);
    const bool skybox = cam.clearFlags == ClearFlags::Skybox;
    // A skybox camera clears the colour as well, so the clear colour shows if there is no sky
    // material to draw.
    if (cam.clearFlags == ClearFlags::Color || skybox) device->Clear(true, true, cam.clearColor, 1.0f);
    else if (cam.clearFlags == ClearFlags::Depth) device->Clear(false, true, cam.clearColor, 1.0f);
    SetCameraGlobals(cam, vp.width, vp.height);
    ++current.cameras;

    // Read back after SetCameraGlobals, so culling uses the same matrix as the shaders.
    Matrix4 viewProj = globals.GetMatrix(ids.matrixVP);
    Frustum frustum(viewProj);
    // Sorting measures depth along the camera's +z, taken from its rotation and not from the view
    // matrix.
    Vector3 forward = cam.rotation * Vector3(0.0f, 0.0f, 1.0f);
    visible.clear();
    for (uint32_t i = 0; i < drawItems.size(); ++i) {
        const DrawItem& item = drawItems[i];
        // Masking the layer to 0..31 keeps the shift defined; layer 33 therefore acts as layer 1.
        if (((cam.cullingMask >> (static_cast<uint32_t>(item.layer) & 31u)) & 1u) == 0) continue;
        const MaterialRec* mat = materials.Get(item.material);
        const MeshRec* mesh = meshes.Get(item.mesh);
        if (!mat || !mesh) continue;
        // Skinned items are culled and sorted by the bounds of their pose, as the mesh's rest
        // bounds may not contain it.
        const detail::SkinRec* skin = BonesFor(*mesh, item.skin).empty() ? nullptr : skins.Get(item.skin);
        const Bounds& local = skin ? skin->bounds : mesh->bounds;
        Vector3 centre = Vector3(item.world * Vector4(local.center, 1.0f));
        if (mesh->cullable) {
            if (frustum.Outside(centre, ItemRadius(item.world, local))) {
                ++current.culled;
                continue;
            }
        }
        VisibleItem v;
        v.queue = mat->queue;
        v.order = item.sortingOrder;
        v.shader = mat->shader.index;
        v.material = item.material.index;
        v.depth = glm::dot(centre - cam.position, forward);
        // The far side of the sphere along the view direction: depth 10 with radius 3 gives 13.
        // Opaque items sort by this, transparent ones by the centre's depth.
        v.farDepth = v.depth + ItemRadius(item.world, local);
        v.item = i;
        visible.push_back(v);
    }
    SortVisible(visible);
    // Sorting puts lower queues first, so the opaque items form a prefix and one index splits the
    // list.
    size_t firstTransparent = 0;
    while (firstTransparent < visible.size() && visible[firstTransparent].queue <= kLastOpaqueQueue) ++firstTransparent;
    auto drawRange = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            const DrawItem& it = drawItems[visible[k].item];
            DrawSubMesh(it.mesh, it.morph, it.subMesh, it.material, it.block, nullptr, it.world, it.skin);
        }
    };
    drawRange(0, firstTransparent);
    // The sky after the opaque items: at the far plane with a depth test, it shades only
    // the pixels they left empty, where a backdrop drawn first would shade them all.
    if (skybox && materials.Get(sky)) DrawFullscreen(sky, {});
    // The copy waits for the rasteriser to finish everything drawn so far (the blit reads
    // that depth), so it is made only when one of the camera's transparent draws samples it.
    auto depthRead = [&] {
        // Looks at transparent items that survived culling and stops at the first whose shader
        // reads the depth.
        for (size_t k = firstTransparent; k < visible.size(); ++k) {
            MaterialRec* m = materials.Get(drawItems[visible[k].item].material);
            const ShaderRec* s = m ? ShaderFor(*m) : nullptr;
            if (s && s->readsCameraDepth) return true;
        }
        return false;
    };
    if (cam.depthTexture && depthRead()) {
        int w = rt ? rt->desc.width : screenWidth;
        int h = rt ? rt->desc.height : screenHeight;
        RenderTextureRec* copy = renderTextures.Get(depthCopy);
        // The copy is kept from camera to camera and from frame to frame, and made anew when the
        // size differs. It has the size of the whole target, not of the viewport.
        if (!copy || copy->desc.width != w || copy->desc.height != h) {
            if (copy) {
                ReleaseRenderTexture(*copy);
                renderTextures.Remove(depthCopy);
            }
            depthCopy = {};
        }
        if (!depthCopy.IsSet()) {
            // Created here, not through Renderer, so it never shows in the temporary pool.
            RenderTextureRec r;
            r.desc.width = w;
            r.desc.height = h;
            r.desc.depth = true;
            r.desc.name = "camera depth";
            TextureRec color;
            color.desc = TextureDesc{w, h, TextureFormat::RGBA8, FilterMode::Point, WrapMode::Clamp, false, "camera depth.color"};
            color.attachment = true;
            color.device = device->CreateTexture(color.desc, nullptr);
            TextureRec depth;
            depth.desc = TextureDesc{w, h, TextureFormat::Depth24, FilterMode::Point, WrapMode::Clamp, false, "camera depth"};
            depth.attachment = true;
            depth.device = device->CreateTexture(depth.desc, nullptr);
            r.target = device->CreateRenderTarget(color.device, depth.device, RenderTargetInfo{w, h, 1});
            r.color = textures.Add(std::move(color));
            r.depth = textures.Add(std::move(depth));
            depthCopy = renderTextures.Add(std::move(r));
        }
        copy = renderTextures.Get(depthCopy);
        rt = renderTextures.Get(cam.target); // adding to the pool may have moved the records
        EndTarget();
        device->CopyDepth(rt ? rt->target : 0, copy->target, w, h);
        // Stored as a global, so a shader finds it through Lookup unless a block or material sets
        // the same property.
        globals.SetTexture(ids.cameraDepthTexture, copy->depth);
        device->BindRenderTarget(rt ? rt->target : 0, vp);
    }
    drawRange(firstTransparent, visible.size());
    EndTarget();
}

// ---- public: frames -------------------------------------------------------------------------------------

void Renderer::BeginFrame(int screenWidth, int screenHeight, float timeSeconds, float deltaSeconds) {
    (void)deltaSeconds;
    // A missing EndFrame is reported but not fatal: whatever the unfinished frame had queued is
    // dropped below.
    if (s_->inFrame) Debug::LogWarning("render: BeginFrame without EndFrame");
    s_->inFrame = true;
    // A minimised window may report zero; keeping at least one pixel avoids empty buffers and
    // divisions by zero.
    s_->screenWidth = std::max(1, screenWidth);
    s_->screenHeight = std::max(1, screenHeight);
    s_->items.clear();
    s_->cameras.clear();
    s_->overlays.clear();
    s_->device->BeginFrame(s_->screenWidth, s_->screenHeight);
    // Forgets the last program and target, so the first draw counts as a program bind and no
    // target from the previous frame is taken as still bound.
    s_->lastProgram = 0;
    s_->boundTarget = {};
    s_->boundScreen = false;
    s_->boundColorDevice = 0;
    // Time in four forms for shaders: at 40 seconds they get (40, 2, sin 40, cos 40).
    s_->globals.SetVector(s_->ids.time, Vector4(timeSeconds, timeSeconds / 20.0f, std::sin(timeSeconds), std::cos(timeSeconds)));
}

void Renderer::AddCamera(const Camera& camera) { s_->cameras.push_back(camera); }
void Renderer::Submit(const DrawItem& item) { s_->items.push_back(item); }
// Kept as a pointer, unlike cameras and items, which are copied. The batch must stay alive and
// unmoved until EndFrame, and changes made before then are drawn.
void Renderer::SubmitOverlay(const Batch2D& batch) { s_->overlays.push_back(&batch); }

// Does the queued work: cameras by ascending depth, then overlays on top in the order they were
// submitted. Until now AddCamera, Submit and SubmitOverlay have merely filled lists.
void Renderer::EndFrame() {
    if (!s_->inFrame) {
        Debug::LogWarning("render: EndFrame without BeginFrame");
        return;
    }
    std::vector<uint32_t>& order = s_->cameraOrder;
    order.clear();
    for (uint32_t i = 0; i < s_->cameras.size(); ++i) order.push_back(i);
    // Ties keep submission order through the index; std::sort, unlike stable_sort, never
    // allocates, so steady frames stay allocation-free.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const float da = s_->cameras[a].depth, db = s_->cameras[b].depth;
        return da < db || (da == db && a < b);
    });
    // The screen must not keep old contents, so it is cleared to black unless some camera clears
    // all of it. A camera with a partial viewport or a texture target does not count.
    bool screenCleared = false;
    for (const Camera& c : s_->cameras)
        if (!c.target.IsSet() && (c.clearFlags == ClearFlags::Color || c.clearFlags == ClearFlags::Skybox) && c.viewport == Rect{0.0f, 0.0f, 1.0f, 1.0f})
            screenCleared = true;
    if (!screenCleared) {
        s_->BindTarget({}, nullptr);
        s_->device->Clear(true, true, Color::Black(), 1.0f);
    }
    // All cameras share one item list; each picks its own through its culling mask and frustum.
    for (uint32_t i : order) s_->RenderCamera(s_->cameras[i], s_->items);
    if (!s_->overlays.empty()) {
        s_->BindTarget({}, nullptr);
        for (const Batch2D* b : s_->overlays) s_->DrawBatch(*b);
    }
    s_->EndTarget();
    s_->device->EndFrame();
    s_->inFrame = false;
    s_->overlays.clear(); // batches are only promised alive until EndFrame
    // The counters become readable as a finished frame and start again from zero. Immediate work
    // done between two frames therefore counts towards the next one.
    s_->last = s_->current;
    s_->current = FrameStats{};
    ++s_->frameIndex;
}

bool Renderer::inFrame() const { return s_->inFrame; }
Vector2 Renderer::screenSize() const { return {static_cast<float>(s_->screenWidth), static_cast<float>(s_->screenHeight)}; }
const FrameStats& Renderer::stats() const { return s_->last; }
const FrameStats& Renderer::currentStats() const { return s_->current; }
int64_t Renderer::frameIndex() const { return s_->frameIndex; }

Image Renderer::ReadScreen() {
    Image img;
    img.width = s_->screenWidth;
    img.height = s_->screenHeight;
    // Four bytes per pixel; widening before the multiplication keeps a large size from overflowing
    // int.
    img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    s_->device->ReadPixels(0, IntRect{0, 0, img.width, img.height}, img.pixels.data());
    return img;
}

// ---- public: immediate work ---------------------------------------------------------------------------------

void Renderer::ExecuteCommandBuffer(const CommandBuffer& buffer) {
    // Turns false when a command names a destroyed target. Clears and draws are then skipped until
    // a valid target is set or a blit runs, instead of landing in the previous target.
    bool targetOk = true;
    // The buffer continues on the target already bound, and falls back to the screen if nothing
    // live is bound.
    if (!s_->boundScreen && !s_->renderTextures.Get(s_->boundTarget)) s_->BindTarget({}, nullptr);
    for (const CommandBuffer::Command& c : buffer.commands()) {
        switch (c.op) {
        case CommandBuffer::Op::SetRenderTarget:
            targetOk = !c.target.IsSet() || s_->renderTextures.Get(c.target) != nullptr;
            if (targetOk) s_->BindTarget(c.target, nullptr);
            else Debug::LogWarning("render: command buffer '" + buffer.name + "' targets a destroyed render texture");
            break;
        case CommandBuffer::Op::ClearRenderTarget:
            // The depth to clear to travels in the x of the command's value.
            if (targetOk) s_->device->Clear(c.clearColor, c.clearDepth, c.color, c.value.vector.x);
            break;
        case CommandBuffer::Op::SetViewProjection:
            s_->globals.SetMatrix(s_->ids.matrixV, c.matrix);
            s_->globals.SetMatrix(s_->ids.matrixP, c.matrix2);
            // The combined matrix is rebuilt along with its parts, so shaders that read either
            // form agree.
            s_->globals.SetMatrix(s_->ids.matrixVP, c.matrix2 * c.matrix);
            break;
        case CommandBuffer::Op::DrawMesh:
            if (targetOk) s_->DrawSubMesh(c.mesh, {}, c.subMesh, c.material, c.block, nullptr, c.matrix);
            break;
        case CommandBuffer::Op::DrawRenderer:
            // The item is held by pointer, so it must still exist when the buffer runs. Its block,
            // morph and skin are used, while the sub-mesh comes from the command and so does the
            // material if one is set.
            if (targetOk && c.item) {
                const DrawItem& it = *c.item;
                s_->DrawSubMesh(it.mesh, it.morph, c.subMesh, c.material.IsSet() ? c.material : it.material, it.block,
                                nullptr, it.world, it.skin);
            }
            break;
        case CommandBuffer::Op::Blit:
            // A blit to a destroyed texture is dropped and leaves the current target as it was.
            if (c.target.IsSet() && !s_->renderTextures.Get(c.target)) break;
            s_->BindTarget(c.target, nullptr);
            s_->DrawFullscreen(c.material, c.source);
            // The blit's destination stays bound, so later draws in the buffer go there.
            targetOk = true;
            break;
        case CommandBuffer::Op::SetGlobal:
            switch (c.value.type) {
            case PropertyType::Float: s_->globals.SetFloat(c.propertyId, c.value.vector.x); break;
            case PropertyType::Vector: s_->globals.SetVector(c.propertyId, c.value.vector); break;
            case PropertyType::Texture: s_->globals.SetTexture(c.propertyId, c.value.texture); break;
            case PropertyType::Matrix: s_->globals.SetMatrix(c.propertyId, c.value.matrix); break;
            case PropertyType::None: break;
            }
            break;
        }
    }
    s_->EndTarget();
}

// Uses the items submitted so far in this frame; anything submitted later is not in the picture.
void Renderer::Render(const Camera& camera) { s_->RenderCamera(camera, s_->items); }

void Renderer::Render(const Camera& camera, std::span<const DrawItem> items) { s_->RenderCamera(camera, items); }

Image Renderer::CaptureImage(const Camera& camera, int width, int height, int samples) {
    return CaptureImage(camera, width, height, samples, s_->items);
}

Image Renderer::CaptureImage(const Camera& camera, int width, int height, int samples, std::span<const DrawItem> items) {
    width = std::max(1, width);
    height = std::max(1, height);
    // A multisampled full-screen target costs width × height × samples × 8 bytes (16 MB
    // and more at 540×960); past this budget the picture is drawn in horizontal strips
    // through one small target, each with the projection narrowed to its rows.
    constexpr long long kStripBytes = 8ll << 20;
    // For 540×960 with 4 samples a row costs 540 * 4 * 8 = 17280 bytes, so 485 rows fit the
    // budget. That makes 2 strips of 480 rows each.
    const long long bytesPerRow = static_cast<long long>(width) * std::max(1, samples) * 8;
    // At least one row is drawn at a time, even when that row alone exceeds the budget.
    const int most = static_cast<int>(std::clamp<long long>(kStripBytes / bytesPerRow, 1, height));
    const int strips = (height + most - 1) / most;
    const int rows = (height + strips - 1) / strips; // equal strips waste the least
    // Without multisampling the picture is drawn whole, whatever its size.
    if (samples <= 1 || strips == 1) {
        RenderTextureHandle rt = GetTemporary(width, height, true, samples);
        // Works on a copy, so the caller's camera keeps its own target and viewport.
        Camera c = camera;
        c.target = rt;
        c.viewport = Rect{0.0f, 0.0f, 1.0f, 1.0f};
        s_->RenderCamera(c, items);
        // The pixels must be read before the target returns to the pool, where another user could
        // draw over them.
        Image img = ReadPixels(rt);
        ReleaseTemporary(rt);
        return img;
    }
    RenderTextureDesc d;
    d.width = width;
    d.height = rows;
    d.depth = true;
    d.samples = samples;
    d.filter = FilterMode::Point;
    d.name = "capture strip";
    RenderTextureHandle rt = CreateRenderTexture(d); // not pooled: a capture is rare
    Image img;
    img.width = width;
    img.height = height;
    img.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    Camera c = camera;
    c.target = rt;
    c.viewport = Rect{0.0f, 0.0f, 1.0f, 1.0f};
    // View and projection are fixed for the whole picture. Left to itself, RenderCamera would
    // derive the aspect ratio from the strip's size and distort the image.
    c.customMatrices = true;
    c.customView = camera.ViewMatrix();
    const Matrix4 projection = camera.ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height));
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y0 = 0; y0 < height; y0 += rows) {
        // The strip's rows [y0, y0 + rows) of the whole picture fill its clip space: in
        // normalised y, scale by height / rows about the strip's centre. The last strip
        // may reach past the top; only its rows inside the picture are kept.
        const float scale = static_cast<float>(height) / static_cast<float>(rows);
        // With height 960 and 480 rows, the scale is 2. The first strip's centre is -0.5, so y
        // from -1 to 0 maps to -1 to 1; the second strip's centre is 0.5.
        const float centre = -1.0f + (2.0f * static_cast<float>(y0) + static_cast<float>(rows)) / static_cast<float>(height);
        Matrix4 narrow(1.0f);
        narrow[1][1] = scale;
        narrow[3][1] = -centre * scale;
        // Multiplying on the left applies the narrowing in clip space, where the offset is scaled
        // by w and so survives the perspective divide. RenderCamera culls with this matrix too, so
        // items outside the strip are not drawn for it.
        c.customProjection = narrow * projection;
        s_->RenderCamera(c, items);
        Image strip = ReadPixels(rt);
        // A height of 961 gives two strips of 481 rows; the second has 480 rows inside the
        // picture, and the extra one is dropped.
        const int keep = std::min(rows, height - y0);
        if (strip.pixels.size() >= rowBytes * static_cast<size_t>(keep))
            std::copy_n(strip.pixels.data(), rowBytes * static_cast<size_t>(keep),
                        img.pixels.data() + rowBytes * static_cast<size_t>(y0));
    }
    DestroyRenderTexture(rt);
    return img;
}

TextureHandle Renderer::Capture(const Camera& camera, int width, int height, int samples, bool keepPixels) {
    Image img = CaptureImage(camera, width, height, samples);
    TextureDesc d;
    d.filter = FilterMode::Point;
    d.name = "capture";
    // Decides whether the pixels stay in memory after UseTexture has uploaded them.
    d.keepPixels = keepPixels;
    return CreateTexture(std::move(img), d);
}

// Reads a render texture back into memory, four bytes per pixel. An invalid handle gives an empty
// image, so callers should check the size before using the pixels.
Image Renderer::ReadPixels(RenderTextureHandle rt) {
    Image img;
    RenderTextureRec* r = s_->renderTextures.Get(rt);
    if (!r) {
        Debug::LogWarning("render: ReadPixels on an invalid render texture");
        return img;
    }
    // Samples drawn since the target was bound must be resolved first, or the read would miss
    // them.
    if (s_->boundTarget == rt) s_->EndTarget();
    img.width = r->desc.width;
    img.height = r->desc.height;
    img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    s_->device->ReadPixels(r->target, IntRect{0, 0, img.width, img.height}, img.pixels.data());
    // Forgets the binding, so a command buffer run after this starts on the screen, not on the
    // texture just read.
    s_->boundTarget = {};
    s_->boundScreen = false;
    return img;
}

void Renderer::DrawBatch2D(const Batch2D& batch, RenderTextureHandle target) {
    // A destroyed target is refused here, since BindTarget would put the batch on the screen.
    if (target.IsSet() && !s_->renderTextures.Get(target)) return;
    s_->BindTarget(target, nullptr);
    s_->DrawBatch(batch);
    s_->EndTarget();
}

// Copies a texture into a target at once, outside the camera queue. An unset destination means the
// screen, and without a live material the built-in blit shader does the copy.
void Renderer::Blit(TextureHandle src, RenderTextureHandle dst, MaterialHandle material) {
    if (dst.IsSet() && !s_->renderTextures.Get(dst)) return;
    s_->BindTarget(dst, nullptr);
    s_->DrawFullscreen(material, src);
    s_->EndTarget();
}

} // namespace eng
