// OpenGL 3.3 core entry points, loaded at run time through the platform's loader so the
// same code serves a windowed GLX/EGL context and SDL's offscreen EGL one.
#pragma once

#include <GL/glcorearb.h>

#include "engine/render/render_device.h"

namespace eng::gl {

// WebGL 2 (GLES 3.0) has only the float form of glClearDepth.
#if defined(__EMSCRIPTEN__)
#define ENG_GL_CLEAR_DEPTH(X) X(PFNGLCLEARDEPTHFPROC, ClearDepthf)
#else
// Gives the function list one depth-clear slot whose type and name depend on the platform. The
// desktop form takes a double and the web form a float, and the member names differ too,
// ClearDepth against ClearDepthf. A caller therefore has to choose between them under the same
// __EMSCRIPTEN__ test, as GlDevice::Clear does; using one name everywhere would not compile on the
// other platform.
#define ENG_GL_CLEAR_DEPTH(X) X(PFNGLCLEARDEPTHPROC, ClearDepth)
#endif

// The single list of functions, expanded once to declare the members of Api and once to load them,
// so the two cannot drift apart. An entry is the pointer type and the GL name without its "gl"
// prefix, and every line but the last ends in a backslash. To add a function, add one entry here.
// Each entry is mandatory: if one cannot be found, Load fails and the device is refused. Functions
// the renderer can do without must be loaded separately, as GlDevice does for program binaries.
// List order is also load order, so it decides which missing name is reported.
#define ENG_GL_FUNCTIONS(X)                                                                  \
    X(PFNGLGETSTRINGPROC, GetString)                                                         \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                     \
    X(PFNGLGETERRORPROC, GetError)                                                           \
    X(PFNGLENABLEPROC, Enable)                                                               \
    X(PFNGLDISABLEPROC, Disable)                                                             \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                         \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                                 \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                         \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                         \
    X(PFNGLCULLFACEPROC, CullFace)                                                           \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                         \
    X(PFNGLCOLORMASKPROC, ColorMask)                                                         \
    X(PFNGLVIEWPORTPROC, Viewport)                                                           \
    X(PFNGLSCISSORPROC, Scissor)                                                             \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                       \
    ENG_GL_CLEAR_DEPTH(X)                                                                    \
    X(PFNGLCLEARPROC, Clear)                                                                 \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                   \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                   \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                 \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                     \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                           \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                   \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                 \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                   \
    X(PFNGLDETACHSHADERPROC, DetachShader)                                                   \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                     \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                   \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                         \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                 \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                       \
    X(PFNGLGETACTIVEUNIFORMPROC, GetActiveUniform)                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                       \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                         \
    X(PFNGLUNIFORM1FVPROC, Uniform1fv)                                                       \
    X(PFNGLUNIFORM2FVPROC, Uniform2fv)                                                       \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                                       \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                       \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                           \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                             \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                             \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                       \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                       \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                       \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                       \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                 \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                     \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                             \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                           \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                   \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                       \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                     \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                     \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                 \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                       \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                 \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                 \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                               \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                     \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                               \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                             \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                   \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                             \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                       \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                           \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                           \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)               \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                     \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                             \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                       \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                                       \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                                     \
    X(PFNGLFINISHPROC, Finish)                                                               \
    X(PFNGLFLUSHPROC, Flush)                                                                 \
    X(PFNGLFENCESYNCPROC, FenceSync)                                                         \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                               \
    X(PFNGLDELETESYNCPROC, DeleteSync)

// Holds one pointer per OpenGL function, so the renderer calls GL through an object and needs no
// link-time GL library for these functions. The members and the loading code both come from
// ENG_GL_FUNCTIONS, which keeps names, types and lookups in step. The owner creates the struct,
// calls Load once with the platform's loader, and may use the pointers only after Load has
// answered nullptr. GlDevice keeps one as its member gl and makes that call first in Init.
struct Api {
// Each entry turns into a member with a null initialiser; the entry for Clear, for example,
// becomes "PFNGLCLEARPROC Clear = nullptr;". Because of the initialiser, a first Load that stops
// early leaves the missing function and all those after it null instead of holding garbage, while
// the ones before it are already set. That is why GlDevice's destructor makes no GL call unless
// Init finished.
#define ENG_GL_DECLARE(type, name) type name = nullptr;
    // The nested ENG_GL_CLEAR_DEPTH entry expands along with the rest, so the struct gets just one
    // of the two depth-clear members. The helper macro is undefined straight after use, which
    // keeps it out of every file that includes this header.
    ENG_GL_FUNCTIONS(ENG_GL_DECLARE)
#undef ENG_GL_DECLARE

    // Loads every entry point; answers the first missing name, or nullptr when all loaded.
    const char* Load(GlProcLoader loader);
};

} // namespace eng::gl
