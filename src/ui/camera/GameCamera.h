#pragma once
#include <optional>

#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Singleton.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Camera;
}

namespace Game {

// The store's camera rig: the main camera hangs below `rotatePoint`, which the player drags across the
// ground (within the position borders), turns about its vertical axis (within the yaw borders) and zooms
// (the camera's field of view, or its orthographic size, within the zoom borders). Windows fly it to the
// building they show; while a flight runs, and while something holds Locked, gestures move nothing.
class GameCamera : public Engine::SingletonBehaviour<GameCamera> {
    ENGINE_COMPONENT(GameCamera)
public:
    static constexpr const char* FullName = "Game::GameCamera";
    bool Destroyable() const override { return true; }

    Engine::Transform* rotatePoint = nullptr;
    float rotateSensitive = 180;
    Engine::Vector2 anglesBorder{-180, 180};  // yaw, degrees
    float zoomSensitive = 0.1f;
    Engine::Vector2 zoomBorder{1, 179};
    float dragSensitive = 1;
    Engine::Vector2 positionBorderX{-1e6f, 1e6f};
    Engine::Vector2 positionBorderZ{-1e6f, 1e6f};

    void Serialize(Engine::FieldReader& f) {
        f("rotatePoint", rotatePoint)("rotateSensitive", rotateSensitive)("anglesBorder", anglesBorder);
        f("zoomSensitive", zoomSensitive)("zoomBorder", zoomBorder)("dragSensitive", dragSensitive);
        f("positionBorderX", positionBorderX)("positionBorderZ", positionBorderZ);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    // A lock others may hold (a tutorial, an open window).
    bool Locked = false;
    // True while a flight runs.
    bool locked() const { return locked_; }

    void OnDrag(Engine::Vector2 delta);
    void OnZoom(float delta);
    void OnRotate(float delta);
    // Flies the rig to `position` / turns it to `angle` / tweens the zoom to `fieldOfView`, each over
    // `duration` real seconds (a paused game still flies); a new flight replaces a running one.
    void MoveTo(float duration, std::optional<Engine::Vector3> position = std::nullopt,
                std::optional<Engine::Vector3> angle = std::nullopt, std::optional<float> fieldOfView = std::nullopt);

    // The zoom value: the main camera's orthographic size when it is orthographic, else its field of view.
    static float Zoom(const Engine::Camera& camera);
    static void SetZoom(Engine::Camera& camera, float value);

    void OnDestroy() override;

private:
    bool locked_ = false;
    Engine::Sequence moveSequence_;
};

}  // namespace Game
