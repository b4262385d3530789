#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "game/vehicles/Car.h"

namespace Game {

enum class BusState { Idle = 0, ToStop = 1, Unloading = 2, Pausing = 3, Leaving = 4 };

// Brings a batch of customers on its own road: drives to the stop, lets them out one after another on its
// right-hand side and drives on shortly after the last without waiting for anyone.
class Bus : public Car {
    ENGINE_COMPONENT(Bus)
public:
    using SpawnCustomer = std::function<void(const Engine::Vector3& position, const Engine::Vector3& angle)>;

    // Seconds between two passengers and the pause after the last one. A passenger walks clear of the
    // door (its own width at walking pace) before the next steps out: dropped closer together, forty
    // bodies stand inside one another and the crowd cannot push the middle ones apart.
    static constexpr float MinStepOut = 0.25f, MaxStepOut = 0.5f;
    static constexpr float MinPause = 1.f, MaxPause = 2.f;

    int Passengers = 0;

    // A bus reached its stop.
    static inline Engine::Event<Bus&> OnArrived;

    Bus() = default;
    // A copy starts parked in the pool: the trip belongs to the original.
    Bus(const Bus& other) : Car(other) {}

    void Init(IRoadsSource* controller, int passengers, SpawnCustomer spawnCustomer, Road* road);
    // Places the bus at the road's start and drives it to the stop.
    void Init(IRoadsSource* controller, Road* road) override;
    void Hide() override;
    void SetIsActive(bool value) override;

    // Drives way point `step`, then the next; `onArrive` once the way is done.
    void Move(std::size_t step, std::function<void()> onArrive);

    BusState State() const { return state; }
    int PassengersOut() const { return passengersOut; }
    const std::vector<WayPoint>& Way() const { return way; }

    // From the road's start P (the bus at `busPosition`) into the stop S.
    static std::vector<WayPoint> WayTo(const Engine::Transform& resp, const Engine::Vector3& busPosition,
                                       const Engine::Transform& stop, float rotateRadius);
    // From the stop S back onto the road and to its exit E.
    static std::vector<WayPoint> WayOut(const Engine::Transform& stop, const Engine::Transform& exit,
                                        float rotateRadius);
    // Where a passenger steps out for draws u1 in [0.5, 1] (to the right) and u2 in [-1, 1] (forward).
    static WayPoint PassengerPlace(const Engine::Transform& bus, float u1, float u2);

    void Update() override;

private:
    void OnStop();
    void Leave();

    BusState state = BusState::Idle;
    SpawnCustomer spawnCustomer;
    std::vector<WayPoint> way;
    Engine::Transform* stop = nullptr;
    int passengersOut = 0;
    float wait = 0;
};

}  // namespace Game
