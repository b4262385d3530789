#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "game/customers/CustomersController.h"
#include "game/vehicles/Car.h"
#include "game/vehicles/Road.h"
#include "game/world/WorldContracts.h"

namespace Game {

class Bus;
class VipCar;
class CustomerCar;
class Parking;
class WorldController;

// Launches the world's customer cars on the parking's rhythm and hands out the parking's places and points.
class CarsController : public Engine::Component, public ICarsController, public IRoadsSource {
    ENGINE_COMPONENT(CarsController)
public:
    // Below this a parking interval counts as no parking at all.
    static constexpr float MinInterval = 1.f / 4096.f;

    // Bounds of the plain random car interval, seconds.
    Engine::Vector2 maxCarsInterval{3.f, 10.f};
    Engine::Ref<Road> busRoad;
    Engine::Transform* busStop = nullptr;

    void Serialize(Engine::FieldReader& f) {
        f("maxCarsInterval", maxCarsInterval)("busRoad", busRoad)("busStop", busStop);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    // Takes the roads under the world's object info, its parking and its customers controller.
    void Init(WorldController& worldController) override;
    // The same binding from the parts themselves; what Init does once it has found them.
    void Init(Parking* parking, CustomersController* customers, std::vector<Road*> roads);

    // A fresh draw on every read.
    float CarInterval() const;
    Road* GetRandomRoad() override;
    // A place when the parking admits a car now; the admission timer then waits one work interval.
    bool TryGetParkingPlace(Engine::Transform*& lineEnter, Engine::Transform*& place,
                            Engine::Transform*& lineExit, bool& underground);
    // Spawns the car's customer at its customer point.
    void OnCarArrive(CustomerCar* customerCar);
    void ReleasePlace(const Engine::Transform* line, const Engine::Transform* place);
    // A pooled car of the world's customer set, launched on a random road; none without a car template.
    CustomerCar* LaunchCar();
    // A pooled bus of the world's customer set on the bus road with this many passengers; none without one.
    Bus* LaunchBus(int passengers);
    // A customer on foot at that place: it walks to the world's customer exit when done.
    void BusSpawnCustomer(const Engine::Vector3& position, const Engine::Vector3& angle);
    int BusesLaunched() const { return busesLaunched; }
    // A pooled VIP car of the world's customer set on a random road; `onArrive` once it waits at the VIP
    // place. None without a VIP car.
    VipCar* LaunchVipCar(std::function<void(VipCar*)> onArrive);

    Engine::Transform* ParkingEnter() const;
    Engine::Transform* ParkingExit() const;
    Engine::Transform* UndergroundCustomerPlace() const;
    Engine::Transform* ParkingEmptyLine() const;
    Engine::Transform* ParkingEmptyLineExit() const;
    Engine::Transform* VipPlace() const;
    Engine::Transform* BusStop() const override { return busStop; }

    // None once the buildings controller that owns the world's parking is gone.
    Game::Parking* Parking() const { return watchOwner && !parkingOwner ? nullptr : parking; }
    const std::vector<Road*>& Roads() const { return roads; }
    float CarTimer() const { return carTimer; }
    float SalonChooseTimer() const { return salonChooseTimer; }

    void Update() override;

private:
    float ParkingInterval() const;

    std::vector<Road*> roads;
    float carTimer = 0;
    int busesLaunched = 0;
    float salonChooseTimer = 0;
    bool bound = false;
    WorldController* worldController = nullptr;
    Game::Parking* parking = nullptr;
    Engine::Ref<Engine::Component> parkingOwner;
    bool watchOwner = false;
    Engine::Ref<CustomersController> customers;
};

}  // namespace Game
