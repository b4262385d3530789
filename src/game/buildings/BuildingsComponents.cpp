/*
 * Registers the component types used by buildings, their platforms, parking, queues and workers
 * with the engine's component registry.
 */
#include "game/buildings/BuildingsComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "game/buildings/BuildingObject.h"
#include "game/buildings/BuildingPlatform.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/DepartmentAdditionalReward.h"
#include "game/buildings/ParkingObject.h"
#include "game/buildings/Queue.h"
#include "game/buildings/Waypoints.h"
#include "game/buildings/Worker.h"

namespace Game {

// Call this before loading scenes or prefabs that use these types; a new building component needs
// its own line here.
void RegisterBuildingsComponents() {
    using R = Engine::ComponentRegistry;
    R::Register<BuildingsController>();
    R::Register<BuildingObject>();
    R::Register<BuildingPart>();
    R::Register<BuildingPlatform>();
    R::Register<ParkingObject>();
    R::Register<UndergroundParking>();
    R::Register<Queue>();
    R::Register<Waypoints>();
    R::Register<Worker>();
    R::Register<DepartmentAdditionalReward>();
}

}  // namespace Game
