/*
 * Declares a table of GL function pointers from two macro lists, one for functions that must exist
 * and one for functions that may be null. The same lists are expanded again by Load, so a member
 * and its lookup cannot drift apart. Load has to succeed, with the context's address lookup,
 * before code calls through gl(), because the pointers start as null. The prototypes switch must
 * come before the GL header: set to 0, it leaves the header's types and constants but no function
 * declarations, so a direct call such as glClear does not compile from this header alone.
 */
#pragma once
// The GL functions the renderer uses: the subset common to OpenGL 3.3 core, OpenGL ES 3.0 and WebGL 2.
// Taken from the ES 3.0 header so nothing outside that subset can slip in; loaded at run time through
// the context's own address lookup, so the same code serves a desktop and an ES context.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

namespace Engine::GL {

using GetProcAddress = void* (*)(const char* name);

// Each entry is X(pointer type, name without the gl prefix), and X is whatever macro the user of
// the list passes in. With X(PFNGLCLEARPROC, Clear), the struct gets a member Clear of that type
// and Load looks up "glClear" for it, so the name must match the GL spelling exactly. A function
// added here becomes required: a context without it makes Load fail. Entries are looked up in list
// order, which decides the missing name that is reported. Keep // comments out of the list, since
// the trailing backslash would carry the comment into the following lines.
#define ENGINE_GL_FUNCTIONS(X)                                                                               \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                 \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer) X(PFNGLATTACHSHADERPROC, AttachShader) X(                   \
        PFNGLBINDBUFFERPROC, BindBuffer) X(PFNGLBINDFRAMEBUFFERPROC,                                         \
                                           BindFramebuffer) X(PFNGLBINDTEXTUREPROC, BindTexture)             \
        X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray) X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate) X(     \
            PFNGLBUFFERDATAPROC, BufferData) X(PFNGLBUFFERSUBDATAPROC,                                       \
                                               BufferSubData) X(PFNGLCHECKFRAMEBUFFERSTATUSPROC,             \
                                                                CheckFramebufferStatus)                      \
            X(PFNGLCLEARPROC, Clear) X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLCOLORMASKPROC, ColorMask) X(  \
                PFNGLCOMPILESHADERPROC, CompileShader) X(PFNGLCREATEPROGRAMPROC,                             \
                                                         CreateProgram) X(PFNGLCREATESHADERPROC,             \
                                                                          CreateShader)                      \
                X(PFNGLCULLFACEPROC, CullFace) X(PFNGLDELETEBUFFERSPROC, DeleteBuffers) X(                   \
                    PFNGLDELETEFRAMEBUFFERSPROC,                                                             \
                    DeleteFramebuffers) X(PFNGLDELETEPROGRAMPROC,                                            \
                                          DeleteProgram) X(PFNGLDELETESHADERPROC,                            \
                                                           DeleteShader) X(PFNGLDELETETEXTURESPROC,          \
                                                                           DeleteTextures)                   \
                    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays) X(PFNGLDEPTHFUNCPROC, DepthFunc) X(   \
                        PFNGLDEPTHMASKPROC, DepthMask) X(PFNGLDISABLEPROC,                                   \
                                                         Disable) X(PFNGLDRAWARRAYSPROC,                     \
                                                                    DrawArrays) X(PFNGLDRAWELEMENTSPROC,     \
                                                                                  DrawElements)              \
                        X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced) X(                          \
                            PFNGLENABLEPROC,                                                                 \
                            Enable) X(PFNGLENABLEVERTEXATTRIBARRAYPROC,                                      \
                                      EnableVertexAttribArray) X(PFNGLFRAMEBUFFERTEXTURE2DPROC,              \
                                                                 FramebufferTexture2D)                       \
                            X(PFNGLFRONTFACEPROC, FrontFace) X(PFNGLGENBUFFERSPROC, GenBuffers) X(           \
                                PFNGLGENFRAMEBUFFERSPROC,                                                    \
                                GenFramebuffers) X(PFNGLGENTEXTURESPROC,                                     \
                                                   GenTextures) X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays) \
                                X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap) X(PFNGLGETERRORPROC, GetError) X( \
                                    PFNGLGETINTEGERVPROC,                                                    \
                                    GetIntegerv) X(PFNGLGETPROGRAMINFOLOGPROC,                               \
                                                   GetProgramInfoLog) X(PFNGLGETPROGRAMIVPROC, GetProgramiv) \
                                    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog) X(                        \
                                        PFNGLGETSHADERIVPROC, GetShaderiv) X(PFNGLGETSTRINGPROC, GetString)  \
                                        X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation) X(                \
                                            PFNGLLINKPROGRAMPROC,                                            \
                                            LinkProgram) X(PFNGLPIXELSTOREIPROC,                             \
                                                           PixelStorei) X(PFNGLPOLYGONOFFSETPROC,            \
                                                                          PolygonOffset)                     \
                                            X(PFNGLREADPIXELSPROC, ReadPixels) X(                            \
                                                PFNGLSCISSORPROC,                                            \
                                                Scissor) X(PFNGLSHADERSOURCEPROC,                            \
                                                           ShaderSource) X(PFNGLTEXIMAGE2DPROC, TexImage2D)  \
                                                X(PFNGLTEXPARAMETERIPROC, TexParameteri) X(                  \
                                                    PFNGLTEXSUBIMAGE2DPROC,                                  \
                                                    TexSubImage2D) X(PFNGLUNIFORM1FPROC, Uniform1f)          \
                                                    X(PFNGLUNIFORM1IPROC, Uniform1i) X(                      \
                                                        PFNGLUNIFORM2FPROC,                                  \
                                                        Uniform2f) X(PFNGLUNIFORM3FPROC, Uniform3f)          \
                                                        X(PFNGLUNIFORM4FPROC, Uniform4f) X(                  \
                                                            PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)     \
                                                            X(PFNGLUSEPROGRAMPROC, UseProgram) X(            \
                                                                PFNGLVERTEXATTRIBDIVISORPROC,                \
                                                                VertexAttribDivisor)                         \
                                                                X(PFNGLVERTEXATTRIBPOINTERPROC,              \
                                                                  VertexAttribPointer)                       \
                                                                    X(PFNGLVIEWPORTPROC, Viewport) X(        \
                                                                        PFNGLDRAWBUFFERSPROC, DrawBuffers)   \
                                                                        X(PFNGLREADBUFFERPROC, ReadBuffer)   \
                                                                            X(PFNGLFINISHPROC, Finish)       \
                                                                                X(PFNGLFLUSHPROC, Flush)

// Functions the renderer does without when a context lacks them (null then).
#define ENGINE_GL_OPTIONAL_FUNCTIONS(X) \
    X(PFNGLFENCESYNCPROC, FenceSync) X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync) X(PFNGLDELETESYNCPROC, DeleteSync)

// One pointer per GL function, called as gl().Clear(...). After Load returns true the required
// members are non-null, but the optional ones still need a test before use, as FrameFence does
// with its three sync functions. After Load returns false the table may be partly filled and must
// not be drawn with. Loading again overwrites the same pointers, so the table serves the context
// loaded last. The missing argument may be null; otherwise it is set on failure to a string
// literal, which the caller does not free.
struct Api {
// Turns a list entry into a member declaration: X(PFNGLFENCESYNCPROC, FenceSync) becomes a pointer
// FenceSync that starts as null. The initializer matters for the optional functions, whose callers
// take null to mean that the function is absent, also before any load. The macro is undefined
// after use so that it does not leak into the files that include this header.
#define ENGINE_GL_DECLARE(type, name) type name = nullptr;
    // Both lists expand into the same struct, so a required and an optional member look alike at
    // the call. A name may stand in only one of the lists and only once, or the member is declared
    // twice and the build fails. Moving a name to the optional list makes Load accept its absence,
    // so its callers then need a null test.
    ENGINE_GL_FUNCTIONS(ENGINE_GL_DECLARE)
    ENGINE_GL_OPTIONAL_FUNCTIONS(ENGINE_GL_DECLARE)
#undef ENGINE_GL_DECLARE
    // False (and the missing name) when a function cannot be found.
    bool Load(GetProcAddress getProc, const char** missing);
};

// The loaded functions of the current context.
Api& gl();

}  // namespace Engine::GL
