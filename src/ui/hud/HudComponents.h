#pragma once

namespace Game::UI {

// Lets scene files and prefabs name the HUD's components (and the popup framework's and widgets'), and lets
// a world scene without a HUD of its own take the HUD prefab; called once at start-up.
void RegisterUiComponents();

}  // namespace Game::UI
