#pragma once
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Engine {

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;

    GameObject* gameObject() const;
    Transform* transform() const;
};

// Base of the shapes taps are cast against. Every collider is known to Physics from construction to
// destruction; inactive objects and disabled colliders are skipped at query time.
class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;

    // Ray in world space (direction of any length, normalised here); the entry point only: a ray that
    // starts inside the shape does not hit it.
    virtual bool IntersectRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                              RaycastHit& hit) const = 0;
};

// A box around `center` of edge lengths `size`, in the object's local space (rotation and scale apply).
class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)
public:
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};

    template <class F>
    void Serialize(F& f) {
        f("center", center)("size", size);
    }

    bool IntersectRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                      RaycastHit& hit) const override;
};

// A sphere around `center`; its world radius takes the largest axis of the object's scale.
class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;

    template <class F>
    void Serialize(F& f) {
        f("center", center)("radius", radius);
    }

    float worldRadius() const;
    bool IntersectRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                      RaycastHit& hit) const override;
};

class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The nearest hit within maxDistance.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity);
    // Every hit within maxDistance, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Infinity);

    // Any ray type with `origin` and `direction` members (the camera's rays).
    template <class R>
    static bool Raycast(const R& ray, RaycastHit& hit, float maxDistance = Infinity) {
        return Raycast(Vector3(ray.origin), Vector3(ray.direction), hit, maxDistance);
    }
    template <class R>
    static std::vector<RaycastHit> RaycastAll(const R& ray, float maxDistance = Infinity) {
        return RaycastAll(Vector3(ray.origin), Vector3(ray.direction), maxDistance);
    }

    // Colliders that exist right now (enabled or not), in creation order.
    static const std::vector<Collider*>& AllColliders();
};

}  // namespace Engine
