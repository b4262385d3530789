#pragma once

namespace Game {

// Makes the camera rig, the input surface and the tap ray-caster known to scene and prefab files.
void RegisterCameraComponents();

}  // namespace Game
