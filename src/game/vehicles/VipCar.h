#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/customers/Customer.h"
#include "game/vehicles/Car.h"
#include "game/world/WorldContracts.h"

namespace Game {

class CarsController;

// The delivery boy's car: drives to the parking's VIP place and waits there to be tapped; its VIP customer
// steps out on its right and it leaves when that customer is back (or at once when the offer is declined).
class VipCar : public Car, public IClickable, public ICustomerTransport {
    ENGINE_COMPONENT(VipCar)
public:
    using CarCallback = std::function<void(VipCar*)>;

    // Shown while the car waits for a tap.
    Engine::Ref<Engine::GameObject> waitEffect;

    void Serialize(Engine::FieldReader& f) {
        Car::Serialize(f);
        f("waitEffect", waitEffect);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    VipCar() = default;
    // A copy starts as a fresh car: the visit belongs to the original.
    VipCar(const VipCar& other) : Car(other), IClickable(other), ICustomerTransport(other), waitEffect(other.waitEffect) {}

    CarCallback onArrive;
    bool AwaitingCustomer = false;

    void Init(IRoadsSource* controller, Road* road) override;
    void Hide() override;
    void SetIsActive(bool value) override;

    void Wait(std::function<void()> onClick);
    void Click() override;
    int ClickPriority() const override { return 2; }
    void WaitForCustomer(std::function<void()> onCustomerReturn);
    void MoveOut(CarCallback onHide);

    Engine::Vector3 CustomerPoint() const override;
    Engine::Vector3 CustomerAngle() const override;
    void OnCustomerReturn() override;

    bool IsWaitingForTap() const { return static_cast<bool>(onClick); }
    bool Arrived() const { return arrived; }
    const std::vector<WayPoint>& Way() const { return way; }

    // Road start Rp, road's parking entrance Q, parking entrance P, VIP place V.
    static std::vector<WayPoint> WayIn(const Engine::Transform& rp, const Engine::Transform& q,
                                       const Engine::Transform& p, const Engine::Transform& v, float r);
    // VIP place V, empty-line entrance L and exit LX, parking exit PX, the road's parking exit and exit.
    static std::vector<WayPoint> WayOut(const Engine::Transform& v, const Engine::Transform& l,
                                        const Engine::Transform& lx, const Engine::Transform& px,
                                        const Engine::Transform& roadParkingExit, const Engine::Transform& exit,
                                        float r);

private:
    CarsController* Controller() const;
    void ShowWaitEffect(bool value);

    CarCallback onHide;
    std::function<void()> onClick;
    std::function<void()> onCustomerReturn;
    std::vector<WayPoint> way;
    bool arrived = false;
};

}  // namespace Game
