/*
 * Works out a camera position behind a target at the camera's present heading, and sends the game
 * camera there.
 */
#include "ui/windows/WindowCamera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "ui/camera/GameCamera.h"

namespace Game {

// With forward (0, -0.6, 0.8) and distance 5, the flat length is 0.8, so target (10, 0, 10) gives
// (10, 0, 5).
Engine::Vector3 WindowCamera::Position(Engine::Vector3 target, float distance) {
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera || distance == 0) return target;
    Engine::Vector3 forward = camera->transform().forward();
    forward.y = 0;
    const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    // A camera looking straight down has no flat heading, and the division below would blow up.
    if (length < 1e-6f) return target;
    return target - forward * (distance / length);
}

void WindowCamera::FlyTo(Engine::Vector3 target, float distance, float fieldOfView) {
    // A scene without the camera rig (a test scene) keeps its camera where it is.
    GameCamera* camera = GameCamera::ExistingInstance();
    if (!camera) {
        for (Engine::GameObject* root : Engine::SceneManager::ActiveScene().GetRootGameObjects())
            if ((camera = root->GetComponentInChildren<GameCamera>(true))) break;
    }
    if (camera) camera->MoveTo(Duration, Position(target, distance), std::nullopt, fieldOfView);
}

}  // namespace Game
