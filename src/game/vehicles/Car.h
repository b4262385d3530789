#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "game/vehicles/Road.h"
#include "game/world/WorldContracts.h"

namespace Engine {
class Animator;
}

namespace Game {

// What a car needs from the controller that launches it.
class IRoadsSource {
public:
    virtual ~IRoadsSource() = default;
    // A road drawn uniformly from the world's roads; none when the world has none.
    virtual Road* GetRandomRoad() = 0;
    // Where the bus lets its passengers out; none where no bus stops.
    virtual Engine::Transform* BusStop() const { return nullptr; }
};

// A pooled vehicle driving between way points: straight legs and at most one quarter turn per MoveTo.
class Car : public Engine::Component, public IActiveObject {
    ENGINE_COMPONENT(Car)
public:
    // A position and the Euler angles (degrees) to arrive with.
    using WayPoint = std::pair<Engine::Vector3, Engine::Vector3>;
    // The same angles with the heading turned a quarter towards `side` (positive: to the right).
    static Engine::Vector3 QuarterTurn(Engine::Vector3 angles, float side) {
        angles.y += side > 0 ? 90.f : -90.f;
        return angles;
    }

    // World units per second.
    float speed = 3;
    // How far short of corners the vehicle kinds stop.
    float rotateRadius = 1;
    IRoadsSource* carsController = nullptr;
    Engine::Ref<Road> road;

    void Serialize(Engine::FieldReader& f) { f("speed", speed)("rotateRadius", rotateRadius); }

    Car() = default;
    // A copy starts standing still: the original's movement stays the original's.
    Car(const Car& other);

    bool IsActive() const override;
    // false first drops the running movement without its callback.
    void SetIsActive(bool value) override;
    // At the road's Resp, facing its forward; a random road of the controller when `road` is none.
    virtual void Init(IRoadsSource* controller, Road* road);
    // Drops the movement without its callback; the inactive car is free in the pool again.
    virtual void Hide();

    // Drives to `position`, ending with Euler angles `angle` (degrees); `onEnd` runs once when it is there.
    // A positive `distanceOffset` stops that far short of the target. Replaces a running movement, whose
    // callback then never runs.
    void MoveTo(const Engine::Vector3& position, const Engine::Vector3& angle,
                std::function<void()> onEnd = nullptr, float distanceOffset = 0);

    // Drives the points of `way` from `step` on, one MoveTo each, then calls `onEnd`. `way` is the car's own
    // member: a way cleared or replaced meanwhile ends the drive at the next point.
    void DriveWay(const std::vector<WayPoint>& way, std::size_t step, std::function<void()> onEnd);

    bool IsMoving() const { return moveSequence.IsPlaying(); }
    const Engine::Sequence& MoveSequence() const { return moveSequence; }
    Engine::Animator* Animator() const { return animator.get(); }

    void OnDestroy() override;

private:
    void StopMove();

    Engine::Sequence moveSequence;
    Engine::Ref<Engine::Animator> animator;
};

}  // namespace Game
