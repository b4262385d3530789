// The browser build's navigation library: Recast/Detour/DetourCrowd from the npm package
// @recast-navigation/wasm, a module of its own (Recast.web.js is the bridge). Positions cross as floats in
// this module's memory.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/nav/NavLibrary.h"

// The bridge object is absent until its module has loaded. Until then the guarded queries below
// answer as if there were no mesh: 0 for a reference or a flag, -1 for a count.
EM_JS(int, carts_nav_ready, (), { return Module['cartsNav'] ? 1 : 0; });
// Has no guard of its own, so Loaded() must be true before Build is called.
EM_JS(int, carts_nav_build, (const float* verts, int nv, const float* blockVerts, const int* blockCounts,
                             const float* blockHeights, int nblock, const float* cfg),
      { return Module['cartsNav'].build(verts, nv, blockVerts, blockCounts, blockHeights, nblock, cfg); });
// Guarded, because Build and Free may both reach it.
EM_JS(void, carts_nav_free, (), { if (Module['cartsNav']) Module['cartsNav'].free(); });
EM_JS(int, carts_nav_built, (), { return Module['cartsNav'] ? Module['cartsNav'].built() : 0; });
EM_JS(unsigned, carts_nav_nearest, (const float* p, const float* ext, float* out),
      { return Module['cartsNav'] ? Module['cartsNav'].nearest(p, ext, out) : 0; });
EM_JS(int, carts_nav_find_path, (unsigned a, unsigned b, const float* pa, const float* pb, unsigned* polys,
                                 int max, int* partial),
      { return Module['cartsNav'] ? Module['cartsNav'].findPath(a, b, pa, pb, polys, max, partial) : -1; });
EM_JS(int, carts_nav_closest, (unsigned ref, const float* p, float* out),
      { return Module['cartsNav'] ? Module['cartsNav'].closestPointOnPoly(ref, p, out) : 0; });
EM_JS(int, carts_nav_straight, (const float* a, const float* b, const unsigned* polys, int n, float* out, int max),
      { return Module['cartsNav'] ? Module['cartsNav'].straightPath(a, b, polys, n, out, max, 0) : -1; });
EM_JS(int, carts_nav_raycast, (unsigned ref, const float* a, const float* b, float* out),
      { return Module['cartsNav'] ? Module['cartsNav'].raycast(ref, a, b, out) : 0; });

EM_JS(int, carts_crowd_init, (int capacity, float maxRadius, const unsigned char* presets),
      { return Module['cartsNav'] ? Module['cartsNav'].crowdInit(capacity, maxRadius, presets) : 0; });
EM_JS(void, carts_crowd_free, (), { if (Module['cartsNav']) Module['cartsNav'].crowdFree(); });
// The agent calls from here on go straight to the bridge. Their C++ callers test the crowd flag
// first, and that is set only after carts_crowd_init has succeeded.
EM_JS(int, carts_crowd_add, (const float* pos, const float* params), { return Module['cartsNav'].addAgent(pos, params); });
EM_JS(void, carts_crowd_update_params, (int idx, const float* params), { Module['cartsNav'].updateAgent(idx, params); });
EM_JS(void, carts_crowd_remove, (int idx), { Module['cartsNav'].removeAgent(idx); });
EM_JS(int, carts_crowd_move_target, (int idx, unsigned ref, const float* pos),
      { return Module['cartsNav'].moveTarget(idx, ref, pos); });
EM_JS(void, carts_crowd_move_velocity, (int idx, const float* vel), { Module['cartsNav'].moveVelocity(idx, vel); });
EM_JS(void, carts_crowd_reset, (int idx, int keepVelocity), { Module['cartsNav'].resetTarget(idx, keepVelocity); });
EM_JS(void, carts_crowd_update, (float dt), { Module['cartsNav'].update(dt); });
EM_JS(int, carts_crowd_read, (int idx, float* out), { return Module['cartsNav'].readAgent(idx, out); });

namespace Engine::NavLib {
namespace {
// Must be cleared wherever the module's crowd goes away, which is in Free as well as in CrowdFree.
bool crowd = false;  // a crowd is up in the module

// The layout Recast.web.js reads: 24 floats.
void Pack(const BuildConfig& c, float (&cfg)[24]) {
    // Slot 23 is not assigned below, so the fill gives it a defined value.
    std::fill(cfg, cfg + 24, 0.f);
    cfg[0] = c.cs;
    cfg[1] = c.ch;
    cfg[2] = c.walkableSlopeAngle;
    // The cell counts travel as floats, which hold whole numbers exactly up to 16777216.
    cfg[3] = static_cast<float>(c.walkableHeight);
    cfg[4] = static_cast<float>(c.walkableClimb);
    cfg[5] = static_cast<float>(c.walkableRadius);
    cfg[6] = static_cast<float>(c.maxEdgeLen);
    cfg[7] = c.maxSimplificationError;
    cfg[8] = static_cast<float>(c.minRegionArea);
    cfg[9] = static_cast<float>(c.mergeRegionArea);
    cfg[10] = c.detailSampleDist;
    cfg[11] = c.detailSampleMaxError;
    cfg[12] = c.agentHeight;
    cfg[13] = c.agentRadius;
    cfg[14] = c.agentMaxClimb;
    // The bounds take slots 15 to 17 and 18 to 20, so the width follows at 21.
    std::copy(c.bmin, c.bmin + 3, cfg + 15);
    std::copy(c.bmax, c.bmax + 3, cfg + 18);
    cfg[21] = static_cast<float>(c.width);
    cfg[22] = static_cast<float>(c.height);
}

// The layout Recast.web.js reads: 9 numbers.
struct PackedParams {
    float radius, height, maxAcceleration, maxSpeed, collisionQueryRange, pathOptimizationRange, separationWeight;
    int updateFlags, obstacleAvoidanceType;
};

// The values are matched by position, so their order has to follow the struct's.
PackedParams Pack(const AgentParams& a) {
    return {a.radius,
            a.height,
            a.maxAcceleration,
            a.maxSpeed,
            a.collisionQueryRange,
            a.pathOptimizationRange,
            a.separationWeight,
            a.updateFlags,
            a.obstacleAvoidanceType};
}
}  // namespace

// Flattens the blockers into plain arrays, since only numbers and addresses cross to the other
// module. A blocker of four corners and one of three give counts {4, 3}, 21 vertex floats and 4
// heights; the counts tell the reader where each blocker stops.
int Build(const std::vector<float>& verts, const std::vector<NavDetail::Blocker>& blockers, const BuildConfig& c) {
    Free();
    std::vector<float> blockVerts, blockHeights;
    std::vector<int> blockCounts;
    for (const NavDetail::Blocker& b : blockers) {
        blockVerts.insert(blockVerts.end(), b.verts.begin(), b.verts.end());
        blockCounts.push_back(static_cast<int>(b.verts.size() / 3));
        // Two entries a blocker, the lower height first.
        blockHeights.insert(blockHeights.end(), {b.ymin, b.ymax});
    }
    float cfg[24];
    Pack(c, cfg);
    // The count passed is corners, not floats: a box's 108 floats go over as 36. The arrays are
    // locals, so their addresses hold only during this call.
    return carts_nav_build(verts.data(), static_cast<int>(verts.size() / 3), blockVerts.data(), blockCounts.data(),
                           blockHeights.data(), static_cast<int>(blockCounts.size()), cfg);
}

// The crowd stands on the mesh, so the flag falls with it and later agent calls do nothing.
void Free() {
    crowd = false;
    carts_nav_free();
}

bool Loaded() {
    return carts_nav_ready() != 0;
}

// The result is written straight into out, which relies on x, y and z lying next to each other in
// Vector3.
unsigned Nearest(const Vector3& p, const Vector3& extents, Vector3& out) {
    return carts_nav_nearest(&p.x, &extents.x, &out.x);
}

int FindPath(unsigned startRef, unsigned endRef, const Vector3& start, const Vector3& end, unsigned* polys, int max,
             bool& partial) {
    // The bridge gets the address of an int, not of the bool, which is narrower. Starting at 0
    // makes partial false when the bridge does not write it.
    int part = 0;
    const int n = carts_nav_find_path(startRef, endRef, &start.x, &end.x, polys, max, &part);
    partial = part != 0;
    return n;
}

bool ClosestPointOnPoly(unsigned ref, const Vector3& p, Vector3& out) {
    return carts_nav_closest(ref, &p.x, &out.x) != 0;
}

// out needs room for 3 * max floats, as on the desktop.
int StraightPath(const Vector3& start, const Vector3& end, const unsigned* polys, int npolys, float* out, int max) {
    return carts_nav_straight(&start.x, &end.x, polys, npolys, out, max);
}

bool Raycast(unsigned startRef, const Vector3& start, const Vector3& end, RaycastHit& hit) {
    // The slots are t, the three parts of the normal, and the height where the ray stopped.
    float out[5] = {};
    if (!carts_nav_raycast(startRef, &start.x, &end.x, out)) return false;
    hit.t = out[0];
    hit.normal = Vector3(out[1], out[2], out[3]);
    // A height that is not finite stands for an unknown one; it is replaced by 0 so that it cannot
    // spread into later sums.
    hit.hasHeight = std::isfinite(out[4]);
    hit.height = hit.hasHeight ? out[4] : 0.f;
    return true;
}

bool CrowdInit(int capacity, float maxRadius, const unsigned char (&presets)[4][3]) {
    // The presets lie in one block of 12 bytes, so the address of the first is enough. A failed
    // init also clears the flag left by an earlier crowd.
    crowd = carts_crowd_init(capacity, maxRadius, &presets[0][0]) != 0;
    return crowd;
}

// May be called without a crowd, or before the module has loaded.
void CrowdFree() {
    crowd = false;
    carts_crowd_free();
}

// The address of radius, the first member, stands for the whole packed block.
int CrowdAdd(const Vector3& pos, const AgentParams& a) {
    if (!crowd) return -1;
    const PackedParams p = Pack(a);
    return carts_crowd_add(&pos.x, &p.radius);
}

void CrowdUpdateParams(int idx, const AgentParams& a) {
    if (!crowd) return;
    const PackedParams p = Pack(a);
    carts_crowd_update_params(idx, &p.radius);
}

void CrowdRemove(int idx) {
    if (crowd) carts_crowd_remove(idx);
}

// The bridge's answer is dropped; the state of the request is read back through CrowdRead.
void CrowdMoveTarget(int idx, unsigned ref, const Vector3& pos) {
    if (crowd) carts_crowd_move_target(idx, ref, &pos.x);
}

void CrowdMoveVelocity(int idx, const Vector3& vel) {
    if (crowd) carts_crowd_move_velocity(idx, &vel.x);
}

void CrowdResetTarget(int idx, bool keepVelocity) {
    if (crowd) carts_crowd_reset(idx, keepVelocity ? 1 : 0);
}

void CrowdUpdate(float dt) {
    if (crowd) carts_crowd_update(dt);
}

bool CrowdRead(int idx, AgentState& out) {
    // Read only after the bridge reports success, so the array needs no initial values. On false,
    // out is left as it was.
    float s[13];
    if (!crowd || !carts_crowd_read(idx, s)) return false;
    out.npos = Vector3(s[0], s[1], s[2]);
    out.vel = Vector3(s[3], s[4], s[5]);
    // Slots 6 to 8 are not used here. The state, corner count and flags arrive as floats and are
    // turned back into ints.
    out.targetState = static_cast<int>(s[9]);
    out.ncorners = static_cast<int>(s[10]);
    out.lastCornerFlags = static_cast<int>(s[11]);
    out.nearestNeighbour = s[12];
    return true;
}

}  // namespace Engine::NavLib
