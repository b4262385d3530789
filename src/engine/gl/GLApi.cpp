/*
 * Fills one process-wide table of GL pointers through the context's address lookup.
 */
#include "engine/gl/GLApi.h"

namespace Engine::GL {

Api& gl() {
    static Api api;
    return api;
}

bool Api::Load(GetProcAddress getProc, const char** missing) {
#define ENGINE_GL_LOAD(type, name)                      \
    name = reinterpret_cast<type>(getProc("gl" #name)); \
    if (!name) {                                        \
        if (missing) *missing = "gl" #name;             \
        return false;                                   \
    }
    // The first missing name returns at once, so the pointers after it, the optional ones
    // included, keep their earlier values.
    ENGINE_GL_FUNCTIONS(ENGINE_GL_LOAD)
#undef ENGINE_GL_LOAD
#define ENGINE_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(getProc("gl" #name));
    ENGINE_GL_OPTIONAL_FUNCTIONS(ENGINE_GL_LOAD_OPTIONAL)
#undef ENGINE_GL_LOAD_OPTIONAL
    return true;
}

}  // namespace Engine::GL
