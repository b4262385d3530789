/*
 * Moves the view by gestures and by timed flights. Drag and rotation act on rotatePoint, zoom on
 * the main camera, and each gesture clamps its result before writing it. MoveTo sets locked_,
 * which makes the gestures return at once until its sequence completes; Locked blocks them too,
 * but does not stop a flight.
 */
#include "ui/camera/GameCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "data/format/Extensions.h"

namespace Game {

namespace {
constexpr float kRadians = 3.14159265358979f / 180.f;
}

float GameCamera::Zoom(const Engine::Camera& camera) {
    return camera.orthographic ? camera.orthographicSize : camera.fieldOfView;
}

void GameCamera::SetZoom(Engine::Camera& camera, float value) {
    (camera.orthographic ? camera.orthographicSize : camera.fieldOfView) = value;
}

void GameCamera::OnDrag(Engine::Vector2 delta) {
    if (locked_ || Locked || !rotatePoint) return;
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return;
    const Engine::Vector3 euler = camera->transform().eulerAngles();
    const float yaw = -euler.y * kRadians, pitch = euler.x * kRadians;
    // A drag on the screen covers more ground the flatter the camera looks.
    const float s = std::sin(pitch);
    // At a pitch of 30 degrees the sine is 0.5, so a delta.y of 10 becomes 20; near zero the
    // division is skipped because the result would explode.
    const float dy = std::fabs(s) > 1e-3f ? delta.y / s : delta.y;
    const float zoom = Zoom(*camera);
    // Turns the drag by the camera's yaw so it follows the screen's axes; at yaw 0 this is just
    // (delta.x, dy) times the zoom.
    const Engine::Vector2 m{(std::cos(yaw) * delta.x - std::sin(yaw) * dy) * zoom,
                            (std::cos(yaw) * dy + std::sin(yaw) * delta.x) * zoom};
    Engine::Vector3 p = rotatePoint->position();
    // Each axis stops at its own border; the other still moves.
    p.x = std::clamp(p.x + m.x * dragSensitive, positionBorderX.x, positionBorderX.y);
    p.z = std::clamp(p.z + m.y * dragSensitive, positionBorderZ.x, positionBorderZ.y);
    rotatePoint->SetPosition(p);
}

void GameCamera::OnZoom(float delta) {
    if (locked_ || Locked) return;
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return;
    SetZoom(*camera, std::clamp(Zoom(*camera) + zoomSensitive * delta, zoomBorder.x, zoomBorder.y));
}

void GameCamera::OnRotate(float delta) {
    if (locked_ || Locked || !rotatePoint) return;
    Engine::Vector3 e = rotatePoint->localEulerAngles();
    e.y -= rotateSensitive * delta;
    // Normalized before the clamp, which compares plain numbers: one heading can be written as 350
    // or -10.
    e = Default::Utils::NormolizedAngle(e);
    e.y = std::clamp(e.y, anglesBorder.x, anglesBorder.y);
    rotatePoint->SetLocalEulerAngles(e);
}

// Flight targets are not clamped, so one outside the borders is pulled back by the next gesture on
// that value.
void GameCamera::MoveTo(float duration, std::optional<Engine::Vector3> position, std::optional<Engine::Vector3> angle,
                        std::optional<float> fieldOfView) {
    locked_ = true;
    // Ends the earlier flight first, or its completion would unlock the gestures while the new one
    // still runs.
    moveSequence_.Kill();
    Engine::Sequence seq = Engine::Sequence::Create();
    bool first = true;
    // The first tween is appended and the others join it, so all run together within one duration.
    auto add = [&](const Engine::Tween& t) {
        if (first)
            seq.Append(t);
        else
            seq.Join(t);
        first = false;
    };
    if (rotatePoint && position) add(Engine::Tween::Move(*rotatePoint, *position, duration));
    if (rotatePoint && angle) add(Engine::Tween::Rotate(*rotatePoint, *angle, duration));
    if (fieldOfView) {
        if (Engine::Camera* camera = Engine::Camera::main()) {
            Engine::Ref<Engine::Camera> target(camera);
            add(Engine::Tween::Value(Zoom(*camera), *fieldOfView, duration, [target](float v) {
                if (target) SetZoom(*target, v);
            }));
        }
    }
    if (first) seq.AppendInterval(duration);  // nothing to move: the gestures still rest for the flight
    seq.SetUpdate(true).SetTarget(this).OnComplete([this] { locked_ = false; });
    moveSequence_ = seq;
}

void GameCamera::OnDestroy() {
    // The completion callback captures this, so the sequence must not outlive the component.
    moveSequence_.Kill();
    SingletonBehaviour::OnDestroy();
}

}  // namespace Game
