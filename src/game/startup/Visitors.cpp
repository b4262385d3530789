#include "game/startup/Visitors.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Object.h"
#include "game/progression/boosters/BoosterOffers.h"
#include "game/startup/Autoplay.h"
#include "game/vehicles/Bus.h"
#include "game/vehicles/CarsController.h"
#include "game/vehicles/DeliveryBoy.h"
#include "game/vehicles/DriveThru.h"
#include "game/world/WorldController.h"

namespace Game {

namespace {

Engine::Ref<WorldController> served;

// A shown world without its own delivery boy and drive-thru gets them, under the world so they go with it.
void AddVisitors() {
    WorldController* world = ShownWorld();
    if (!world || world == served.get()) return;
    served = world;
    if (world->gameObject()->GetComponentInChildren<DeliveryBoy>(true) ||
        world->gameObject()->GetComponentInChildren<DriveThru>(true))
        return;
    Engine::Debug::Log("Visitors: the delivery boy and the drive-thru come to " + world->gameObject()->name);
    auto* visitors = Engine::GameObject::Create("Visitors", world->gameObject());
    visitors->AddComponent<DeliveryBoy>();
    visitors->AddComponent<DriveThru>();
}

}  // namespace

void ConnectVisitors() {
    CustomersBoosterOffer::LaunchBus = [](WorldController& world, int passengers) {
        auto* cars = dynamic_cast<CarsController*>(world.CarsController());
        return cars && cars->LaunchBus(passengers) != nullptr;
    };
    static Engine::Loop::SystemId system = 0;
    if (!system) system = Engine::Loop::AddSystem(Engine::Loop::Phase::PostUpdate, "Visitors", AddVisitors);
}

}  // namespace Game
