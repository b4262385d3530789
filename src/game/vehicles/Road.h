#pragma once
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"

namespace Game {

// A lane of the world scene: where cars appear, leave the road for the parking, come back and vanish.
class Road : public Engine::Component {
    ENGINE_COMPONENT(Road)
public:
    // Its forward is the heading of a car placed here.
    Engine::Transform* Resp = nullptr;
    Engine::Transform* Exit = nullptr;
    Engine::Transform* ParkingEnter = nullptr;
    Engine::Transform* ParkingExit = nullptr;

    void Serialize(Engine::FieldReader& f) {
        f("Resp", Resp)("Exit", Exit)("ParkingEnter", ParkingEnter)("ParkingExit", ParkingExit);
    }
    ENGINE_SERIALIZED_REFERENCES
};

}  // namespace Game
