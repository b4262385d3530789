/*
 * Turns triangles gathered from scenes, or passed in directly, into one navigation mesh held by
 * NavLib, and answers nearest-point, path and ray queries against it. A build frees the old mesh
 * first, checks input and settings, derives a voxel grid and hands everything to NavLib::Build.
 * The bookkeeping sits in one MeshState reached through M(), and queries start at Nearest, which
 * refuses until a build has succeeded. Edited settings wait for the next build, except
 * queryExtents, which path and ray queries read on each call. Builds, failed ones included, and
 * clears of an existing mesh end in Changed().
 */
#include "engine/nav/NavMesh.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavLibrary.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/resources/ComponentRegistry.h"

namespace Engine {
namespace {
using namespace NavDetail;

// Caps both the polygon corridor and the corner list in CalculatePath. Those buffers live on the
// stack and take about 8 KB together: 512 references plus 512 corners of three floats.
constexpr int MaxPathPolys = 512;

struct MeshState {
    NavMeshSettings settings;
    bool built = false;
    int polygons = 0;
    std::uint64_t version = 0;
    bool hookInstalled = false;

    // Leaves `version` alone, so a caller has to go on to Changed() or Fail() for the loss of the
    // mesh to be noticed.
    void Free() {
        if (built) NavLib::Free();
        built = false;
        polygons = 0;
    }
};

// Never destroyed: scenes torn down at exit may still ask.
MeshState& M() {
    static auto* s = new MeshState;
    return *s;
}

// The version goes up before the callback, so code run from OnNavMeshChanged already reads the new
// number.
void Changed() {
    ++M().version;
    NavDetail::OnNavMeshChanged();
}

// Callers free the old mesh before coming here, so a failed build counts as a change too.
// Returning false lets them write `return Fail(...)`.
bool Fail(const std::string& why) {
    Debug::LogError("Navigation mesh not built: " + why);
    Changed();
    return false;
}

// The step is cast from a negated build result and may match no enumerator; the return after the
// switch covers that.
const char* WhyFailed(NavLib::BuildStep step) {
    using S = NavLib::BuildStep;
    switch (step) {
    case S::Heightfield: return "out of memory for the height field.";
    case S::Rasterise: return "could not rasterise the surfaces.";
    case S::Compact: return "could not build the compact height field.";
    case S::Erode: return "could not erode the walkable area.";
    case S::DistanceField: return "could not build the distance field.";
    case S::Regions: return "could not build the regions.";
    case S::Contours: return "could not build the contours.";
    case S::NothingWalkable:
        return "nothing walkable is left (surfaces too small for the agent radius, too steep, or covered).";
    case S::Polygons: return "could not build the polygons.";
    case S::Detail: return "could not build the detail mesh.";
    case S::NoPolygons: return "no polygons came out.";
    case S::TooManyVertices: return "too many vertices for one mesh; raise the cell size.";
    case S::DetourData: return "Detour refused the polygons.";
    case S::DetourMesh: return "Detour could not load the polygons.";
    case S::DetourQuery: return "Detour could not make a query.";
    }
    return "the navigation library failed.";
}

// `walkable` holds three vertices per triangle; each entry of `blockEnds` is the offset in
// `blockTris` where one blocker ends. The old mesh goes first, so every failure below leaves none
// behind.
bool BuildImpl(const std::vector<Vector3>& walkable, const std::vector<Vector3>& blockTris,
               const std::vector<size_t>& blockEnds) {
    auto& s = M();
    s.Free();
    const NavMeshSettings& st = s.settings;
    if (walkable.size() < 3) return Fail("no walkable surfaces.");
    // Written as !(x > 0) so that NaN is refused along with zero and negatives. Radius and climb
    // may be zero.
    if (!(st.cellSize > 0.f) || !(st.cellHeight > 0.f) || !(st.agentHeight > 0.f) || st.agentRadius < 0.f ||
        st.agentMaxClimb < 0.f)
        return Fail("cell size, cell height and agent height must be positive.");
    if (!NavLib::Loaded()) return Fail("the navigation library did not load.");

    const auto started = std::chrono::steady_clock::now();
    std::vector<float> verts;
    verts.reserve(walkable.size() * 3);
    for (const Vector3& v : walkable) verts.insert(verts.end(), {v.x, v.y, v.z});
    const int nv = static_cast<int>(walkable.size());

    NavLib::BuildConfig cfg;
    cfg.cs = st.cellSize;
    cfg.ch = st.cellHeight;
    cfg.walkableSlopeAngle = std::clamp(st.agentMaxSlope, 0.f, 89.f);
    // Height and radius round up and climb rounds down, so the voxel agent is not smaller or more
    // agile than the real one. A radius of 0.25 with 0.1 cells becomes 3 cells; a climb of 0.05
    // with 0.02 cell heights becomes 2.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(st.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(st.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(st.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(st.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = st.maxSimplificationError;
    // Areas become cell counts by dividing by the area of one cell: 2 square metres at cell size
    // 0.5 is 2 / 0.25 = 8 cells.
    cfg.minRegionArea = static_cast<int>(st.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(st.mergeRegionArea / (cfg.cs * cfg.cs));
    cfg.detailSampleDist = st.detailSampleDistance < 0.9f ? 0 : cfg.cs * st.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * st.detailSampleMaxError;
    cfg.agentHeight = st.agentHeight;
    cfg.agentRadius = st.agentRadius;
    cfg.agentMaxClimb = st.agentMaxClimb;
    // The bounds and grid of rcCalcBounds and rcCalcGridSize, with room above the floor for the agents.
    for (int k = 0; k < 3; ++k) cfg.bmin[k] = cfg.bmax[k] = verts[static_cast<size_t>(k)];
    for (int i = 1; i < nv; ++i)
        for (int k = 0; k < 3; ++k) {
            cfg.bmin[k] = std::min(cfg.bmin[k], verts[static_cast<size_t>(i * 3 + k)]);
            cfg.bmax[k] = std::max(cfg.bmax[k], verts[static_cast<size_t>(i * 3 + k)]);
        }
    cfg.bmax[1] += st.agentHeight;
    // One cell height of room below keeps the lowest surface off the bottom of the box.
    cfg.bmin[1] -= cfg.ch;
    // Rounds to the nearest whole cell, so an area narrower than half a cell gives 0 and is
    // refused below.
    cfg.width = static_cast<int>((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs + 0.5f);
    cfg.height = static_cast<int>((cfg.bmax[2] - cfg.bmin[2]) / cfg.cs + 0.5f);
    constexpr long long MaxCells = 4096LL * 4096LL;
    // The product is taken in 64 bits because 50000 by 50000 cells would already overflow an int.
    // The limit is on the total, so a long strip of 8192 by 2048 still passes.
    if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long long>(cfg.width) * cfg.height > MaxCells)
        return Fail(fmt::format("the walkable area is {} by {} cells (cell size {}); raise the cell size.",
                                cfg.width, cfg.height, cfg.cs));

    // A positive result is the polygon count; otherwise it is the negated step that failed.
    const int polys = NavLib::Build(verts, Blockers(blockTris, 0, blockEnds), cfg);
    if (polys <= 0) {
        // Called directly because `built` is still false here, and MeshState::Free would skip the
        // library.
        NavLib::Free();
        return Fail(WhyFailed(static_cast<NavLib::BuildStep>(-polys)));
    }
    // Set before Changed(), so queries made from its callback already reach the new mesh.
    s.built = true;
    s.polygons = polys;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    Debug::Log(fmt::format("Navigation mesh built: {} polygons, {} by {} cells, {:.1f} ms.", polys, cfg.width,
                           cfg.height, ms));
    Changed();
    return true;
}

// Reference 0 means no polygon was found; use `ref` and `out` only when this returns true.
bool Nearest(const Vector3& p, const Vector3& extents, unsigned& ref, Vector3& out) {
    if (!M().built || !Finite(p)) return false;
    ref = NavLib::Nearest(p, extents, out);
    return ref != 0;
}

// A scene became active and its objects are awake: its surfaces make the mesh.
void BuildForScene(const std::string& sceneName) {
    // Build() gathers from all loaded scenes, not just the named one. With no surfaces and no mesh
    // nothing happens, and the version stays put.
    if (HasSurfaces()) {
        NavMesh::Build();
    } else if (M().built) {
        Debug::Log("Navigation mesh cleared: scene '" + sceneName + "' has no surfaces.");
        NavMesh::Clear();
    }
}

}  // namespace

// Starts at the second corner, so an empty or one-corner path measures 0.
float NavMeshPath::Length() const {
    float sum = 0;
    for (size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
    return sum;
}

NavMeshSettings& NavMesh::settings() {
    return M().settings;
}

bool NavMesh::Build(Scene* scene) {
    std::vector<Vector3> walkable, blocking;
    std::vector<size_t> blockEnds;
    int surfaces = 0;
    if (scene) {
        CollectScene(*scene, walkable, blocking, blockEnds, surfaces);
    } else {
        for (Scene* sc : SceneManager::LoadedScenes())
            CollectScene(*sc, walkable, blocking, blockEnds, surfaces);
    }
    // BuildImpl is not reached on this path, so the old mesh has to be dropped here.
    if (surfaces == 0) {
        M().Free();
        return Fail("no active NavMeshSurface with geometry in the loaded scenes.");
    }
    return BuildImpl(walkable, blocking, blockEnds);
}

bool NavMesh::BuildFromTriangles(const std::vector<Vector3>& walkable, const std::vector<Vector3>& blocking) {
    for (const auto& v : walkable)
        if (!Finite(v)) {
            M().Free();
            return Fail("non-finite vertices.");
        }
    // Drops vertices left over after the last whole triangle: 8 vertices are cut to 6.
    std::vector<Vector3> w(walkable.begin(), walkable.begin() + static_cast<long>(walkable.size() / 3 * 3));
    // Every triangle of `blocking` is one blocker.
    std::vector<size_t> ends;
    for (size_t i = 3; i <= blocking.size(); i += 3) ends.push_back(i);
    return BuildImpl(w, blocking, ends);
}

// Without a mesh this returns early and the version does not move.
void NavMesh::Clear() {
    if (!M().built) return;
    M().Free();
    Changed();
}

bool NavMesh::IsBuilt() {
    return M().built;
}

int NavMesh::PolygonCount() {
    return M().polygons;
}

std::uint64_t NavMesh::Version() {
    return M().version;
}

// Searches a box first, then applies the true distance. With a limit of 1, a point offset by (0.9,
// 0.9, 0) lies inside the box but about 1.27 away, so it is refused.
bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) {
    hit = NavMeshHit{};
    if (!(maxDistance > 0.f)) return false;
    unsigned ref = 0;
    Vector3 p;
    const float e = std::min(maxDistance, 1e4f);
    if (!Nearest(source, Vector3(e), ref, p)) return false;
    const float d = glm::distance(source, p);
    if (d > maxDistance) return false;
    hit.position = p;
    hit.distance = d;
    hit.normal = Axis::Up;
    hit.hit = true;
    return true;
}

// Snaps both ends to the mesh, finds a corridor of polygons between them, then pulls a straight
// path through it. The reset at the top means a false return leaves the status at PathInvalid.
bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) {
    path = NavMeshPath{};
    auto& s = M();
    unsigned startRef = 0, endRef = 0;
    Vector3 start, end;
    if (!Nearest(source, s.settings.queryExtents, startRef, start) ||
        !Nearest(target, s.settings.queryExtents, endRef, end))
        return false;
    unsigned polys[MaxPathPolys];
    bool partialStatus = false;
    const int npolys = NavLib::FindPath(startRef, endRef, start, end, polys, MaxPathPolys, partialStatus);
    if (npolys <= 0) return false;
    const bool partial = polys[npolys - 1] != endRef || partialStatus;
    Vector3 goal = end;
    // When the corridor stops short of the target's polygon, the goal moves onto the last polygon
    // reached, so the corners stay inside the corridor.
    if (polys[npolys - 1] != endRef) NavLib::ClosestPointOnPoly(polys[npolys - 1], end, goal);
    float straight[MaxPathPolys * 3];
    const int ncorners = NavLib::StraightPath(start, goal, polys, npolys, straight, MaxPathPolys);
    if (ncorners < 0) return false;
    for (int i = 0; i < ncorners; ++i)
        path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit) {
    hit = NavMeshHit{};
    auto& s = M();
    unsigned startRef = 0;
    Vector3 start;
    if (!Finite(target) || !Nearest(source, s.settings.queryExtents, startRef, start)) {
        // Off the mesh: blocked where it stands.
        hit.position = source;
        hit.hit = true;
        return true;
    }
    NavLib::RaycastHit ray;
    if (!NavLib::Raycast(startRef, start, target, ray)) {
        hit.position = start;
        hit.hit = true;
        return true;
    }
    // `t` is the fraction of the way covered before a wall, and above 1 means none was met. The
    // distance here ignores height: (0, 2, 0) to (3, 7, 4) gives 5.
    if (ray.t > 1.f) {
        hit.position = target;
        hit.distance = glm::distance(Vector3(start.x, 0, start.z), Vector3(target.x, 0, target.z));
        return false;
    }
    // With t = 0.25, a ray from x = 0 to x = 8 stops at x = 2. The height from this formula lies
    // on the straight line, not on the floor, hence the correction below.
    Vector3 p = start + (target - start) * ray.t;
    // The surface height at the hit point.
    if (ray.hasHeight) p.y = ray.height;
    hit.position = p;
    hit.normal = ray.normal;
    hit.distance = glm::distance(start, p);
    hit.hit = true;
    return true;
}

void NavMesh::InstallSceneHook() {
    auto& s = M();
    // A second handler would build the mesh twice on each scene activation.
    if (s.hookInstalled) return;
    s.hookInstalled = true;
    SceneManager::activeSceneActivated().Add([](const std::string& name) { BuildForScene(name); });
}

void RegisterNavComponents() {
    ComponentRegistry::Register<NavMeshSurface>();
    ComponentRegistry::Register<NavMeshObstacle>();
    ComponentRegistry::Register<NavMeshAgent>();
    NavMesh::InstallSceneHook();
}

}  // namespace Engine
