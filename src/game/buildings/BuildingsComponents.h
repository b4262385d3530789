#pragma once

namespace Game {

// Makes the buildings' components known to scene and prefab files.
void RegisterBuildingsComponents();

}  // namespace Game
