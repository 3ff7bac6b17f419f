// The null device: no GPU. It hands out ids, reflects uniforms by reading the sources,
// and remembers each target's last clear colour so read-backs answer a plain placeholder.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/render/render_device.h"

namespace eng {
namespace {

// Matches the exact GLSL spelling and nothing else. Types without an entry come back as Other, and
// ReflectUniforms still records them, so they get a location like the rest.
UniformType ParseType(const std::string& t) {
    if (t == "float") return UniformType::Float;
    if (t == "vec2") return UniformType::Vec2;
    if (t == "vec3") return UniformType::Vec3;
    if (t == "vec4") return UniformType::Vec4;
    if (t == "mat3") return UniformType::Mat3;
    if (t == "mat4") return UniformType::Mat4;
    // A bool shares Int with int, so the two cannot be told apart after reflection.
    if (t == "int" || t == "bool") return UniformType::Int;
    if (t == "sampler2D") return UniformType::Sampler2D;
    return UniformType::Other;
}

// Finds "uniform <type> <name>[, <name>...];" declarations (not blocks). Good enough for
// our own shaders; it exists so headless runs resolve properties like GL runs do.
void ReflectUniforms(const std::string& src, std::vector<DeviceUniform>& out) {
    size_t pos = 0;
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes in a source.
    auto isIdent = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while ((pos = src.find("uniform", pos)) != std::string::npos) {
        // The keyword counts only as a whole word: "myuniform" fails the test on the character
        // before it, "uniforms" the test on the one after.
        bool boundary = (pos == 0 || !isIdent(src[pos - 1])) && pos + 7 < src.size() && !isIdent(src[pos + 7]);
        size_t end = src.find(';', pos);
        if (end == std::string::npos) break;
        if (boundary) {
            std::string decl = src.substr(pos + 7, end - pos - 7);
            // In a uniform block the opening brace comes before the first semicolon, so the cut
            // text contains it and the declaration is passed over.
            if (decl.find('{') == std::string::npos) {
                std::vector<std::string> tokens;
                std::string cur;
                for (char c : decl) {
                    // Brackets stay inside the token, so "b[4]" arrives whole and its size can be
                    // split off below. Spaces, line breaks and commas all just end a token.
                    if (isIdent(c) || c == '[' || c == ']') {
                        cur += c;
                    } else {
                        if (!cur.empty()) tokens.push_back(cur);
                        cur.clear();
                    }
                }
                if (!cur.empty()) tokens.push_back(cur);
                // Skip precision qualifiers.
                size_t t = 0;
                while (t < tokens.size() && (tokens[t] == "highp" || tokens[t] == "mediump" || tokens[t] == "lowp")) ++t;
                // At least one name must follow the type; otherwise there is nothing to record.
                if (t + 1 < tokens.size()) {
                    UniformType type = ParseType(tokens[t]);
                    for (size_t i = t + 1; i < tokens.size(); ++i) {
                        std::string name = tokens[i];
                        int arraySize = 1;
                        size_t br = name.find('[');
                        if (br != std::string::npos) {
                            // atoi stops at the closing bracket. A size given as a named constant
                            // parses as 0, and the max turns that into 1.
                            arraySize = std::max(1, std::atoi(name.c_str() + br + 1));
                            name.resize(br);
                        }
                        // A uniform declared in both stages is kept once, with the type and
                        // location from its first appearance.
                        bool seen = std::any_of(out.begin(), out.end(), [&](const DeviceUniform& u) { return u.name == name; });
                        if (!seen && !name.empty()) {
                            DeviceUniform u;
                            u.name = name;
                            u.type = type;
                            // The location is simply the index in the list. An array takes one
                            // location whatever its size, unlike in GL.
                            u.location = static_cast<int>(out.size());
                            u.arraySize = arraySize;
                            out.push_back(u);
                        }
                    }
                }
            }
        }
        pos = end + 1;
    }
}

class NullDevice final : public RenderDevice {
public:
    DeviceKind kind() const override { return DeviceKind::Null; }
    std::string description() const override { return "null"; }
    void BeginFrame(int, int) override {}
    void EndFrame() override {}

    // Both stages feed the same list, vertex first, so locations run on from one to the other. It
    // cannot fail: the id is never derived from the sources, and the error string is left
    // untouched.
    uint32_t CreateProgram(const std::string& vertex, const std::string& fragment, std::vector<DeviceUniform>& uniforms,
                           std::string&) override {
        uniforms.clear();
        ReflectUniforms(vertex, uniforms);
        ReflectUniforms(fragment, uniforms);
        return nextId_++;
    }
    void DestroyProgram(uint32_t) override {}
    void SetSamplerUnit(uint32_t, int, int) override {}

    uint32_t CreateMesh(const Vertex*, size_t, const uint32_t*, size_t, bool) override { return nextId_++; }
    void UpdateMesh(uint32_t, const Vertex*, size_t, const uint32_t*, size_t) override {}
    void DestroyMesh(uint32_t) override {}
    void SetMeshSkin(uint32_t, const SkinVertex*, size_t) override {}

    uint32_t CreateTexture(const TextureDesc&, const uint8_t*) override { return nextId_++; }
    void UpdateTexture(uint32_t, const TextureDesc&, const uint8_t*) override {}
    void DestroyTexture(uint32_t) override {}

    uint32_t CreateRenderTarget(uint32_t, uint32_t, const RenderTargetInfo&) override {
        uint32_t id = nextId_++;
        // Seeds the entry so that a read-back before the first Clear gives the default clear
        // colour.
        clearColors_[id] = Color::Clear();
        return id;
    }
    void DestroyRenderTarget(uint32_t target) override { clearColors_.erase(target); }
    void ResolveRenderTarget(uint32_t) override {}
    void CopyDepth(uint32_t, uint32_t, int, int) override {}
    // Both rectangles are ignored: the destination takes over the source's single colour even when
    // only part of it would be covered.
    void BlitColor(uint32_t src, IntRect, uint32_t dst, IntRect) override { clearColors_[dst] = clearColors_[src]; }

    void BindRenderTarget(uint32_t target, const IntRect&) override { target_ = target; }
    // Acts on whichever target was bound last. A clear without the colour flag leaves the
    // remembered colour alone, as no depth is tracked.
    void Clear(bool color, bool, Color c, float) override {
        if (color) clearColors_[target_] = c;
    }
    void SetPipeline(const PipelineState&) override {}
    void UseProgram(uint32_t) override {}
    void SetUniform(const DeviceUniform&, const float*) override {}
    void SetUniformArray(const DeviceUniform&, const float*, int) override {}
    void BindTexture(int, uint32_t) override {}
    void DrawMesh(uint32_t, uint32_t, uint32_t) override {}
    void DrawUiQuads(const UiVertex*, size_t) override {}
    void DrawFullscreenTriangle() override {}

    // Fills out with one repeated pixel, tightly packed, so the caller must provide width × height
    // × 4 bytes. An unknown or destroyed target reads as Color::Clear().
    void ReadPixels(uint32_t target, const IntRect& r, uint8_t* out) override {
        Color c = Color::Clear();
        auto it = clearColors_.find(target);
        if (it != clearColors_.end()) c = it->second;
        uint32_t packed = PackColor(c);
        // Negative sizes count as zero and write nothing. Widening before the multiplication keeps
        // large rectangles from overflowing int.
        size_t n = static_cast<size_t>(std::max(0, r.width)) * static_cast<size_t>(std::max(0, r.height));
        uint8_t pixel[4];
        // Takes the lowest byte first, so the output order does not depend on the host: a packed
        // 0x04030201 is written as 1, 2, 3, 4.
        for (int k = 0; k < 4; ++k) pixel[k] = static_cast<uint8_t>((packed >> (8 * k)) & 0xffu);
        // Whole pixels at a time: a level's picture is half a million of them.
        for (size_t i = 0; i < n; ++i) std::memcpy(out + i * 4, pixel, 4);
    }
    void Finish() override {}

private:
    // One counter serves programs, meshes, textures and targets, so ids are unique across kinds.
    // Starting at 1 keeps 0 from being handed out.
    uint32_t nextId_ = 1;
    uint32_t target_ = 0;
    // One colour per target id stands in for its whole image. Clears made before anything is bound
    // are stored under id 0, the initial target_.
    std::unordered_map<uint32_t, Color> clearColors_;
};

} // namespace

std::unique_ptr<RenderDevice> CreateNullRenderDevice() { return std::make_unique<NullDevice>(); }

} // namespace eng
