#pragma once

namespace Game {

// Lets prefabs name the windows' components and points the buildings' taps at the windows that show
// them; called once at start-up.
void RegisterWindowsComponents();

}  // namespace Game
