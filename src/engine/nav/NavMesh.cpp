#include "engine/nav/NavMesh.h"

#include <fmt/format.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Renderers.h"
#include "engine/resources/ComponentRegistry.h"

namespace Engine {
namespace {
using namespace NavDetail;

constexpr unsigned short WalkFlag = 1;
constexpr int MaxPathPolys = 512;

struct MeshState {
    NavMeshSettings settings;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::uint64_t version = 0;
    bool hookInstalled = false;

    MeshState() {
        filter.setIncludeFlags(WalkFlag);
        filter.setExcludeFlags(0);
    }
    void Free() {
        if (query) dtFreeNavMeshQuery(query);
        if (mesh) dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
    }
};

// Never destroyed: scenes torn down at exit may still ask.
MeshState& M() {
    static auto* s = new MeshState;
    return *s;
}

// Recast reports its own problems through the context; they go to our log.
class LogContext : public rcContext {
public:
    LogContext() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        std::string text = "Navigation mesh: " + std::string(msg, static_cast<size_t>(std::max(len, 0)));
        if (category == RC_LOG_ERROR)
            Debug::LogError(text);
        else if (category == RC_LOG_WARNING)
            Debug::LogWarning(text);
    }
};

template <class T, void (*F)(T*)>
struct Freer {
    void operator()(T* p) const { F(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

void Changed() {
    ++M().version;
    NavDetail::OnNavMeshChanged();
}

bool Fail(const std::string& why) {
    Debug::LogError("Navigation mesh not built: " + why);
    Changed();
    return false;
}

bool BuildImpl(const std::vector<Vector3>& walkable, const std::vector<Vector3>& blockTris,
               const std::vector<size_t>& blockEnds) {
    auto& s = M();
    s.Free();
    const NavMeshSettings& st = s.settings;
    if (walkable.size() < 3) return Fail("no walkable surfaces.");
    if (!(st.cellSize > 0.f) || !(st.cellHeight > 0.f) || !(st.agentHeight > 0.f) || st.agentRadius < 0.f ||
        st.agentMaxClimb < 0.f)
        return Fail("cell size, cell height and agent height must be positive.");

    const auto started = std::chrono::steady_clock::now();
    std::vector<float> verts;
    verts.reserve(walkable.size() * 3);
    for (const Vector3& v : walkable) verts.insert(verts.end(), {v.x, v.y, v.z});
    const int nv = static_cast<int>(walkable.size());
    const int nt = nv / 3;
    std::vector<int> tris(static_cast<size_t>(nt) * 3);
    for (int i = 0; i < nt * 3; ++i) tris[static_cast<size_t>(i)] = i;

    rcConfig cfg{};
    cfg.cs = st.cellSize;
    cfg.ch = st.cellHeight;
    cfg.walkableSlopeAngle = std::clamp(st.agentMaxSlope, 0.f, 89.f);
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(st.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(st.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(st.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(st.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = st.maxSimplificationError;
    cfg.minRegionArea = static_cast<int>(st.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(st.mergeRegionArea / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = st.detailSampleDistance < 0.9f ? 0 : cfg.cs * st.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * st.detailSampleMaxError;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    // Room above the floor for the agents' height.
    cfg.bmax[1] += st.agentHeight;
    cfg.bmin[1] -= cfg.ch;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    constexpr long long MaxCells = 4096LL * 4096LL;
    if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long long>(cfg.width) * cfg.height > MaxCells)
        return Fail(fmt::format("the walkable area is {} by {} cells (cell size {}); raise the cell size.",
                                cfg.width, cfg.height, cfg.cs));

    LogContext ctx;
    HeightfieldPtr hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail("out of memory for the height field.");
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb))
        return Fail("could not rasterise the surfaces.");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return Fail("could not build the compact height field.");
    hf.reset();
    // Obstacles before the erosion, so agents keep their radius away from them too.
    for (const Blocker& b : Blockers(blockTris, 0, blockEnds))
        rcMarkConvexPolyArea(&ctx, b.verts.data(), static_cast<int>(b.verts.size() / 3),
                             b.ymin - st.agentHeight, b.ymax, RC_NULL_AREA, *chf);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return Fail("could not erode the walkable area.");
    if (!rcBuildDistanceField(&ctx, *chf)) return Fail("could not build the distance field.");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail("could not build the regions.");

    ContoursPtr cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return Fail("could not build the contours.");
    if (cset->nconts == 0)
        return Fail(
            "nothing walkable is left (surfaces too small for the agent radius, too steep, or covered).");
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return Fail("could not build the polygons.");
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return Fail("could not build the detail mesh.");
    if (pmesh->npolys == 0) return Fail("no polygons came out.");
    if (pmesh->nverts >= 0xffff) return Fail("too many vertices for one mesh; raise the cell size.");
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = WalkFlag;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = st.agentHeight;
    params.walkableRadius = st.agentRadius;
    params.walkableClimb = st.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return Fail("Detour refused the polygons.");
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (mesh) dtFreeNavMesh(mesh);
        dtFree(data);
        return Fail("Detour could not load the polygons.");
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, 2048))) {
        if (query) dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        return Fail("Detour could not make a query.");
    }
    s.mesh = mesh;
    s.query = query;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    Debug::Log(fmt::format("Navigation mesh built: {} polygons, {} by {} cells, {:.1f} ms.", pmesh->npolys,
                           cfg.width, cfg.height, ms));
    Changed();
    return true;
}

bool Nearest(const Vector3& p, const Vector3& extents, dtPolyRef& ref, Vector3& out) {
    auto& s = M();
    if (!s.query || !Finite(p)) return false;
    float pt[3];
    const float ext[3] = {extents.x, extents.y, extents.z};
    ref = 0;
    if (dtStatusFailed(s.query->findNearestPoly(&p.x, ext, &s.filter, &ref, pt)) || !ref) return false;
    out = Vector3(pt[0], pt[1], pt[2]);
    return true;
}

// A scene became active and its objects are awake: its surfaces make the mesh.
void BuildForScene(const std::string& sceneName) {
    if (HasSurfaces()) {
        NavMesh::Build();
    } else if (M().mesh) {
        Debug::Log("Navigation mesh cleared: scene '" + sceneName + "' has no surfaces.");
        NavMesh::Clear();
    }
}

}  // namespace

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
    std::vector<Vector3> w(walkable.begin(), walkable.begin() + static_cast<long>(walkable.size() / 3 * 3));
    // Every triangle of `blocking` is one blocker.
    std::vector<size_t> ends;
    for (size_t i = 3; i <= blocking.size(); i += 3) ends.push_back(i);
    return BuildImpl(w, blocking, ends);
}

void NavMesh::Clear() {
    if (!M().mesh) return;
    M().Free();
    Changed();
}

bool NavMesh::IsBuilt() {
    return M().mesh != nullptr;
}

int NavMesh::PolygonCount() {
    const dtNavMesh* mesh = M().mesh;
    if (!mesh) return 0;
    int n = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

std::uint64_t NavMesh::Version() {
    return M().version;
}

bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) {
    hit = NavMeshHit{};
    if (!(maxDistance > 0.f)) return false;
    dtPolyRef ref = 0;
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

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) {
    path = NavMeshPath{};
    auto& s = M();
    dtPolyRef startRef = 0, endRef = 0;
    Vector3 start, end;
    if (!Nearest(source, s.settings.queryExtents, startRef, start) ||
        !Nearest(target, s.settings.queryExtents, endRef, end))
        return false;
    dtPolyRef polys[MaxPathPolys];
    int npolys = 0;
    const dtStatus st =
        s.query->findPath(startRef, endRef, &start.x, &end.x, &s.filter, polys, &npolys, MaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    const bool partial = polys[npolys - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
    Vector3 goal = end;
    if (polys[npolys - 1] != endRef) s.query->closestPointOnPoly(polys[npolys - 1], &end.x, &goal.x, nullptr);
    float straight[MaxPathPolys * 3];
    int ncorners = 0;
    if (dtStatusFailed(s.query->findStraightPath(&start.x, &goal.x, polys, npolys, straight, nullptr, nullptr,
                                                 &ncorners, MaxPathPolys)))
        return false;
    for (int i = 0; i < ncorners; ++i)
        path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit) {
    hit = NavMeshHit{};
    auto& s = M();
    dtPolyRef startRef = 0;
    Vector3 start;
    if (!Finite(target) || !Nearest(source, s.settings.queryExtents, startRef, start)) {
        // Off the mesh: blocked where it stands.
        hit.position = source;
        hit.hit = true;
        return true;
    }
    float t = 0, normal[3] = {0, 0, 0};
    dtPolyRef polys[MaxPathPolys];
    int npolys = 0;
    if (dtStatusFailed(s.query->raycast(startRef, &start.x, &target.x, &s.filter, &t, normal, polys, &npolys,
                                        MaxPathPolys))) {
        hit.position = start;
        hit.hit = true;
        return true;
    }
    if (t > 1.f) {
        hit.position = target;
        hit.distance = glm::distance(Vector3(start.x, 0, start.z), Vector3(target.x, 0, target.z));
        return false;
    }
    Vector3 p = start + (target - start) * t;
    // The surface height at the hit point.
    if (npolys > 0) {
        float h = p.y;
        if (dtStatusSucceed(s.query->getPolyHeight(polys[npolys - 1], &p.x, &h))) p.y = h;
    }
    hit.position = p;
    hit.normal = Vector3(normal[0], normal[1], normal[2]);
    hit.distance = glm::distance(start, p);
    hit.hit = true;
    return true;
}

void NavMesh::InstallSceneHook() {
    auto& s = M();
    if (s.hookInstalled) return;
    s.hookInstalled = true;
    SceneManager::activeSceneActivated().Add([](const std::string& name) { BuildForScene(name); });
}

dtNavMesh* NavMesh::DetourMesh() {
    return M().mesh;
}
dtNavMeshQuery* NavMesh::DetourQuery() {
    return M().query;
}

void RegisterNavComponents() {
    ComponentRegistry::Register<NavMeshSurface>();
    ComponentRegistry::Register<NavMeshObstacle>();
    ComponentRegistry::Register<NavMeshAgent>();
    NavMesh::InstallSceneHook();
}

}  // namespace Engine
