#include "game/vehicles/VehiclesComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "game/vehicles/Car.h"
#include "game/vehicles/Road.h"

namespace Game {

void RegisterVehiclesComponents() {
    using R = Engine::ComponentRegistry;
    R::Register<Road>();
    R::Register<Car>();
}

}  // namespace Game
