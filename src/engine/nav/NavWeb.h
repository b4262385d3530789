#pragma once
// The browser build's queries on the navigation mesh in the Recast module (NavMesh.web.cpp), for the agents.
#include "engine/core/Transform.h"

namespace Engine::NavWeb {
// The nearest polygon's reference (0 for none) and the point on it.
unsigned Nearest(const Vector3& p, const Vector3& extents, Vector3& out);
// The polygons from start to end (at most max); negative when it failed.
int FindPath(unsigned startRef, unsigned endRef, const Vector3& start, const Vector3& end, unsigned* polys, int max,
             bool& partial);
bool ClosestPointOnPoly(unsigned ref, const Vector3& p, Vector3& out);
// The corners along the polygons, three floats each; negative when it failed.
int StraightPath(const Vector3& start, const Vector3& end, const unsigned* polys, int npolys, float* out, int max);
}  // namespace Engine::NavWeb
