/*
 * Builds triangle meshes from a few dimensions and keeps a mesh's arrays, bounds and version in
 * step when it is edited. A shape function pushes vertices and indices through a Builder and hands
 * the mesh to Finished, which colours it and runs Finish. Finish turns triangles to agree with
 * their normals, so the shape functions may emit either winding but must give outward normals.
 * Finish, Append and SetColor end in MarkChanged, which raises the version and measures the bounds
 * again. Code that edits the arrays directly has to call MarkChanged itself.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace Engine {

namespace {
// Ids start at 1, which leaves 0 free to mean "no mesh" in a batch key. The counter is atomic, so
// meshes made on different threads still get different ids.
std::uint64_t NextMeshId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// Grows the positions, normals and uvs together so one index fits all three. Colours are left out;
// Finished fills them once the vertex count is known.
struct Builder {
    Mesh& m;
    std::uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& uv = {0, 0}) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uv.push_back(uv);
        return std::uint32_t(m.vertices.size() - 1);
    }
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // The corners must go round the outline, since the quad is cut along the diagonal from `a` to
    // `c`.
    void QuadIdx(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

// Sizes the colours to the final vertex count, so it must run after the last vertex is added.
std::shared_ptr<Mesh> Finished(std::shared_ptr<Mesh> m, const Color& color, const char* name) {
    m->name = name;
    m->colors.assign(m->vertices.size(), color);
    m->Finish();
    return m;
}
}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}

// Bounds are rebuilt from nothing, so they also shrink when vertices were removed. An empty mesh
// gets a zero box at the origin.
void Mesh::MarkChanged() {
    ++version_;
    if (vertices.empty()) {
        min_ = max_ = Vector3(0);
        return;
    }
    min_ = max_ = vertices[0];
    for (auto& v : vertices) {
        min_ = glm::min(min_, v);
        max_ = glm::max(max_, v);
    }
}

void Mesh::Finish() {
    size_t n = vertices.size();
    // An array of the wrong length is replaced whole, not topped up. Normals filled in here point
    // up, and the winding test below then judges by that direction.
    if (normals.size() != n) normals.assign(n, Vector3(0, 1, 0));
    if (colors.size() != n) colors.assign(n, Colors::White());
    if (uv.size() != n) uv.assign(n, Vector2(0));
    // Drops a trailing partial triangle: 8 indices become 6.
    indices.resize(indices.size() / 3 * 3);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        auto a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Indices past the vertex array can't be looked up, so such a triangle is left as it is.
        if (a >= n || b >= n || c >= n) continue;
        Vector3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        Vector3 avg = normals[a] + normals[b] + normals[c];
        // Only the sign counts, so neither vector is normalised. A triangle without area gives 0
        // and stays unturned.
        if (glm::dot(face, avg) < 0) std::swap(indices[i + 1], indices[i + 2]);
    }
    MarkChanged();
}

// Copies the other mesh's triangles with their winding as it stands; Finish is not run, so shapes
// that are not convex can be joined. This mesh's own normals, colours and uvs must already match
// its vertex count, because the new ones are pushed straight behind them.
void Mesh::Append(const Mesh& other, const Matrix4& m, const Color& tint) {
    // Taken before any vertex is pushed: it is the offset that moves the other mesh's indices to
    // their new place.
    auto base = std::uint32_t(vertices.size());
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale, where
    // `m` itself would tilt them. It needs a matrix that can be inverted, so no axis may be scaled
    // to 0.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (size_t i = 0; i < other.vertices.size(); ++i) {
        vertices.push_back(Vector3(m * Vector4(other.vertices[i], 1)));
        normals.push_back(i < other.normals.size() ? glm::normalize(nm * other.normals[i])
                                                   : Vector3(0, 1, 0));
        colors.push_back((i < other.colors.size() ? other.colors[i] : Colors::White()) * tint);
        uv.push_back(i < other.uv.size() ? other.uv[i] : Vector2(0));
    }
    // A mirroring matrix turns triangles inside out, so their last two corners are swapped back.
    // With scale (-1, 1, 1) and base 8, triangle 0, 1, 2 becomes 8, 10, 9.
    bool flip = glm::determinant(glm::mat3(m)) < 0;
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        indices.push_back(base + other.indices[i]);
        indices.push_back(base + other.indices[i + (flip ? 2 : 1)]);
        indices.push_back(base + other.indices[i + (flip ? 1 : 2)]);
    }
    MarkChanged();
}

void Mesh::SetColor(const Color& c) {
    colors.assign(vertices.size(), c);
    MarkChanged();
}

std::shared_ptr<Mesh> Mesh::Box(const Vector3& size, const Color& color) {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    Vector3 h = size * 0.5f;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            Vector3 n = axes[axis] * float(sign);
            // The two following axes in cyclic order give cross(u, v) = +axis. The quad therefore
            // winds outward for sign +1 and inward for -1, and Finish turns the latter.
            Vector3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            Vector3 c = n * h;
            Vector3 du = u * h, dv = v * h;
            auto i0 = b.Vertex(c - du - dv, n, {0, 0});
            auto i1 = b.Vertex(c + du - dv, n, {1, 0});
            auto i2 = b.Vertex(c + du + dv, n, {1, 1});
            auto i3 = b.Vertex(c - du + dv, n, {0, 1});
            b.QuadIdx(i0, i1, i2, i3);
        }
    return Finished(m, color, "Box");
}

// Lays a grid on each of the six faces, then pulls every grid point onto the surface that lies `r`
// away from an inner box. Points on a shared edge come out at the same place with the same normal
// from both faces, so the shading runs smoothly across.
std::shared_ptr<Mesh> Mesh::RoundedBox(const Vector3& size, float radius, int segments, const Color& color) {
    segments = std::clamp(segments, 1, 16);
    Vector3 h = size * 0.5f;
    // A radius above the smallest half extent would make the inner box negative and break the
    // clamp below.
    float r = std::clamp(radius, 0.f, std::min({h.x, h.y, h.z}));
    if (r <= 0) return Box(size, color);
    Vector3 inner = h - Vector3(r);
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // Samples along one face axis: the rounded band at each end, the flat middle in one step. A band
    // holds its face's half of the quarter circle, 45 degrees in `segments` equal steps: a sample t
    // out from the flat part points tan^-1(t / r) away from the face's normal.
    auto samples = [&](float in) {
        // Gives 2 * (segments + 1) values from -(in + r) to in + r, as tan(45 degrees) is 1. When
        // `in` is 0 the two middle values coincide and leave flat cells, which are dropped further
        // down.
        std::vector<float> s;
        for (int i = segments; i >= 0; --i)
            s.push_back(-in - r * std::tan(float(i) / float(segments) * glm::quarter_pi<float>()));
        for (int i = 0; i <= segments; ++i)
            s.push_back(in + r * std::tan(float(i) / float(segments) * glm::quarter_pi<float>()));
        return s;
    };
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            auto su = samples(inner[ua]);
            auto sv = samples(inner[va]);
            auto base = std::uint32_t(m->vertices.size());
            for (size_t j = 0; j < sv.size(); ++j)
                for (size_t i = 0; i < su.size(); ++i) {
                    Vector3 p(0);
                    p[axis] = float(sign) * h[axis];
                    p[ua] = su[i];
                    p[va] = sv[j];
                    // The nearest point of the inner box; the direction from it to `p` is the
                    // normal. For size 2 and radius 0.5, the edge point (1, 1, 0) has q = (0.5,
                    // 0.5, 0) and n = (0.707, 0.707, 0), so its vertex lands at (0.854, 0.854, 0).
                    Vector3 q = glm::clamp(p, -inner, inner);
                    Vector3 d = p - q;
                    float len = glm::length(d);
                    Vector3 n = len > 1e-6f ? d / len : axes[axis] * float(sign);
                    b.Vertex(q + n * r, n,
                             {float(i) / float(su.size() - 1), float(j) / float(sv.size() - 1)});
                }
            auto w = std::uint32_t(su.size());
            for (std::uint32_t j = 0; j + 1 < sv.size(); ++j)
                for (std::uint32_t i = 0; i + 1 < w; ++i)
                    b.QuadIdx(base + j * w + i, base + j * w + i + 1, base + (j + 1) * w + i + 1,
                              base + (j + 1) * w + i);
        }
    // Degenerate triangles from the corner samples are harmless; drop them anyway.
    std::vector<std::uint32_t> kept;
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        auto& v = m->vertices;
        Vector3 c =
            glm::cross(v[m->indices[i + 1]] - v[m->indices[i]], v[m->indices[i + 2]] - v[m->indices[i]]);
        // The cross product is twice the area, so this drops triangles below about 5e-8 square
        // units. Their vertices stay, which keeps the other indices valid.
        if (glm::dot(c, c) > 1e-14f)
            kept.insert(kept.end(), m->indices.begin() + long(i), m->indices.begin() + long(i) + 3);
    }
    m->indices = std::move(kept);
    return Finished(m, color, "RoundedBox");
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments, const Color& color) {
    segments = std::clamp(segments, 3, 128);
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    float hh = height * 0.5f;
    // Runs one step past the last segment: the seam has two vertices at the same place, so u can
    // reach 1 there instead of jumping back to 0. Each step adds a bottom vertex (2i) and a top
    // one (2i + 1).
    for (int i = 0; i <= segments; ++i) {
        float a = float(i) / float(segments) * glm::two_pi<float>();
        Vector3 n(std::cos(a), 0, std::sin(a));
        b.Vertex(n * radius + Vector3(0, -hh, 0), n, {float(i) / float(segments), 0});
        b.Vertex(n * radius + Vector3(0, hh, 0), n, {float(i) / float(segments), 1});
    }
    for (std::uint32_t i = 0; i < std::uint32_t(segments); ++i)
        b.QuadIdx(2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1);
    // Flat caps: a fan from one rim vertex covers them with two triangles fewer than one from the middle.
    for (int sign = -1; sign <= 1; sign += 2) {
        // The caps have their own rim vertices, because sharing the side's would round off the
        // sharp edge. Both fans run the same way round, which faces down; Finish turns the top
        // one.
        Vector3 n(0, float(sign), 0);
        auto first = std::uint32_t(m->vertices.size());
        for (int i = 0; i < segments; ++i) {
            float a = float(i) / float(segments) * glm::two_pi<float>();
            b.Vertex(Vector3(std::cos(a) * radius, float(sign) * hh, std::sin(a) * radius), n,
                     {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (std::uint32_t i = 1; i + 1 < std::uint32_t(segments); ++i) b.Tri(first, first + i, first + i + 1);
    }
    return Finished(m, color, "Cylinder");
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments, const Color& color) {
    segments = std::clamp(segments, 3, 128);
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    float hh = height * 0.5f;
    // The normal (1, slope) is perpendicular to the side line (radius, -height): radius 0.5 and
    // height 1 give slope 0.5. A height of 0 skips the division.
    float slope = height > 0 ? radius / height : 0;
    for (int i = 0; i < segments; ++i) {
        float a0 = float(i) / float(segments) * glm::two_pi<float>();
        float a1 = float(i + 1) / float(segments) * glm::two_pi<float>();
        float am = (a0 + a1) * 0.5f;
        auto normalAt = [&](float a) { return glm::normalize(Vector3(std::cos(a), slope, std::sin(a))); };
        auto p0 = b.Vertex({std::cos(a0) * radius, -hh, std::sin(a0) * radius}, normalAt(a0));
        auto p1 = b.Vertex({std::cos(a1) * radius, -hh, std::sin(a1) * radius}, normalAt(a1));
        // Each segment has its own tip vertex with the normal of its middle angle, since a single
        // shared tip could hold only one direction.
        auto tip = b.Vertex({0, hh, 0}, normalAt(am));
        b.Tri(p0, p1, tip);
    }
    Vector3 n(0, -1, 0);
    auto first = std::uint32_t(m->vertices.size());
    for (int i = 0; i < segments; ++i) {
        float a = float(i) / float(segments) * glm::two_pi<float>();
        b.Vertex({std::cos(a) * radius, -hh, std::sin(a) * radius}, n);
    }
    for (std::uint32_t i = 1; i + 1 < std::uint32_t(segments); ++i) b.Tri(first, first + i, first + i + 1);
    return Finished(m, color, "Cone");
}

namespace {
// A UV sphere whose upper half is raised by `lift` and lower half lowered by it (a capsule when lift > 0).
std::shared_ptr<Mesh> StretchedSphere(float radius, float lift, int segments, int rings) {
    segments = std::clamp(segments, 3, 128);
    // By default even and about the segments, so the equator is a ring. An odd count has no ring there:
    // a capsule's straight part is then the band that crosses it.
    rings = rings > 0 ? std::clamp(rings, 2, 128) : std::max(2, segments / 2) * 2;
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    for (int ring = 0; ring <= rings; ++ring) {
        float phi = float(ring) / float(rings) * glm::pi<float>();  // 0 at the top
        float y = std::cos(phi), s = std::sin(phi);
        // Compared in doubled integers, so an odd ring count never matches: with 3 rings, rows 0
        // and 1 are raised and rows 2 and 3 lowered.
        const bool equator = 2 * ring == rings;
        float offset = 2 * ring < rings ? lift : (equator ? 0 : -lift);
        // A capsule's equator is written twice, raised and lowered, and the quads between the two
        // rows form the straight wall. A sphere needs it once.
        for (int pass = 0; pass < (equator && lift > 0 ? 2 : 1); ++pass) {
            float off = equator && lift > 0 ? (pass == 0 ? lift : -lift) : offset;
            for (int i = 0; i <= segments; ++i) {
                float a = float(i) / float(segments) * glm::two_pi<float>();
                Vector3 n(std::cos(a) * s, y, std::sin(a) * s);
                b.Vertex(n * radius + Vector3(0, off, 0), n,
                         {float(i) / float(segments), 1 - float(ring) / float(rings)});
            }
        }
    }
    auto w = std::uint32_t(segments + 1);
    // Counted from the vertices because a doubled equator adds a row: 12 rings make 13 rows for a
    // sphere and 14 for a capsule.
    auto rowCount = std::uint32_t(m->vertices.size() / w);
    for (std::uint32_t r = 0; r + 1 < rowCount; ++r)
        for (std::uint32_t i = 0; i < std::uint32_t(segments); ++i)
            b.QuadIdx(r * w + i, r * w + i + 1, (r + 1) * w + i + 1, (r + 1) * w + i);
    std::vector<std::uint32_t> kept;
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        auto& v = m->vertices;
        Vector3 c =
            glm::cross(v[m->indices[i + 1]] - v[m->indices[i]], v[m->indices[i + 2]] - v[m->indices[i]]);
        // At a pole a whole row sits on one point, so half of each quad there has no area. The
        // test needs a tolerance because the float sine of pi is not exactly 0 at the bottom.
        if (glm::dot(c, c) > 1e-14f)
            kept.insert(kept.end(), m->indices.begin() + long(i), m->indices.begin() + long(i) + 3);
    }
    m->indices = std::move(kept);
    return m;
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, const Color& color, int rings) {
    // Radius 0.5 and height 2 give lift 0.5, and 2 * (0.5 + 0.5) is the full height again. A
    // height below twice the radius gives a plain sphere, taller than asked.
    float lift = std::max(0.f, height * 0.5f - radius);
    return Finished(StretchedSphere(radius, lift, segments, rings), color, "Capsule");
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, const Color& color, int rings) {
    return Finished(StretchedSphere(radius, 0, segments, rings), color, "Sphere");
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, const Color& color) {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    Vector3 n(0, 1, 0);
    float hw = width * 0.5f, hd = depth * 0.5f;
    auto a = b.Vertex({-hw, 0, -hd}, n, {0, 0});
    auto c = b.Vertex({hw, 0, -hd}, n, {1, 0});
    auto d = b.Vertex({hw, 0, hd}, n, {1, 1});
    auto e = b.Vertex({-hw, 0, hd}, n, {0, 1});
    // This order winds towards -Y, against the normal, and relies on Finish to turn it.
    b.QuadIdx(a, c, d, e);
    return Finished(m, color, "Plane");
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height, const Color& color) {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // The corners below wind towards +Z, so here too the normal decides the visible side, through
    // Finish.
    Vector3 n(0, 0, -1);
    float hw = width * 0.5f, hh = height * 0.5f;
    auto a = b.Vertex({-hw, -hh, 0}, n, {0, 0});
    auto c = b.Vertex({hw, -hh, 0}, n, {1, 0});
    auto d = b.Vertex({hw, hh, 0}, n, {1, 1});
    auto e = b.Vertex({-hw, hh, 0}, n, {0, 1});
    b.QuadIdx(a, c, d, e);
    return Finished(m, color, "Quad");
}

}  // namespace Engine
