/*
 * Turns the scenes' surface and obstacle components into world-space geometry for a navigation
 * mesh build. CollectScene walks one scene and has CollectShape append each component's triangles,
 * three points apiece, to a walkable or a blocking list, and records where each obstacle ends.
 * Blockers then takes the blocking list with those ends and flattens each range into a convex
 * footprint with a height range. A shape that gives nothing usable leaves the lists as they were,
 * so the recorded ends stay valid.
 */
#include "engine/nav/NavGeometry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Renderers.h"

namespace Engine::NavDetail {
namespace {

void AddBox(std::vector<Vector3>& out, const Matrix4& m, const Vector3& center, const Vector3& size) {
    // The bits of i choose the side on each axis: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5
    // (binary 101) is therefore +x, -y, +z. The face table below depends on this numbering.
    const Vector3 h = size * 0.5f;
    Vector3 c[8];
    for (int i = 0; i < 8; ++i) {
        Vector3 local = center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        c[i] = Vector3(m * Vector4(local, 1.f));
    }
    // Faces wound so that cross(b - a, c - a) points outwards.
    static const int faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {1, 3, 7, 5},
                                    {0, 4, 6, 2}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    // Each quad splits along its first and third corner into two triangles, so a box adds 36
    // points.
    for (auto& f : faces) {
        out.insert(out.end(), {c[f[0]], c[f[1]], c[f[2]], c[f[0]], c[f[2]], c[f[3]]});
    }
}

// Only x and z of the size count. The order a, b, c turns the same way as the box's top face, so
// an unrotated plane faces up.
void AddPlane(std::vector<Vector3>& out, const Matrix4& m, const Vector3& center, const Vector3& size) {
    const float hx = size.x * 0.5f, hz = size.z * 0.5f;
    auto p = [&](float x, float z) { return Vector3(m * Vector4(center + Vector3(x, 0, z), 1.f)); };
    const Vector3 a = p(-hx, -hz), b = p(-hx, hz), c = p(hx, hz), d = p(hx, -hz);
    out.insert(out.end(), {a, b, c, a, c, d});
}

void AddMesh(std::vector<Vector3>& out, const Mesh& mesh, const Matrix4& m) {
    const size_t n = mesh.vertices.size();
    // Writing i + 2 < size rather than i < size - 2 keeps an empty index list from wrapping
    // around, and it ignores an incomplete last triple.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // One index out of range drops the whole triangle, so the output stays a multiple of three
        // points.
        if (a >= n || b >= n || c >= n) continue;
        for (auto k : {a, b, c}) out.push_back(Vector3(m * Vector4(mesh.vertices[k], 1.f)));
    }
}

// The triangles of a surface or an obstacle in world space; false (with a warning) when it has none.
template <class C>
bool CollectShape(const C& c, std::vector<Vector3>& out, const char* kind) {
    // The list already holds other objects' triangles; this mark lets a failed shape be undone and
    // an empty one be noticed.
    const size_t before = out.size();
    const Matrix4& m = c.gameObject()->transform().localToWorldMatrix();
    switch (c.shape) {
        case NavMeshShape::Box:
            AddBox(out, m, c.center, c.size);
            break;
        case NavMeshShape::Plane:
            AddPlane(out, m, c.center, c.size);
            break;
        case NavMeshShape::Mesh: {
            std::vector<MeshRenderer*> renderers;
            if (c.includeChildren)
                renderers = c.gameObject()->template GetComponentsInChildren<MeshRenderer>();
            else if (auto* r = c.gameObject()->template GetComponent<MeshRenderer>())
                renderers.push_back(r);
            // Every renderer is placed by its own object's matrix, not by m, since with
            // includeChildren it may sit on a child.
            for (MeshRenderer* r : renderers) {
                if (!r->enabled()) continue;
                // A renderer that has not woken yet still only describes its mesh.
                std::shared_ptr<Mesh> mesh = r->mesh ? r->mesh : r->primitive.Build();
                if (mesh) AddMesh(out, *mesh, r->gameObject()->transform().localToWorldMatrix());
            }
            break;
        }
    }
    // Bad transforms or meshes must not poison the voxeliser.
    bool bad = false;
    for (size_t i = before; i < out.size(); ++i) bad |= !Finite(out[i]);
    if (bad) {
        // Cutting back to the mark removes the good triangles of this shape too, but none of an
        // earlier one.
        out.resize(before);
        Debug::LogWarning(
            fmt::format("{} on '{}' has non-finite geometry; skipped.", kind, c.gameObject()->name));
        return false;
    }
    if (out.size() == before) {
        Debug::LogWarning(fmt::format("{} on '{}' has no geometry (no mesh renderer with a mesh); skipped.",
                                      kind, c.gameObject()->name));
        return false;
    }
    return true;
}

// Convex hull in XZ (monotone chain), counter-clockwise seen from above.
std::vector<Vector2> Hull(std::vector<Vector2> p) {
    // The points must be finite: a NaN would break the strict ordering std::sort relies on.
    // CollectShape drops shapes that have one.
    std::sort(p.begin(), p.end(), [](auto& a, auto& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    auto cross = [](const Vector2& o, const Vector2& a, const Vector2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Vector2> h(2 * p.size());
    // k is the height of a stack kept in h. A new point pops those before it that do not make a
    // left turn, and <= also pops collinear ones. For the unit square the stack ends as (0,0),
    // (1,0), (1,1), (0,1), (0,0).
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // The way back builds the upper chain. The limit t keeps it from popping the finished lower
    // chain.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The last point repeats the first, so the square's five entries become four. Points all on
    // one line shrink to two, which Blockers rejects.
    h.resize(k - 1);
    return h;
}

}  // namespace

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The ends are running positions in tris, not lengths: with a start of 0, ends {36, 42} mean
// points 0 to 35 and 36 to 41. The result can be shorter than ends, so the indices of the two need
// not match. The hull is convex, so an L-shaped obstacle also blocks its inner corner.
std::vector<Blocker> Blockers(const std::vector<Vector3>& tris, size_t perObjectStart,
                              const std::vector<size_t>& ends) {
    std::vector<Blocker> out;
    size_t start = perObjectStart;
    for (size_t end : ends) {
        std::vector<Vector2> flat;
        float ymin = std::numeric_limits<float>::max(), ymax = std::numeric_limits<float>::lowest();
        for (size_t i = start; i < end; ++i) {
            flat.emplace_back(tris[i].x, tris[i].z);
            ymin = std::min(ymin, tris[i].y);
            ymax = std::max(ymax, tris[i].y);
        }
        // Moved on before the footprint test, so a skipped object's points do not fall into the
        // next one.
        start = end;
        auto hull = Hull(std::move(flat));
        if (hull.size() < 3) continue;  // no footprint (a flat wall of zero thickness)
        Blocker b;
        b.ymin = ymin;
        b.ymax = ymax;
        // rcMarkConvexPolyArea wants the corners in the other turning direction.
        for (auto it = hull.rbegin(); it != hull.rend(); ++it)
            b.verts.insert(b.verts.end(), {it->x, 0.f, it->y});
        out.push_back(std::move(b));
    }
    return out;
}

// Appends to the lists and adds to the count without clearing them, so several scenes can be
// gathered into the same ones.
void CollectScene(Scene& scene, std::vector<Vector3>& walkable, std::vector<Vector3>& blocking,
                  std::vector<size_t>& blockEnds, int& surfaces) {
    for (GameObject* root : scene.GetRootGameObjects()) {
        for (NavMeshSurface* sfc : root->GetComponentsInChildren<NavMeshSurface>()) {
            if (!sfc->enabled() || sfc->IsDestroying()) continue;
            if (CollectShape(*sfc, walkable, "NavMeshSurface")) ++surfaces;
        }
        for (NavMeshObstacle* ob : root->GetComponentsInChildren<NavMeshObstacle>()) {
            if (!ob->enabled() || ob->IsDestroying()) continue;
            // The end is stored only for a shape that gave triangles; a box followed by a plane
            // gives 36 and 42.
            if (CollectShape(*ob, blocking, "NavMeshObstacle")) blockEnds.push_back(blocking.size());
        }
    }
}

// Gathers no geometry, so true does not promise that CollectScene will count a surface.
bool HasSurfaces() {
    for (Scene* scene : SceneManager::LoadedScenes())
        for (GameObject* root : scene->GetRootGameObjects())
            for (NavMeshSurface* sfc : root->GetComponentsInChildren<NavMeshSurface>())
                if (sfc->enabled()) return true;
    return false;
}

}  // namespace Engine::NavDetail
