#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"
#include "game/buildings/Building.h"
#include "game/world/WorldContracts.h"

namespace Data {
class BuildingInfo;
class WorldRow;
}  // namespace Data

namespace Game {

class BuildingObject;
class Cash;
class Department;
class Parking;
class WorldController;

// Turns the world's saved progress into live buildings, sells the next one and records purchases.
class BuildingsController : public Engine::Component, public IBuildingsController {
    ENGINE_COMPONENT(BuildingsController)
public:
    BuildingsController() = default;
    // A copy is a fresh controller: the live buildings belong to the original.
    BuildingsController(const BuildingsController& other)
        : Engine::Component(other), IBuildingsController(other) {}
    ~BuildingsController() override;

    void Init(WorldController& worldController) override;
    std::vector<IFlowBuilding*> FlowDepartments() const override;
    std::vector<IFlowBuilding*> FlowCashes() const override;
    IFlowBuilding* FlowParking() const override;
    void SetLoading(IFlowBuilding& department, float loading) override;

    BuildingRow* Item(const Data::BuildingInfo* buildingInfo);
    bool TryGetBuilding(const Data::BuildingInfo* buildingInfo, BuildingRow*& buildingRow);
    bool TryGetBuildingObject(const Data::BuildingInfo* buildingInfo, BuildingObject*& buildingObject) const;
    std::vector<BuildingRow> AllBuildings() const;
    bool IsAvailable(const Data::BuildingInfo& buildingInfo) const;
    void BuyBuilding(const std::shared_ptr<Data::BuildingInfo>& building);
    void BuyBuildingUpgrade(const std::shared_ptr<Data::BuildingInfo>& building, int upgradeType);
    float GetLoading(const Building& building) const;
    void SetLoading(Building& building, float loading);
    void RefreshNextDepartment();
    Building* CreateNewBuilding(Data::BuildingState* buildingState, Game::BonusManager* bonusManager);

    Game::Parking* Parking() const { return parking; }
    const std::vector<Department*>& Departments() const { return departments; }
    const std::vector<Cash*>& Cashes() const { return cashes; }
    WorldController* World() const { return worldController.get(); }
    // The building object on sale now, or none.
    BuildingObject* OnSale() const { return onSale.get(); }

    void OnDestroy() override;

    // A held upgrade button buys a level every tenth of a second: the same upgrade bought again buzzes the
    // phone at most this often (any other purchase buzzes at once).
    static constexpr double RepeatBuzzInterval = 0.5;

private:
    Data::WorldRow* Row() const;
    Game::BonusManager* Bonuses() const;
    void BuzzForUpgrade(const Data::BuildingInfo* building, int upgradeType);
    BuildingObject* ObjectOf(const Data::BuildingInfo* info) const;
    void Clear();

    Engine::Ref<WorldController> worldController;
    // Owned buildings in purchase order; the map holds their rows by catalogue name.
    std::vector<std::unique_ptr<Building>> live;
    std::vector<std::pair<std::string, BuildingRow>> buildings;
    std::map<const Building*, float> buildingsLoading;
    std::vector<std::pair<std::shared_ptr<Data::BuildingInfo>, Engine::Ref<BuildingObject>>> buildingObjects;
    std::vector<Department*> departments;
    std::vector<Cash*> cashes;
    Game::Parking* parking = nullptr;
    Engine::Ref<BuildingObject> onSale;
    struct UpgradeBuzz {
        const Data::BuildingInfo* building = nullptr;
        int upgradeType = -1;
        double at = 0;  // the loop's real seconds
    };
    UpgradeBuzz lastUpgradeBuzz;
};

}  // namespace Game
