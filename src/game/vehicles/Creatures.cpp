/*
 * Takes a world's special visitors from the object pool by the paths in its customer set,
 * answering with null and a warning when the pool, the path or the prefab is missing. Vehicles are
 * returned without being started, so the caller still has to call their Init. The VIP customer's
 * body is also given its look and size here.
 */
#include "game/vehicles/Creatures.h"

#include <fmt/format.h>

#include "data/catalog/World.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/customers/CustomerVisualObject.h"
#include "game/customers/WalkingObject.h"
#include "game/vehicles/Bus.h"
#include "game/vehicles/VipCar.h"
#include "game/world/ObjectsController.h"

namespace Game::Creatures {

namespace {

template <class T>
T* Pooled(const std::string& path, const char* what) {
    ObjectsController* pool = ObjectsController::Instance();
    if (!pool || path.empty()) {
        Engine::Debug::LogWarning(fmt::format("Creatures: no {0} in the world's customer set", what));
        return nullptr;
    }
    T* made = pool->Get<T>(Engine::AssetPath{path});
    if (!made) Engine::Debug::LogWarning(fmt::format("Creatures: {0} \"{1}\" cannot be loaded", what, path));
    return made;
}

}  // namespace

Bus* GetBus(const Data::Customers& set) {
    return Pooled<Bus>(set.bus, "bus");
}

VipCar* GetVipCar(const Data::Customers& set) {
    return Pooled<VipCar>(set.vipCar, "VIP car");
}

WalkingObject* GetVipCustomer(const Data::Customers& set, const std::string& visual) {
    auto* body = Pooled<WalkingObject>(set.customerBase, "customer body");
    if (!body) return nullptr;
    // A pooled body may still wear an earlier look, which would show together with the new one.
    for (CustomerVisualObject* old : body->gameObject()->GetComponentsInChildren<CustomerVisualObject>(true))
        old->Hide();
    // A missing look is only logged, and the body is still returned.
    if (auto* look = Pooled<CustomerVisualObject>(visual, "VIP look")) look->Show(body->gameObject());
    const float size = set.CustomersSize;
    body->transform().SetLocalScale(Engine::Vector3(size, size, size));
    return body;
}

}  // namespace Game::Creatures
