// The OpenGL 3.3 core device. It caches bound state (program, textures, pipeline, target)
// so the Renderer can ask for what it needs per draw without redundant GL calls.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/debug.h"
#include "engine/render/detail/gl_api.h"
#include "engine/render/program_cache.h"
#include "engine/render/render_device.h"

namespace eng {
namespace {

// Carries out the renderer's drawing and resource calls through the loaded GL functions. Callers
// hold plain numeric ids, which maps translate into GL objects the device owns and deletes. Init
// must succeed first; then each frame runs from BeginFrame, which forgets cached bindings, through
// target, program, uniform, texture and pipeline calls to the draws and EndFrame. The bind helpers
// compare against the cached state and skip repeated calls, so code that changes a binding
// directly must update or invalidate the matching cache field. Programs can be restored from a
// binary cache instead of being compiled.
constexpr int kMaxUnits = 16;
constexpr int kUploadUnit = kMaxUnits - 1; // texture uploads bind here, never used for drawing
constexpr size_t kMaxUiQuadsPerDraw = 16384; // 65536 vertices: 16-bit indices

// vboBytes and iboBytes are the allocated capacities, not the bytes in use; UploadMesh only ever
// lets them grow.
struct GlMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint skin = 0; // bone stream of a skinned mesh, 0 when none
    size_t vboBytes = 0, iboBytes = 0;
    bool dynamic = false;
};

// The description is kept because UpdateTexture compares sizes with it and CreateRenderTarget
// takes the multisample colour format from it.
struct GlTexture {
    GLuint id = 0;
    TextureDesc desc;
};

// The framebuffers and renderbuffers belong to the target; the two textures are only borrowed from
// textures_ and outlive it. With one sample, the msaa names stay 0 and drawing goes straight into
// fbo.
struct GlTarget {
    GLuint fbo = 0;          // resolve / single-sample framebuffer over the textures
    GLuint msaaFbo = 0;      // multisampled draw framebuffer (samples > 1)
    GLuint msaaColor = 0, msaaDepth = 0;
    GLuint colorTex = 0, depthTex = 0;
    RenderTargetInfo info;
    bool hasColor = false, hasDepth = false;
};

// Fills all three values glTexImage2D needs. A value outside the enum falls through to RGBA8, so
// the outputs are set in every case.
void TextureFormatOf(TextureFormat f, GLint& internal, GLenum& format, GLenum& type) {
    switch (f) {
    case TextureFormat::RGBA8: internal = GL_RGBA8; format = GL_RGBA; type = GL_UNSIGNED_BYTE; return;
    case TextureFormat::R8: internal = GL_R8; format = GL_RED; type = GL_UNSIGNED_BYTE; return;
    case TextureFormat::Depth24: internal = GL_DEPTH_COMPONENT24; format = GL_DEPTH_COMPONENT; type = GL_UNSIGNED_INT; return;
    }
    internal = GL_RGBA8; format = GL_RGBA; type = GL_UNSIGNED_BYTE;
}

GLenum CompareOf(CompareFunc f) {
    switch (f) {
    case CompareFunc::Always: return GL_ALWAYS;
    case CompareFunc::Less: return GL_LESS;
    case CompareFunc::LessEqual: return GL_LEQUAL;
    case CompareFunc::Equal: return GL_EQUAL;
    case CompareFunc::GreaterEqual: return GL_GEQUAL;
    case CompareFunc::Greater: return GL_GREATER;
    case CompareFunc::Never: return GL_NEVER;
    }
    return GL_LEQUAL;
}

GLenum BlendOpOf(BlendOp op) {
    switch (op) {
    case BlendOp::Add: return GL_FUNC_ADD;
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

// Types not listed become Other, which SetUniform ignores, so an unsupported uniform does no harm
// but cannot be set.
UniformType UniformTypeOf(GLenum t) {
    switch (t) {
    case GL_FLOAT: return UniformType::Float;
    case GL_FLOAT_VEC2: return UniformType::Vec2;
    case GL_FLOAT_VEC3: return UniformType::Vec3;
    case GL_FLOAT_VEC4: return UniformType::Vec4;
    case GL_FLOAT_MAT3: return UniformType::Mat3;
    case GL_FLOAT_MAT4: return UniformType::Mat4;
    case GL_INT: return UniformType::Int;
    case GL_SAMPLER_2D: return UniformType::Sampler2D;
    default: return UniformType::Other;
    }
}

// Owns every GL object it creates, and its GL calls need the same context to be current, the
// destructor's included. Ids for all resource kinds come from one counter; 0 is never handed out
// and stands for failure or, as a target, the window's framebuffer.
class GlDevice final : public RenderDevice {
public:
    gl::Api gl;

    // GL errors are programmer errors; debug builds look after each device operation,
    // release builds never pay for the round trip.
    void Check(const char* what) {
#ifndef NDEBUG
        // GL can hold several error flags at once and each call returns one, so the loop drains
        // them; a leftover would be blamed on the next operation checked.
        for (GLenum e = gl.GetError(); e != GL_NO_ERROR; e = gl.GetError()) {
            char code[16];
            std::snprintf(code, sizeof(code), "0x%04x", e);
            Debug::LogError(std::string("render: GL error ") + code + " in " + what);
        }
#else
        (void)what;
#endif
    }

    // Returns false with a reason in error, if given, and leaves ready_ false so the destructor
    // touches nothing. The steps are ordered: functions before any GL call, version check before
    // any object is created.
    bool Init(GlProcLoader loader, std::string* error) {
        if (const char* missing = gl.Load(loader)) {
            if (error) *error = std::string("OpenGL entry point missing: ") + missing;
            return false;
        }
        const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
        // A null version string is the first sign that no context is current; later queries would
        // be meaningless.
        if (!version) {
            if (error) *error = "no current OpenGL context";
            return false;
        }
        GLint major = 0, minor = 0;
        gl.GetIntegerv(GL_MAJOR_VERSION, &major);
        gl.GetIntegerv(GL_MINOR_VERSION, &minor);
        // WebGL 2 is GLES 3.0, which has everything the renderer uses of desktop 3.3.
#if defined(__EMSCRIPTEN__)
        constexpr GLint kMinMinor = 0;
#else
        constexpr GLint kMinMinor = 3;
#endif
        // On the desktop 3.2 is refused, while 3.3 and 4.0 pass; the minor number counts only when
        // the major one is 3.
        if (major < 3 || (major == 3 && minor < kMinMinor)) {
            if (error) *error = std::string("OpenGL 3.3 needed, context is ") + version;
            return false;
        }
        const char* rendererName = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
        description_ = std::string(rendererName ? rendererName : "?") + " / " + version;
        LoadProgramBinaries(loader, version, rendererName);
        gl.GetIntegerv(GL_MAX_SAMPLES, &maxSamples_);

        // The core profile refuses to draw without a vertex array bound, even if the shader reads
        // no attributes. This empty one serves DrawFullscreenTriangle.
        gl.GenVertexArrays(1, &emptyVao_);
        CreateUiBuffers();
        // Comes after CreateUiBuffers, which leaves its own vertex array and buffers bound; from
        // here the caches start out as unknown.
        ResetState();
        ready_ = true;
        return true;
    }

    // Needs the GL context to be current. The maps themselves are left intact while their objects
    // are deleted, so the loops stay valid.
    ~GlDevice() override {
        if (!ready_) return; // entry points may be missing
        for (GLsync f : fences_)
            if (f) gl.DeleteSync(f);
        for (auto& [id, m] : meshes_) DeleteMesh(m);
        for (auto& [id, t] : textures_) gl.DeleteTextures(1, &t.id);
        for (auto& [id, t] : targets_) DeleteTarget(t);
        for (auto& [id, p] : programs_) gl.DeleteProgram(p);
        gl.DeleteVertexArrays(1, &emptyVao_);
        gl.DeleteVertexArrays(1, &uiVao_);
        gl.DeleteBuffers(1, &uiVbo_);
        gl.DeleteBuffers(1, &uiIbo_);
    }

    DeviceKind kind() const override { return DeviceKind::OpenGL; }
    std::string description() const override { return description_; }

    void BeginFrame(int, int) override {
#if !defined(__EMSCRIPTEN__) // the browser paces frames itself and WebGL may not wait on fences
        // At most two frames in flight: wait for the one before last. Without it a driver
        // that queues freely (offscreen, no vsync) takes dozens of frames ahead and the
        // next clear stalls for all of them at once.
        GLsync& oldest = fences_[frameIndex_ % kFramesInFlight];
        // The slot is still null for the first two frames. Later, frame 5 uses slot 5 % 2 = 1,
        // which holds the fence of frame 3.
        if (oldest) {
            // The wait ends after kFenceWaitNs at the latest; the result is not looked at, and the
            // fence is dropped either way.
            gl.ClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceWaitNs);
            gl.DeleteSync(oldest);
            oldest = nullptr;
        }
#endif
        // Bindings made before this call are forgotten, so everything a draw needs must be set
        // again within the frame.
        ResetState();
    }
    void EndFrame() override {
#if !defined(__EMSCRIPTEN__)
        // BeginFrame has just emptied this slot. The calls must come in pairs, or a live fence
        // would be overwritten and leak.
        fences_[frameIndex_ % kFramesInFlight] = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
        // Advances only after the fence is stored, since the index picks the slot.
        ++frameIndex_;
        gl.Flush();
    }

    // ---- programs ----------------------------------------------------------------
    GLuint Compile(GLenum stage, const std::string& src, std::string& log) {
        GLuint s = gl.CreateShader(stage);
        const char* text = src.c_str();
        gl.ShaderSource(s, 1, &text, nullptr);
        gl.CompileShader(s);
        GLint ok = 0;
        gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // Messages longer than 4095 characters are cut; the zeroed last byte keeps the text
            // terminated.
            char buf[4096] = {0};
            gl.GetShaderInfoLog(s, sizeof(buf) - 1, nullptr, buf);
            // Appended, not assigned, so the caller's earlier text stays; the prefix tells which
            // stage failed.
            log += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ");
            log += buf;
            gl.DeleteShader(s);
            return 0;
        }
        return s;
    }

    // Program binaries are optional (WebGL has none): without all three entry points and
    // at least one binary format, programs always compile.
    void LoadProgramBinaries(GlProcLoader loader, const char* version, const char* rendererName) {
#if !defined(__EMSCRIPTEN__)
        // These are fetched here and not through ENG_GL_FUNCTIONS, where a missing one would make
        // Init fail.
        getProgramBinary_ = reinterpret_cast<PFNGLGETPROGRAMBINARYPROC>(loader("glGetProgramBinary"));
        programBinary_ = reinterpret_cast<PFNGLPROGRAMBINARYPROC>(loader("glProgramBinary"));
        programParameteri_ = reinterpret_cast<PFNGLPROGRAMPARAMETERIPROC>(loader("glProgramParameteri"));
        GLint formats = 0;
        if (getProgramBinary_ && programBinary_ && programParameteri_) gl.GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        binariesSupported_ = formats > 0;
        // A binary is only good for the driver build that made it.
        const char* vendor = reinterpret_cast<const char*>(gl.GetString(GL_VENDOR));
        // Becomes the front part of every cache key, so a changed driver or graphics card simply
        // finds no entry and compiles anew.
        driverKey_ = std::string(vendor ? vendor : "?") + "\n" + (rendererName ? rendererName : "?") + "\n" + version + "\n";
        gl.GetError(); // the format query may be unknown to an old driver
#else
        (void)loader, (void)version, (void)rendererName;
#endif
    }

    // Affects only programs created afterwards; a null cache turns caching off.
    void UseProgramCache(std::shared_ptr<const ProgramCache> cache) override { programCache_ = std::move(cache); }

    // Requires a cache and working binary support, which CreateProgram checks first. A result of 0
    // is no error: the caller then compiles from source.
    GLuint LinkFromCache(const std::string& key) {
        std::optional<ProgramCache::Binary> binary = programCache_->Load(key);
        if (!binary) return 0;
        GLuint p = gl.CreateProgram();
        programBinary_(p, binary->format, binary->bytes.data(), static_cast<GLsizei>(binary->bytes.size()));
        GLint ok = 0;
        gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
        gl.GetError(); // a refused binary (another driver build) may raise an error as well
        if (ok) return p;
        gl.DeleteProgram(p);
        // Forgets the refused entry; the caller compiles next and stores a new binary under the
        // same key.
        programCache_->Forget(key);
        return 0;
    }

    // Failing here is harmless: the program is already linked and usable, and the next start just
    // compiles again.
    void SaveToCache(GLuint p, const std::string& key) {
        GLint length = 0;
        gl.GetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
        if (length <= 0) return;
        ProgramCache::Binary binary;
        binary.bytes.resize(static_cast<size_t>(length));
        GLsizei written = 0;
        GLenum format = 0;
        getProgramBinary_(p, length, &written, &format, binary.bytes.data());
        if (gl.GetError() != GL_NO_ERROR || written <= 0) return;
        // The driver may write less than the length it announced, so the unused tail is cut off
        // before storing.
        binary.bytes.resize(static_cast<size_t>(written));
        binary.format = format;
        programCache_->Store(key, binary);
    }

    // Returns 0 with the reason in log when compiling or linking fails; uniforms is then left as
    // it was. A stale or missing cache entry is not a failure.
    uint32_t CreateProgram(const std::string& vertex, const std::string& fragment,
                           std::vector<DeviceUniform>& uniforms, std::string& log) override {
        const bool cached = programCache_ && binariesSupported_;
        std::string key;
        GLuint p = 0;
        if (cached) {
            // The zero byte marks where one source ends, so "ab" + "c" and "a" + "bc" give
            // different keys. std::string keeps it as an ordinary character.
            key = driverKey_ + vertex + '\0' + fragment;
            p = LinkFromCache(key);
        }
        if (!p) {
            p = CompileAndLink(vertex, fragment, cached, log);
            if (!p) return 0;
            if (cached) SaveToCache(p, key);
        }
        return Register(p, uniforms);
    }

    GLuint CompileAndLink(const std::string& vertex, const std::string& fragment, bool retrievable, std::string& log) {
        GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
        // The fragment stage is not tried after a vertex failure, so the log then holds only the
        // vertex errors.
        GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, log) : 0;
        if (!vs || !fs) {
            if (vs) gl.DeleteShader(vs);
            return 0;
        }
        GLuint p = gl.CreateProgram();
        gl.AttachShader(p, vs);
        gl.AttachShader(p, fs);
#if !defined(__EMSCRIPTEN__)
        // The hint takes effect at link time, so it must be set before LinkProgram; without it the
        // driver need not keep a binary for SaveToCache.
        if (retrievable) programParameteri_(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#else
        (void)retrievable;
#endif
        gl.LinkProgram(p);
        // A shader marked for deletion lives on while attached. Detaching first lets GL free both
        // at once; the linked program no longer needs them.
        gl.DetachShader(p, vs);
        gl.DetachShader(p, fs);
        gl.DeleteShader(vs);
        gl.DeleteShader(fs);
        GLint ok = 0;
        gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buf[4096] = {0};
            gl.GetProgramInfoLog(p, sizeof(buf) - 1, nullptr, buf);
            log += "link: ";
            log += buf;
            gl.DeleteProgram(p);
            return 0;
        }
        return p;
    }

    // The program's uniforms, and its device id.
    uint32_t Register(GLuint p, std::vector<DeviceUniform>& uniforms) {
        GLint count = 0;
        gl.GetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
        uniforms.clear();
        for (GLint i = 0; i < count; ++i) {
            char name[256] = {0};
            GLsizei len = 0;
            GLint size = 0;
            GLenum type = 0;
            gl.GetActiveUniform(p, static_cast<GLuint>(i), sizeof(name) - 1, &len, &size, &type, name);
            std::string n(name, static_cast<size_t>(len));
            // GL reports an array by its first element: "_BoneMatrices[0]" is listed as
            // "_BoneMatrices", with the element count in arraySize. The location query below still
            // uses the unshortened name.
            if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
            DeviceUniform u;
            u.name = n;
            u.type = UniformTypeOf(type);
            u.location = gl.GetUniformLocation(p, name);
            u.arraySize = size;
            if (u.location >= 0) uniforms.push_back(std::move(u)); // skips block members
        }
        Check("CreateProgram");
        uint32_t id = nextId_++;
        programs_[id] = p;
        return id;
    }

    void DestroyProgram(uint32_t program) override {
        auto it = programs_.find(program);
        if (it == programs_.end()) return;
        // Unbinds first and clears cache_, which points into the map entry erased below and would
        // dangle otherwise.
        if (currentProgram_ == it->second) {
            gl.UseProgram(0);
            currentProgram_ = 0;
            cache_ = nullptr;
        }
        // GL may give the freed name to a later program, which would then inherit these remembered
        // values and have its first uniforms wrongly skipped.
        uniformCaches_.erase(it->second);
        gl.DeleteProgram(it->second);
        programs_.erase(it);
    }

    void SetSamplerUnit(uint32_t program, int location, int unit) override {
        auto it = programs_.find(program);
        if (it == programs_.end()) return;
        // glUniform acts on the program in use, so this binds it and leaves it bound; going
        // through BindProgram keeps cache_ in step.
        BindProgram(it->second);
        gl.Uniform1i(location, unit);
    }

    // ---- meshes ------------------------------------------------------------------
    void BindVao(GLuint vao) {
        if (currentVao_ != vao) {
            gl.BindVertexArray(vao);
            currentVao_ = vao;
        }
    }

    // Shared by creation and updates. A null idx leaves the index buffer alone, so positions can
    // change while the triangles stay.
    void UploadMesh(GlMesh& m, const Vertex* v, size_t nv, const uint32_t* idx, size_t ni) {
        // The element buffer binding is part of the vertex array, so binding the buffer below with
        // another mesh's array current would rewire that mesh.
        BindVao(m.vao);
        GLenum usage = m.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
        size_t vbytes = nv * sizeof(Vertex);
        gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        // Static storage is replaced only when it is too small: going from 100 vertices to 80
        // reuses the buffer and overwrites its front. Dynamic storage is replaced on every upload.
        if (m.dynamic || vbytes > m.vboBytes) {
            // Orphan the old storage so a dynamic update never waits on a draw in flight.
            size_t cap = std::max(vbytes, m.vboBytes);
            // Allocates without data and keeps the larger of the old and new sizes, so a mesh that
            // shrinks and grows again keeps its capacity.
            gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cap), nullptr, usage);
            m.vboBytes = cap;
        }
        if (vbytes) gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), v);
        if (idx) {
            size_t ibytes = ni * sizeof(uint32_t);
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo); // recorded in this VAO
            if (m.dynamic || ibytes > m.iboBytes) {
                size_t cap = std::max(ibytes, m.iboBytes);
                gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cap), nullptr, usage);
                m.iboBytes = cap;
            }
            if (ibytes) gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), idx);
        }
    }

    uint32_t CreateMesh(const Vertex* v, size_t nv, const uint32_t* idx, size_t ni, bool dynamic) override {
        GlMesh m;
        m.dynamic = dynamic;
        gl.GenVertexArrays(1, &m.vao);
        gl.GenBuffers(1, &m.vbo);
        gl.GenBuffers(1, &m.ibo);
        // The attribute and index buffer bindings below are recorded in this array, so it must be
        // bound first. UploadMesh later refills the same buffers, so the layout never needs
        // setting again.
        BindVao(m.vao);
        gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        const GLsizei stride = sizeof(Vertex);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
        gl.EnableVertexAttribArray(3);
        // Four bytes per colour, normalised: 255 reaches the shader as 1.0.
        gl.VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
        UploadMesh(m, v, nv, idx ? idx : nullptr, ni);
        Check("CreateMesh");
        uint32_t id = nextId_++;
        meshes_[id] = m;
        return id;
    }

    // An unknown id is ignored. The index range to draw is not stored here; DrawMesh gets it from
    // its caller.
    void UpdateMesh(uint32_t mesh, const Vertex* v, size_t nv, const uint32_t* idx, size_t ni) override {
        auto it = meshes_.find(mesh);
        if (it != meshes_.end()) UploadMesh(it->second, v, nv, idx, ni);
        Check("UpdateMesh");
    }

    void SetMeshSkin(uint32_t mesh, const SkinVertex* skin, size_t count) override {
        auto it = meshes_.find(mesh);
        if (it == meshes_.end()) return;
        GlMesh& m = it->second;
        BindVao(m.vao);
        // Null or empty input removes the skin. The attributes are switched off before their
        // buffer goes, so the array no longer reads from it.
        if (!skin || count == 0) {
            gl.DisableVertexAttribArray(4);
            gl.DisableVertexAttribArray(5);
            if (m.skin) gl.DeleteBuffers(1, &m.skin);
            m.skin = 0;
            return;
        }
        if (!m.skin) gl.GenBuffers(1, &m.skin);
        gl.BindBuffer(GL_ARRAY_BUFFER, m.skin);
        // Always reallocates, so the new stream may have another length. It needs one entry per
        // vertex of the mesh, because both streams are read with the same index.
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(SkinVertex)), skin, GL_STATIC_DRAW);
        const GLsizei stride = sizeof(SkinVertex);
        // Bone numbers as plain floats (not normalised); the shader rounds them.
        gl.EnableVertexAttribArray(4);
        gl.VertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SkinVertex, bones)));
        gl.EnableVertexAttribArray(5);
        gl.VertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
        Check("SetMeshSkin");
    }

    void DeleteMesh(GlMesh& m) {
        // GL may reuse the deleted name for a new array; a stale cached name would then make
        // BindVao skip a bind that is needed.
        if (currentVao_ == m.vao) BindVao(0);
        if (m.skin) gl.DeleteBuffers(1, &m.skin);
        gl.DeleteVertexArrays(1, &m.vao);
        gl.DeleteBuffers(1, &m.vbo);
        gl.DeleteBuffers(1, &m.ibo);
    }

    void DestroyMesh(uint32_t mesh) override {
        auto it = meshes_.find(mesh);
        if (it == meshes_.end()) return;
        DeleteMesh(it->second);
        meshes_.erase(it);
    }

    // ---- textures ----------------------------------------------------------------
    void BindForUpload(GLuint tex) {
        // Works on the last unit, 15, which BindTexture refuses to use, so uploading between draws
        // leaves the bindings of units 0 to 14 alone. Both cache fields are updated because this
        // bypasses BindTexture.
        gl.ActiveTexture(GL_TEXTURE0 + kUploadUnit);
        gl.BindTexture(GL_TEXTURE_2D, tex);
        boundTextures_[kUploadUnit] = tex;
        activeUnit_ = kUploadUnit;
    }

    // Null pixels are allowed and give a zeroed colour texture; depth textures get storage only,
    // with undefined contents until cleared.
    uint32_t CreateTexture(const TextureDesc& desc, const uint8_t* pixels) override {
        GlTexture t;
        t.desc = desc;
        gl.GenTextures(1, &t.id);
        BindForUpload(t.id);
        bool depth = desc.format == TextureFormat::Depth24;
        // Depth is always sampled unfiltered, whatever the description asks for, and never gets
        // mipmaps.
        GLint filter = (desc.filter == FilterMode::Point || depth) ? GL_NEAREST : GL_LINEAR;
        GLint minFilter = filter;
        if (desc.mipmaps && !depth) minFilter = filter == GL_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
        GLint wrap = desc.wrap == WrapMode::Repeat ? GL_REPEAT : desc.wrap == WrapMode::Mirror ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE;
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // Tells GL that level 0 is the whole chain, so the texture counts as complete without
        // further levels.
        if (!desc.mipmaps) gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GLint internal = 0;
        GLenum format = 0, type = 0;
        TextureFormatOf(desc.format, internal, format, type);
        // Rows are tightly packed. With GL's default of 4, an R8 image 3 pixels wide would be read
        // as 4 bytes per row and come out skewed.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Null pixels would leave the contents undefined; render textures must start clear.
        std::vector<uint8_t> zeros;
        if (!pixels && !depth) {
            // Sized by format: a 256 x 256 RGBA8 texture takes 262144 bytes. The vector is
            // declared outside this block because TexImage2D reads from it further down.
            zeros.assign(static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height) *
                             (desc.format == TextureFormat::R8 ? 1u : 4u), 0);
            pixels = zeros.data();
        }
        gl.TexImage2D(GL_TEXTURE_2D, 0, internal, desc.width, desc.height, 0, format, type, pixels);
        if (desc.mipmaps && !depth) gl.GenerateMipmap(GL_TEXTURE_2D);
        Check("CreateTexture");
        uint32_t id = nextId_++;
        textures_[id] = t;
        return id;
    }

    // Unknown ids and null pixels change nothing. Filter and wrap stay as CreateTexture set them.
    void UpdateTexture(uint32_t texture, const TextureDesc& desc, const uint8_t* pixels) override {
        auto it = textures_.find(texture);
        if (it == textures_.end() || !pixels) return;
        GlTexture& t = it->second;
        BindForUpload(t.id);
        GLint internal = 0;
        GLenum format = 0, type = 0;
        TextureFormatOf(desc.format, internal, format, type);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A new size needs new storage, under the same GL name, so ids and bindings stay valid; an
        // equal size only overwrites the pixels.
        if (desc.width != t.desc.width || desc.height != t.desc.height) {
            gl.TexImage2D(GL_TEXTURE_2D, 0, internal, desc.width, desc.height, 0, format, type, pixels);
            t.desc = desc;
        } else {
            gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, desc.width, desc.height, format, type, pixels);
        }
        // The smaller levels still show the old picture until they are rebuilt from level 0.
        if (t.desc.mipmaps) gl.GenerateMipmap(GL_TEXTURE_2D);
        Check("UpdateTexture");
    }

    void DestroyTexture(uint32_t texture) override {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return;
        // Deleting a texture makes GL unbind it, so the cache must say 0 as well; otherwise a new
        // texture given the same name would be taken as already bound.
        for (auto& b : boundTextures_)
            if (b == it->second.id) b = 0;
        gl.DeleteTextures(1, &it->second.id);
        textures_.erase(it);
    }

    // Unknown ids, 0 included, give GL's name 0, meaning no texture.
    GLuint TexName(uint32_t id) const {
        auto it = textures_.find(id);
        return it == textures_.end() ? 0 : it->second.id;
    }

    // ---- render targets -----------------------------------------------------------
    uint32_t CreateRenderTarget(uint32_t colorTexture, uint32_t depthTexture, const RenderTargetInfo& info) override {
        GlTarget t;
        t.info = info;
        // Keeps the count between 1 and the driver's limit: asking for 8 on a driver that allows 4
        // gives 4, and 0 becomes 1.
        t.info.samples = std::clamp(info.samples, 1, std::max(1, static_cast<int>(maxSamples_)));
        t.colorTex = TexName(colorTexture);
        t.depthTex = TexName(depthTexture);
        t.hasColor = t.colorTex != 0;
        t.hasDepth = t.depthTex != 0;
        gl.GenFramebuffers(1, &t.fbo);
        gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        if (t.hasColor) gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colorTex, 0);
        if (t.hasDepth) gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depthTex, 0);
        bool ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Multisampled targets get a second framebuffer made of renderbuffers; ResolveRenderTarget
        // copies it into the textures, which are what shaders can sample.
        if (ok && t.info.samples > 1) {
            GLenum colorFormat = GL_RGBA8;
            auto ct = textures_.find(colorTexture);
            if (ct != textures_.end() && ct->second.desc.format == TextureFormat::R8) colorFormat = GL_R8;
            gl.GenFramebuffers(1, &t.msaaFbo);
            gl.BindFramebuffer(GL_FRAMEBUFFER, t.msaaFbo);
            gl.GenRenderbuffers(1, &t.msaaColor);
            gl.BindRenderbuffer(GL_RENDERBUFFER, t.msaaColor);
            gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, t.info.samples, colorFormat, info.width, info.height);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msaaColor);
            if (t.hasDepth) {
                gl.GenRenderbuffers(1, &t.msaaDepth);
                gl.BindRenderbuffer(GL_RENDERBUFFER, t.msaaDepth);
                gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, t.info.samples, GL_DEPTH_COMPONENT24, info.width,
                                                  info.height);
                gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.msaaDepth);
            }
            ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        Check("CreateRenderTarget");
        // The framebuffer was bound directly, so the next BindRenderTarget must not trust the
        // cache. The value ~0u matches no target in use.
        currentTarget_ = ~0u;
        if (!ok) {
            Debug::LogError("render: incomplete framebuffer");
            // Frees whatever was created so far. The textures belong to the caller's ids and
            // remain.
            DeleteTarget(t);
            return 0;
        }
        uint32_t id = nextId_++;
        targets_[id] = t;
        return id;
    }

    void DeleteTarget(GlTarget& t) {
        // A zero name means that part was never made, so half-built targets can be passed in too.
        if (t.fbo) gl.DeleteFramebuffers(1, &t.fbo);
        if (t.msaaFbo) gl.DeleteFramebuffers(1, &t.msaaFbo);
        if (t.msaaColor) gl.DeleteRenderbuffers(1, &t.msaaColor);
        if (t.msaaDepth) gl.DeleteRenderbuffers(1, &t.msaaDepth);
        currentTarget_ = ~0u;
    }

    void DestroyRenderTarget(uint32_t target) override {
        auto it = targets_.find(target);
        if (it == targets_.end()) return;
        DeleteTarget(it->second);
        targets_.erase(it);
    }

    // The framebuffer that draws go to: the multisampled one if the target has it. Unknown ids
    // fall back to 0, the window.
    GLuint DrawFbo(uint32_t target) const {
        if (target == 0) return 0;
        auto it = targets_.find(target);
        if (it == targets_.end()) return 0;
        return it->second.msaaFbo ? it->second.msaaFbo : it->second.fbo;
    }

    // The single-sample framebuffer over the textures. For a multisampled target it shows the
    // state of the last resolve, not later draws.
    GLuint ReadFbo(uint32_t target) const {
        if (target == 0) return 0;
        auto it = targets_.find(target);
        return it == targets_.end() ? 0 : it->second.fbo;
    }

    void ResolveRenderTarget(uint32_t target) override {
        auto it = targets_.find(target);
        // Single-sample targets draw straight into their textures, so there is nothing to copy.
        if (it == targets_.end() || !it->second.msaaFbo) return;
        const GlTarget& t = it->second;
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, t.msaaFbo);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
        gl.BlitFramebuffer(0, 0, t.info.width, t.info.height, 0, 0, t.info.width, t.info.height,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Depth may only be copied with GL_NEAREST. Only targets with a depth texture have a
        // multisampled depth buffer to copy from.
        if (t.hasDepth)
            gl.BlitFramebuffer(0, 0, t.info.width, t.info.height, 0, 0, t.info.width, t.info.height,
                               GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        currentTarget_ = ~0u;
    }

    // Reads the framebuffer src was drawn into and writes the single-sample one of dst. The
    // regions have equal size because GL does not scale multisampled sources.
    void CopyDepth(uint32_t src, uint32_t dst, int width, int height) override {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, DrawFbo(src));
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, ReadFbo(dst));
        gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        currentTarget_ = ~0u;
        Check("CopyDepth (the screen's depth format must match)");
    }

    void BlitColor(uint32_t src, IntRect s, uint32_t dst, IntRect d) override {
        // Reads the resolved image, so a multisampled source must go through ResolveRenderTarget
        // first to show its newest draws. Rectangles of different size are scaled with linear
        // filtering.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, src ? ReadFbo(src) : 0);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, DrawFbo(dst));
        gl.BlitFramebuffer(s.x, s.y, s.x + s.width, s.y + s.height, d.x, d.y, d.x + d.width, d.y + d.height,
                           GL_COLOR_BUFFER_BIT, GL_LINEAR);
        currentTarget_ = ~0u;
        Check("BlitColor");
    }

    // ---- drawing -------------------------------------------------------------------
    void BindRenderTarget(uint32_t target, const IntRect& viewport) override {
        if (currentTarget_ != target) {
            gl.BindFramebuffer(GL_FRAMEBUFFER, DrawFbo(target));
            currentTarget_ = target;
        }
        // The scissor test stays on, so its rectangle must change together with the viewport;
        // updating just one would clip draws to the old area.
        if (!(viewport_ == viewport)) {
            gl.Viewport(viewport.x, viewport.y, viewport.width, viewport.height);
            gl.Scissor(viewport.x, viewport.y, viewport.width, viewport.height);
            viewport_ = viewport;
        }
    }

    void Clear(bool color, bool depth, Color c, float clearDepth) override {
        GLbitfield bits = 0;
        if (color) {
            gl.ClearColor(c.r, c.g, c.b, c.a);
            // glClear obeys the write masks, so a colour mask left off by the last draw would make
            // the clear do nothing. Recording the change lets the next SetPipeline switch it off
            // again if needed.
            if (!pipeline_.colorWrite) {
                gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                pipeline_.colorWrite = true;
            }
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (depth) {
#if defined(__EMSCRIPTEN__)
            gl.ClearDepthf(static_cast<GLfloat>(clearDepth));
#else
            gl.ClearDepth(clearDepth);
#endif
            // The same applies to the depth mask, which translucent draws usually leave off.
            if (!pipeline_.zWrite) {
                gl.DepthMask(GL_TRUE);
                pipeline_.zWrite = true;
            }
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        // The scissor follows the viewport, so a camera with a partial viewport clears
        // only its own rectangle.
        if (bits) gl.Clear(bits);
    }

    void ApplyBlend(BlendMode mode, BlendOp op) {
        // Only switches blending off; the old factors stay behind unused, since every other mode
        // sets both factors and equation again.
        if (mode == BlendMode::Opaque) {
            gl.Disable(GL_BLEND);
            return;
        }
        gl.Enable(GL_BLEND);
        switch (mode) {
        // Colour is weighted by source alpha, while alpha accumulates as coverage: with Add, 0.5
        // drawn over 0.5 gives 0.5 + 0.5 x 0.5 = 0.75.
        case BlendMode::Alpha: gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Premultiplied: gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        // With Add, additive and multiply both keep the target's alpha, so glows and tints do not
        // change how opaque the target is.
        case BlendMode::Additive: gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE); break;
        case BlendMode::Multiply: gl.BlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE); break;
        case BlendMode::One: gl.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE); break;
        case BlendMode::Opaque: break;
        }
        gl.BlendEquation(BlendOpOf(op));
    }

    // Sends only what differs from the last state. While pipelineKnown_ is false every part is
    // sent, because the real GL state may be anything.
    void SetPipeline(const PipelineState& s) override {
        if (!pipelineKnown_ || s.blend != pipeline_.blend || s.blendOp != pipeline_.blendOp) ApplyBlend(s.blend, s.blendOp);
        if (!pipelineKnown_ || s.zWrite != pipeline_.zWrite) gl.DepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
        if (!pipelineKnown_ || s.zTest != pipeline_.zTest) gl.DepthFunc(CompareOf(s.zTest));
        if (!pipelineKnown_ || s.cull != pipeline_.cull) {
            if (s.cull == CullMode::Off) {
                gl.Disable(GL_CULL_FACE);
            } else {
                gl.Enable(GL_CULL_FACE);
                gl.CullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
            }
        }
        if (!pipelineKnown_ || s.colorWrite != pipeline_.colorWrite) {
            GLboolean w = s.colorWrite ? GL_TRUE : GL_FALSE;
            gl.ColorMask(w, w, w, w);
        }
#if !defined(__EMSCRIPTEN__) // WebGL 2 has no clip distances: its shaders write none
        // Enabled only for shaders that write them: an unwritten distance is undefined.
        if (!pipelineKnown_ || s.clipDistances != pipeline_.clipDistances) {
            // Touches the whole range: a count of 2 enables distances 0 and 1 and disables the
            // rest, including any an earlier shader had on.
            for (int i = 0; i < kMaxClipDistances; ++i) {
                if (i < s.clipDistances) gl.Enable(GL_CLIP_DISTANCE0 + i);
                else gl.Disable(GL_CLIP_DISTANCE0 + i);
            }
        }
#endif
        // Stored only after the comparisons above, which need the old values.
        pipeline_ = s;
        pipelineKnown_ = true;
    }

    void BindProgram(GLuint p) {
        if (currentProgram_ != p) {
            gl.UseProgram(p);
            currentProgram_ = p;
            // The map creates an empty cache on first use. Pointers to unordered_map elements
            // survive rehashing, so cache_ stays valid until DestroyProgram erases that entry.
            cache_ = p ? &uniformCaches_[p] : nullptr;
        }
    }

    // An unknown id binds program 0, and cache_ becomes null with it.
    void UseProgram(uint32_t program) override {
        auto it = programs_.find(program);
        BindProgram(it == programs_.end() ? 0 : it->second);
    }

    // Last values sent per uniform location of the bound program: most uniforms (camera,
    // light, material) repeat from draw to draw, and every GL uniform call costs the
    // driver a constant-buffer update.
    struct UniformCache {
        std::vector<float> values;  // 16 floats per location
        std::vector<uint8_t> known;
    };

    // Also records the new value when it differs, so a caller that gets false must send it. The
    // comparison is bytewise; at worst that sends an equal value once more.
    bool Unchanged(const DeviceUniform& u, const float* d, int count) {
        if (!cache_ || u.location < 0) return false;
        size_t loc = static_cast<size_t>(u.location);
        // Locations are driver-chosen numbers, so the tables grow to the highest one seen:
        // location 5 needs 6 flags and 96 floats. The slot pointer is taken afterwards because
        // growing may move the storage.
        if (loc >= cache_->known.size()) {
            cache_->known.resize(loc + 1, 0);
            cache_->values.resize((loc + 1) * 16, 0.0f);
        }
        float* slot = &cache_->values[loc * 16];
        if (cache_->known[loc] && std::memcmp(slot, d, sizeof(float) * static_cast<size_t>(count)) == 0) return true;
        std::memcpy(slot, d, sizeof(float) * static_cast<size_t>(count));
        cache_->known[loc] = 1;
        return false;
    }

    void SetUniform(const DeviceUniform& u, const float* d) override {
        // Floats per type, indexed by the enum's numeric value, so it must follow the order of
        // UniformType. The zeros make samplers and unknown types return early; samplers are set
        // through SetSamplerUnit.
        static constexpr int kFloats[] = {1, 2, 3, 4, 9, 16, 1, 0, 0};
        int count = kFloats[static_cast<int>(u.type)];
        if (count == 0 || Unchanged(u, d, count)) return;
        // Properties hold one value: arrays get their first element only.
        const GLsizei n = 1;
        switch (u.type) {
        case UniformType::Float: gl.Uniform1fv(u.location, n, d); break;
        case UniformType::Vec2: gl.Uniform2fv(u.location, n, d); break;
        case UniformType::Vec3: gl.Uniform3fv(u.location, n, d); break;
        case UniformType::Vec4: gl.Uniform4fv(u.location, n, d); break;
        case UniformType::Mat3: gl.UniformMatrix3fv(u.location, n, GL_FALSE, d); break;
        case UniformType::Mat4: gl.UniformMatrix4fv(u.location, n, GL_FALSE, d); break;
        // Integers arrive as floats as well and are truncated.
        case UniformType::Int: gl.Uniform1i(u.location, static_cast<GLint>(d[0])); break;
        case UniformType::Sampler2D:
        case UniformType::Other: break;
        }
    }

    void SetUniformArray(const DeviceUniform& u, const float* d, int count) override {
        // Never writes past the array the shader declares: 40 matrices sent to an array of 32
        // become 32. Arrays bypass the value cache, so repeated calls are sent again.
        const GLsizei n = static_cast<GLsizei>(std::clamp(count, 0, u.arraySize));
        if (n == 0 || u.location < 0) return;
        switch (u.type) {
        case UniformType::Float: gl.Uniform1fv(u.location, n, d); break;
        case UniformType::Vec4: gl.Uniform4fv(u.location, n, d); break;
        case UniformType::Mat4: gl.UniformMatrix4fv(u.location, n, GL_FALSE, d); break;
        default: break;
        }
    }

    void BindTexture(int unit, uint32_t texture) override {
        // The upload unit is refused, so a material cannot lose its texture to an upload.
        if (unit < 0 || unit >= kUploadUnit) return;
        // A destroyed or unknown texture unbinds the unit instead of leaving the previous draw's
        // texture there.
        GLuint name = TexName(texture);
        if (boundTextures_[unit] == name) return;
        if (activeUnit_ != unit) {
            gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            activeUnit_ = unit;
        }
        gl.BindTexture(GL_TEXTURE_2D, name);
        boundTextures_[unit] = name;
    }

    void DrawMesh(uint32_t mesh, uint32_t firstIndex, uint32_t indexCount) override {
        auto it = meshes_.find(mesh);
        if (it == meshes_.end() || indexCount == 0) return;
        BindVao(it->second.vao);
        // GL takes the start as a byte offset into the index buffer: firstIndex 6 means byte 24.
        // The caller must keep the range inside the uploaded indices.
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                        reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * sizeof(uint32_t)));
        Check("DrawMesh");
    }

    void CreateUiBuffers() {
        gl.GenVertexArrays(1, &uiVao_);
        gl.GenBuffers(1, &uiVbo_);
        gl.GenBuffers(1, &uiIbo_);
        BindVao(uiVao_);
        gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
        // Indices are the same for every batch, so they are built once: quad 1 gives 4, 5, 6 and
        // 4, 6, 7. The last quad starts at 65532 and ends at 65535, the highest value 16 bits can
        // hold.
        std::vector<uint16_t> idx(kMaxUiQuadsPerDraw * 6);
        for (size_t q = 0; q < kMaxUiQuadsPerDraw; ++q) {
            uint16_t b = static_cast<uint16_t>(q * 4);
            uint16_t* o = &idx[q * 6];
            o[0] = b; o[1] = static_cast<uint16_t>(b + 1); o[2] = static_cast<uint16_t>(b + 2);
            o[3] = b; o[4] = static_cast<uint16_t>(b + 2); o[5] = static_cast<uint16_t>(b + 3);
        }
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)), idx.data(),
                      GL_STATIC_DRAW);
        const GLsizei stride = sizeof(UiVertex);
        auto attrib = [&](GLuint loc, GLint n, GLenum type, GLboolean norm, size_t off) {
            gl.EnableVertexAttribArray(loc);
            gl.VertexAttribPointer(loc, n, type, norm, stride, reinterpret_cast<void*>(off));
        };
        // The locations, sizes and types must agree with the inputs of kUiVertex; the two colours
        // are bytes normalised to the range 0 to 1.
        attrib(0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, position));
        attrib(1, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, uv));
        attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, color));
        attrib(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, outlineColor));
        attrib(4, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, local));
        attrib(5, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, shape));
        attrib(6, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, extra));
    }

    // Expects four vertices per quad, in order around its edge. Large lists are split: 20000 quads
    // are drawn as 16384 and then 3616, in order, so later quads still land on top.
    void DrawUiQuads(const UiVertex* vertices, size_t quadCount) override {
        BindVao(uiVao_);
        gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        while (quadCount > 0) {
            size_t n = std::min(quadCount, kMaxUiQuadsPerDraw);
            // A full BufferData call gives each batch fresh storage, so refilling does not wait
            // for the draw that still reads the previous one.
            gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * 4 * sizeof(UiVertex)), vertices, GL_STREAM_DRAW);
            gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, nullptr);
            vertices += n * 4;
            quadCount -= n;
        }
        Check("DrawUiQuads");
    }

    void DrawFullscreenTriangle() override {
        BindVao(emptyVao_);
        // The positions come from gl_VertexID in the shader, so nothing is fetched from a buffer.
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
        Check("DrawFullscreenTriangle");
    }

    // out must have room for width x height x 4 bytes, and GL delivers the bottom row first. The
    // call waits until the GPU has finished the pixels.
    void ReadPixels(uint32_t target, const IntRect& r, uint8_t* out) override {
        // Brings a multisampled target's latest draws into the framebuffer read below.
        if (target) ResolveRenderTarget(target);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, ReadFbo(target));
        if (target == 0) gl.ReadBuffer(GL_BACK);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, out);
        currentTarget_ = ~0u;
        Check("ReadPixels");
    }

    void Finish() override { gl.Finish(); }

private:
    // Assumes nothing about GL: the caches get values no real object or rectangle has, so the
    // first bind of each kind always reaches the driver.
    void ResetState() {
        // The platform (or another library) may have touched GL state between frames.
        currentProgram_ = 0;
        cache_ = nullptr;
        gl.UseProgram(0);
        currentVao_ = ~0u;
        currentTarget_ = ~0u;
        viewport_ = IntRect{-1, -1, -1, -1};
        // Not 0, since 0 is a real state: binding "no texture" would be skipped while a foreign
        // texture was still bound.
        boundTextures_.fill(~0u);
        activeUnit_ = -1;
        // Must be cleared before the SetPipeline call below, which then sends every part of the
        // default state.
        pipelineKnown_ = false;
        gl.Enable(GL_DEPTH_TEST);
        gl.Enable(GL_SCISSOR_TEST);
        gl.FrontFace(GL_CW); // see render_types.h: clockwise front faces in the left-handed world
        gl.Disable(GL_DITHER);
        SetPipeline(PipelineState{});
    }

    // Also the number of fence slots: BeginFrame waits on the frame this many before it.
    static constexpr int kFramesInFlight = 2;
    static constexpr GLuint64 kFenceWaitNs = 1'000'000'000; // a lost fence never hangs the game
    GLsync fences_[kFramesInFlight] = {};
    uint64_t frameIndex_ = 0;
    bool ready_ = false;
    std::string description_;
    std::string driverKey_;
    bool binariesSupported_ = false;
    PFNGLGETPROGRAMBINARYPROC getProgramBinary_ = nullptr;
    PFNGLPROGRAMBINARYPROC programBinary_ = nullptr;
    PFNGLPROGRAMPARAMETERIPROC programParameteri_ = nullptr;
    std::shared_ptr<const ProgramCache> programCache_;
    GLint maxSamples_ = 1;
    // Starts at 1 because 0 means failure or the window.
    uint32_t nextId_ = 1;
    std::unordered_map<uint32_t, GLuint> programs_;
    std::unordered_map<GLuint, UniformCache> uniformCaches_; // uniform values survive program switches
    // Points into uniformCaches_ at the bound program's entry; null while no program is bound.
    UniformCache* cache_ = nullptr;
    std::unordered_map<uint32_t, GlMesh> meshes_;
    std::unordered_map<uint32_t, GlTexture> textures_;
    std::unordered_map<uint32_t, GlTarget> targets_;
    GLuint emptyVao_ = 0, uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    GLuint currentProgram_ = 0, currentVao_ = ~0u;
    uint32_t currentTarget_ = ~0u;
    IntRect viewport_{-1, -1, -1, -1};
    // GL texture names, not device ids, indexed by unit.
    std::array<GLuint, kMaxUnits> boundTextures_{};
    int activeUnit_ = -1;
    // The state GL is believed to be in; Clear changes it too, when it opens a write mask.
    PipelineState pipeline_;
    bool pipelineKnown_ = false;
};

} // namespace

// Returns null on failure, with the reason in error if one was passed. The half-built device is
// destroyed on the way out, which is why its destructor checks ready_. The context must already be
// current.
std::unique_ptr<RenderDevice> CreateGlRenderDevice(GlProcLoader loader, std::string* error) {
    auto device = std::make_unique<GlDevice>();
    if (!device->Init(loader, error)) return nullptr;
    return device;
}

} // namespace eng
