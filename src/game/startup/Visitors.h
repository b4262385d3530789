#pragma once

namespace Game {

// Connects the booster offers to the world's special visitors: the customers offer sends a bus.
void ConnectVisitors();

}  // namespace Game
