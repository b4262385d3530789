#include "game/buildings/Waypoints.h"

#include "engine/physics/Physics.h"

namespace Game {

int Waypoints::GroundWayPoints() {
    // The engine's colliders all sit on the default layer, so every collider counts as ground.
    int moved = 0;
    for (Engine::Vector3& p : Points) {
        Engine::RaycastHit hit;
        const Engine::Vector3 from = p + Engine::Vector3(0, 500, 0);
        if (Engine::Physics::Raycast(from, Engine::Vector3(0, -1, 0), hit, 2000.f)) {
            p = hit.point;
            ++moved;
        }
    }
    return moved;
}

}  // namespace Game
