#pragma once
// The calls into Recast/Detour/DetourCrowd that NavMesh.cpp and NavMeshAgent.cpp make: Debian's library on
// the desktop (NavLibrary.cpp), the npm module in the browser (NavLibrary.web.cpp). Only what both give.
#include <vector>

#include "engine/core/Transform.h"
#include "engine/nav/NavGeometry.h"

namespace Engine::NavLib {

// Recast's configuration in cells, as NavMesh.cpp derives it from the settings.
struct BuildConfig {
    float cs = 0, ch = 0, walkableSlopeAngle = 0;
    int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0, maxEdgeLen = 0;
    float maxSimplificationError = 0;
    int minRegionArea = 0, mergeRegionArea = 0;
    float detailSampleDist = 0, detailSampleMaxError = 0;
    // In world units, for Detour.
    float agentHeight = 0, agentRadius = 0, agentMaxClimb = 0;
    float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
    int width = 0, height = 0;
};

// The steps of a build, for the reason a failed one gives.
enum class BuildStep {
    Heightfield = 1, Rasterise, Compact, Erode, DistanceField, Regions, Contours, NothingWalkable, Polygons,
    Detail, NoPolygons, TooManyVertices, DetourData, DetourMesh, DetourQuery
};

// Builds the mesh (dropping the previous one) from triangles (x, y, z each corner); the polygon count, or
// minus the step that failed.
int Build(const std::vector<float>& verts, const std::vector<NavDetail::Blocker>& blockers, const BuildConfig& cfg);
void Free();
bool Loaded();  // the library is there (the browser's loads beside the game)

// The nearest polygon within the extents (0 for none) and the point on it.
unsigned Nearest(const Vector3& p, const Vector3& extents, Vector3& out);
// The polygons from start to end (at most max); negative when it failed.
int FindPath(unsigned startRef, unsigned endRef, const Vector3& start, const Vector3& end, unsigned* polys, int max,
             bool& partial);
bool ClosestPointOnPoly(unsigned ref, const Vector3& p, Vector3& out);
// The corners along the polygons, three floats each; negative when it failed.
int StraightPath(const Vector3& start, const Vector3& end, const unsigned* polys, int npolys, float* out, int max);
struct RaycastHit {
    float t = 0;  // past 1 when nothing blocks
    Vector3 normal{0, 0, 0};
    bool hasHeight = false;  // the surface height where it stopped, when known
    float height = 0;
};
bool Raycast(unsigned startRef, const Vector3& start, const Vector3& end, RaycastHit& hit);

// The crowd (one at a time, on the current mesh).
constexpr int AnticipateTurns = 1, ObstacleAvoidance = 2, OptimizeVis = 8, OptimizeTopo = 16;
constexpr int TargetValid = 2, TargetRequesting = 3, TargetWaitingForQueue = 4, TargetWaitingForPath = 5;
constexpr int StraightPathEnd = 2;

struct AgentParams {
    float radius = 0, height = 0, maxAcceleration = 0, maxSpeed = 0, collisionQueryRange = 0,
          pathOptimizationRange = 0, separationWeight = 0;
    int updateFlags = 0, obstacleAvoidanceType = 0;
};

// An agent as the crowd last left it.
struct AgentState {
    Vector3 npos{0, 0, 0};
    Vector3 vel{0, 0, 0};
    int targetState = 0;
    int ncorners = 0;
    int lastCornerFlags = 0;
    float nearestNeighbour = 0;  // across the ground, to the closest active neighbour; infinity for none
};

// presets: divisions, rings and depth of the four avoidance qualities.
bool CrowdInit(int capacity, float maxRadius, const unsigned char (&presets)[4][3]);
void CrowdFree();
int CrowdAdd(const Vector3& pos, const AgentParams& p);  // negative when full
void CrowdUpdateParams(int idx, const AgentParams& p);
void CrowdRemove(int idx);
void CrowdMoveTarget(int idx, unsigned ref, const Vector3& pos);
void CrowdMoveVelocity(int idx, const Vector3& vel);
void CrowdResetTarget(int idx, bool keepVelocity);
void CrowdUpdate(float dt);
bool CrowdRead(int idx, AgentState& out);  // false for an inactive agent

}  // namespace Engine::NavLib
