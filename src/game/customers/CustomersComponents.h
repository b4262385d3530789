#pragma once

namespace Game {

// Makes the customers' components known to scene and prefab files.
void RegisterCustomersComponents();

}  // namespace Game
