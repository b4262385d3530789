/*
 * Declares a building whose queue state lives entirely in one ServiceCounter, so the customer
 * methods simply pass the walker on to it.
 */
#pragma once
#include "game/buildings/Building.h"
#include "game/buildings/ServiceCounter.h"

namespace Game {

// A cash desk: its cashier serves each customer for the work interval, then the customer pays.
class Cash : public Building {
public:
    float WorkInterval() const override;
    void Init(Data::BuildingState* buildingState, Game::BonusManager* bonusManager,
              BuildingObject* buildingObject) override;
    void ShowUpgradeShop() override;

    bool AddToQueue(IQueueWalker* customer, ServiceCounter::Action onServiced);
    void OnProduceStart(IQueueWalker& walkingObject, Engine::Transform& point);
    void OnProduce(IQueueWalker* walkingObject);
    bool Abandon(IQueueWalker* walkingObject) { return counter.Abandon(walkingObject); }
    int Queue() const { return counter.Booked(); }
    bool HasPlace() const { return counter.HasPlace(); }
    // The return type is qualified because the member function Queue() hides the class of the same
    // name in this scope.
    Game::Queue* GetQueue() const { return counter.GetQueue(); }
    const ServiceCounter& Counter() const { return counter; }

private:
    ServiceCounter counter;
};

}  // namespace Game
