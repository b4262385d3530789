#pragma once

namespace Game {

// Makes the vehicles' components known to scene and prefab files.
void RegisterVehiclesComponents();

}  // namespace Game
