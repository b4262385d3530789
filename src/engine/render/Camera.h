#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"
#include "engine/render/Ray.h"
#include "engine/render/Rect.h"
#include "engine/resources/FieldReader.h"

namespace Engine {

// A view into the world. It looks along its transform's forward (+Z), +X to the right, +Y up.
// Screen points are pixels with the origin at the bottom-left of the screen (Screen::width/height) and
// z = distance in world units in front of the camera; viewport points are the same in 0..1 of the camera's
// rect.
class Camera : public Component {
    ENGINE_COMPONENT(Camera)
public:
    enum class ClearFlags { Color, Depth, Nothing };

    Camera();
    Camera(const Camera& other);
    ~Camera() override;

    // The first enabled camera on an active object with isMainCamera set, in creation order; null if none.
    static Camera* main();
    // Every enabled camera on an active object, by ascending depth (the drawing order).
    static std::vector<Camera*> allCameras();

    bool orthographic = false;
    float fieldOfView = 60.f;      // vertical, degrees
    float orthographicSize = 5.f;  // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    Rect rect{0, 0, 1, 1};  // normalized viewport on the screen
    float depth = 0;        // cameras draw in ascending depth
    ClearFlags clearFlags = ClearFlags::Color;
    Color backgroundColor = Colors::Hex(0x9FD8F0);
    bool isMainCamera = true;

    void Serialize(FieldReader& f) {
        Vector4 viewport{rect.x, rect.y, rect.width, rect.height};
        f("orthographic", orthographic)("fieldOfView", fieldOfView)("orthographicSize", orthographicSize)(
            "nearClipPlane", nearClipPlane)("farClipPlane", farClipPlane)("depth", depth)(
            "clearFlags", clearFlags)("backgroundColor", backgroundColor)("isMainCamera", isMainCamera)(
            "viewport", viewport);
        rect = {viewport.x, viewport.y, viewport.z, viewport.w};
    }

    // The camera's rect on the screen, in pixels.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to the camera's own axes (x right, y up, z forward).
    Matrix4 worldToCameraMatrix() const;
    // Camera axes to OpenGL clip space (z in -1..1); left-handed, so the picture is not mirrored.
    Matrix4 projectionMatrix() const;
    Matrix4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the screen point (pixels, bottom-left origin).
    Ray ScreenPointToRay(const Vector2& screen) const;
    Ray ScreenPointToRay(const Vector3& screen) const { return ScreenPointToRay(Vector2(screen)); }
    Ray ViewportPointToRay(const Vector2& viewport) const;

private:
    // Camera-space point at the viewport point (x, y in 0..1) and distance z along forward.
    Vector3 ViewportToCamera(const Vector3& viewport) const;
};

ENGINE_ENUM_NAMES(Camera::ClearFlags, {"Color", Camera::ClearFlags::Color},
                  {"Depth", Camera::ClearFlags::Depth}, {"Nothing", Camera::ClearFlags::Nothing})

}  // namespace Engine
