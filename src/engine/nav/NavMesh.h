#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"

namespace Engine {

class Scene;

// How the walkable area is voxelised and eroded. One set for the whole navigation mesh: agents of any
// size walk it, but the walls keep `agentRadius` of clearance.
struct NavMeshSettings {
    float agentRadius = 0.3f;
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.3f;
    float agentMaxSlope = 45.f;  // degrees
    float cellSize = 0.1f;
    float cellHeight = 0.02f;
    float minRegionArea = 2.f;  // square metres; smaller islands are dropped
    float mergeRegionArea = 8.f;
    float maxEdgeLength = 12.f;
    float maxSimplificationError = 1.3f;
    float detailSampleDistance = 6.f;  // in cells
    float detailSampleMaxError = 1.f;  // in cell heights
    // Half size of the box searched around a point when it is put on the mesh (agents, destinations).
    Vector3 queryExtents{1.f, 2.f, 1.f};

    void Serialize(FieldReader& f) {
        f("agentRadius", agentRadius)("agentHeight", agentHeight)("agentMaxClimb", agentMaxClimb)(
            "agentMaxSlope", agentMaxSlope)("cellSize", cellSize)("cellHeight", cellHeight)(
            "minRegionArea", minRegionArea)("mergeRegionArea", mergeRegionArea)(
            "maxEdgeLength", maxEdgeLength)("maxSimplificationError", maxSimplificationError)(
            "detailSampleDistance", detailSampleDistance)("detailSampleMaxError", detailSampleMaxError)(
            "queryExtents", queryExtents);
    }
};

// Where the geometry of a surface or an obstacle comes from.
enum class NavMeshShape { Mesh = 0, Box = 1, Plane = 2 };
ENGINE_ENUM_NAMES(NavMeshShape, {"Mesh", NavMeshShape::Mesh}, {"Box", NavMeshShape::Box},
                  {"Plane", NavMeshShape::Plane})

// Walkable geometry: the upward faces of its MeshRenderer's mesh (and its children's with
// `includeChildren`), or a box / an XZ plane of `size` around `center` in the object's space.
class NavMeshSurface : public Component {
    ENGINE_COMPONENT(NavMeshSurface)
public:
    NavMeshShape shape = NavMeshShape::Mesh;
    Vector3 center{0, 0, 0};
    Vector3 size{10, 0, 10};
    bool includeChildren = false;

    void Serialize(FieldReader& f) {
        f("shape", shape)("center", center)("size", size)("includeChildren", includeChildren);
    }
};

// A blocker cut out of the walkable area when the mesh is built (walls, shelves, counters). Not carved
// at run time: move one, then build again.
class NavMeshObstacle : public Component {
    ENGINE_COMPONENT(NavMeshObstacle)
public:
    NavMeshShape shape = NavMeshShape::Box;
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};
    bool includeChildren = false;

    void Serialize(FieldReader& f) {
        f("shape", shape)("center", center)("size", size)("includeChildren", includeChildren);
    }
};

struct NavMeshHit {
    Vector3 position{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    float Length() const;
};

// The one navigation mesh of the loaded scenes. A scene that has surfaces gets its mesh when it becomes
// the active scene; a scene without any leaves no mesh behind.
class NavMesh {
public:
    static NavMeshSettings& settings();

    // Builds from every active surface and obstacle of the loaded scenes (`scene` alone when given).
    // False, with a logged reason, when nothing walkable came out; the previous mesh is then gone.
    static bool Build(Scene* scene = nullptr);
    // From triangles in world space (surfaces' triangles walkable, obstacles' not).
    static bool BuildFromTriangles(const std::vector<Vector3>& walkable,
                                   const std::vector<Vector3>& blocking);
    static void Clear();
    static bool IsBuilt();
    static int PolygonCount();
    // Bumped by every build and clear.
    static std::uint64_t Version();

    // The nearest point of the mesh within `maxDistance` of `source`.
    static bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance);
    // Corners from the mesh point nearest `source` to the one nearest `target`. Partial when the target
    // cannot be reached (the path ends at the closest reachable point). False when either end is off
    // the mesh.
    static bool CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path);
    // Walks the mesh surface from `source` towards `target`; true when an edge blocks the way (`hit`
    // is where; also when `source` is off the mesh), false when the target is reached in a straight line.
    static bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit);

    // Installs the scene-load build (also done by RegisterNavComponents).
    static void InstallSceneHook();
};

// Registers the navigation components with the scene registry and installs the scene-load build.
void RegisterNavComponents();

}  // namespace Engine
