#pragma once
#include <utility>
#include <vector>

#include "engine/core/Transform.h"
#include "game/customers/Customer.h"
#include "game/vehicles/Car.h"

namespace Game {

class CarsController;

enum class CarState { Start = 0, MoveToPark = 1, Wait = 2, MoveFromPark = 3, Exit = 4 };

// An ordinary customer's car: drives to the parking, parks when it is admitted, waits for its customer
// and leaves; drives past when there is no place for it.
class CustomerCar : public Car, public ICustomerTransport {
    ENGINE_COMPONENT(CustomerCar)
public:
    using WayPoint = std::pair<Engine::Vector3, Engine::Vector3>;

    CustomerCar() = default;
    // A copy starts as a fresh car: the original's place and way are the original's.
    CustomerCar(const CustomerCar& other) : Car(other), ICustomerTransport(other) {}

    // A car with its customer inside is in use even while its object is hidden underground.
    bool IsActive() const override;
    // false also ends the trip: a pool taking its copies out of use must get this car back.
    void SetIsActive(bool value) override;
    void Init(IRoadsSource* controller, Road* road) override;

    Engine::Vector3 CustomerPoint() const override;
    Engine::Vector3 CustomerAngle() const override;
    void OnCustomerReturn() override;

    void CheckParkingPlace();
    void OnArrive();
    void ToExit();

    CarState State() const { return state; }
    bool UndergroundParking() const { return undergroundParking; }
    Engine::Transform* LineEnter() const { return lineEnter; }
    Engine::Transform* Place() const { return place; }
    Engine::Transform* LineExit() const { return lineExit; }
    const std::vector<WayPoint>& Way() const { return way; }

    // The entry way from the parking entrance P (reached from the road's entrance Q) to the place.
    static std::vector<WayPoint> EntryWay(const Engine::Transform& parkingEnter,
                                          const Engine::Transform& roadEnter,
                                          const Engine::Transform& lineEnter, const Engine::Transform& place,
                                          float rotateRadius);

private:
    CarsController* Controller() const;
    void ClearPlace();

    CarState state = CarState::Exit;
    Engine::Transform* lineEnter = nullptr;
    Engine::Transform* place = nullptr;
    Engine::Transform* lineExit = nullptr;
    std::vector<WayPoint> way;
    bool undergroundParking = false;
    // The controller that launched this trip; it goes with its scene while the pool keeps the car, so it is
    // held by a reference that turns null rather than by the raw road source.
    Engine::Ref<CarsController> controller;
};

}  // namespace Game
