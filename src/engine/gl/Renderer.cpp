#include "engine/gl/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gl/SceneTarget.h"
#include "engine/gl/Shaders.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprites.h"
#include "engine/text/Fonts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace Engine::GL {

namespace {

struct MeshVertex {
    float pos[3];
    float normal[3];
    std::uint8_t color[4];
};

struct Instance {
    float model[16];
    float color[4];
};

// Sprites, glyphs and UI: one vertex format.
struct QuadVertex {
    float pos[3];
    float uv[2];
    float color[4];
    float local[2];
    float params[2];
};

QuadVertex MakeQuadVertex(const Vector3& pos, const Vector2& uv, const Vector2& local, const Color& c, float fill,
                          bool alphaTex) {
    return QuadVertex{{pos.x, pos.y, pos.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}, {local.x, local.y},
                      {fill, alphaTex ? 1.f : 0.f}};
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    std::uint64_t version = 0;
    std::uint64_t lastUsed = 0;
    Vector3 center{0}, extent{0};
};

struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;  // the driver's copy, smaller than the texture on small windows
    std::uint64_t version = 0;
    std::uint64_t lastUsed = 0;
};

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> uniforms;
    GLint U(const char* name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        GLint loc = gl().GetUniformLocation(id, name);
        uniforms[name] = loc;
        return loc;
    }
};

struct Batch {
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    bool receiveShadows = true;
    std::vector<Instance> instances;
    std::vector<Instance> stills;   // in view and still: drawn into the kept picture
    std::vector<Instance> casters;  // still ones, for the still map
    std::vector<Instance> movers;   // moving ones, for the movers' map
};

// Frustum planes (a, b, c, d) from a clip matrix; a sphere is outside when it lies behind any plane.
struct Frustum {
    std::array<Vector4, 6> planes;
    explicit Frustum(const Matrix4& m) {
        Matrix4 t = glm::transpose(m);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (auto& p : planes) p /= glm::length(Vector3(p));
    }
    bool Visible(const Vector3& c, float r) const {
        for (auto& p : planes)
            if (glm::dot(Vector3(p), c) + p.w < -r) return false;
        return true;
    }
};

// A signature of what a picture shows, word by word: any one word changed changes it.
struct Signature {
    std::uint64_t value = 0xCBF29CE484222325ull;
    void Add(std::uint64_t v) { value = (value ^ v) * 0x100000001B3ull; }
    void AddBytes(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; bytes >= 8; bytes -= 8, p += 8) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            Add(v);
        }
        for (; bytes; --bytes, ++p) Add(*p);
    }
    void AddFloats(std::initializer_list<float> values) {
        for (float f : values) AddBytes(&f, sizeof f);
    }
};

struct QuadDraw {
    const Texture* texture = nullptr;
    GLsizei first = 0, count = 0;  // indices
    bool scissor = false;
    Rect clip;
};

// A world-space transparent item, sorted before drawing.
struct WorldItem {
    int order = 0;
    float distance = 0;
    const Texture* texture = nullptr;
    size_t firstVertex = 0, vertexCount = 0;
};

// Per-frame vertex data: a ring of buffers written with BufferSubData and grown only when too small.
// Allocating fresh storage every frame makes software drivers fault in and zero new pages without end.
struct StreamRing {
    static constexpr int Count = 16;  // uses per frame times frames in flight
    GLuint ids[Count] = {};
    GLsizeiptr capacity[Count] = {};
    int next = 0;
    void Create() { gl().GenBuffers(Count, ids); }
    void Destroy() {
        if (ids[0]) gl().DeleteBuffers(Count, ids);
        *this = StreamRing{};
    }
    // Binds a buffer holding `bytes` of `data` to GL_ARRAY_BUFFER and returns it.
    GLuint Upload(const void* data, GLsizeiptr bytes) {
        int i = next;
        next = (next + 1) % Count;
        gl().BindBuffer(GL_ARRAY_BUFFER, ids[i]);
        if (bytes > capacity[i]) {
            capacity[i] = std::max<GLsizeiptr>(bytes + bytes / 2, 64 * 1024);
            gl().BufferData(GL_ARRAY_BUFFER, capacity[i], nullptr, GL_DYNAMIC_DRAW);
        }
        gl().BufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
        return ids[i];
    }
};

// Seconds a caster must keep its place before it counts as still, and seconds of moving that make it a
// mover (longer than anything pops up or settles).
constexpr double StillSeconds = 1.0;
constexpr double MoverSeconds = 1.5;
// Seconds a mover must keep its place to count as still again.
constexpr double ResettleSeconds = 20.0;
// A coarser mesh is drawn where it differs from the fine one by less than this on the screen.
constexpr float LodErrorPixels = 1.f;

float MaxScale(const Matrix4& m) {
    return std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
}

// How far (world units) the mesh's lod stands off it under `m`: the split gap scaled by the width and the
// length the part really has (rotations over a scaled part keep its axes square), where that is smaller.
float LodWorldError(const Mesh& mesh, const Matrix4& m, float maxScale) {
    float error = mesh.lodError * maxScale;
    if (mesh.lodErrorAcross > 0 || mesh.lodErrorAlong > 0) {
        const float across =
            mesh.lodErrorAcross * std::max(glm::length(Vector3(m[0])), glm::length(Vector3(m[2])));
        const float along = mesh.lodErrorAlong * glm::length(Vector3(m[1]));
        error = std::min(error, std::sqrt(across * across + along * along));
    }
    return error;
}

}  // namespace

struct Renderer::Impl {
    bool ok = false;
    bool gles = false;
    Program lit, litSmall, depth, sprite, present;
    // The kept picture's programs: the still things with their sun share in alpha, the movers lit by
    // both maps, and the movers' shadows laid on the picture.
    Program litPicture, litSmallPicture, litMovers, litSmallMovers, decal, restore;
    bool pictureReady = false;  // its programs and boxes are made
    SceneTarget picture{"The still 3D view's picture cannot be made; everything is drawn every frame."};
    bool pictureValid = false, pictureLogged = false;
    bool blitPicture = true;  // the picture goes in by a copy, not a draw
    GLuint blitCheckedFbo = ~GLuint(0);  // the target the copy was seen to work into
    Matrix4 lastViewProj{0.f};
    int lastWidth = 0, lastHeight = 0;
    float lastScale = 0;
    std::uint64_t pictureSig = 0;
    bool moverMapClear = false;  // the movers' map holds nobody since its last clear
    GLuint decalVao = 0, decalVbo = 0, decalEbo = 0, restoreVao = 0;
    struct DecalBox {
        float min[3], size[3];
    };
    std::vector<DecalBox> decalBoxes;
    std::unordered_map<std::uint64_t, size_t> decalCells;
    Program uiSprite;  // the sprite program without the radial fill; the sprite one when it cannot link
    SceneTarget sceneTarget;
    GLuint sceneFbo = 0;      // where the cameras draw this frame: the scaled target or the window
    float shownScale = 1.f;   // the scale the log last named
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    StreamRing instanceRing, quadRing;
    GLuint quadVao = 0, quadEbo = 0;
    size_t quadIndexCapacity = 0;
    // Two maps over the same area: still casters (drawn again only when one changes, the light turns or
    // the area moves) and the frame's map, a copy of the still one with the movers drawn on top every
    // frame; the lit shader samples one of them, one tap a pixel.
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint moverFbo = 0, moverTex = 0;
    int shadowSize = 2048;
    std::uint64_t lastShadowSig = 0;
    bool shadowValid = false;
    bool frameMapUsed = false;
    bool software = false;  // llvmpipe or softpipe: the pixels are shaded by threads on the same cores
    int unflushedTriangles = 0;
    FrameStats stats;
    std::uint64_t frame = 0;
    std::string info;

    std::vector<Instance> instanceData;
    std::deque<Batch> splitBatches;  // batches drawn in parts; a deque, so growing keeps earlier parts
    std::vector<QuadVertex> quads;
    std::vector<QuadDraw> quadDraws;
    UI::UIMesh uiMesh;  // one image's triangles, kept so its storage is not allocated again per image

    // ---- set-up ----
    GLuint Compile(GLenum type, const char* body, const char* label, const char* defines) {
        const bool picture = std::strstr(defines, "PICTURE") != nullptr;
        std::string src = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                 "precision highp sampler2DShadow;\n"
                               : "#version 330 core\n";
        src += defines;
        if (picture) src += Shaders::SunShareFunction;
        src += body;
        GLuint s = gl().CreateShader(type);
        const char* p = src.c_str();
        gl().ShaderSource(s, 1, &p, nullptr);
        gl().CompileShader(s);
        GLint okay = 0;
        gl().GetShaderiv(s, GL_COMPILE_STATUS, &okay);
        if (!okay) {
            char log[2048] = {0};
            gl().GetShaderInfoLog(s, sizeof log, nullptr, log);
            Debug::LogError(std::string("Shader ") + label + " does not compile: " + log);
            gl().DeleteShader(s);
            return 0;
        }
        return s;
    }
    bool Link(Program& prog, const char* vs, const char* fs, const char* label, const char* defines = "") {
        GLuint v = Compile(GL_VERTEX_SHADER, vs, label, defines), f = Compile(GL_FRAGMENT_SHADER, fs, label, defines);
        if (!v || !f) return false;
        prog.id = gl().CreateProgram();
        gl().AttachShader(prog.id, v);
        gl().AttachShader(prog.id, f);
        gl().LinkProgram(prog.id);
        gl().DeleteShader(v);
        gl().DeleteShader(f);
        GLint okay = 0;
        gl().GetProgramiv(prog.id, GL_LINK_STATUS, &okay);
        if (!okay) {
            char log[2048] = {0};
            gl().GetProgramInfoLog(prog.id, sizeof log, nullptr, log);
            Debug::LogError(std::string("Shader ") + label + " does not link: " + log);
            return false;
        }
        return true;
    }

    void CreateShadowMap(int size, GLuint& fbo, GLuint& tex) {
        gl().GenTextures(1, &tex);
        gl().BindTexture(GL_TEXTURE_2D, tex);
        // 16 bits a texel: the light's depth range over 65536 steps is a few millimetres, far finer than
        // the bias, at half the memory of float depth (and half the bytes of the per-frame copy).
        gl().TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                        GL_UNSIGNED_SHORT, nullptr);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl().GenFramebuffers(1, &fbo);
        gl().BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        GLenum none = GL_NONE;
        gl().DrawBuffers(1, &none);
        gl().ReadBuffer(GL_NONE);
        if (gl().CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Debug::LogWarning("Shadow map framebuffer is incomplete; shadows are off.");
            gl().DeleteFramebuffers(1, &fbo);
            fbo = 0;
        }
        gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // ---- resources ----
    GpuMesh* Upload(Mesh& mesh) {
        GpuMesh& g = meshes[mesh.id()];
        g.lastUsed = frame;
        if (g.vao && g.version == mesh.version()) return g.indexCount ? &g : nullptr;
        if (!g.vao) {
            gl().GenVertexArrays(1, &g.vao);
            gl().GenBuffers(1, &g.vbo);
            gl().GenBuffers(1, &g.ebo);
        }
        std::vector<MeshVertex> v(mesh.vertices.size());
        for (size_t i = 0; i < v.size(); ++i) {
            const Vector3& p = mesh.vertices[i];
            Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 1, 0);
            std::uint32_t c = Colors::ToRGBA8(i < mesh.colors.size() ? mesh.colors[i] : Colors::White());
            v[i] = MeshVertex{
                {p.x, p.y, p.z},
                {n.x, n.y, n.z},
                {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24)}};
        }
        std::vector<std::uint32_t> idx;
        idx.reserve(mesh.indices.size());
        for (auto i : mesh.indices)
            if (i < v.size()) idx.push_back(i);
        idx.resize(idx.size() / 3 * 3);
        gl().BindVertexArray(g.vao);
        gl().BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        gl().BufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(MeshVertex)), v.data(), GL_STATIC_DRAW);
        gl().EnableVertexAttribArray(0);
        gl().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                 (void*)offsetof(MeshVertex, pos));
        gl().EnableVertexAttribArray(1);
        gl().VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                 (void*)offsetof(MeshVertex, normal));
        gl().EnableVertexAttribArray(2);
        gl().VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                                 (void*)offsetof(MeshVertex, color));
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        for (int k = 0; k < 5; ++k) {
            gl().EnableVertexAttribArray(GLuint(3 + k));
            gl().VertexAttribDivisor(GLuint(3 + k), 1);
        }
        gl().BindVertexArray(0);
        g.indexCount = GLsizei(idx.size());
        g.version = mesh.version();
        g.center = (mesh.boundsMin() + mesh.boundsMax()) * 0.5f;
        g.extent = (mesh.boundsMax() - mesh.boundsMin()) * 0.5f;
        return g.indexCount ? &g : nullptr;
    }

    GLuint TextureId(const Texture* t) {
        if (!t) t = Texture::White().get();
        GpuTexture& g = textures[t->id()];
        g.lastUsed = frame;
        const glm::ivec2 size = t->UploadSize(std::min(Screen::width(), Screen::height()));
        if (g.id && g.version == t->version() && g.width == size.x && g.height == size.y) return g.id;
        if (!g.id) gl().GenTextures(1, &g.id);
        gl().BindTexture(GL_TEXTURE_2D, g.id);
        gl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The filter goes first: a driver that sees the default (mipmapped) one at the upload keeps room
        // for a whole mip chain, which a texture without mipmaps never fills.
        bool mips = t->filter == Texture::Filter::Trilinear;
        GLint minF =
            t->filter == Texture::Filter::Point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                           t->filter == Texture::Filter::Point ? GL_NEAREST : GL_LINEAR);
        GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        bool alpha = t->format() == Texture::Format::Alpha8;
        std::vector<std::uint8_t> small;
        if (size.x != t->width() || size.y != t->height())
            small = ResampleRGBA8(t->pixels(), t->width(), t->height(), size.x, size.y);
        gl().TexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, size.x, size.y, 0, alpha ? GL_RED : GL_RGBA,
                        GL_UNSIGNED_BYTE, small.empty() ? t->pixels().data() : small.data());
        if (mips) gl().GenerateMipmap(GL_TEXTURE_2D);
        g.version = t->version();
        g.width = size.x;
        g.height = size.y;
        if (t->releaseAfterUpload) t->ReleasePixels();  // the driver keeps its own copy
        return g.id;
    }

    void CollectGarbage() {
        if (frame % 120 != 0) return;
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame - it->second.lastUsed > 600) {
                gl().DeleteVertexArrays(1, &it->second.vao);
                gl().DeleteBuffers(1, &it->second.vbo);
                gl().DeleteBuffers(1, &it->second.ebo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.lastUsed > 600) {
                gl().DeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // ---- quads ----
    void PushQuad(const Texture* tex, const Vector3 corners[4], const Vector2 uvs[4], const Color& c,
                  float fill, bool alphaTex, bool scissor = false, const Rect& clip = {}) {
        const Vector2 locals[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        PushPolygon(tex, corners, uvs, locals, c, fill, alphaTex, scissor, clip);
    }
    void PushPolygon(const Texture* tex, const Vector3 corners[4], const Vector2 uvs[4],
                     const Vector2 locals[4], const Color& c, float fill, bool alphaTex, bool scissor,
                     const Rect& clip) {
        if (!tex) tex = Texture::White().get();
        if (quadDraws.empty() || quadDraws.back().texture != tex || quadDraws.back().scissor != scissor ||
            (scissor && !(quadDraws.back().clip == clip))) {
            GLsizei first = quadDraws.empty() ? 0 : quadDraws.back().first + quadDraws.back().count;
            quadDraws.push_back(QuadDraw{tex, first, 0, scissor, clip});
        }
        for (int k = 0; k < 4; ++k) quads.push_back(MakeQuadVertex(corners[k], uvs[k], locals[k], c, fill, alphaTex));
        quadDraws.back().count += 6;
    }

    // The quad layout on the array buffer bound now.
    static void SetQuadAttributes() {
        auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
        gl().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), at(offsetof(QuadVertex, pos)));
        gl().VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), at(offsetof(QuadVertex, uv)));
        gl().VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                                 at(offsetof(QuadVertex, color)));
        gl().VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                                 at(offsetof(QuadVertex, local)));
        gl().VertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                                 at(offsetof(QuadVertex, params)));
    }

    void FlushQuads(const Matrix4& viewProj, int fbHeight, float scissorScale = 1.f, Program* program = nullptr) {
        Program& prog = program && program->id ? *program : sprite;
        if (quads.empty()) {
            quadDraws.clear();
            return;
        }
        size_t quadCount = quads.size() / 4;
        gl().BindVertexArray(quadVao);
        quadRing.Upload(quads.data(), GLsizeiptr(quads.size() * sizeof(QuadVertex)));
        SetQuadAttributes();
        if (quadCount * 6 > quadIndexCapacity) {
            std::vector<std::uint32_t> idx;
            size_t cap = std::max<size_t>(quadCount * 2, 1024);
            idx.reserve(cap * 6);
            for (std::uint32_t q = 0; q < cap; ++q)
                for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(q * 4 + k);
            gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);
            gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
            quadIndexCapacity = cap * 6;
        }
        gl().UseProgram(prog.id);
        gl().UniformMatrix4fv(prog.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        gl().Uniform1i(prog.U("uTex"), 0);
        gl().ActiveTexture(GL_TEXTURE0);
        for (auto& d : quadDraws) {
            if (!d.count) continue;
            gl().BindTexture(GL_TEXTURE_2D, TextureId(d.texture));
            if (d.scissor) {
                gl().Enable(GL_SCISSOR_TEST);
                int x = int(std::floor(d.clip.x * scissorScale)),
                    y = int(std::floor(d.clip.y * scissorScale));
                int w = int(std::ceil(d.clip.width * scissorScale)),
                    h = int(std::ceil(d.clip.height * scissorScale));
                gl().Scissor(x, y, std::max(0, w), std::max(0, h));
            } else {
                gl().Disable(GL_SCISSOR_TEST);
            }
            gl().DrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_INT, (void*)(size_t(d.first) * 4));
            ++stats.drawCalls;
        }
        (void)fbHeight;
        gl().Disable(GL_SCISSOR_TEST);
        gl().BindVertexArray(0);
        quads.clear();
        quadDraws.clear();
    }

    // ---- meshes ----
    // `which` picks the instances: the camera's, or one of the two caster lists (depth only).
    void DrawBatches(const std::vector<Batch*>& list, Program& prog, std::vector<Instance> Batch::*which) {
        const bool casters = which != &Batch::instances;
        size_t total = 0;
        for (auto* b : list) total += (b->*which).size();
        if (!total) return;
        instanceData.clear();
        instanceData.reserve(total);
        for (auto* b : list) {
            auto& src = b->*which;
            instanceData.insert(instanceData.end(), src.begin(), src.end());
        }
        GLuint instanceVbo =
            instanceRing.Upload(instanceData.data(), GLsizeiptr(instanceData.size() * sizeof(Instance)));
        size_t offset = 0;
        for (auto* b : list) {
            auto& src = b->*which;
            if (src.empty()) continue;
            GpuMesh* g = Upload(*b->mesh);
            if (!g) {
                offset += src.size();
                continue;
            }
            gl().BindVertexArray(g->vao);
            gl().BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            size_t base = offset * sizeof(Instance);
            for (int k = 0; k < 4; ++k)
                gl().VertexAttribPointer(GLuint(3 + k), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                         (void*)(base + size_t(k) * 16));
            gl().VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + 64));
            if (!casters) {
                Material* m = b->material;
                Color c = m ? m->color() : Colors::White();
                gl().Uniform4f(prog.U("uMatColor"), c.r, c.g, c.b, c.a);
                gl().Uniform1f(prog.U("uUnlit"), m && m->shader == Material::Shader::Unlit ? 1.f : 0.f);
                gl().Enable(GL_CULL_FACE);
                stats.instances += int(src.size());
                stats.triangles += g->indexCount / 3 * GLsizei(src.size());
            } else {
                stats.shadowCasters += int(src.size());
                stats.shadowTriangles += g->indexCount / 3 * GLsizei(src.size());
            }
            gl().DrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                                       GLsizei(src.size()));
            ++stats.drawCalls;
            if (!casters) FlushNowAndThen(GLsizei(src.size()) * g->indexCount / 3);
            if (!casters && b->material && b->material->doubleSided) {
                // Lit per vertex: the back faces are drawn again with their own normals.
                gl().CullFace(GL_FRONT);
                gl().Uniform1f(prog.U("uNormalSign"), -1.f);
                gl().DrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                                           GLsizei(src.size()));
                ++stats.drawCalls;
                gl().Uniform1f(prog.U("uNormalSign"), 1.f);
                gl().CullFace(GL_BACK);
            }
            offset += src.size();
        }
        gl().BindVertexArray(0);
    }

    // A software renderer's threads start on a frame's pixels only once the frame is sent off, while the
    // game's thread, on one core, goes on with the triangles: sent off in parts, the pixels of the first
    // draws are shaded while the later ones are set up.
    static constexpr int FlushTriangles = 8000;
    void FlushNowAndThen(int triangles) {
        if (!software) return;
        unflushedTriangles += triangles;
        if (unflushedTriangles < FlushTriangles) return;
        gl().Flush();
        unflushedTriangles = 0;
    }

    // What the lit programs share in a camera pass.
    struct LitUniforms {
        Matrix4 viewProj{1.f}, lightViewProj{1.f};
        Vector3 toLight{0, 1, 0};
        Color light{0.f};
        bool shadowOn = false;
        float shadowStrength = 0;
        Vector3 camPos{0}, camFwd{0, 0, 1};
        GLuint shadowTex = 0;
        GLuint moverTex = 0;  // the movers alone, for the programs that take both maps
    };
    void SetLitUniforms(Program& p, const LitUniforms& u) {
        gl().UseProgram(p.id);
        gl().UniformMatrix4fv(p.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(u.viewProj));
        gl().UniformMatrix4fv(p.U("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(u.lightViewProj));
        gl().Uniform3f(p.U("uLightDir"), u.toLight.x, u.toLight.y, u.toLight.z);
        gl().Uniform3f(p.U("uLightColor"), u.light.r, u.light.g, u.light.b);
        Color sky = RenderSettings::ambientSkyColor * RenderSettings::ambientIntensity;
        Color ground = RenderSettings::ambientGroundColor * RenderSettings::ambientIntensity;
        gl().Uniform3f(p.U("uSky"), sky.r, sky.g, sky.b);
        gl().Uniform3f(p.U("uGround"), ground.r, ground.g, ground.b);
        gl().Uniform1f(p.U("uShadowOn"), u.shadowOn ? 1.f : 0.f);
        gl().Uniform1f(p.U("uShadowStrength"), u.shadowStrength);
        gl().Uniform1f(p.U("uNormalSign"), 1.f);
        gl().Uniform3f(p.U("uCameraPos"), u.camPos.x, u.camPos.y, u.camPos.z);
        gl().Uniform3f(p.U("uCameraFwd"), u.camFwd.x, u.camFwd.y, u.camFwd.z);
        Color fog = RenderSettings::fogColor;
        gl().Uniform3f(p.U("uFogColor"), fog.r, fog.g, fog.b);
        if (RenderSettings::fog)
            gl().Uniform2f(p.U("uFogRange"), RenderSettings::fogStart, RenderSettings::fogEnd);
        else
            gl().Uniform2f(p.U("uFogRange"), 1e9f, 2e9f);
        gl().ActiveTexture(GL_TEXTURE1);
        gl().BindTexture(GL_TEXTURE_2D, u.shadowTex);
        gl().Uniform1i(p.U("uShadowMap"), 1);
        if (u.moverTex) {
            gl().ActiveTexture(GL_TEXTURE2);
            gl().BindTexture(GL_TEXTURE_2D, u.moverTex);
            gl().Uniform1i(p.U("uMoverMap"), 2);
        }
        gl().ActiveTexture(GL_TEXTURE0);
    }

    // Batches whose every instance is tiny, or small and not flat (goods, people, cars, shelves, desks) take the
    // per-vertex shadow and fog: a shadow's edge across such a face is too small to see, and their many
    // little triangles are most of the pixel blocks a software renderer shades. Large things and flat
    // ones (floors, mats, plates), on which shadows are seen, keep the per-pixel tap.
    static constexpr float SmallRadius = 3.f, TinyRadius = 0.6f;
    static bool SmallAndUpright(const Vector3& extent, const float* model) {
        const Matrix4 m = glm::make_mat4(model);
        // The instance's half sizes along its own axes; y is up for everything that stands.
        const float x = extent.x * glm::length(Vector3(m[0])), y = extent.y * glm::length(Vector3(m[1])),
                    z = extent.z * glm::length(Vector3(m[2]));
        const float r2 = x * x + y * y + z * z;
        return r2 <= TinyRadius * TinyRadius || (r2 <= SmallRadius * SmallRadius && y >= 0.25f * std::max(x, z));
    }
    // True for a large flat instance (ground, roads, floors), with its top in the world.
    static bool LargeAndFlat(const Vector3& center, const Vector3& extent, const float* model, float& top) {
        const Matrix4 m = glm::make_mat4(model);
        Vector3 half(0.f);  // half sizes of the world box around it
        for (int a = 0; a < 3; ++a) half += glm::abs(Vector3(m[a])) * extent[a];
        if (!(half.y * 4.f < std::max(half.x, half.z)) || std::max(half.x, half.z) < SmallRadius)
            return false;
        top = (m * Vector4(center, 1.f)).y + half.y;
        return true;
    }
    void DrawLit(const std::vector<Batch*>& opaque, const LitUniforms& u, Program& perPixel, Program& perVertex) {
        // Three groups: small things per vertex; large upright ones; then the large flat ones, the highest
        // first. A software renderer shades a pixel before a later draw covers it, and the ground and the
        // roads fill most of the view: drawn last, and roads before the grass under them, what lies on
        // them hides them and their pixels are shaded once. A batch whose instances fall into more than
        // one group is drawn in parts.
        std::vector<Batch*> small, upright, flat;
        size_t parts = 0;
        auto part = [&](Batch* from) -> Batch& {
            if (splitBatches.size() <= parts) splitBatches.resize(parts + 1);
            Batch& p = splitBatches[parts++];
            p.mesh = from->mesh;
            p.material = from->material;
            p.receiveShadows = from->receiveShadows;
            p.instances.clear();
            return p;
        };
        std::vector<std::pair<float, Instance>> flatOnes;
        std::vector<std::pair<float, Batch*>> flatBatches;  // highest top first
        for (Batch* b : opaque) {
            if (b->instances.empty()) continue;
            auto it = meshes.find(b->mesh->id());
            if (it == meshes.end()) {
                upright.push_back(b);
                continue;
            }
            const GpuMesh& g = it->second;
            size_t smallCount = 0, uprightCount = 0;
            flatOnes.clear();
            for (const Instance& in : b->instances) {
                if (SmallAndUpright(g.extent, in.model)) {
                    ++smallCount;
                } else if (float top = 0; LargeAndFlat(g.center, g.extent, in.model, top)) {
                    flatOnes.emplace_back(top, in);
                } else {
                    ++uprightCount;
                }
            }
            const size_t n = b->instances.size();
            Batch* flatPart = nullptr;
            if (smallCount == n) {
                small.push_back(b);
            } else if (uprightCount == n) {
                upright.push_back(b);
            } else if (flatOnes.size() == n) {
                flatPart = b;
            } else {
                Batch *s = smallCount ? &part(b) : nullptr, *l = uprightCount ? &part(b) : nullptr;
                flatPart = flatOnes.empty() ? nullptr : &part(b);
                for (const Instance& in : b->instances) {
                    if (SmallAndUpright(g.extent, in.model))
                        s->instances.push_back(in);
                    else if (float top = 0; !LargeAndFlat(g.center, g.extent, in.model, top))
                        l->instances.push_back(in);
                }
                if (s) small.push_back(s);
                if (l) upright.push_back(l);
            }
            if (flatPart) {
                std::stable_sort(flatOnes.begin(), flatOnes.end(),
                                 [](const auto& a, const auto& c) { return a.first > c.first; });
                flatPart->instances.clear();
                for (auto& [top, in] : flatOnes) flatPart->instances.push_back(in);
                flatBatches.emplace_back(flatOnes.front().first, flatPart);
            }
        }
        std::stable_sort(flatBatches.begin(), flatBatches.end(),
                         [](const auto& a, const auto& c) { return a.first > c.first; });
        for (auto& [top, b] : flatBatches) flat.push_back(b);
        // Small first, as before: what they cover is not shaded again under the large ones.
        if (!small.empty()) {
            SetLitUniforms(perVertex, u);
            DrawBatches(small, perVertex, &Batch::instances);
        }
        SetLitUniforms(perPixel, u);
        upright.insert(upright.end(), flat.begin(), flat.end());
        if (!upright.empty()) DrawBatches(upright, perPixel, &Batch::instances);
    }

    static void ToInstance(const Matrix4& m, const Color& c, Instance& out) {
        std::memcpy(out.model, glm::value_ptr(m), sizeof out.model);
        out.color[0] = c.r;
        out.color[1] = c.g;
        out.color[2] = c.b;
        out.color[3] = c.a;
    }

    // ---- world sprites and texts ----
    void AddSprite(SpriteRenderer& sr, Camera& cam, std::vector<WorldItem>& items) {
        const Transform& t = sr.transform();
        Vector3 pos = t.position();
        Vector3 scale = t.lossyScale();
        Vector3 right, up;
        if (sr.billboard) {
            right = cam.transform().right();
            up = cam.transform().up();
        } else {
            right = t.right();
            up = t.up();
        }
        Vector2 size = sr.worldSize() * Vector2(std::abs(scale.x), std::abs(scale.y));
        Vector2 pivot = sr.sprite ? sr.sprite->pivot() : Vector2(0.5f);
        const Texture* tex = nullptr;
        Rect uv{0, 0, 1, 1};
        Material* mat = sr.sharedMaterial.get();
        if (mat && mat->mainTexture()) {
            tex = mat->mainTexture().get();
            uv = mat->GetTextureRect("_BaseMap");
        } else if (sr.sprite && sr.sprite->texture()) {
            tex = sr.sprite->texture().get();
            uv = sr.sprite->uvRect();
        }
        if (!tex) return;  // nothing to show, as a renderer without a sprite
        Color c = sr.color * (mat ? mat->color() : Colors::White());
        if (c.a <= 0) return;
        float fill = mat ? std::clamp(mat->GetFloat("FillAmount", 1.f), 0.f, 1.f) : 1.f;
        if (fill <= 0) return;
        Vector3 corners[4];
        const Vector2 locals[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        Vector2 uvs[4];
        for (int k = 0; k < 4; ++k) {
            Vector2 l = locals[k];
            corners[k] = pos + right * ((l.x - pivot.x) * size.x) + up * ((l.y - pivot.y) * size.y);
            float u = sr.flipX ? 1 - l.x : l.x, v = sr.flipY ? 1 - l.y : l.y;
            uvs[k] = {uv.x + u * uv.width, uv.y + v * uv.height};
        }
        WorldItem item;
        item.order = sr.sortingOrder;
        item.distance = glm::dot(pos - cam.transform().position(), cam.transform().forward());
        item.texture = tex;
        item.firstVertex = worldQuads.size();
        PushWorldQuad(corners, uvs, locals, c, fill, false);
        item.vertexCount = 4;
        items.push_back(item);
        ++stats.sprites;
    }

    void AddTextMesh(TextMesh& tm, Camera& cam, std::vector<WorldItem>& items) {
        if (tm.text.empty() || !Fonts::available()) return;
        const Transform& t = tm.transform();
        Vector3 pos = t.position();
        Vector3 scale = t.lossyScale();
        Vector3 right = tm.billboard ? cam.transform().right() : t.right();
        Vector3 up = tm.billboard ? cam.transform().up() : t.up();
        right *= std::abs(scale.x);
        up *= std::abs(scale.y);
        float fontSize = tm.characterSize / std::max(Fonts::LineHeight(1.f), 1e-4f);
        UI::TextRun base;
        base.color = tm.color * (tm.sharedMaterial ? tm.sharedMaterial->color() : Colors::White());
        base.fontSize = fontSize;
        base.bold = tm.bold;
        std::vector<UI::TextRun> runs;
        if (tm.richText)
            runs = UI::ParseRichText(tm.text, base);
        else {
            base.text = tm.text;
            runs.push_back(base);
        }
        // Split into lines of runs.
        std::vector<std::vector<UI::TextRun>> lines(1);
        for (auto& r : runs) {
            size_t start = 0;
            while (true) {
                size_t nl = r.text.find('\n', start);
                UI::TextRun part = r;
                part.text = r.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
                if (!part.text.empty()) lines.back().push_back(part);
                if (nl == std::string::npos) break;
                lines.emplace_back();
                start = nl + 1;
            }
        }
        float lineH = tm.characterSize;
        std::vector<float> widths;
        float maxW = 0;
        for (auto& l : lines) {
            float w = 0;
            for (auto& r : l) w += Fonts::MeasureWidth(r.text, r.fontSize, Fonts::StyleOf(r.bold, r.italic));
            widths.push_back(w);
            maxW = std::max(maxW, w);
        }
        float totalH = lineH * float(lines.size());
        int a = int(tm.anchor);
        float ax = (a % 3) * 0.5f, ay = 1.f - float(a / 3) * 0.5f;  // 0 left/bottom .. 1 right/top
        float originX = -ax * maxW, top = (1.f - ay) * totalH;      // block top in local y (y up)
        float ascent = Fonts::Ascender(fontSize);
        float desc = -Fonts::Descender(fontSize);
        float pad = (lineH - (ascent + desc)) * 0.5f;
        WorldItem item;
        item.order = tm.sortingOrder;
        item.distance = glm::dot(pos - cam.transform().position(), cam.transform().forward());
        item.texture = Fonts::atlas().get();
        item.firstVertex = worldQuads.size();
        for (int pass = tm.shadowColor.a > 0 ? 0 : 1; pass < 2; ++pass) {
            Vector2 shift = pass == 0 ? Vector2(0.04f, -0.05f) * lineH : Vector2(0);
            for (size_t li = 0; li < lines.size(); ++li) {
                float align = tm.alignment == TextMesh::Alignment::Left     ? 0.f
                              : tm.alignment == TextMesh::Alignment::Center ? (maxW - widths[li]) * 0.5f
                                                                            : maxW - widths[li];
                float penX = originX + align;
                float baseline = top - float(li) * lineH - pad - ascent;
                for (auto& r : lines[li]) {
                    auto style = Fonts::StyleOf(r.bold, r.italic);
                    float s = r.fontSize / Fonts::BasePixels;
                    Color c = pass == 0 ? Color(tm.shadowColor.r, tm.shadowColor.g, tm.shadowColor.b,
                                                tm.shadowColor.a * r.color.a)
                                        : r.color;
                    for (char32_t cp : DecodeUtf8(r.text)) {
                        const Glyph& g = Fonts::GetGlyph(cp, style);
                        if (g.width > 0 && g.height > 0) {
                            float x0 = penX + g.left * s + shift.x, x1 = x0 + g.width * s;
                            float y1 = baseline + g.top * s + shift.y, y0 = y1 - g.height * s;
                            Vector2 l[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
                            Vector3 corners[4];
                            for (int k = 0; k < 4; ++k) corners[k] = pos + right * l[k].x + up * l[k].y;
                            Vector2 uvs[4] = {{g.uv.x, g.uv.y},
                                              {g.uv.xMax(), g.uv.y},
                                              {g.uv.xMax(), g.uv.yMax()},
                                              {g.uv.x, g.uv.yMax()}};
                            const Vector2 locals[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                            PushWorldQuad(corners, uvs, locals, c, 1.f, true);
                            ++stats.glyphs;
                        }
                        penX += g.advance * s;
                    }
                }
            }
        }
        item.vertexCount = worldQuads.size() - item.firstVertex;
        if (item.vertexCount) items.push_back(item);
    }

    std::vector<QuadVertex> worldQuads;
    void PushWorldQuad(const Vector3 corners[4], const Vector2 uvs[4], const Vector2 locals[4],
                       const Color& c, float fill, bool alphaTex) {
        for (int k = 0; k < 4; ++k)
            worldQuads.push_back(MakeQuadVertex(corners[k], uvs[k], locals[k], c, fill, alphaTex));
    }

    // ---- UI ----
    void DrawUI(int width, int height) {
        std::vector<UI::DrawItem> items = UI::BuildDrawList();
        if (items.empty()) return;
        // Each item's quads go to a staging list first: items are then regrouped by texture and clip, so the
        // HUD's shapes, icons and glyphs take a few draws instead of one per change of texture (on a
        // software renderer every draw costs the main thread tens of microseconds).
        struct Run {
            const Texture* texture;
            bool clipped;
            Rect clip;
            size_t first, count;  // vertices in `staged`
            Vector2 lo, hi;       // screen bounds of its quads
        };
        std::vector<QuadVertex> staged;
        std::vector<Run> runs;
        auto stage = [&](Run& run, const Vector3 corners[4], const Vector2 uvs[4], const Vector2 locals[4],
                         const Color& c, bool alphaTex) {
            for (int k = 0; k < 4; ++k) {
                staged.push_back(MakeQuadVertex(corners[k], uvs[k], locals[k], c, 1.f, alphaTex));
                run.lo = glm::min(run.lo, Vector2(corners[k]));
                run.hi = glm::max(run.hi, Vector2(corners[k]));
            }
            run.count += 4;
        };
        for (auto& item : items) {
            Run run{nullptr, item.clipped, item.clipRect, staged.size(), 0, Vector2(1e30f), Vector2(-1e30f)};
            if (auto* img = dynamic_cast<UI::Image*>(item.graphic)) {
                SpritePtr sp = img->sprite.empty() ? nullptr : Sprites::Find(img->sprite);
                UI::SpriteMetrics metrics;
                Rect uv{0, 0, 1, 1};
                const Texture* tex = nullptr;
                if (sp) {
                    metrics.size = sp->size();
                    metrics.border = sp->border();
                    uv = sp->uvRect();
                    tex = sp->texture().get();
                }
                run.texture = tex ? tex : Texture::White().get();
                img->BuildMesh(metrics, uiMesh);
                const UI::UIMesh& mesh = uiMesh;
                const auto& ix = mesh.indices;
                for (size_t i = 0; i + 2 < ix.size();) {
                    // Two triangles that make a quad (a slice) go as that quad, the same two triangles; any
                    // other triangle (a radial fill's fan) as a degenerate quad, so one vertex format and one
                    // index pattern serve both.
                    const bool quad = i + 5 < ix.size() && ix[i + 1] == ix[i] + 1 && ix[i + 2] == ix[i] + 2 &&
                                      ix[i + 3] == ix[i + 2] && ix[i + 4] == ix[i] + 3 && ix[i + 5] == ix[i];
                    Vector3 corners[4];
                    Vector2 uvs[4], locals[4];
                    Color c = item.color;
                    for (int k = 0; k < 4; ++k) {
                        const std::uint32_t at = quad ? ix[i] + std::uint32_t(k) : ix[i + size_t(std::min(k, 2))];
                        const auto& v = mesh.vertices[at];
                        Vector4 p = item.localToWorld * Vector4(v.position, 0, 1);
                        corners[k] = Vector3(p.x, p.y, 0);
                        uvs[k] = {uv.x + v.uv.x * uv.width, uv.y + v.uv.y * uv.height};
                        locals[k] = v.uv;
                        if (k == 0) c = v.color * item.color;
                    }
                    stage(run, corners, uvs, locals, c, false);
                    i += quad ? 6 : 3;
                }
                ++stats.uiItems;
            } else if (auto* text = dynamic_cast<UI::Text*>(item.graphic)) {
                if (!Fonts::available()) continue;
                run.texture = Fonts::atlas().get();
                // Glyph quads in local rect space, then to screen.
                auto lines = text->Layout();
                for (auto& line : lines)
                    for (auto& pr : line.runs) {
                        auto style = Fonts::StyleOf(pr.run.bold, pr.run.italic);
                        float s = pr.run.fontSize / Fonts::BasePixels;
                        float penX = pr.position.x;
                        // The run carries the text's own colour; the tint adds button states and group alpha.
                        Color c = pr.run.color * item.tint;
                        for (char32_t cp : DecodeUtf8(pr.run.text)) {
                            const Glyph& g = Fonts::GetGlyph(cp, style);
                            if (g.width > 0 && g.height > 0) {
                                float x0 = penX + g.left * s, x1 = x0 + g.width * s;
                                float y1 = pr.position.y + g.top * s, y0 = y1 - g.height * s;
                                Vector2 l[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
                                Vector3 corners[4];
                                for (int k = 0; k < 4; ++k) {
                                    Vector4 p = item.localToWorld * Vector4(l[k], 0, 1);
                                    corners[k] = Vector3(p.x, p.y, 0);
                                }
                                Vector2 uvs[4] = {{g.uv.x, g.uv.y},
                                                  {g.uv.xMax(), g.uv.y},
                                                  {g.uv.xMax(), g.uv.yMax()},
                                                  {g.uv.x, g.uv.yMax()}};
                                const Vector2 locals[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                                stage(run, corners, uvs, locals, c, true);
                                ++stats.glyphs;
                            }
                            penX += g.advance * s;
                        }
                    }
                ++stats.uiItems;
            }
            if (run.count) runs.push_back(run);
        }
        // A run may move ahead of later runs it does not overlap; of two that overlap, the later one stays
        // above: one on another texture or clip a layer up, one on the same texture in the same layer (and
        // in its first order there). The picture is the same, pixel for pixel.
        auto sameKey = [](const Run& a, const Run& b) {
            return a.texture == b.texture && a.clipped == b.clipped && (!a.clipped || a.clip == b.clip);
        };
        std::vector<int> layer(runs.size(), 0);
        for (size_t i = 0; i < runs.size(); ++i)
            for (size_t j = 0; j < i; ++j) {
                const Run &a = runs[i], &b = runs[j];
                const bool overlap = a.lo.x < b.hi.x + 1 && b.lo.x < a.hi.x + 1 && a.lo.y < b.hi.y + 1 &&
                                     b.lo.y < a.hi.y + 1;
                if (overlap) layer[i] = std::max(layer[i], layer[j] + (sameKey(a, b) ? 0 : 1));
            }
        // Within a layer nothing of different keys overlaps: runs go grouped by key, in the order each key
        // first appears.
        std::vector<size_t> order(runs.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::vector<size_t> group(runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            group[i] = i;
            for (size_t j = 0; j < i; ++j)
                if (layer[j] == layer[i] && sameKey(runs[i], runs[j])) {
                    group[i] = group[j];
                    break;
                }
        }
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (layer[a] != layer[b]) return layer[a] < layer[b];
            return group[a] < group[b];
        });
        for (size_t i : order) {
            const Run& r = runs[i];
            if (quadDraws.empty() || quadDraws.back().texture != r.texture || quadDraws.back().scissor != r.clipped ||
                (r.clipped && !(quadDraws.back().clip == r.clip))) {
                GLsizei first = quadDraws.empty() ? 0 : quadDraws.back().first + quadDraws.back().count;
                quadDraws.push_back(QuadDraw{r.texture, first, 0, r.clipped, r.clip});
            }
            quads.insert(quads.end(), staged.begin() + long(r.first), staged.begin() + long(r.first + r.count));
            quadDraws.back().count += GLsizei(r.count / 4 * 6);
        }
        gl().Disable(GL_DEPTH_TEST);
        gl().DepthMask(GL_FALSE);
        gl().Disable(GL_CULL_FACE);
        gl().Enable(GL_BLEND);
        gl().BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl().Viewport(0, 0, width, height);
        Matrix4 ortho = glm::ortho(0.f, float(Screen::width()), 0.f, float(Screen::height()), -1.f, 1.f);
        float scissorScale = float(width) / float(std::max(1, Screen::width()));
        FlushQuads(ortho, height, scissorScale, &uiSprite);
    }

    // ---- frame ----
    void RenderCamera(Camera& cam, int width, int height, std::map<MeshRenderer::BatchKey, Batch>& batches,
                      const std::vector<MeshRenderer*>& meshRenderers, bool& shadowDone, Matrix4& lightVP,
                      bool& shadowOn, bool usePicture);
    void AddDecal(const Vector3& c, const Vector3& half, const Vector3& L);
    void DrawDecals(const Matrix4& viewProj, const Matrix4& lightViewProj, int vx, int vy, int vw, int vh);
    bool MakePicturePrograms();
    bool RestorePicture(int width, int height);
    void Render(int width, int height, float scale, bool keepStill);
};

void Renderer::Impl::RenderCamera(Camera& cam, int width, int height,
                                  std::map<MeshRenderer::BatchKey, Batch>& batches,
                                  const std::vector<MeshRenderer*>& meshRenderers, bool& shadowDone,
                                  Matrix4& lightVP, bool& shadowOn, bool usePicture) {
    Rect r = cam.rect;
    int vx = int(std::lround(r.x * float(width))), vy = int(std::lround(r.y * float(height)));
    int vw = std::max(1, int(std::lround(r.width * float(width)))),
        vh = std::max(1, int(std::lround(r.height * float(height))));
    Matrix4 viewProj = cam.viewProjectionMatrix();
    Frustum frustum(viewProj);
    Light* light = Light::main();

    // Instances visible to this camera, and the shadow casters around its focus.
    for (auto& [key, b] : batches) {
        b.instances.clear();
        b.stills.clear();
        b.casters.clear();
        b.movers.clear();
    }
    Vector3 camPos = cam.transform().position(), camFwd = cam.transform().forward();
    Vector3 focus = camPos + camFwd * (RenderSettings::shadowDistance * 0.5f);
    if (camFwd.y < -0.05f) {
        float t = -camPos.y / camFwd.y;
        if (t > 0 && t < RenderSettings::shadowDistance * 2.f) focus = camPos + camFwd * t;
    }
    bool wantShadow = !shadowDone && light && light->shadows != Light::Shadows::None && shadowFbo;
    Matrix4 lvp(1.f);
    Frustum* lightFrustum = nullptr;
    std::uint64_t shadowSig = 0xCBF29CE484222325ull;
    Vector3 L = light ? light->transform().forward() : Vector3(0.3f, -1.f, 0.4f);
    if (glm::length(L) < 1e-4f) L = Vector3(0, -1, 0);
    L = glm::normalize(L);
    std::unique_ptr<Frustum> lf;
    float shadowTexel = 0;  // world size of a shadow map texel
    if (wantShadow) {
        float radius = RenderSettings::shadowDistance * 0.5f;
        // Snap the focus to shadow texels, so the shadows do not shimmer as the camera moves.
        Vector3 upHint = std::abs(L.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        Matrix4 view = glm::lookAtLH(Vector3(0), L, upHint);
        float texel = 2.f * radius / float(shadowSize);
        Vector3 fl = Vector3(view * Vector4(focus, 1));
        fl.x = std::floor(fl.x / texel) * texel;
        fl.y = std::floor(fl.y / texel) * texel;
        Matrix4 proj = glm::orthoLH_NO(fl.x - radius, fl.x + radius, fl.y - radius, fl.y + radius,
                                       fl.z - 120.f, fl.z + 120.f);
        lvp = proj * view;
        const float* e = glm::value_ptr(lvp);
        for (int k = 0; k < 16; ++k) {
            std::uint32_t bits;
            std::memcpy(&bits, &e[k], 4);
            shadowSig = (shadowSig ^ bits) * 0x100000001B3ull;
        }
        lf = std::make_unique<Frustum>(lvp);
        lightFrustum = lf.get();
        shadowTexel = texel;
    }

    const double now = Time::realtimeSinceStartup();
    Signature pictureHash;
    decalBoxes.clear();
    decalCells.clear();
    // Screen pixels per world unit at distance 1 (perspective) or anywhere (orthographic).
    const float pixelsPerUnit =
        cam.orthographic ? float(vh) / (2.f * std::max(cam.orthographicSize, 1e-4f))
                         : float(vh) / (2.f * std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.f, 179.f)) * 0.5f));
    for (MeshRenderer* mr : meshRenderers) {
        const Matrix4& m = mr->transform().localToWorldMatrix();
        bool mover = true;
        {
            // Standing still for a second makes a thing still; moving again after that, or moving for
            // longer than a building pops up, a mover. A change of colour counts as a move: something that
            // pulses is drawn every frame, not into the kept picture again and again.
            auto& motion = mr->shadowMotion;
            Signature look;
            look.Add(mr->transform().Version() * 0x9E3779B97F4A7C15ull + mr->mesh->version());
            look.AddFloats({mr->color.r, mr->color.g, mr->color.b, mr->color.a});
            if (const Material* mat = mr->sharedMaterial.get()) {
                const Color mc = mat->color();
                look.Add(mat->id());
                look.AddFloats({mc.r, mc.g, mc.b, mc.a});
            }
            const std::uint64_t v = look.value;
            if (v != motion.version) {
                if (motion.version != ~std::uint64_t(0))
                    motion.movingFor += std::min(now - motion.seenAt, 0.1);
                if (motion.settled || motion.movingFor > MoverSeconds) motion.mover = true;
                motion.version = v;
                motion.changedAt = now;
            } else if (!motion.settled && now - motion.changedAt >= StillSeconds) {
                motion.settled = true;
            } else if (motion.mover && now - motion.changedAt >= ResettleSeconds) {
                // A car parked or a thing left standing for long is still again, until it moves.
                motion.mover = false;
                motion.movingFor = 0;
            }
            motion.seenAt = now;
            mover = motion.mover || !motion.settled;
        }
        GpuMesh* g = Upload(*mr->mesh);
        if (!g) continue;
        Vector3 c = Vector3(m * Vector4(g->center, 1));
        float scale = MaxScale(m);
        float radius = glm::length(g->extent) * scale;
        bool inView = frustum.Visible(c, radius);
        bool caster = lightFrustum && mr->castShadows && lightFrustum->Visible(c, radius);
        if (!inView && !caster) continue;
        Mesh* mesh = mr->mesh.get();
        // Down the chain of coarser copies while the next one still differs by less than a pixel.
        const float depth = cam.orthographic ? 1.f : std::max(glm::dot(c - camPos, camFwd), 0.1f);
        for (int steps = 0; mesh->lod && steps < 8; ++steps) {
            bool coarse = false;
            if (mesh->lodDistance > 0)
                coarse = glm::dot(c - camPos, c - camPos) > mesh->lodDistance * mesh->lodDistance;
            else if (mesh->lodError > 0)
                coarse = LodWorldError(*mesh, m, scale) * pixelsPerUnit / depth < LodErrorPixels;
            if (!coarse || !Upload(*mesh->lod)) break;
            mesh = mesh->lod.get();
        }
        // A mover casts only where its shadow can reach the picture: the sphere around it and its
        // shadow on the ground.
        if (caster && mover && !inView && L.y < -0.05f) {
            Vector3 ground = c + L * (std::max(c.y, 0.f) / -L.y);
            caster = frustum.Visible((c + ground) * 0.5f, radius + glm::length(ground - c) * 0.5f);
        }
        // The shadow map's filtered tap spreads a texel over two: casters go down their chain while the
        // error stays under that, and those smaller than a texel cast nothing one would see. Movers start
        // from the camera's level; still casters from their own mesh, so the still map does not follow
        // the camera's distance. A mover's shadow may stand off by twice that: it moves on before its
        // outline can be looked at, and its people's round parts need half the triangles.
        Mesh* casterMesh = mover || mr->mesh->lodDistance > 0 ? mesh : mr->mesh.get();
        if (caster) {
            if (radius < 0.5f * shadowTexel) caster = false;
            const float casterTexels = mover ? 4.f : 2.f;
            for (int steps = 0; casterMesh->lod && casterMesh->lodError > 0 && steps < 8; ++steps) {
                if (LodWorldError(*casterMesh, m, scale) >= casterTexels * shadowTexel * LodErrorPixels ||
                    !Upload(*casterMesh->lod))
                    break;
                casterMesh = casterMesh->lod.get();
            }
        }
        if (!inView && !caster) continue;
        const std::uint64_t materialId = mr->sharedMaterial ? mr->sharedMaterial->id() : 0;
        auto batchOf = [&](Mesh* forMesh) -> Batch& {
            Batch& b = batches[MeshRenderer::BatchKey{forMesh->id(), materialId}];
            b.mesh = forMesh;
            b.material = mr->sharedMaterial.get();
            b.receiveShadows = mr->receiveShadows;
            return b;
        };
        Instance inst;
        ToInstance(m, mr->color, inst);
        if (inView) {
            const bool still = usePicture && !mover && !(mr->sharedMaterial && mr->sharedMaterial->transparent);
            (batchOf(mesh).*(still ? &Batch::stills : &Batch::instances)).push_back(inst);
            if (still) {
                pictureHash.Add(mesh->id());
                pictureHash.Add(materialId);
                pictureHash.AddBytes(&inst, sizeof inst);
            }
        }
        if (caster && mover) {
            if (usePicture) {
                Vector3 half(0.f);  // of the world box around it
                for (int a = 0; a < 3; ++a) half += glm::abs(Vector3(m[a])) * g->extent[a];
                AddDecal(c, glm::min(half, Vector3(radius)), L);
            }
            batchOf(casterMesh).movers.push_back(inst);
        } else if (caster) {
            batchOf(casterMesh).casters.push_back(inst);
            shadowSig = (shadowSig ^ (reinterpret_cast<std::uintptr_t>(mr) + mr->shadowMotion.version)) *
                        0x100000001B3ull;
        }
    }
    std::vector<Batch*> opaque, transparent;
    // Near to far inside a crowd, so hidden fragments fail the depth test before shading.
    auto nearToFar = [&](std::vector<Instance>& list) {
        if (list.size() <= 16) return;
        auto depthOf = [&](const Instance& i) {
            return (i.model[12] - camPos.x) * camFwd.x + (i.model[13] - camPos.y) * camFwd.y +
                   (i.model[14] - camPos.z) * camFwd.z;
        };
        std::sort(list.begin(), list.end(),
                  [&](const Instance& a, const Instance& c) { return depthOf(a) < depthOf(c); });
    };
    for (auto& [key, b] : batches) {
        if (b.instances.empty() && b.stills.empty() && b.casters.empty() && b.movers.empty()) continue;
        if (b.material && b.material->transparent)
            transparent.push_back(&b);
        else
            opaque.push_back(&b);
        nearToFar(b.instances);
        nearToFar(b.stills);
        if (!b.stills.empty() && b.material) {
            const Material& mat = *b.material;
            const Color mc = mat.color();
            pictureHash.AddFloats({mc.r, mc.g, mc.b, mc.a});
            pictureHash.Add(std::uint64_t(mat.shader) * 4 + (mat.doubleSided ? 2 : 0) + (b.receiveShadows ? 1 : 0));
        }
    }
    // Small things first and the big ground last: what the ground hides is never shaded twice.
    auto radiusOf = [&](Batch* b) {
        auto it = meshes.find(b->mesh->id());
        const auto& first = b->instances.empty() ? b->stills : b->instances;
        if (it == meshes.end() || first.empty()) return 0.f;
        return glm::length(it->second.extent) * MaxScale(glm::make_mat4(first[0].model));
    };
    std::stable_sort(opaque.begin(), opaque.end(),
                     [&](Batch* a, Batch* c) { return radiusOf(a) < radiusOf(c); });

    // Switching to a shadow framebuffer costs software renderers much: the still map is drawn again
    // only when a still caster, the light or the shadowed area changed, the movers' map only while
    // there are movers in it.
    if (wantShadow) {
        bool stillDirty = !shadowValid || shadowSig != lastShadowSig;
        bool anyMover = false;
        for (Batch* b : opaque) anyMover = anyMover || !b->movers.empty();
        auto drawMap = [&](GLuint fbo, bool clear, std::vector<Instance> Batch::*which) {
            gl().BindFramebuffer(GL_FRAMEBUFFER, fbo);
            gl().Viewport(0, 0, shadowSize, shadowSize);
            gl().DepthMask(GL_TRUE);
            gl().Enable(GL_DEPTH_TEST);
            gl().DepthFunc(GL_LEQUAL);
            if (clear) gl().Clear(GL_DEPTH_BUFFER_BIT);
            // The outermost texels stay cleared: the lit shader's taps outside the map read them.
            gl().Enable(GL_SCISSOR_TEST);
            gl().Scissor(1, 1, shadowSize - 2, shadowSize - 2);
            gl().Disable(GL_BLEND);
            gl().Disable(GL_CULL_FACE);
            gl().Enable(GL_POLYGON_OFFSET_FILL);
            gl().PolygonOffset(1.5f, 2.f);
            gl().UseProgram(depth.id);
            gl().UniformMatrix4fv(depth.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(lvp));
            DrawBatches(opaque, depth, which);
            gl().Disable(GL_POLYGON_OFFSET_FILL);
            gl().Disable(GL_SCISSOR_TEST);
        };
        if (stillDirty) {
            lastShadowSig = shadowSig;
            shadowValid = true;
            drawMap(shadowFbo, true, &Batch::casters);
        }
        // With movers, the still map's depth is copied into the frame's map and the movers drawn on it;
        // without, the lit shader samples the still map itself.
        frameMapUsed = anyMover && !usePicture;
        if (usePicture) {
            // The movers alone, lit with both maps and laid on the picture as shadow boxes.
            if (anyMover || !moverMapClear) {
                gl().BindFramebuffer(GL_FRAMEBUFFER, moverFbo);
                gl().DepthMask(GL_TRUE);
                gl().Disable(GL_SCISSOR_TEST);
                gl().Clear(GL_DEPTH_BUFFER_BIT);
                if (anyMover) drawMap(moverFbo, false, &Batch::movers);
                moverMapClear = !anyMover;
            }
        } else if (anyMover) {
            moverMapClear = false;
            gl().BindFramebuffer(GL_READ_FRAMEBUFFER, shadowFbo);
            gl().BindFramebuffer(GL_DRAW_FRAMEBUFFER, moverFbo);
            gl().BlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize, GL_DEPTH_BUFFER_BIT,
                                 GL_NEAREST);
            drawMap(moverFbo, false, &Batch::movers);
        }
        gl().BindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        shadowDone = true;
        lightVP = lvp;
        shadowOn = true;
    }

    LitUniforms u;
    u.viewProj = viewProj;
    u.lightViewProj = lightVP;
    u.toLight = -L;
    u.light = light ? light->color * light->intensity : Color(0.f);
    u.shadowOn = shadowOn;
    u.shadowStrength = light ? std::clamp(light->shadowStrength, 0.f, 1.f) : 0.f;
    u.camPos = camPos;
    u.camFwd = camFwd;
    u.shadowTex = frameMapUsed ? moverTex : shadowTex;
    auto setDrawState = [&] {
        gl().Enable(GL_DEPTH_TEST);
        gl().DepthFunc(GL_LEQUAL);
        gl().DepthMask(GL_TRUE);
        gl().Disable(GL_BLEND);
        gl().FrontFace(GL_CW);  // cross(b - a, c - a) points outwards: clockwise on a left-handed screen
        gl().CullFace(GL_BACK);
    };
    auto clearView = [&](float alpha) {
        gl().Viewport(vx, vy, vw, vh);
        gl().Enable(GL_SCISSOR_TEST);
        gl().Scissor(vx, vy, vw, vh);
        gl().DepthMask(GL_TRUE);
        gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (cam.clearFlags == Camera::ClearFlags::Color) {
            Color bg = cam.backgroundColor;
            gl().ClearColor(bg.r, bg.g, bg.b, alpha);
            gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam.clearFlags == Camera::ClearFlags::Depth) {
            gl().Clear(GL_DEPTH_BUFFER_BIT);
        }
        gl().Disable(GL_SCISSOR_TEST);
    };
    if (usePicture) {
        // Everything the picture shows goes into its signature; it is drawn again only when that changes.
        const Color bg = cam.backgroundColor;
        const Color sky = RenderSettings::ambientSkyColor * RenderSettings::ambientIntensity;
        const Color ground = RenderSettings::ambientGroundColor * RenderSettings::ambientIntensity;
        const Color fog = RenderSettings::fogColor;
        pictureHash.AddBytes(glm::value_ptr(viewProj), sizeof(float) * 16);
        pictureHash.AddBytes(glm::value_ptr(lightVP), sizeof(float) * 16);
        pictureHash.Add(std::uint64_t(vx) | std::uint64_t(vy) << 16 | std::uint64_t(vw) << 32 |
                        std::uint64_t(vh) << 48);
        pictureHash.Add(std::uint64_t(width) << 32 | std::uint64_t(height));
        pictureHash.AddFloats({u.toLight.x, u.toLight.y, u.toLight.z, u.light.r, u.light.g, u.light.b,
                               u.shadowStrength, camPos.x, camPos.y, camPos.z, camFwd.x, camFwd.y, camFwd.z,
                               sky.r, sky.g, sky.b, ground.r, ground.g, ground.b, fog.r, fog.g, fog.b,
                               RenderSettings::fogStart, RenderSettings::fogEnd, bg.r, bg.g, bg.b});
        pictureHash.Add((shadowOn ? lastShadowSig : 0) ^ (RenderSettings::fog ? 1 : 0));
        stats.stillPicture = true;
        if (!pictureValid || pictureHash.value != pictureSig) {
            if (picture.Bind(width, height)) {
                gl().ClearColor(0.12f, 0.13f, 0.16f, 0.f);
                gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                gl().DepthMask(GL_TRUE);
                gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                clearView(0.f);
                setDrawState();
                for (Batch* b : opaque) b->instances.swap(b->stills);
                DrawLit(opaque, u, litPicture, litSmallPicture);
                for (Batch* b : opaque) b->instances.swap(b->stills);
                pictureSig = pictureHash.value;
                pictureValid = true;
                stats.pictureRedrawn = true;
            } else {
                // The picture cannot be made: drawn as before from the next frame on.
                pictureReady = false;
                pictureValid = false;
            }
        }
        if (pictureValid && !RestorePicture(width, height)) {
            pictureReady = false;
            pictureValid = false;
        }
        if (pictureValid) {
            if (shadowOn && !decalBoxes.empty()) DrawDecals(viewProj, lightVP, vx, vy, vw, vh);
        } else {
            gl().BindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
            clearView(1.f);
        }
        gl().Viewport(vx, vy, vw, vh);
        setDrawState();
        u.shadowTex = shadowTex;
        u.moverTex = moverTex;
        if (pictureValid) {
            DrawLit(opaque, u, litMovers, litSmallMovers);
        } else {
            for (Batch* b : opaque) b->instances.insert(b->instances.end(), b->stills.begin(), b->stills.end());
            DrawLit(opaque, u, litMovers, litSmallMovers);
        }
    } else {
        clearView(1.f);
        setDrawState();
        DrawLit(opaque, u, lit, litSmall);
    }

    // Blended things: transparent meshes, then sprites and texts back to front.
    gl().Enable(GL_BLEND);
    gl().BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl().DepthMask(GL_FALSE);
    if (!transparent.empty()) {
        Program& p = usePicture ? litMovers : lit;
        SetLitUniforms(p, u);
        DrawBatches(transparent, p, &Batch::instances);
    }
    gl().Disable(GL_CULL_FACE);

    std::vector<WorldItem> items;
    worldQuads.clear();
    for (Engine::Renderer* rr : Engine::Renderer::Registry()) {
        if (!rr->isVisible()) continue;
        if (auto* sr = dynamic_cast<SpriteRenderer*>(rr))
            AddSprite(*sr, cam, items);
        else if (auto* tm = dynamic_cast<TextMesh*>(rr))
            AddTextMesh(*tm, cam, items);
    }
    std::stable_sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.distance > b.distance;
    });
    quads.clear();
    quadDraws.clear();
    for (auto& it : items) {
        if (it.distance < cam.nearClipPlane * 0.5f) continue;
        if (quadDraws.empty() || quadDraws.back().texture != it.texture) {
            GLsizei first = quadDraws.empty() ? 0 : quadDraws.back().first + quadDraws.back().count;
            quadDraws.push_back(QuadDraw{it.texture, first, 0, false, {}});
        }
        quads.insert(quads.end(), worldQuads.begin() + long(it.firstVertex),
                     worldQuads.begin() + long(it.firstVertex + it.vertexCount));
        quadDraws.back().count += GLsizei(it.vertexCount / 4 * 6);
    }
    FlushQuads(viewProj, height);
    gl().DepthMask(GL_TRUE);
}

// A box around where the shadow of a mover (in a box of half sizes `half` at c) can fall: from the mover down along the light
// to below the floor. Boxes of movers close together merge, so a person's parts make one or two.
void Renderer::Impl::AddDecal(const Vector3& c, const Vector3& half, const Vector3& L) {
    constexpr float Floor = -0.1f, Cell = 3.f, Reach = 60.f;
    Vector3 lo = c - half, hi = c + half;
    if (L.y < -0.01f) {
        // The top's corners go furthest before they reach the floor.
        const float t = std::min((hi.y - Floor) / -L.y, Reach);
        const float dx = L.x * t, dz = L.z * t;
        lo.x = std::min(lo.x, lo.x + dx);
        hi.x = std::max(hi.x, hi.x + dx);
        lo.z = std::min(lo.z, lo.z + dz);
        hi.z = std::max(hi.z, hi.z + dz);
    }
    lo.y = std::min(lo.y, Floor);
    const auto cx = std::int64_t(std::floor(c.x / Cell)), cz = std::int64_t(std::floor(c.z / Cell));
    const std::uint64_t key = std::uint64_t(cx) << 32 ^ (std::uint64_t(cz) & 0xFFFFFFFFull);
    auto [it, fresh] = decalCells.try_emplace(key, decalBoxes.size());
    if (fresh) {
        decalBoxes.push_back(DecalBox{{lo.x, lo.y, lo.z}, {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}});
        return;
    }
    DecalBox& b = decalBoxes[it->second];
    const Vector3 bLo(b.min[0], b.min[1], b.min[2]);
    const Vector3 bHi = bLo + Vector3(b.size[0], b.size[1], b.size[2]);
    lo = glm::min(lo, bLo);
    hi = glm::max(hi, bHi);
    b = DecalBox{{lo.x, lo.y, lo.z}, {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}};
}

void Renderer::Impl::DrawDecals(const Matrix4& viewProj, const Matrix4& lightViewProj, int vx, int vy, int vw,
                                int vh) {
    stats.shadowDecals = int(decalBoxes.size());
    gl().Viewport(vx, vy, vw, vh);
    // Against the picture's depth: where what the picture shows lies behind the box, the pixel is not
    // shaded at all.
    gl().Enable(GL_DEPTH_TEST);
    gl().DepthFunc(GL_GEQUAL);
    gl().DepthMask(GL_FALSE);
    gl().Disable(GL_BLEND);
    // The far faces: a pixel is shaded once per box, also with the camera inside one.
    gl().Enable(GL_CULL_FACE);
    gl().FrontFace(GL_CW);
    gl().CullFace(GL_FRONT);
    gl().UseProgram(decal.id);
    gl().UniformMatrix4fv(decal.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    const Matrix4 inverse = glm::inverse(viewProj);
    gl().UniformMatrix4fv(decal.U("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inverse));
    gl().UniformMatrix4fv(decal.U("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
    gl().Uniform4f(decal.U("uViewport"), float(vx), float(vy), 2.f / float(vw), 2.f / float(vh));
    gl().ActiveTexture(GL_TEXTURE2);
    gl().BindTexture(GL_TEXTURE_2D, moverTex);
    gl().ActiveTexture(GL_TEXTURE3);
    gl().BindTexture(GL_TEXTURE_2D, picture.depth());
    gl().ActiveTexture(GL_TEXTURE0);
    gl().BindTexture(GL_TEXTURE_2D, picture.color());
    gl().BindVertexArray(decalVao);
    instanceRing.Upload(decalBoxes.data(), GLsizeiptr(decalBoxes.size() * sizeof(DecalBox)));
    gl().VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(DecalBox), (void*)offsetof(DecalBox, min));
    gl().VertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(DecalBox), (void*)offsetof(DecalBox, size));
    gl().DrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, GLsizei(decalBoxes.size()));
    ++stats.drawCalls;
    gl().BindVertexArray(0);
    gl().BindTexture(GL_TEXTURE_2D, 0);
    gl().ActiveTexture(GL_TEXTURE3);
    gl().BindTexture(GL_TEXTURE_2D, 0);
    gl().ActiveTexture(GL_TEXTURE0);
    gl().CullFace(GL_BACK);
    gl().DepthFunc(GL_LEQUAL);
}

bool Renderer::Impl::RestorePicture(int width, int height) {
    // A copy of the same formats is a plain memory copy on software renderers; a window whose depth is
    // kept in another format refuses it, and the picture is drawn in instead.
    if (blitPicture) {
        gl().Disable(GL_SCISSOR_TEST);  // it would cut the copy
        // Asked once per target: an error query waits for the driver (in a browser, for its process).
        const bool check = blitCheckedFbo != sceneFbo;
        if (check)
            while (gl().GetError() != GL_NO_ERROR) {
            }
        gl().BindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer());
        gl().BindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo);
        gl().BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                             GL_NEAREST);
        gl().BindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        if (!check) return true;
        if (gl().GetError() == GL_NO_ERROR) {
            blitCheckedFbo = sceneFbo;
            return true;
        }
        blitPicture = false;
        Debug::Log("3D view: the window's depth cannot take a copy of the picture's; the picture is drawn in");
    }
    // Linked only here: a software renderer keeps each program's compiled code, and most contexts copy.
    if (!restore.id) {
        if (!Link(restore, Shaders::PresentVertex, Shaders::RestoreFragment, "picture restore")) {
            Debug::LogWarning("The still 3D view cannot be drawn in from its picture; everything is drawn every frame.");
            if (restore.id) gl().DeleteProgram(restore.id);
            restore = Program{};
            return false;
        }
        gl().UseProgram(restore.id);
        gl().Uniform1i(restore.U("uPictureColor"), 0);
        gl().Uniform1i(restore.U("uPictureDepth"), 3);
    }
    gl().BindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    gl().Viewport(0, 0, width, height);
    gl().Disable(GL_SCISSOR_TEST);
    gl().Disable(GL_BLEND);
    gl().Disable(GL_CULL_FACE);
    gl().Enable(GL_DEPTH_TEST);
    gl().DepthFunc(GL_ALWAYS);
    gl().DepthMask(GL_TRUE);
    gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl().UseProgram(restore.id);
    gl().ActiveTexture(GL_TEXTURE3);
    gl().BindTexture(GL_TEXTURE_2D, picture.depth());
    gl().ActiveTexture(GL_TEXTURE0);
    gl().BindTexture(GL_TEXTURE_2D, picture.color());
    gl().BindVertexArray(restoreVao);  // no attributes: the triangle comes from the vertex index
    gl().DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    gl().BindVertexArray(0);
    gl().DepthFunc(GL_LEQUAL);
    return true;
}

bool Renderer::Impl::MakePicturePrograms() {
    if (!Link(litPicture, Shaders::LitVertex, Shaders::LitFragment, "lit picture", "#define PICTURE\n") ||
        !Link(litSmallPicture, Shaders::LitVertex, Shaders::LitFragment, "lit picture per vertex",
              "#define SHADE_PER_VERTEX\n#define PICTURE\n") ||
        !Link(litMovers, Shaders::LitVertex, Shaders::LitFragment, "lit movers", "#define TWO_MAPS\n") ||
        !Link(litSmallMovers, Shaders::LitVertex, Shaders::LitFragment, "lit movers per vertex",
              "#define SHADE_PER_VERTEX\n#define TWO_MAPS\n") ||
        !Link(decal, Shaders::DecalVertex, Shaders::DecalFragment, "shadow decal"))
        return false;
    gl().UseProgram(decal.id);
    gl().Uniform1i(decal.U("uPictureColor"), 0);
    gl().Uniform1i(decal.U("uMoverMap"), 2);
    gl().Uniform1i(decal.U("uPictureDepth"), 3);
    gl().UseProgram(0);
    // A unit box, its triangles wound like the meshes' (cross(b - a, c - a) outwards).
    const float corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    std::vector<std::uint16_t> idx;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            std::vector<std::uint16_t> face;
            for (std::uint16_t k = 0; k < 8; ++k)
                if (((k >> axis) & 1) == side) face.push_back(k);
            // face holds the four corners in bit order: 0-1-3-2 goes round the square.
            const std::uint16_t quad[4] = {face[0], face[1], face[3], face[2]};
            for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                std::uint16_t a = quad[tri[0]], b = quad[tri[1]], c = quad[tri[2]];
                const Vector3 pa(corners[a][0], corners[a][1], corners[a][2]);
                const Vector3 pb(corners[b][0], corners[b][1], corners[b][2]);
                const Vector3 pc(corners[c][0], corners[c][1], corners[c][2]);
                Vector3 out(0.f);
                out[axis] = side ? 1.f : -1.f;
                if (glm::dot(glm::cross(pb - pa, pc - pa), out) < 0) std::swap(b, c);
                idx.insert(idx.end(), {a, b, c});
            }
        }
    gl().GenVertexArrays(1, &restoreVao);
    gl().GenVertexArrays(1, &decalVao);
    gl().GenBuffers(1, &decalVbo);
    gl().GenBuffers(1, &decalEbo);
    gl().BindVertexArray(decalVao);
    gl().BindBuffer(GL_ARRAY_BUFFER, decalVbo);
    gl().BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    gl().EnableVertexAttribArray(0);
    gl().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, decalEbo);
    gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    for (GLuint k = 1; k < 3; ++k) {
        gl().EnableVertexAttribArray(k);
        gl().VertexAttribDivisor(k, 1);
    }
    gl().BindVertexArray(0);
    return true;
}

void Renderer::Impl::Render(int width, int height, float scale, bool keepStill) {
    ++frame;
    stats = FrameStats{};
    unflushedTriangles = 0;
    auto cameras = Camera::allCameras();
    // One camera that clears the view can keep its still things as a picture; the view then always goes
    // through the target, which the picture is copied into each frame.
    // While the camera moves the picture would be drawn again every frame: those frames are drawn
    // whole, as without it, and the picture is made on the first frame the camera holds still.
    bool steady = false;
    if (cameras.size() == 1) {
        const Matrix4 vp = cameras[0]->viewProjectionMatrix();
        steady = vp == lastViewProj && width == lastWidth && height == lastHeight && scale == lastScale;
        lastViewProj = vp;
    }
    lastWidth = width;
    lastHeight = height;
    lastScale = scale;
    const bool wantPicture = keepStill && pictureReady && steady &&
                             cameras[0]->clearFlags == Camera::ClearFlags::Color && !picture.broken();
    // The cameras draw into the scaled target when there is one; the UI always into the window.
    int sceneW = width, sceneH = height;
    const bool scaled = !cameras.empty() && sceneTarget.Begin(width, height, scale, sceneW, sceneH);
    const bool usePicture = wantPicture;
    if (!usePicture) pictureValid = false;
    if (usePicture && !pictureLogged) {
        pictureLogged = true;
        Debug::Log("3D view: the still things are kept as a picture, drawn again only when they change");
    }
    sceneFbo = scaled ? sceneTarget.framebuffer() : 0;
    stats.sceneWidth = sceneW;
    stats.sceneHeight = sceneH;
    const float applied = scaled ? float(sceneW) / float(width) : 1.f;
    if (!cameras.empty() && std::abs(applied - shownScale) > 0.001f) {
        shownScale = applied;
        char line[96];
        std::snprintf(line, sizeof line, "3D view drawn at %.0f%% of the window: %dx%d", double(applied) * 100.0,
                      sceneW, sceneH);
        Debug::Log(line);
    }
    if (!scaled) {
        gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl().Viewport(0, 0, width, height);
    }
    gl().DepthMask(GL_TRUE);
    if (cameras.empty()) {
        gl().ClearColor(0.12f, 0.13f, 0.16f, 1.f);
        gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    std::vector<MeshRenderer*> meshRenderers;
    for (Engine::Renderer* r : Engine::Renderer::Registry())
        if (auto* mr = dynamic_cast<MeshRenderer*>(r); mr && mr->mesh && mr->isVisible())
            meshRenderers.push_back(mr);
    std::map<MeshRenderer::BatchKey, Batch> batches;
    bool shadowDone = false, shadowOn = false;
    Matrix4 lightVP(1.f);
    for (Camera* cam : cameras)
        RenderCamera(*cam, sceneW, sceneH, batches, meshRenderers, shadowDone, lightVP, shadowOn, usePicture);
    if (scaled) sceneTarget.Present(width, height);
    DrawUI(width, height);
    CollectGarbage();
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Initialize(GetProcAddress getProc, bool gles) {
    auto& d = *impl_;
    const char* missing = nullptr;
    if (!gl().Load(getProc, &missing)) {
        Debug::LogError(std::string("OpenGL function missing: ") + (missing ? missing : "?"));
        return false;
    }
    d.gles = gles;
    auto str = [](GLenum e) {
        const GLubyte* s = gl().GetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    d.info = str(GL_VERSION) + " | " + str(GL_RENDERER);
    d.software = d.info.find("llvmpipe") != std::string::npos || d.info.find("softpipe") != std::string::npos;
    if (!d.Link(d.lit, Shaders::LitVertex, Shaders::LitFragment, "lit") ||
        !d.Link(d.litSmall, Shaders::LitVertex, Shaders::LitFragment, "lit per vertex", "#define SHADE_PER_VERTEX\n") ||
        !d.Link(d.depth, Shaders::DepthVertex, Shaders::DepthFragment, "depth") ||
        !d.Link(d.sprite, Shaders::SpriteVertex, Shaders::SpriteFragment, "sprite"))
        return false;
    if (!d.Link(d.uiSprite, Shaders::SpriteVertex, Shaders::SpriteFragment, "ui sprite", "#define WHOLE_FILL\n"))
        d.uiSprite = Program{};
    // Without it the view is drawn at full size.
    if (d.Link(d.present, Shaders::PresentVertex, Shaders::PresentFragment, "present")) {
        gl().UseProgram(d.present.id);
        gl().Uniform1i(d.present.U("uScene"), 0);
        gl().UseProgram(0);
        d.sceneTarget.SetProgram(d.present.id);
    }
    d.instanceRing.Create();
    d.quadRing.Create();
    gl().GenVertexArrays(1, &d.quadVao);
    gl().GenBuffers(1, &d.quadEbo);
    gl().BindVertexArray(d.quadVao);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.quadEbo);
    for (GLuint k = 0; k < 5; ++k) gl().EnableVertexAttribArray(k);
    gl().BindVertexArray(0);
    d.pictureReady = d.MakePicturePrograms();
    if (!d.pictureReady)
        Debug::LogWarning("The still 3D view cannot be kept as a picture on this context; everything is drawn every frame.");
    d.CreateShadowMap(shadowMapSize, d.shadowFbo, d.shadowTex);
    d.CreateShadowMap(shadowMapSize, d.moverFbo, d.moverTex);
    d.shadowSize = shadowMapSize;
    if (!d.moverFbo && d.shadowFbo) {
        gl().DeleteFramebuffers(1, &d.shadowFbo);
        d.shadowFbo = 0;
    }
    GLenum err = gl().GetError();
    if (err != GL_NO_ERROR) Debug::LogWarning("OpenGL error during set-up: " + std::to_string(err));
    d.ok = true;
    return true;
}

void Renderer::Shutdown() {
    auto& d = *impl_;
    if (!d.ok) return;
    for (auto& [id, m] : d.meshes) {
        gl().DeleteVertexArrays(1, &m.vao);
        gl().DeleteBuffers(1, &m.vbo);
        gl().DeleteBuffers(1, &m.ebo);
    }
    for (auto& [id, t] : d.textures) gl().DeleteTextures(1, &t.id);
    d.meshes.clear();
    d.textures.clear();
    d.instanceRing.Destroy();
    d.quadRing.Destroy();
    gl().DeleteVertexArrays(1, &d.quadVao);
    gl().DeleteBuffers(1, &d.quadEbo);
    if (d.shadowFbo) gl().DeleteFramebuffers(1, &d.shadowFbo);
    if (d.shadowTex) gl().DeleteTextures(1, &d.shadowTex);
    if (d.moverFbo) gl().DeleteFramebuffers(1, &d.moverFbo);
    if (d.moverTex) gl().DeleteTextures(1, &d.moverTex);
    d.sceneTarget.Destroy();
    d.picture.Destroy();
    if (d.decalVao) gl().DeleteVertexArrays(1, &d.decalVao);
    if (d.restoreVao) gl().DeleteVertexArrays(1, &d.restoreVao);
    if (d.decalVbo) gl().DeleteBuffers(1, &d.decalVbo);
    if (d.decalEbo) gl().DeleteBuffers(1, &d.decalEbo);
    for (Program* p : {&d.lit, &d.litSmall, &d.depth, &d.sprite, &d.present, &d.uiSprite, &d.litPicture,
                       &d.litSmallPicture, &d.litMovers, &d.litSmallMovers, &d.decal, &d.restore})
        if (p->id) gl().DeleteProgram(p->id);
    d = Impl{};
}

bool Renderer::initialized() const {
    return impl_->ok;
}

void Renderer::Render(int width, int height) {
    if (!impl_->ok || width <= 0 || height <= 0) return;
    impl_->Render(width, height, std::clamp(resolutionScale, 0.1f, 1.f), keepStillPicture);
}

bool Renderer::ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) {
    if (!impl_->ok || width <= 0 || height <= 0) return false;
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return gl().GetError() == GL_NO_ERROR;
}

const FrameStats& Renderer::stats() const {
    return impl_->stats;
}
std::string Renderer::info() const {
    return impl_->info;
}

}  // namespace Engine::GL
