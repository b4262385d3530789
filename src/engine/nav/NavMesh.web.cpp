// The browser build's navigation mesh: the same steps as NavMesh.cpp, run by Recast/Detour from the npm
// package @recast-navigation/wasm (a module of its own; Recast.web.js is the bridge). Positions cross as
// floats in this module's memory.
#include <emscripten/emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWeb.h"
#include "engine/resources/ComponentRegistry.h"

// BuildImpl asks this before anything else, because carts_nav_build uses Module['cartsNav']
// without testing it.
EM_JS(int, carts_nav_ready, (), { return Module['cartsNav'] ? 1 : 0; });
// `blockVerts` holds the points of all blockers end to end, `blockCounts` the number of points in
// each, and `blockHeights` a low and a high value per blocker.
EM_JS(int, carts_nav_build, (const float* verts, int nv, const float* blockVerts, const int* blockCounts,
                             const float* blockHeights, int nblock, const float* cfg),
      { return Module['cartsNav'].build(verts, nv, blockVerts, blockCounts, blockHeights, nblock, cfg); });
// This and carts_nav_nearest tolerate an absent module. The path, closest-point and ray calls do
// not, and rely on a polygon reference obtained from carts_nav_nearest first.
EM_JS(void, carts_nav_free, (), { if (Module['cartsNav']) Module['cartsNav'].free(); });
EM_JS(unsigned, carts_nav_nearest, (const float* p, const float* ext, float* out),
      { return Module['cartsNav'] ? Module['cartsNav'].nearest(p, ext, out) : 0; });
EM_JS(int, carts_nav_find_path, (unsigned a, unsigned b, const float* pa, const float* pb, unsigned* polys,
                                 int max, int* partial),
      { return Module['cartsNav'].findPath(a, b, pa, pb, polys, max, partial); });
EM_JS(int, carts_nav_closest, (unsigned ref, const float* p, float* out),
      { return Module['cartsNav'].closestPointOnPoly(ref, p, out); });
EM_JS(int, carts_nav_straight, (const float* a, const float* b, const unsigned* polys, int n, float* out, int max),
      { return Module['cartsNav'].straightPath(a, b, polys, n, out, max, 0); });
// `out` needs room for five floats: the fraction travelled, the three parts of the wall normal,
// and the surface height.
EM_JS(int, carts_nav_raycast, (unsigned ref, const float* a, const float* b, float* out),
      { return Module['cartsNav'].raycast(ref, a, b, out); });

namespace Engine {
namespace {
using namespace NavDetail;

// Sizes the stack buffers in CalculatePath and is passed along as their capacity, counted in
// references and in corners, not in floats.
constexpr int MaxPathPolys = 512;

struct MeshState {
    NavMeshSettings settings;
    bool built = false;
    int polygons = 0;
    std::uint64_t version = 0;
    bool hookInstalled = false;
    // The version is not touched here; Changed() or Fail() must follow so that the loss is
    // noticed.
    void Free() {
        if (built) carts_nav_free();
        built = false;
        polygons = 0;
    }
};
MeshState& M() {
    static auto* s = new MeshState;
    return *s;
}

// Raising the number first lets code run from the callback compare Version() and see the change.
void Changed() {
    ++M().version;
    NavDetail::OnNavMeshChanged();
}

// Reached only after the old mesh is freed, so the failure is announced as a change like any
// other.
bool Fail(const std::string& why) {
    Debug::LogError("Navigation mesh not built: " + why);
    Changed();
    return false;
}

// Same order as a native build: free, check, derive the grid, build, then announce. Freeing first
// means a failed build leaves no mesh, not the previous one.
bool BuildImpl(const std::vector<Vector3>& walkable, const std::vector<Vector3>& blockTris,
               const std::vector<size_t>& blockEnds) {
    auto& s = M();
    s.Free();
    const NavMeshSettings& st = s.settings;
    if (!carts_nav_ready()) return Fail("the navigation library did not load.");
    if (walkable.size() < 3) return Fail("no walkable surfaces.");
    // The negated comparisons also refuse NaN, which a plain `<= 0` would let through.
    if (!(st.cellSize > 0.f) || !(st.cellHeight > 0.f) || !(st.agentHeight > 0.f) || st.agentRadius < 0.f ||
        st.agentMaxClimb < 0.f)
        return Fail("cell size, cell height and agent height must be positive.");
    const auto started = std::chrono::steady_clock::now();
    std::vector<float> verts;
    verts.reserve(walkable.size() * 3);
    for (const Vector3& v : walkable) verts.insert(verts.end(), {v.x, v.y, v.z});
    const int nv = static_cast<int>(walkable.size());

    const float cs = st.cellSize, ch = st.cellHeight;
    // Settings cross as one flat float array, so the slot numbers are a contract with the bridge:
    // moving one here means moving it there. Whole numbers survive as floats, since even the
    // widest grid allowed below, 4096 * 4096 cells in one row, is 2^24, which a float holds
    // exactly.
    float cfg[24] = {};
    cfg[0] = cs;
    cfg[1] = ch;
    cfg[2] = std::clamp(st.agentMaxSlope, 0.f, 89.f);
    // Height in cells rounds up and is at least 3: an agent 1.8 tall with 0.02 cell heights takes
    // 90. Climb rounds down and radius rounds up, which errs towards keeping agents out of places
    // they do not fit.
    cfg[3] = static_cast<float>(std::max(3, static_cast<int>(std::ceil(st.agentHeight / ch))));
    cfg[4] = static_cast<float>(static_cast<int>(std::floor(st.agentMaxClimb / ch)));
    cfg[5] = static_cast<float>(static_cast<int>(std::ceil(st.agentRadius / cs)));
    cfg[6] = static_cast<float>(static_cast<int>(st.maxEdgeLength / cs));
    cfg[7] = st.maxSimplificationError;
    // Square metres divided by the area of a cell: at cell size 0.25, a minimum region of 2
    // becomes 2 / 0.0625 = 32 cells.
    cfg[8] = static_cast<float>(static_cast<int>(st.minRegionArea / (cs * cs)));
    cfg[9] = static_cast<float>(static_cast<int>(st.mergeRegionArea / (cs * cs)));
    // Given in cells and passed in world units, so 6 cells of 0.1 become 0.6. Anything under 0.9
    // cells is passed as 0.
    cfg[10] = st.detailSampleDistance < 0.9f ? 0 : cs * st.detailSampleDistance;
    cfg[11] = ch * st.detailSampleMaxError;
    cfg[12] = st.agentHeight;
    cfg[13] = st.agentRadius;
    cfg[14] = st.agentMaxClimb;
    // Bounds and grid as rcCalcBounds and rcCalcGridSize make them, with room above for the agents.
    float bmin[3] = {verts[0], verts[1], verts[2]}, bmax[3] = {verts[0], verts[1], verts[2]};
    for (int i = 1; i < nv; ++i)
        for (int k = 0; k < 3; ++k) {
            bmin[k] = std::min(bmin[k], verts[static_cast<size_t>(i * 3 + k)]);
            bmax[k] = std::max(bmax[k], verts[static_cast<size_t>(i * 3 + k)]);
        }
    bmax[1] += st.agentHeight;
    // Lowers the box by one cell height so the lowest surface does not sit exactly on its bottom.
    bmin[1] -= ch;
    // Adding 0.5 before the cast rounds to the nearest cell: an extent of 10.0 at cell size 0.25
    // gives 40. A sliver under half a cell gives 0 and fails the next check.
    const int width = static_cast<int>((bmax[0] - bmin[0]) / cs + 0.5f);
    const int height = static_cast<int>((bmax[2] - bmin[2]) / cs + 0.5f);
    constexpr long long MaxCells = 4096LL * 4096LL;
    // Widened before multiplying, because two large int sides could overflow before being compared
    // with the limit.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > MaxCells)
        return Fail(fmt::format("the walkable area is {} by {} cells (cell size {}); raise the cell size.", width,
                                height, cs));
    // Slots 15 to 17 take the lower corner and 18 to 20 the upper one, followed by the grid size.
    std::copy(bmin, bmin + 3, cfg + 15);
    std::copy(bmax, bmax + 3, cfg + 18);
    cfg[21] = static_cast<float>(width);
    cfg[22] = static_cast<float>(height);

    std::vector<float> blockVerts, blockHeights;
    std::vector<int> blockCounts;
    // Flattens the blockers into three parallel arrays. Two blockers of 4 and 6 points give 30
    // floats of vertices, counts of {4, 6} and 4 heights. The order must match in all three, as
    // the counts are what separates one blocker from the next.
    for (const Blocker& b : Blockers(blockTris, 0, blockEnds)) {
        blockVerts.insert(blockVerts.end(), b.verts.begin(), b.verts.end());
        blockCounts.push_back(static_cast<int>(b.verts.size() / 3));
        blockHeights.insert(blockHeights.end(), {b.ymin, b.ymax});
    }
    const int polys = carts_nav_build(verts.data(), nv, blockVerts.data(), blockCounts.data(), blockHeights.data(),
                                      static_cast<int>(blockCounts.size()), cfg);
    if (polys <= 0) {
        static const char* const why[] = {
            "",
            "out of memory for the height field.",
            "could not rasterise the surfaces.",
            "could not build the compact height field.",
            "could not erode the walkable area.",
            "could not build the distance field.",
            "could not build the regions.",
            "could not build the contours.",
            "nothing walkable is left (surfaces too small for the agent radius, too steep, or covered).",
            "could not build the polygons.",
            "could not build the detail mesh.",
            "no polygons came out.",
            "too many vertices for one mesh; raise the cell size.",
            "Detour refused the polygons.",
            "Detour could not load the polygons.",
            "Detour could not make a query."};
        // The result is the negated number of the failed step, so -8 reads "nothing walkable is
        // left". The clamp keeps the index inside the table's 16 entries and off the empty one.
        const int step = std::clamp(-polys, 1, 15);
        return Fail(why[step]);
    }
    // Must come before Changed(): its callback may query the mesh, and NavWeb::Nearest refuses
    // while `built` is false.
    s.built = true;
    s.polygons = polys;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    Debug::Log(fmt::format("Navigation mesh built: {} polygons, {} by {} cells, {:.1f} ms.", polys, width, height,
                           ms));
    Changed();
    return true;
}

// A scene became active and its objects are awake: its surfaces make the mesh.
void BuildForScene(const std::string& sceneName) {
    // The scene name serves only the log line; Build() without an argument takes in all loaded
    // scenes.
    if (HasSurfaces()) {
        NavMesh::Build();
    } else if (M().built) {
        Debug::Log("Navigation mesh cleared: scene '" + sceneName + "' has no surfaces.");
        NavMesh::Clear();
    }
}

}  // namespace

// Returns the polygon reference, or 0 when there is no mesh, the point is not finite or nothing
// lies in the box. Passing &p.x relies on x, y and z being three adjacent floats. `out` is
// meaningful only with a nonzero result.
unsigned NavWeb::Nearest(const Vector3& p, const Vector3& extents, Vector3& out) {
    if (!M().built || !Finite(p)) return 0;
    return carts_nav_nearest(&p.x, &extents.x, &out.x);
}

int NavWeb::FindPath(unsigned startRef, unsigned endRef, const Vector3& start, const Vector3& end,
                     unsigned* polys, int max, bool& partial) {
    // The bridge takes a pointer to int, so the flag goes through a local and is turned into a
    // bool afterwards.
    int part = 0;
    const int n = carts_nav_find_path(startRef, endRef, &start.x, &end.x, polys, max, &part);
    partial = part != 0;
    return n;
}

bool NavWeb::ClosestPointOnPoly(unsigned ref, const Vector3& p, Vector3& out) {
    return carts_nav_closest(ref, &p.x, &out.x) != 0;
}

// `out` must hold three floats for each of the `max` corners.
int NavWeb::StraightPath(const Vector3& start, const Vector3& end, const unsigned* polys, int npolys, float* out,
                         int max) {
    return carts_nav_straight(&start.x, &end.x, polys, npolys, out, max);
}

float NavMeshPath::Length() const {
    float sum = 0;
    // Sums neighbouring pairs, so fewer than two corners give 0.
    for (size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
    return sum;
}

// Hands out the live settings. Changing them does not rebuild; only `queryExtents` acts at once,
// on the next path or ray query.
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
        for (Scene* sc : SceneManager::LoadedScenes()) CollectScene(*sc, walkable, blocking, blockEnds, surfaces);
    }
    if (surfaces == 0) {
        // Returning here bypasses BuildImpl and its own Free(), so the old mesh is released by
        // hand.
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
    // Integer division and multiplication cut the list to whole triangles: 10 vertices become 9.
    std::vector<Vector3> w(walkable.begin(), walkable.begin() + static_cast<long>(walkable.size() / 3 * 3));
    std::vector<size_t> ends;
    // Each blocking triangle becomes a blocker of its own: 7 vertices give ends 3 and 6, and the
    // seventh belongs to none.
    for (size_t i = 3; i <= blocking.size(); i += 3) ends.push_back(i);
    return BuildImpl(w, blocking, ends);
}

void NavMesh::Clear() {
    // Clearing twice bumps the version once.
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

bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) {
    hit = NavMeshHit{};
    if (!(maxDistance > 0.f)) return false;
    Vector3 p;
    // The search box stops growing at a half size of 10000, however large the limit given.
    const float e = std::min(maxDistance, 1e4f);
    if (!NavWeb::Nearest(source, Vector3(e), p)) return false;
    const float d = glm::distance(source, p);
    // The box reaches further at its corners than along its axes, so the real distance is checked
    // again.
    if (d > maxDistance) return false;
    hit.position = p;
    hit.distance = d;
    hit.normal = Axis::Up;
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) {
    path = NavMeshPath{};
    auto& s = M();
    Vector3 start, end;
    const unsigned startRef = NavWeb::Nearest(source, s.settings.queryExtents, start);
    // The second lookup is skipped when the first found nothing, and 0 then stands for both
    // failures.
    const unsigned endRef = startRef ? NavWeb::Nearest(target, s.settings.queryExtents, end) : 0;
    if (!startRef || !endRef) return false;
    unsigned polys[MaxPathPolys];
    bool partialStatus = false;
    const int npolys = NavWeb::FindPath(startRef, endRef, start, end, polys, MaxPathPolys, partialStatus);
    if (npolys <= 0) return false;
    // Partial when the corridor ends on a polygon other than the target's, or when the search
    // itself reports it.
    const bool partial = polys[npolys - 1] != endRef || partialStatus;
    Vector3 goal = end;
    // Aims for the point of the last polygon closest to the target, so the straight path ends
    // where the corridor does.
    if (polys[npolys - 1] != endRef) NavWeb::ClosestPointOnPoly(polys[npolys - 1], end, goal);
    float straight[MaxPathPolys * 3];
    const int ncorners = NavWeb::StraightPath(start, goal, polys, npolys, straight, MaxPathPolys);
    if (ncorners < 0) return false;
    for (int i = 0; i < ncorners; ++i) path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit) {
    hit = NavMeshHit{};
    auto& s = M();
    Vector3 start;
    // A target that is not finite takes the same way out as a source off the mesh, because 0 means
    // no polygon.
    const unsigned startRef = Finite(target) ? NavWeb::Nearest(source, s.settings.queryExtents, start) : 0;
    if (!startRef) {
        hit.position = source;  // off the mesh: blocked where it stands
        hit.hit = true;
        return true;
    }
    float out[5] = {};
    // A failed query counts as blocked at the start, with distance 0, so callers do not take it
    // for a clear way.
    if (!carts_nav_raycast(startRef, &start.x, &target.x, out)) {
        hit.position = start;
        hit.hit = true;
        return true;
    }
    const float t = out[0];
    // Past 1 the ray met no wall. `hit` then carries the target and the distance on the ground
    // plane, while its flag stays false.
    if (t > 1.f) {
        hit.position = target;
        hit.distance = glm::distance(Vector3(start.x, 0, start.z), Vector3(target.x, 0, target.z));
        return false;
    }
    Vector3 p = start + (target - start) * t;
    // A height that is not finite means none was found; the point then keeps its height on the
    // straight line between the two ends.
    if (std::isfinite(out[4])) p.y = out[4];
    hit.position = p;
    hit.normal = Vector3(out[1], out[2], out[3]);
    hit.distance = glm::distance(start, p);
    hit.hit = true;
    return true;
}

void NavMesh::InstallSceneHook() {
    auto& s = M();
    // Keeps repeated calls from adding the handler again, which would rebuild once per copy.
    if (s.hookInstalled) return;
    s.hookInstalled = true;
    SceneManager::activeSceneActivated().Add([](const std::string& name) { BuildForScene(name); });
}

dtNavMesh* NavMesh::DetourMesh() {
    return nullptr;  // in the other module; NavWeb reaches it
}
// Null like the mesh above, so code shared with other builds cannot query Detour directly here.
dtNavMeshQuery* NavMesh::DetourQuery() {
    return nullptr;
}

void RegisterNavComponents() {
    ComponentRegistry::Register<NavMeshSurface>();
    ComponentRegistry::Register<NavMeshObstacle>();
    ComponentRegistry::Register<NavMeshAgent>();
    NavMesh::InstallSceneHook();
}

}  // namespace Engine
