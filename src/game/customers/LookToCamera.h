#pragma once
#include "engine/core/Component.h"

namespace Game {

// Keeps a flat sprite or text facing the viewer. It takes the main camera's rotation: the sprite's plane
// then lies parallel to the screen with its right and up along the camera's, so it reads the right way
// round (turning it to the opposite of the camera's forward would show it mirrored, from behind).
class LookToCamera : public Engine::Component {
    ENGINE_COMPONENT(LookToCamera)
public:
    void LateUpdate() override;
};

}  // namespace Game
