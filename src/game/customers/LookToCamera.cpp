/*
 * Copies the main camera's rotation on each late update; without a main camera the object keeps
 * its rotation.
 */
#include "game/customers/LookToCamera.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace Game {

void LookToCamera::LateUpdate() {
    if (Engine::Camera* camera = Engine::Camera::main())
        transform().SetRotation(camera->transform().rotation());
}

}  // namespace Game
