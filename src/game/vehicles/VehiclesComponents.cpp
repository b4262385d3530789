/*
 * Registers the vehicle component types with the engine's component registry, one call for each
 * type; a new component of this group needs its own line here before scene and prefab files can
 * use it.
 */
#include "game/vehicles/VehiclesComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "game/vehicles/Bus.h"
#include "game/vehicles/Car.h"
#include "game/vehicles/DeliveryBoy.h"
#include "game/vehicles/DriveThru.h"
#include "game/vehicles/CarsController.h"
#include "game/vehicles/CustomerCar.h"
#include "game/vehicles/Road.h"
#include "game/vehicles/VipCar.h"

namespace Game {

void RegisterVehiclesComponents() {
    using R = Engine::ComponentRegistry;
    R::Register<Road>();
    R::Register<Car>();
    R::Register<CarsController>();
    R::Register<CustomerCar>();
    R::Register<Bus>();
    R::Register<VipCar>();
    R::Register<DeliveryBoy>();
    R::Register<DriveThru>();
}

}  // namespace Game
