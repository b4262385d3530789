#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/buildings/QueueWalker.h"
#include "game/customers/CustomerState.h"

namespace Game {

class Building;
class CustomerVisualObject;
class WalkingObject;
class WorldBubbleWithEmotion;

// The vehicle a customer came with: where it gets out and back in, and who hears that it is back.
class ICustomerTransport {
public:
    virtual ~ICustomerTransport() = default;
    virtual Engine::Vector3 CustomerPoint() const = 0;
    // Euler angles at the customer point.
    virtual Engine::Vector3 CustomerAngle() const = 0;
    virtual void OnCustomerReturn() = 0;
};

// One shopper: its state, its plan of buildings and what it was served at. The pooled body does the walking;
// queues talk to the customer, which hands their errands to the body.
class Customer : public IQueueWalker {
public:
    using Action = std::function<void(Customer*)>;

    Customer() = default;
    Customer(const Customer&) = delete;
    Customer& operator=(const Customer&) = delete;
    ~Customer() override;

    CustomerState State = CustomerState::Enter;
    bool IsMoving = false;
    ICustomerTransport* CustomerTransport = nullptr;

    void Init(WalkingObject* walkingObject, ICustomerTransport* customerTransport,
              const Engine::Vector3& position, const Engine::Vector3& angle, Action onStuck);
    void MoveTo(const Engine::Vector3& point, CustomerState state, Action onArrive, float distanceError);
    void MoveTo(Engine::Transform& point, CustomerState state, Action onArrive, float distanceError);
    void OnArrive(WalkingObject* walkingObject);

    Building* NextBuilding() const;
    int QueueLength() const { return buildingsQueue ? static_cast<int>(buildingsQueue->size()) : 0; }
    const std::vector<Building*>* VisitedBuildings() const {
        return visitedBuildings ? &*visitedBuildings : nullptr;
    }
    int VisitedBuildingsCount() const {
        return visitedBuildings ? static_cast<int>(visitedBuildings->size()) : 0;
    }
    const std::vector<Building*>* BuildingsQueue() const {
        return buildingsQueue ? &*buildingsQueue : nullptr;
    }
    void SetQueue(std::vector<Building*> plan) { buildingsQueue = std::move(plan); }
    void RemoveFirstInQueue(bool addToVisited);
    void AddToVisited(Building* building);
    void ClearQueue();

    void Hide();
    void OnStuck(WalkingObject* walkingObject);
    void ShowEmotion(EmotionTypes emotionType);
    // The bubble shown on giving up; it goes with the customer.
    void HideEmotion();
    WorldBubbleWithEmotion* Emotion() const { return emotionBubble.get(); }
    void ShowPartEffect(PartPlace effectPart);

    WalkingObject* Body() const { return walkingObject.get(); }
    // The customer gave up: queues drop whatever place it still holds.
    void SetGaveUp(bool value) { gaveUp = value; }

    // IQueueWalker
    Engine::Vector3 Position() const override;
    void MoveTo(const Engine::Vector3& target, std::optional<Engine::Vector3> lookAt,
                std::function<void()> onArrive) override;
    void Act(const Engine::Vector3& lookAt, const std::string& animation, float seconds) override;
    bool GaveUp() const override { return gaveUp; }
    std::uint64_t Visit() const override { return visit; }

private:
    Engine::Ref<WalkingObject> walkingObject;
    std::optional<std::vector<Building*>> buildingsQueue;
    std::optional<std::vector<Building*>> visitedBuildings;
    Action onArriveAction;
    Action onStuck;
    Engine::Ref<CustomerVisualObject> customerVisualObject;
    Engine::Ref<WorldBubbleWithEmotion> emotionBubble;
    bool gaveUp = false;
    std::uint64_t visit = 0;
};

}  // namespace Game
