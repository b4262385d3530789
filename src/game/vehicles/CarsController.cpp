/*
 * Counts down two timers that set the pace of traffic: one launches customer cars, the other
 * spaces out the admissions to the parking. A launched customer car gets this controller as its
 * road source, asks it for a place once it reaches the parking entrance, reports its arrival so
 * that a customer is spawned, and hands the place back when it leaves. Buses and VIP cars stay
 * outside the timers and start on request. One of the Init overloads has to run first; until then
 * Update does nothing.
 */
#include "game/vehicles/CarsController.h"

#include <fmt/format.h>

#include <algorithm>

#include "data/catalog/World.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Parking.h"
#include "game/buildings/ParkingObject.h"
#include "game/vehicles/Bus.h"
#include "game/vehicles/Creatures.h"
#include "game/vehicles/CustomerCar.h"
#include "game/vehicles/VipCar.h"
#include "game/world/ActiveVisualObject.h"
#include "game/world/ObjectsController.h"
#include "game/world/WorldController.h"
#include "game/world/WorldObjectInfo.h"

namespace Game {

namespace {
// A place of the parking's scene object; none without a parking or its object.
template <class Place>
Engine::Transform* ObjectPlace(const Game::Parking* parking, Place place) {
    const ParkingObject* o = parking ? parking->ParkingObject() : nullptr;
    return o ? place(*o) : nullptr;
}
}  // namespace

void CarsController::Init(WorldController& world) {
    std::vector<Road*> found;
    if (WorldObjectInfo* info = world.WorldObjectInfo())
        found = info->gameObject()->GetComponentsInChildren<Road>(true);
    else
        Engine::Debug::LogWarning(gameObject()->name +
                                  ": the world has no object info; no roads for the cars");
    Game::Parking* worldParking = nullptr;
    auto* buildings = dynamic_cast<BuildingsController*>(world.BuildingsController());
    if (buildings) worldParking = buildings->Parking();
    auto* worldCustomers = dynamic_cast<CustomersController*>(world.CustomersController());
    // The overload called below does not set this pointer. A controller bound from the parts alone
    // therefore has no customer set, and its three launch methods warn and return null.
    worldController = &world;
    Init(worldParking, worldCustomers, std::move(found));
    // Set after the inner Init, which clears both fields. The flag is needed because an empty
    // owner reference alone could mean either a parking given without an owner, which stays valid,
    // or an owner that is gone, after which Parking() must return null.
    parkingOwner = buildings;
    watchOwner = buildings != nullptr;
}

void CarsController::Init(Game::Parking* worldParking, CustomersController* worldCustomers,
                          std::vector<Road*> worldRoads) {
    parking = worldParking;
    parkingOwner = nullptr;
    watchOwner = false;
    customers = worldCustomers;
    roads = std::move(worldRoads);
    if (roads.empty())
        Engine::Debug::LogWarning(gameObject()->name + ": no roads; no customer cars will come");
    if (!parking) Engine::Debug::LogWarning(gameObject()->name + ": no parking; every car drives past");
    bound = true;
    // Drawn after `bound` is set, because CarInterval ignores the parking's rhythm while the
    // controller is unbound. The admission timer starts at zero, so the first car to ask does not
    // have to wait.
    carTimer = CarInterval();
    salonChooseTimer = 0;
}

// Zero stands for no parking, which CarInterval and TryGetParkingPlace both recognise by comparing
// with MinInterval.
float CarsController::ParkingInterval() const {
    Game::Parking* p = Parking();
    return p ? p->WorkInterval() : 0.f;
}

float CarsController::CarInterval() const {
    const float plain = Engine::Random::Range(maxCarsInterval.x, maxCarsInterval.y);
    const float interval = ParkingInterval();
    if (!bound || interval < MinInterval) return plain;
    return std::min(plain, interval * Engine::Random::Range(0.9f, 1.2f));
}

Road* CarsController::GetRandomRoad() {
    if (roads.empty()) return nullptr;
    // The upper bound passed is the size itself, so this relies on the integer Range leaving its
    // upper end out.
    return roads[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(roads.size())))];
}

bool CarsController::TryGetParkingPlace(Engine::Transform*& lineEnter, Engine::Transform*& place,
                                        Engine::Transform*& lineExit, bool& underground) {
    lineEnter = place = lineExit = nullptr;
    underground = false;
    Game::Parking* p = Parking();
    // These tests come before TryGetPlace, so a car refused by the timer takes no place. A full
    // parking leaves the timer as it is, and the next car may try at once. With an interval of 4,
    // a car admitted when the timer stands at -1 sets it to 3, and one admitted at -10 sets it to
    // 2.
    if (salonChooseTimer > 0 || !p || ParkingInterval() <= MinInterval) return false;
    std::optional<ParkingPlace> granted = p->TryGetPlace();
    if (!granted) return false;
    lineEnter = granted->line;
    place = granted->place;
    lineExit = granted->exit;
    underground = granted->underground;
    // The next admission counts from when this one was due, not from this car: a car that comes a little
    // after the interval is over does not push every later admission back, so the parking keeps its rhythm
    // of one car per work interval. At most half an interval is carried, so two cars never come closer.
    salonChooseTimer = ParkingInterval() + std::max(salonChooseTimer, -0.5f * ParkingInterval());
    return true;
}

void CarsController::OnCarArrive(CustomerCar* customerCar) {
    if (!customerCar) return;
    CustomersController* flow = customers.get();
    if (!flow) {
        Engine::Debug::LogWarning(gameObject()->name + ": no customers controller; the car " +
                                  customerCar->gameObject()->name + " brought nobody");
        return;
    }
    // The car goes along as the customer's transport. Its point and angle are asked for here
    // because they differ for a car parked underground.
    flow->SpawnCustomer(customerCar->CustomerPoint(), customerCar->CustomerAngle(), customerCar);
}

// Goes through Parking() rather than the raw pointer, so a car that leaves after the parking's
// owner is gone releases nothing.
void CarsController::ReleasePlace(const Engine::Transform* line, const Engine::Transform* place) {
    if (Game::Parking* p = Parking()) p->ReleasePlace(line, place);
}

CustomerCar* CarsController::LaunchCar() {
    const Data::World* world = worldController ? worldController->World().get() : nullptr;
    const Data::Customers* set = world ? world->Customers.get() : nullptr;
    ObjectsController* pool = ObjectsController::Instance();
    if (!pool || !set || set->customerCarBase.empty()) {
        Engine::Debug::LogWarning(gameObject()->name + ": no customer car to launch");
        return nullptr;
    }
    auto* car = pool->Get<CustomerCar>(Engine::AssetPath{set->customerCarBase});
    if (!car) {
        Engine::Debug::LogWarning(fmt::format("{0}: customer car \"{1}\" cannot be loaded",
                                              gameObject()->name, set->customerCarBase));
        return nullptr;
    }
    // A pooled car may still wear the body of its previous trip.
    for (ActiveVisualObject* old : car->gameObject()->GetComponentsInChildren<ActiveVisualObject>(true))
        old->Hide();
    // Neither an empty look nor one that fails to load stops the launch: the car then drives
    // without a look from the set.
    const std::string visual = set->RandomCarVisual();
    if (!visual.empty()) {
        if (auto* look = pool->Get<ActiveVisualObject>(Engine::AssetPath{visual}))
            look->Show(car->gameObject());
        else
            Engine::Debug::LogWarning(
                fmt::format("{0}: car look \"{1}\" cannot be loaded", gameObject()->name, visual));
    }
    // Init starts the trip and may also end it: on a road with neither a parking entrance nor an
    // exit the car hides inside this call. A non-null result therefore does not prove that the car
    // is on its way.
    car->Init(this, nullptr);
    return car;
}

Bus* CarsController::LaunchBus(int passengers) {
    const Data::World* world = worldController ? worldController->World().get() : nullptr;
    const Data::Customers* set = world ? world->Customers.get() : nullptr;
    Bus* bus = set ? Creatures::GetBus(*set) : nullptr;
    if (!bus) {
        Engine::Debug::LogWarning(gameObject()->name + ": no bus to launch");
        return nullptr;
    }
    Road* onRoad = busRoad.get();
    if (!onRoad) Engine::Debug::LogWarning(gameObject()->name + ": no bus road; the bus takes a customer road");
    // Counted once the bus is in hand, so failed launches do not raise BusesLaunched(). A missing
    // bus road is no failure, as the warning above says.
    ++busesLaunched;
    Engine::Debug::Log(fmt::format("{0}: a bus with {1} passengers", gameObject()->name, passengers));
    bus->Init(
        this, passengers,
        [this](const Engine::Vector3& position, const Engine::Vector3& angle) { BusSpawnCustomer(position, angle); },
        onRoad);
    return bus;
}

VipCar* CarsController::LaunchVipCar(std::function<void(VipCar*)> onArrive) {
    const Data::World* world = worldController ? worldController->World().get() : nullptr;
    const Data::Customers* set = world ? world->Customers.get() : nullptr;
    VipCar* car = set ? Creatures::GetVipCar(*set) : nullptr;
    if (!car) {
        Engine::Debug::LogWarning(gameObject()->name + ": no VIP car to launch");
        return nullptr;
    }
    // Set before Init so that the callback is in place when the trip begins. When no car was
    // found, the callback is dropped without being called, and the null result is the caller's
    // sign to undo its own state.
    car->onArrive = std::move(onArrive);
    car->Init(this, nullptr);
    return car;
}

void CarsController::BusSpawnCustomer(const Engine::Vector3& position, const Engine::Vector3& angle) {
    if (CustomersController* flow = customers.get())
        flow->SpawnCustomer(position, angle, nullptr);
    else
        Engine::Debug::LogWarning(gameObject()->name + ": no customers controller; a bus passenger is lost");
}

// Like the getters below, this looks the point up on each call, so the answer turns null when the
// parking or its object goes. Callers have to check it; CustomerCar drives past when this one is
// null.
Engine::Transform* CarsController::ParkingEnter() const {
    return ObjectPlace(Parking(), [](const ParkingObject& o) { return o.enter; });
}

Engine::Transform* CarsController::ParkingExit() const {
    return ObjectPlace(Parking(), [](const ParkingObject& o) { return o.Exit(); });
}

Engine::Transform* CarsController::UndergroundCustomerPlace() const {
    return ObjectPlace(Parking(), [](const ParkingObject& o) { return o.UndergroundCustomerPlace(); });
}

Engine::Transform* CarsController::ParkingEmptyLine() const {
    return ObjectPlace(Parking(), [](const ParkingObject& o) { return o.EmptyLineEnter(); });
}

Engine::Transform* CarsController::ParkingEmptyLineExit() const {
    return ObjectPlace(Parking(), [](const ParkingObject& o) { return o.EmptyLineExit(); });
}

Engine::Transform* CarsController::VipPlace() const {
    return ObjectPlace(Parking(), [](const ParkingObject& o) { return o.VipPlace(); });
}

void CarsController::Update() {
    if (!bound) return;
    const auto dt = static_cast<float>(Engine::Time::deltaTime());
    // Runs on below zero while no car asks. TryGetParkingPlace reads that debt to shorten the next
    // wait.
    salonChooseTimer -= dt;
    carTimer -= dt;
    // At most one car is launched per frame, and the timer moves on even if the launch fails. At
    // 0.1 with a frame of 0.5 it falls to -0.4, and a draw of 4 then leaves 3.6.
    if (carTimer <= 0) {
        LaunchCar();
        // An overshoot carries over, so a long frame is followed by another launch.
        carTimer += CarInterval();
    }
}

}  // namespace Game
