/*
 * Declares a building that combines a ServiceCounter for its customers with a product chosen by
 * upgrade level. Refresh() must run after a level change, since the product is stored and not
 * looked up on each read.
 */
#pragma once
#include <optional>

#include "data/catalog/BuildingInfo.h"
#include "game/buildings/Building.h"
#include "game/buildings/BuildingObject.h"
#include "game/buildings/ServiceCounter.h"

namespace Game {

class DepartmentAdditionalReward;

// A counter that sells one product at a time, staffed by level-of-upgrade-2 + 1 workers.
class Department : public Building {
public:
    float WorkInterval() const override;
    void Init(Data::BuildingState* buildingState, Game::BonusManager* bonusManager,
              BuildingObject* buildingObject) override;
    void Refresh() override;
    std::optional<UpgradeDescription> GetUpgradeDescription(int upgradeIndex) const override;
    void ShowUpgradeShop() override;
    // Income per second of all its workers (the building's IPS is one server's).
    virtual Data::Price DepartmentIPS() const;
    // Goes through the virtual DepartmentIPS(), so a subclass that overrides that one changes the
    // flow figure too, and callers holding a Building get the total of all workers.
    Data::Price FlowIPS() const override { return DepartmentIPS(); }

    bool AddToQueue(IQueueWalker* customer, ServiceCounter::Action onServiced);
    void OnProduceStart(IQueueWalker& walkingObject, Engine::Transform& point);
    void OnProduce(IQueueWalker* walkingObject);
    bool Abandon(IQueueWalker* walkingObject) { return counter.Abandon(walkingObject); }

    int ProduceCapacity() const;
    // The table's highest level for the third upgrade plus one, or 0 when the state, the upgrade
    // or its table cannot be found.
    int MaxProduceCapacity() const;
    int Queue() const { return counter.Booked(); }
    bool HasPlace() const { return counter.HasPlace(); }
    DepartmentAdditionalReward* AdditionalReward() const;
    PartPlace CustomerEffectPart() const;
    const Data::Product& Product() const { return product; }
    Game::Queue* GetQueue() const { return counter.GetQueue(); }
    const ServiceCounter& Counter() const { return counter; }

private:
    ServiceCounter counter;
    // Default-constructed until a Refresh() with a building state fills it.
    Data::Product product;
};

}  // namespace Game
