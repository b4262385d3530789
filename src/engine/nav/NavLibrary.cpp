/*
 * Builds a single-tile navigation mesh with Recast, answers path queries on it with Detour and
 * moves agents over it with DetourCrowd. One shared state holds the mesh, its query and the crowd.
 * Build fills in the first two together, and only when every step has worked; CrowdInit needs that
 * mesh and adds the crowd. Without a mesh or crowd the calls return a failure value or do nothing,
 * so callers may keep asking after a failed build. Polygon references and agent indices belong to
 * the current mesh and crowd and must not be kept past a rebuild.
 */
#include "engine/nav/NavLibrary.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/Log.h"

namespace Engine::NavLib {
namespace {
// Build puts this flag on walkable polygons and the query filter asks for it, so the two must stay
// in step.
constexpr unsigned short WalkFlag = 1;

// The query and the crowd both point into the mesh, so neither may outlive it.
struct LibState {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    dtCrowd* crowd = nullptr;

    LibState() {
        filter.setIncludeFlags(WalkFlag);
        filter.setExcludeFlags(0);
    }
};

// Never destroyed: scenes torn down at exit may still ask.
LibState& L() {
    static auto* s = new LibState;
    return *s;
}

// Recast reports its own problems through the context; they go to our log.
class LogContext : public rcContext {
public:
    // Passing true switches logging on in the base class.
    LogContext() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // The text is taken by its given length; a negative one becomes 0 instead of turning into
        // a huge size_t. Categories other than error and warning are dropped below.
        std::string text = "Navigation mesh: " + std::string(msg, static_cast<size_t>(std::max(len, 0)));
        if (category == RC_LOG_ERROR)
            Debug::LogError(text);
        else if (category == RC_LOG_WARNING)
            Debug::LogWarning(text);
    }
};

// Recast's objects must go back through its own free functions, not delete. With these as
// deleters, each early return in Build releases what it had allocated.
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

// The steps count from 1, so a failure is below zero and cannot be mistaken for a polygon count:
// Compact, the third, gives -3.
int Failed(BuildStep step) {
    return -static_cast<int>(step);
}

Vector3 V(const float* p) {
    return Vector3(p[0], p[1], p[2]);
}
}  // namespace

// The old mesh goes first, so a failed build leaves none at all. A blocker clears the floor from
// agentHeight below its underside up to its top: for an agent of height 2, an obstacle starting at
// 1.5 clears floors from -0.5 up, so the ground at 0 is blocked, while one starting at 3 leaves
// that ground walkable.
int Build(const std::vector<float>& verts, const std::vector<NavDetail::Blocker>& blockers, const BuildConfig& c) {
    Free();
    const int nv = static_cast<int>(verts.size() / 3);
    const int nt = nv / 3;
    std::vector<int> tris(static_cast<size_t>(nt) * 3);
    // The corners are not shared between triangles, so the index list simply counts up: 108 floats
    // are 36 corners and 12 triangles.
    for (int i = 0; i < nt * 3; ++i) tris[static_cast<size_t>(i)] = i;

    rcConfig cfg{};
    cfg.cs = c.cs;
    cfg.ch = c.ch;
    cfg.walkableSlopeAngle = c.walkableSlopeAngle;
    cfg.walkableHeight = c.walkableHeight;
    cfg.walkableClimb = c.walkableClimb;
    cfg.walkableRadius = c.walkableRadius;
    cfg.maxEdgeLen = c.maxEdgeLen;
    cfg.maxSimplificationError = c.maxSimplificationError;
    cfg.minRegionArea = c.minRegionArea;
    cfg.mergeRegionArea = c.mergeRegionArea;
    // Six is the most corners Detour accepts in a polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = c.detailSampleDist;
    cfg.detailSampleMaxError = c.detailSampleMaxError;
    rcVcopy(cfg.bmin, c.bmin);
    rcVcopy(cfg.bmax, c.bmax);
    cfg.width = c.width;
    cfg.height = c.height;

    LogContext ctx;
    HeightfieldPtr hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Failed(BuildStep::Heightfield);
    // Triangles start as unwalkable and only those within the slope limit get marked. Steep ones
    // are still rasterised, so they stand as solid walls.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb))
        return Failed(BuildStep::Rasterise);
    // This filter can make spans walkable again, so it has to run before the ledge filter, whose
    // result it would otherwise undo.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return Failed(BuildStep::Compact);
    // The steps below read only the compact field, so the larger one can go early.
    hf.reset();
    // Obstacles before the erosion, so agents keep their radius away from them too.
    for (const NavDetail::Blocker& b : blockers)
        rcMarkConvexPolyArea(&ctx, b.verts.data(), static_cast<int>(b.verts.size() / 3), b.ymin - c.agentHeight,
                             b.ymax, RC_NULL_AREA, *chf);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return Failed(BuildStep::Erode);
    // The regions grow from this distance field, so it has to follow the erosion and come before
    // them.
    if (!rcBuildDistanceField(&ctx, *chf)) return Failed(BuildStep::DistanceField);
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return Failed(BuildStep::Regions);

    ContoursPtr cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return Failed(BuildStep::Contours);
    // Recast counts an empty contour set as success; testing here gives it a reason of its own.
    if (cset->nconts == 0) return Failed(BuildStep::NothingWalkable);
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return Failed(BuildStep::Polygons);
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return Failed(BuildStep::Detail);
    if (pmesh->npolys == 0) return Failed(BuildStep::NoPolygons);
    // Polygons store 16-bit vertex indices and 0xffff marks an unused corner, so it cannot be a
    // vertex.
    if (pmesh->nverts >= 0xffff) return Failed(BuildStep::TooManyVertices);
    for (int i = 0; i < pmesh->npolys; ++i) {
        // A polygon left without the flag is invisible to the query filter, so no path or raycast
        // would enter it.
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
    // These three are in world units, unlike the cell counts of the same names in cfg.
    params.walkableHeight = c.agentHeight;
    params.walkableRadius = c.agentRadius;
    params.walkableClimb = c.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return Failed(BuildStep::DetourData);
    dtNavMesh* mesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns the buffer once init succeeds. Until then it is still
    // ours, which is why this branch frees it separately.
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (mesh) dtFreeNavMesh(mesh);
        dtFree(data);
        return Failed(BuildStep::DetourMesh);
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    // 2048 limits the nodes of one search, so a very long path may end early as a partial one.
    if (!query || dtStatusFailed(query->init(mesh, 2048))) {
        if (query) dtFreeNavMeshQuery(query);
        // This also frees the tile data, which the mesh owns by now.
        dtFreeNavMesh(mesh);
        return Failed(BuildStep::DetourQuery);
    }
    L().mesh = mesh;
    L().query = query;
    return pmesh->npolys;
}

// Users of the mesh go before the mesh: crowd, query, then mesh. The null checks let Build call
// this before anything exists.
void Free() {
    auto& s = L();
    CrowdFree();
    if (s.query) dtFreeNavMeshQuery(s.query);
    if (s.mesh) dtFreeNavMesh(s.mesh);
    s.query = nullptr;
    s.mesh = nullptr;
}

// The library is linked into the program, so there is nothing to wait for.
bool Loaded() {
    return true;
}

// Detour reads three floats from &p.x, so Vector3 must keep x, y and z next to each other. The
// extents reach to both sides: (1, 2, 1) searches a box 2 by 4 by 2.
unsigned Nearest(const Vector3& p, const Vector3& extents, Vector3& out) {
    auto& s = L();
    if (!s.query) return 0;
    float pt[3];
    dtPolyRef ref = 0;
    // Finding nothing counts as success with a reference of 0, so both are tested. On 0, out is
    // left alone.
    if (dtStatusFailed(s.query->findNearestPoly(&p.x, &extents.x, &s.filter, &ref, pt)) || !ref) return 0;
    out = V(pt);
    return ref;
}

// When the end cannot be reached, the path leads to the polygon closest to it and partial is set.
// On -1, partial is not written. The unsigned arrays here require Detour's 32-bit polygon
// references.
int FindPath(unsigned startRef, unsigned endRef, const Vector3& start, const Vector3& end, unsigned* polys, int max,
             bool& partial) {
    auto& s = L();
    if (!s.query) return -1;
    int n = 0;
    const dtStatus st = s.query->findPath(startRef, endRef, &start.x, &end.x, &s.filter, polys, &n, max);
    if (dtStatusFailed(st)) return -1;
    partial = dtStatusDetail(st, DT_PARTIAL_RESULT);
    return n;
}

bool ClosestPointOnPoly(unsigned ref, const Vector3& p, Vector3& out) {
    auto& s = L();
    return s.query && dtStatusSucceed(s.query->closestPointOnPoly(ref, &p.x, &out.x, nullptr));
}

// out needs room for 3 * max floats.
int StraightPath(const Vector3& start, const Vector3& end, const unsigned* polys, int npolys, float* out, int max) {
    auto& s = L();
    if (!s.query) return -1;
    int n = 0;
    if (dtStatusFailed(s.query->findStraightPath(&start.x, &end.x, polys, npolys, out, nullptr, nullptr, &n, max)))
        return -1;
    return n;
}

// True means the cast ran, not that it hit something; hit.t tells that.
bool Raycast(unsigned startRef, const Vector3& start, const Vector3& end, RaycastHit& hit) {
    auto& s = L();
    if (!s.query) return false;
    constexpr int MaxPolys = 512;
    dtPolyRef polys[MaxPolys];
    int npolys = 0;
    if (dtStatusFailed(s.query->raycast(startRef, &start.x, &end.x, &s.filter, &hit.t, &hit.normal.x, polys,
                                        &npolys, MaxPolys)))
        return false;
    hit.hasHeight = false;
    if (hit.t <= 1.f && npolys > 0) {
        // The ray runs across the ground, so this point's y is only interpolated, and the real
        // height comes from the last polygon crossed. From x = 0 to x = 10 with t = 0.25 it stops
        // at x = 2.5.
        Vector3 p = start + (end - start) * hit.t;
        hit.hasHeight = dtStatusSucceed(s.query->getPolyHeight(polys[npolys - 1], &p.x, &hit.height));
    }
    return true;
}

// The old crowd is dropped even when the new one cannot be made.
bool CrowdInit(int capacity, float maxRadius, const unsigned char (&presets)[4][3]) {
    CrowdFree();
    auto& s = L();
    if (!s.mesh) return false;
    dtCrowd* crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(capacity, maxRadius, s.mesh)) {
        if (crowd) dtFreeCrowd(crowd);
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        // Starts from the slot's current values, so only the three sampling numbers change and the
        // weights stay.
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(i);
        p.adaptiveDivs = presets[i][0];
        p.adaptiveRings = presets[i][1];
        p.adaptiveDepth = presets[i][2];
        crowd->setObstacleAvoidanceParams(i, &p);
    }
    s.crowd = crowd;
    return true;
}

void CrowdFree() {
    if (L().crowd) dtFreeCrowd(L().crowd);
    L().crowd = nullptr;
}

namespace {
// obstacleAvoidanceType picks one of the four presets set in CrowdInit, so it should be 0 to 3.
// The update flags must fit in a byte; all four from the header together make 27.
dtCrowdAgentParams ToDetour(const AgentParams& a) {
    dtCrowdAgentParams p{};
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.maxAcceleration;
    p.maxSpeed = a.maxSpeed;
    p.collisionQueryRange = a.collisionQueryRange;
    p.pathOptimizationRange = a.pathOptimizationRange;
    p.separationWeight = a.separationWeight;
    p.updateFlags = static_cast<unsigned char>(a.updateFlags);
    p.obstacleAvoidanceType = static_cast<unsigned char>(a.obstacleAvoidanceType);
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
}
}  // namespace

// The returned index names the agent in all later calls.
int CrowdAdd(const Vector3& pos, const AgentParams& a) {
    if (!L().crowd) return -1;
    const dtCrowdAgentParams p = ToDetour(a);
    return L().crowd->addAgent(&pos.x, &p);
}

void CrowdUpdateParams(int idx, const AgentParams& a) {
    if (!L().crowd) return;
    const dtCrowdAgentParams p = ToDetour(a);
    L().crowd->updateAgentParameters(idx, &p);
}

void CrowdRemove(int idx) {
    if (L().crowd) L().crowd->removeAgent(idx);
}

// Detour refuses a reference of 0. That result is not passed on; the progress shows in the
// targetState from CrowdRead.
void CrowdMoveTarget(int idx, unsigned ref, const Vector3& pos) {
    if (L().crowd) L().crowd->requestMoveTarget(idx, ref, &pos.x);
}

void CrowdMoveVelocity(int idx, const Vector3& vel) {
    if (L().crowd) L().crowd->requestMoveVelocity(idx, &vel.x);
}

void CrowdResetTarget(int idx, bool keepVelocity) {
    dtCrowd* crowd = L().crowd;
    if (!crowd) return;
    crowd->resetMoveTarget(idx);
    dtCrowdAgent* ag = crowd->getEditableAgent(idx);
    if (keepVelocity || !ag) return;
    // Resetting the target alone would let the agent brake gradually. Clearing the actual, desired
    // and planned velocity stops it at once.
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
}

void CrowdUpdate(float dt) {
    if (L().crowd) L().crowd->update(dt, nullptr);
}

bool CrowdRead(int idx, AgentState& out) {
    dtCrowd* crowd = L().crowd;
    const dtCrowdAgent* ag = crowd ? crowd->getAgent(idx) : nullptr;
    if (!ag || !ag->active) return false;
    out.npos = V(ag->npos);
    out.vel = V(ag->vel);
    out.targetState = ag->targetState;
    out.ncorners = ag->ncorners;
    // Only the last corner can be the end of the path, so its flags are enough to test for
    // StraightPathEnd.
    out.lastCornerFlags = ag->ncorners > 0 ? ag->cornerFlags[ag->ncorners - 1] : 0;
    out.nearestNeighbour = std::numeric_limits<float>::infinity();
    // The neighbour list dates from the last update, so an agent removed since then is skipped.
    // Height does not count: a neighbour offset by (3, 5, 4) is 5 away.
    for (int i = 0; i < ag->nneis; ++i)
        if (const dtCrowdAgent* other = crowd->getAgent(ag->neis[i].idx); other && other->active)
            out.nearestNeighbour = std::min(out.nearestNeighbour, dtVdist2D(ag->npos, other->npos));
    return true;
}

}  // namespace Engine::NavLib
