#pragma once
// Between the mesh builder and the crowd (same module).
namespace Engine::NavDetail {
// The mesh was built or cleared: the crowd starts again on the new one.
void OnNavMeshChanged();
}  // namespace Engine::NavDetail
