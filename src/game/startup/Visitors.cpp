#include "game/startup/Visitors.h"

#include "game/progression/boosters/BoosterOffers.h"
#include "game/vehicles/Bus.h"
#include "game/vehicles/CarsController.h"
#include "game/world/WorldController.h"

namespace Game {

void ConnectVisitors() {
    CustomersBoosterOffer::LaunchBus = [](WorldController& world, int passengers) {
        auto* cars = dynamic_cast<CarsController*>(world.CarsController());
        return cars && cars->LaunchBus(passengers) != nullptr;
    };
}

}  // namespace Game
