// Renderer: shader registration, loading from files, compilation and warm-up.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/debug.h"
#include "engine/render/detail/renderer_state.h"

namespace eng {

using detail::RendererState;
using detail::ShaderRec;

namespace {
// Samplers get units 0 to 14. Compile logs an error for a sixteenth sampler and leaves it without
// a binding.
constexpr int kMaxSamplerUnits = 15; // the GL device keeps unit 15 for uploads
constexpr std::string_view kWhiteMainTex = "ENG_WHITE_MAINTEX";
}

// Registers a shader without compiling it; that waits for the first draw through ShaderFor or for
// WarmUpShaders. A second shader with the same name takes over the name, while the first one stays
// reachable through its handle.
ShaderHandle Renderer::CreateShader(const ShaderDesc& desc) {
    auto record = [this](const ShaderDesc& d) {
        ShaderRec s;
        s.desc = d;
        // The flag is copied into the record, so clearing it later does not change shaders that
        // are already registered.
        s.warmLater = s_->newShadersWarmLater;
        for (const ShaderPropertyDefault& p : d.properties) {
            int id = PropertyToID(p.name);
            switch (p.value.type) {
            case PropertyType::Float: s.defaults.SetFloat(id, p.value.vector.x); break;
            case PropertyType::Vector: s.defaults.SetVector(id, p.value.vector); break;
            case PropertyType::Matrix: s.defaults.SetMatrix(id, p.value.matrix); break;
            case PropertyType::Texture:
                s.defaults.SetTexture(id, p.value.texture.IsSet() ? p.value.texture : BuiltinTexture(p.textureDefault));
                break;
            case PropertyType::None: break;
            }
        }
        return s;
    };
    ShaderRec s = record(desc);
    // This is a plain text search, so the token anywhere in the fragment source, even inside a
    // comment, creates the second variant.
    if (desc.fragmentSource.find(kWhiteMainTex) != std::string::npos) {
        ShaderDesc white = desc;
        white.name += " (white _MainTex)";
        // The define has to come before all code that tests it. The #line directive restarts the
        // count, so the added line does not shift the line numbers in compile errors.
        white.fragmentSource = "#define " + std::string(kWhiteMainTex) + " 1\n#line 1\n" + desc.fragmentSource;
        // Calling record directly, not CreateShader, keeps the variant from getting a white
        // variant of its own, since its source still contains the token.
        s.whiteVariant = s_->shaders.Add(record(white)); // no name of its own: found through its base
    }
    ShaderHandle h = s_->shaders.Add(std::move(s));
    if (!desc.name.empty()) s_->shaderNames[desc.name] = h;
    return h;
}

void Renderer::DestroyShader(ShaderHandle shader) {
    ShaderRec* s = s_->shaders.Get(shader);
    if (!s) return;
    if (shader == s_->uiShader || shader == s_->uiUnmaskedShader || shader == s_->blitShader || shader == s_->errorShader) {
        Debug::LogError("render: built-in shaders cannot be destroyed");
        return;
    }
    if (s->program) s_->device->DestroyProgram(s->program);
    // The white variant belongs to its base and goes with it. The base is looked up again
    // afterwards, so no pointer is carried across the removal.
    if (ShaderRec* white = s_->shaders.Get(s->whiteVariant)) {
        if (white->program) s_->device->DestroyProgram(white->program);
        s_->shaders.Remove(s->whiteVariant);
        s = s_->shaders.Get(shader);
    }
    auto it = s_->shaderNames.find(s->desc.name);
    // A newer shader may have taken the name since, and its entry must survive.
    if (it != s_->shaderNames.end() && it->second == shader) s_->shaderNames.erase(it);
    s_->shaders.Remove(shader);
}

ShaderHandle Renderer::FindShader(std::string_view name) const {
    auto it = s_->shaderNames.find(std::string(name));
    return it == s_->shaderNames.end() ? ShaderHandle{} : it->second;
}

// Registers the file under its stem: "fx/glow.shader" becomes "glow", so equal file names in
// different folders compete for one name. On failure the handle is unset and error, if given,
// holds the reason; on success error is left alone.
ShaderHandle Renderer::LoadShaderFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    ShaderDesc desc;
    std::string why;
    std::string name = std::filesystem::path(path).stem().string();
    if (!ParseShaderSource(ss.str(), name, desc, &why)) {
        if (error) *error = path + ": " + why;
        return {};
    }
    // Each variant becomes a shader of its own, found by its name, and its handle is not returned.
    // The base comes last, so it keeps the name if a variant uses the same one.
    for (const ShaderVariantDesc& v : desc.variants) CreateShader(ShaderVariant(desc, v));
    return CreateShader(desc);
}

int Renderer::LoadShaderDirectory(const std::string& folder, bool warmLater) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".shader") files.push_back(e.path());
    if (ec) {
        Debug::LogError("render: cannot list shaders in " + folder + ": " + ec.message());
        return 0;
    }
    // Directory order is unspecified. Sorting makes the registration order repeatable, and with it
    // the winner when two files define the same name.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    // CreateShader reads this flag, so it covers the variants of each file too. It must be cleared
    // after the loop, or shaders created later would also be put off.
    s_->newShadersWarmLater = warmLater;
    for (const auto& f : files) {
        std::string error;
        if (LoadShaderFile(f.string(), &error).IsSet()) ++loaded;
        else Debug::LogError("render: " + error);
    }
    s_->newShadersWarmLater = false;
    return loaded;
}

// Tries each record once. Success and failure are both remembered, so a broken shader logs its
// error a single time and not at every draw.
bool RendererState::Compile(ShaderRec& s) {
    if (s.compiled || s.failed) return s.compiled;
    std::vector<DeviceUniform> uniforms;
    std::string log;
    s.program = device->CreateProgram(detail::ComposeVertexSource(s.desc), detail::ComposeFragmentSource(s.desc),
                                      uniforms, log);
    if (!s.program) {
        s.failed = true;
        s.error = log;
        Debug::LogError("render: shader '" + s.desc.name + "' failed to compile:\n" + log);
        return false;
    }
    s.bindings.clear();
    s.needsInverse = false;
    s.readsCameraDepth = false;
    int unit = 0;
    for (DeviceUniform& u : uniforms) {
        detail::UniformBinding b;
        b.propertyId = PropertyToID(u.name);
        if (b.propertyId == ids.objectToWorld) b.builtin = detail::Builtin::ObjectToWorld;
        else if (b.propertyId == ids.worldToObject) b.builtin = detail::Builtin::WorldToObject;
        else if (b.propertyId == ids.normalMatrix) b.builtin = detail::Builtin::NormalMatrix;
        else if (b.propertyId == ids.boundsMin) b.builtin = detail::Builtin::BoundsMin;
        else if (b.propertyId == ids.boundsMax) b.builtin = detail::Builtin::BoundsMax;
        else if (b.propertyId == ids.boneMatrices) b.builtin = detail::Builtin::BoneMatrices;
        else if (b.propertyId == ids.skinBones) b.builtin = detail::Builtin::SkinBones;
        else if (u.name.size() > 11 && u.name.compare(u.name.size() - 11, 11, "_TexelSize") == 0) {
            b.builtin = detail::Builtin::TexelSize;
            b.texelOf = PropertyToID(u.name.substr(0, u.name.size() - 11));
        }
        // Both matrices are derived from the inverse of the object's world matrix, so the flag
        // records whether this shader needs that inverse at all.
        if (b.builtin == detail::Builtin::WorldToObject || b.builtin == detail::Builtin::NormalMatrix) s.needsInverse = true;
        if (b.propertyId == ids.cameraDepthTexture) s.readsCameraDepth = true;
        if (u.type == UniformType::Sampler2D) {
            // A sampler over the limit is dropped, but the shader still counts as compiled and its
            // other uniforms stay bound.
            if (unit >= kMaxSamplerUnits) {
                Debug::LogError("render: shader '" + s.desc.name + "' uses too many textures");
                continue;
            }
            b.unit = unit++;
            device->SetSamplerUnit(s.program, u.location, b.unit);
        }
        // The uniform is moved away here, so its name, type and location must be read before this
        // line.
        b.uniform = std::move(u);
        s.bindings.push_back(std::move(b));
    }
    s.compiled = true;
    return true;
}

// Compiles the material's shader on first use. A destroyed or failed shader is replaced by the
// error shader, and the result is null only when that one is unusable too, so callers must check
// it.
ShaderRec* RendererState::ShaderFor(detail::MaterialRec& m) {
    ShaderRec* s = shaders.Get(m.shader);
    if (s && !s->compiled && !s->failed) Compile(*s);
    if (!s || s->failed) {
        s = shaders.Get(errorShader);
        if (s && !s->compiled) Compile(*s);
    }
    return s && s->compiled ? s : nullptr;
}

// Picks the white variant when the main texture resolves to the built-in white one. For example, a
// material whose texture was destroyed falls back to the shader's default: if that is white the
// variant is used, if it is black the base stays.
ShaderRec* RendererState::VariantFor(ShaderRec& s, const PropertySet* block, const MaterialRec* mat) {
    if (!s.whiteVariant.IsSet()) return &s;
    // The texture UseTexture would bind: a missing one falls back to the shader's default.
    const PropertyValue* v = Lookup(ids.mainTex, block, mat, s);
    TextureHandle t = v && v->type == PropertyType::Texture ? v->texture : TextureHandle{};
    if (!textures.Get(t)) t = s.defaults.GetTexture(ids.mainTex);
    if (!textures.Get(t)) t = whiteTexture;
    if (!(t == whiteTexture)) return &s;
    ShaderRec* white = shaders.Get(s.whiteVariant);
    // The variant compiles on its first use, and if that fails the base is drawn instead.
    return white && Compile(*white) ? white : &s;
}

// Spreads compilation over several calls and returns how many shaders are still due. With 10 due
// and maxCount 4, successive calls return 6, 2 and 0. White variants count separately, as they are
// records in the same pool.
int Renderer::WarmUpShaders(int maxCount, bool includeLater) {
    auto due = [includeLater](const ShaderRec& s) {
        return !s.failed && (!s.compiled || !s.primed) && (includeLater || !s.warmLater);
    };
    // Handles are gathered first because priming creates materials and draws, which should not
    // happen inside the pool's iteration. Each one is looked up again before use.
    std::vector<ShaderHandle> pending;
    s_->shaders.ForEach([&](ShaderHandle h, ShaderRec& s) {
        if (due(s)) pending.push_back(h);
    });
    int done = 0;
    for (ShaderHandle h : pending) {
        if (done >= maxCount) break;
        ShaderRec* s = s_->shaders.Get(h);
        if (!s) continue;
        s_->Compile(*s);
        if (s->compiled && !s->primed && !s_->headless) {
            // llvmpipe builds a program's machine code for each pipeline state at its first
            // draw; one tiny draw with the shader's own state moves that cost here.
            RenderTextureHandle rt = GetTemporary(1, 1, true, 1);
            MaterialHandle m = CreateMaterial(h, "prime");
            s_->BindTarget(rt, nullptr);
            if (s->desc.input == VertexInput::Mesh) {
                s_->DrawSubMesh(s_->primeMesh, {}, 0, m, {}, nullptr, Matrix4(1.0f));
            } else if (s->desc.input == VertexInput::None) {
                s_->DrawFullscreen(m, {});
            } else {
                Batch2D b;
                b.Begin(Vector2(1.0f));
                b.PushRect(Rect{0.0f, 0.0f, 1.0f, 1.0f}, Color::White());
                s_->DrawBatch(b);
            }
            // The target is unbound before the temporary texture is given back.
            s_->EndTarget();
            DestroyMaterial(m);
            ReleaseTemporary(rt);
        }
        // Set in headless runs and after a failed compile as well. Without it a headless run would
        // keep every compiled shader due, and the returned count would never reach zero.
        s->primed = true;
        ++done;
    }
    int remaining = 0;
    s_->shaders.ForEach([&](ShaderHandle, ShaderRec& s) {
        if (due(s)) ++remaining;
    });
    return remaining;
}

bool Renderer::ShaderReady(ShaderHandle shader) const {
    const ShaderRec* s = s_->shaders.Get(shader);
    return s && s->compiled;
}

// Empty for an unknown handle and for a shader that has not failed. The reference points into the
// record, so copy the text if the shader may be destroyed.
const std::string& Renderer::ShaderError(ShaderHandle shader) const {
    static const std::string kEmpty;
    const ShaderRec* s = s_->shaders.Get(shader);
    return s ? s->error : kEmpty;
}

const std::string& Renderer::ShaderName(ShaderHandle shader) const {
    static const std::string kEmpty;
    const ShaderRec* s = s_->shaders.Get(shader);
    return s ? s->desc.name : kEmpty;
}

} // namespace eng
