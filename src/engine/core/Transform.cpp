/*
 * Turns local position, rotation and scale into world space and back along the chain of parents. A
 * local setter marks the transform and its descendants stale, and the next matrix read rebuilds
 * what is stale, parents first. World setters convert their value into the parent's space and then
 * go through the local setters, so they invalidate the cached matrices the same way.
 */
#include "engine/core/Transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace Engine {

Quaternion QuaternionFromEuler(const Vector3& d) {
    const Vector3 r = glm::radians(d);
    Quaternion qx = glm::angleAxis(r.x, Axis::Right);
    Quaternion qy = glm::angleAxis(r.y, Axis::Up);
    Quaternion qz = glm::angleAxis(r.z, Axis::Forward);
    return glm::normalize(qy * qx * qz);
}

Vector3 EulerFromQuaternion(const Quaternion& qIn) {
    // Inverse of R = Ry * Rx * Rz.
    Quaternion q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    float sx = -m[2][1];
    // Rounding can leave the sine just outside -1 to 1, where asin gives NaN.
    sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or 270 degrees, Y and Z turn about the same axis, so Z is set to 0 and Y
        // takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    Vector3 e = glm::degrees(Vector3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        e[i] = std::fmod(e[i], 360.0f);
        if (e[i] < 0) e[i] += 360.0f;
        // Adding 360 to a tiny negative such as -0.00001 rounds to 360 in float; this folds it
        // back to 0.
        if (e[i] >= 359.9999f) e[i] = 0;
    }
    return e;
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
    float len = glm::length(forwardIn);
    if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
    Vector3 f = forwardIn / len;
    Vector3 r = glm::cross(upIn, f);
    // Forward along up gives no right axis: looking along +Y falls back to right -X and up +Z.
    if (glm::length(r) < 1e-6f) r = glm::cross(Axis::Forward, f);
    if (glm::length(r) < 1e-6f) r = Axis::Right;
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::MarkDirty() {
    dirty_ = true;
    ++version_;
    // Goes down even when already stale, since each descendant's version must rise with every
    // move.
    for (GameObject* c : owner_->children()) c->transform().MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

const Matrix4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(Matrix4(1.0f), localScale_);
        Transform* p = parent();
        world_ = p ? p->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }
Quaternion Transform::rotation() const {
    Transform* p = parent();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}
Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}
void Transform::SetPosition(const Vector3& pos) {
    Transform* p = parent();
    // Under an unrotated, unscaled parent at (10, 0, 0), a world x of 12 is stored as local x 2.
    SetLocalPosition(p ? Vector3(p->worldToLocalMatrix() * Vector4(pos, 1.0f)) : pos);
}
void Transform::SetRotation(const Quaternion& q) {
    Transform* p = parent();
    SetLocalRotation(p ? glm::inverse(p->rotation()) * q : q);
}
Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.0f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    SetRotation(LookRotation(target - position(), worldUp));
}
std::uint64_t Transform::Version() const {
    localToWorldMatrix();
    return version_;
}

}  // namespace Engine
