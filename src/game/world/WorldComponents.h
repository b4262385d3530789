#pragma once

namespace Game {

// Makes the world's components known to scene and prefab files.
void RegisterWorldComponents();

}  // namespace Game
