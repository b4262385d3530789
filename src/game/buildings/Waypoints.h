#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"

namespace Game {

// Positions of a queue's waiting line; position 0 is the head.
class Waypoints : public Engine::Component {
    ENGINE_COMPONENT(Waypoints)
public:
    std::vector<Engine::Vector3> Points;
    Engine::Transform* LookPoint = nullptr;
    float drawSphereSize = 0.1f;
    Engine::Vector4 drawSphereColor{0, 1, 1, 0.3f};

    void Serialize(Engine::FieldReader& f) {
        f("Points", Points)("LookPoint", LookPoint)("drawSphereSize", drawSphereSize)("drawSphereColor",
                                                                                      drawSphereColor);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    // Authoring tool: drops every position onto the ground below it (a ray from 500 up, 2000 long, layer 1).
    // Returns how many positions moved.
    int GroundWayPoints();
};

}  // namespace Game
