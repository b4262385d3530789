/*
 * Converts points between world, camera, viewport and screen space, and keeps the list of live
 * cameras that main() and allCameras() search. Constructors add to that list and the destructor
 * removes, so a camera is listed for exactly its lifetime. World to screen goes through the two
 * matrices; the way back uses ViewportToCamera, which undoes the projection by hand and so must
 * change together with projectionMatrix.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"

namespace Engine {

namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

Camera::Camera() {
    Registry().push_back(this);
}
// The fields are copied by hand, so a new one must be added here or copies get its default.
Camera::Camera(const Camera& other) : Component(other) {
    orthographic = other.orthographic;
    fieldOfView = other.fieldOfView;
    orthographicSize = other.orthographicSize;
    nearClipPlane = other.nearClipPlane;
    farClipPlane = other.farClipPlane;
    rect = other.rect;
    depth = other.depth;
    clearFlags = other.clearFlags;
    backgroundColor = other.backgroundColor;
    isMainCamera = other.isMainCamera;
    Registry().push_back(this);
}
Camera::~Camera() {
    auto& r = Registry();
    // Keeps the others in creation order, which decides the camera main() picks.
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

Camera* Camera::main() {
    for (Camera* c : Registry())
        if (c->isMainCamera && c->gameObject() && !c->IsDestroying() && c->isActiveAndEnabled()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Registry())
        if (c->gameObject() && !c->IsDestroying() && c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so cameras of equal depth stay in creation order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Rect Camera::pixelRect() const {
    float w = float(Screen::width()), h = float(Screen::height());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}
int Camera::pixelWidth() const {
    return std::max(1, int(std::lround(pixelRect().width)));
}
int Camera::pixelHeight() const {
    return std::max(1, int(std::lround(pixelRect().height)));
}
float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.f;
}

Matrix4 Camera::worldToCameraMatrix() const {
    if (!gameObject()) return Matrix4(1.f);
    // Rotation and position only: the camera's scale never distorts the view.
    const Transform& t = transform();
    // translate multiplies on the right, so a point is first moved by -position and then turned.
    Matrix4 m = glm::mat4_cast(glm::inverse(t.rotation()));
    return glm::translate(m, -t.position());
}

Matrix4 Camera::projectionMatrix() const {
    // Keeps near above zero and far beyond near, since the projection divides by their difference.
    float nearZ = std::max(nearClipPlane, 1e-4f);
    float farZ = std::max(farClipPlane, nearZ + 1e-3f);
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearZ, farZ);
    }
    // At 180 degrees the half-angle tangent would be infinite; ViewportToCamera clamps to the same
    // range.
    float fov = std::clamp(fieldOfView, 1e-2f, 179.f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect(), nearZ, farZ);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 cam = worldToCameraMatrix() * Vector4(world, 1.f);
    Vector4 clip = projectionMatrix() * cam;
    float w = clip.w;
    // In perspective w is the distance along forward, so it is 0 level with the camera. Behind the
    // camera w is negative, which mirrors x and y; the sign of the returned z tells the caller.
    if (std::abs(w) < 1e-12f) w = 1e-12f;
    Vector2 ndc = Vector2(clip) / w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, cam.z};
}

Vector3 Camera::ViewportToCamera(const Vector3& v) const {
    float x = v.x * 2.f - 1.f, y = v.y * 2.f - 1.f;
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        return {x * w, y * h, v.z};
    }
    // Half the view height at distance 1: 0.577 for 60 degrees, so the top edge at z 10 is y 5.77.
    float t = std::tan(glm::radians(std::clamp(fieldOfView, 1e-2f, 179.f)) * 0.5f);
    return {x * t * aspect() * v.z, y * t * v.z, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    Vector3 cam = ViewportToCamera(viewport);
    if (!gameObject()) return cam;
    const Transform& t = transform();
    return t.position() + t.rotation() * cam;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.f, r.height > 0 ? (s.y - r.y) / r.height : 0.f, s.z};
}
Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}
Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector2& viewport) const {
    float nearZ = std::max(nearClipPlane, 1e-4f);
    // Two depths one unit apart give the direction: fanning out in perspective, parallel to
    // forward in orthographic. A depth of 0 would put every perspective point on the camera
    // itself.
    Vector3 a = ViewportToWorldPoint({viewport, nearZ});
    Vector3 b = ViewportToWorldPoint({viewport, nearZ + 1.f});
    return Ray(a, b - a);
}
Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    return ViewportPointToRay(Vector2(ScreenToViewportPoint({screen, 0})));
}

}  // namespace Engine
