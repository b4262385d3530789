#pragma once

namespace Game {

// The scene of the boot sequence.
inline constexpr const char* LoadingSceneName = "Loading";

// Makes every component type of the game known to scene and prefab files, and hands the boot its steps
// that need the game (quests, analytics).
void RegisterGameComponents();

// Loads the loading scene, which boots into the player's current world. False (logged) when the
// scene is missing or broken; the game then keeps running in the scene it has.
bool StartBoot();

}  // namespace Game
