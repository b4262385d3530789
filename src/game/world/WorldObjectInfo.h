#pragma once
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"

namespace Game {

// Marks the customer points of a world scene; the buildings and roads of the world lie below it.
class WorldObjectInfo : public Engine::Component {
    ENGINE_COMPONENT(WorldObjectInfo)
public:
    // Where a customer without a vehicle starts, and where it walks to when leaving.
    Engine::Transform* CustomerRespawn = nullptr;
    Engine::Transform* CustomerExit = nullptr;
    // The store entrance; every new customer walks here first.
    Engine::Transform* SalonEnter = nullptr;

    void Serialize(Engine::FieldReader& f) {
        f("CustomerRespawn", CustomerRespawn)("CustomerExit", CustomerExit)("SalonEnter", SalonEnter);
    }
    ENGINE_SERIALIZED_REFERENCES
};

}  // namespace Game
