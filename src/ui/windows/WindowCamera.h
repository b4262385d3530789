#pragma once
#include "engine/core/Transform.h"

namespace Game {

// Where a window flies the camera: `distance` back from the target along the camera's flat forward,
// the zoom at `fieldOfView`, over one second.
struct WindowCamera {
    static constexpr float Duration = 1.f;
    static void FlyTo(Engine::Vector3 target, float distance, float fieldOfView);
    // The position the flight goes to (the camera's forward with its vertical part removed).
    static Engine::Vector3 Position(Engine::Vector3 target, float distance);
};

}  // namespace Game
