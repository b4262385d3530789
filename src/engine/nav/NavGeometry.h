#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/Transform.h"

namespace Engine {
class Scene;
namespace NavDetail {

// What the navigation mesh is built from, gathered from the scenes' surfaces and obstacles (the same for
// the desktop's Recast and the browser's).
bool Finite(const Vector3& v);

struct Blocker {
    std::vector<float> verts;  // x, y, z per hull corner
    float ymin = 0, ymax = 0;
};

// One blocker per object: the footprint hull of the triangles [previous end, end) of each end.
std::vector<Blocker> Blockers(const std::vector<Vector3>& tris, size_t perObjectStart,
                              const std::vector<size_t>& ends);
// The world-space triangles of a scene's enabled surfaces (walkable) and obstacles (blocking, one end
// a blocking object); `surfaces` counts the surfaces that gave geometry.
void CollectScene(Scene& scene, std::vector<Vector3>& walkable, std::vector<Vector3>& blocking,
                  std::vector<size_t>& blockEnds, int& surfaces);
// Whether a loaded scene has an enabled surface.
bool HasSurfaces();

}  // namespace NavDetail
}  // namespace Engine
