// Loading of the GL entry points.
#include "engine/render/detail/gl_api.h"

namespace eng::gl {

// Asks the platform loader for each listed function in turn and stops at the first null, returning
// a string literal nobody has to free.
const char* Api::Load(GlProcLoader loader) {
    if (!loader) return "loader";
#define ENG_GL_LOAD(type, name)                                                              \
    name = reinterpret_cast<type>(loader("gl" #name));                                       \
    if (!name) return "gl" #name;
    ENG_GL_FUNCTIONS(ENG_GL_LOAD)
#undef ENG_GL_LOAD
    return nullptr;
}

} // namespace eng::gl
