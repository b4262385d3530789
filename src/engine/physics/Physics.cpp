/*
 * Casts rays against colliders by testing one after another. A collider joins one shared list when
 * constructed and leaves it when destroyed. A query scales the direction to unit length, walks a
 * copy of that list, skips colliders that are being destroyed or are inactive, and lets each
 * remaining shape work out where the ray enters it. The shapes count on that unit direction, so
 * their distances are world distances. Hits are then sorted, and the single-hit query takes the
 * first.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace Engine {

namespace {
std::vector<Collider*>& Registry() {
    // Never destroyed: colliders in scenes torn down at exit still unregister.
    static auto* colliders = new std::vector<Collider*>();
    return *colliders;
}

bool Usable(const Collider* c) {
    return c->gameObject() && !c->IsDestroying() && !c->gameObject()->IsDestroying() &&
           c->isActiveAndEnabled();
}
}  // namespace

GameObject* RaycastHit::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}
Transform* RaycastHit::transform() const {
    auto* go = gameObject();
    return go ? &go->transform() : nullptr;
}

Collider::Collider() {
    Registry().push_back(this);
}
// A copy does not run the default constructor, so it has to register itself or rays would miss it.
Collider::Collider(const Collider& other) : Component(other) {
    Registry().push_back(this);
}
Collider::~Collider() {
    std::erase(Registry(), this);
}

// This is the live list, not a copy: creating or destroying a collider while iterating it
// invalidates the iterators.
const std::vector<Collider*>& Physics::AllColliders() {
    return Registry();
}

bool BoxCollider::IntersectRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                               RaycastHit& hit) const {
    const Matrix4& toWorld = transform().localToWorldMatrix();
    if (std::abs(glm::determinant(glm::mat3(toWorld))) < 1e-12f) return false;  // flattened to nothing
    const Matrix4 toLocal = glm::inverse(toWorld);
    const Vector3 o = Vector3(toLocal * Vector4(origin, 1));
    // The w of 0 keeps translation out of the direction. It is not normalised again, as that would
    // turn t into a local distance.
    const Vector3 d = Vector3(toLocal * Vector4(direction, 0));
    const Vector3 half = glm::abs(size) * 0.5f;
    const Vector3 lo = center - half, hi = center + half;

    // Slabs in local space; t stays the world distance because the ray maps linearly.
    float tEnter = -Physics::Infinity, tExit = Physics::Infinity;
    int enterAxis = -1;
    float enterSign = 0;
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to this slab never crosses its faces, so it can hit only if it starts
        // between them.
        if (std::abs(d[a]) < 1e-12f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return false;
            continue;
        }
        float t1 = (lo[a] - o[a]) / d[a];
        float t2 = (hi[a] - o[a]) / d[a];
        float sign = -1;  // entering through the low face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        // The latest entry is the real one. For a unit box at the origin and a ray from (0,0,-5)
        // along +z, z gives 4.5 and 5.5, so the hit is at 4.5 with normal (0,0,-1).
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = a;
            enterSign = sign;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance) return false;

    Vector3 localNormal{0, 0, 0};
    localNormal[enterAxis] = enterSign;
    hit.collider = const_cast<BoxCollider*>(this);
    hit.distance = tEnter;
    hit.point = origin + direction * tEnter;
    // Normals need the inverse transpose to stay perpendicular under uneven scale; toLocal is
    // already the inverse.
    hit.normal = glm::normalize(glm::transpose(glm::mat3(toLocal)) * localNormal);
    return true;
}

float SphereCollider::worldRadius() const {
    const Vector3 s = glm::abs(transform().lossyScale());
    return std::abs(radius) * std::max({s.x, s.y, s.z});
}

bool SphereCollider::IntersectRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                                  RaycastHit& hit) const {
    const Vector3 c = transform().TransformPoint(center);
    const float r = worldRadius();
    if (r <= 0) return false;
    const Vector3 oc = origin - c;
    const float b = glm::dot(oc, direction);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc < 0) return false;  // starts inside
    const float disc = b * b - cc;
    if (disc < 0) return false;
    // The smaller root is the entry. From 5 units away with radius 0.5, b is -5, cc 24.75 and disc
    // 0.25, so t is 4.5.
    const float t = -b - std::sqrt(disc);
    if (t < 0 || t > maxDistance) return false;
    hit.collider = const_cast<SphereCollider*>(this);
    hit.distance = t;
    hit.point = origin + direction * t;
    hit.normal = glm::normalize(hit.point - c);
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance) {
    std::vector<RaycastHit> hits;
    const float len = glm::length(direction);
    // The negated comparisons also turn away NaN.
    if (!(len > 0) || !std::isfinite(len) || !(maxDistance >= 0)) return hits;
    const Vector3 dir = direction / len;
    // A handler may create or destroy colliders while hits are used: work on a copy of the list.
    const std::vector<Collider*> colliders = Registry();
    for (Collider* c : colliders) {
        if (!Usable(c)) continue;
        RaycastHit h;
        if (c->IntersectRay(origin, dir, maxDistance, h)) hits.push_back(h);
    }
    // Hits at equal distance keep creation order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) {
    auto hits = RaycastAll(origin, direction, maxDistance);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

}  // namespace Engine
