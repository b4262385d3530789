/*
 * Holds a game object's place in the scene as local position, rotation and scale, and derives the
 * world values through the parent's transform. The world matrix is lazy: setters only mark it
 * stale, and a const read refreshes the cached copy.
 */
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

class GameObject;

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// Axes as the scene authors think of them: +X right, +Y up, +Z forward.
namespace Axis {
inline constexpr Vector3 Right{1, 0, 0};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Forward{0, 0, 1};
}  // namespace Axis

// Euler angles in degrees, applied Z, then X, then Y.
Quaternion QuaternionFromEuler(const Vector3& degrees);
// Each angle comes back from 0 up to 360, so -30 reads as 330. An x of 120 alone reads as about
// (60, 180, 180), which is the same rotation.
Vector3 EulerFromQuaternion(const Quaternion& q);
// A forward shorter than 1e-6 gives the identity rotation.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Axis::Up);

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return EulerFromQuaternion(localRotation_); }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(QuaternionFromEuler(degrees)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return EulerFromQuaternion(rotation()); }
    // Product of the scales up the chain; the rotations between them are ignored.
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& degrees) { SetRotation(QuaternionFromEuler(degrees)); }

    Vector3 forward() const { return rotation() * Axis::Forward; }
    Vector3 right() const { return rotation() * Axis::Right; }
    Vector3 up() const { return rotation() * Axis::Up; }

    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

    void Translate(const Vector3& delta) { SetPosition(position() + delta); }
    // The turn is multiplied on the right, so it goes about the transform's own axes.
    void Rotate(const Vector3& eulerDegrees) { SetLocalRotation(localRotation_ * QuaternionFromEuler(eulerDegrees)); }
    void LookAt(const Vector3& target, const Vector3& worldUp = Axis::Up);

    // Bumped whenever this transform or one of its parents moves (renderers cache on it).
    std::uint64_t Version() const;

private:
    friend class GameObject;
    void MarkDirty();

    // Not deleted here; parent and child lookups go through it, so it must stay valid.
    GameObject* owner_;
    Vector3 localPosition_{0, 0, 0};
    // The constructor takes w first, so this is no rotation.
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    // Mutable so that const reads can refill it; it is current only while dirty_ is false.
    mutable Matrix4 world_{1.0f};
    mutable bool dirty_ = true;
    std::uint64_t version_ = 0;
};

}  // namespace Engine
