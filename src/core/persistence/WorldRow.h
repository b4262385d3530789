#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/catalog/Price.h"

namespace Data {

class BuildingInfo;
class Requirement;
class World;

// One owned building of a world: its catalogue name and a level per catalogue upgrade.
class BuildingState {
public:
    BuildingState() = default;
    BuildingState(std::string name, std::size_t upgradesCount)
        : Name(std::move(name)), Upgrades(std::vector<int>(upgradesCount, 0)) {}
    BuildingState(std::string name, std::vector<int> upgrades)
        : Name(std::move(name)), Upgrades(std::move(upgrades)) {}

    std::string Name;
    std::optional<std::vector<int>> Upgrades;

    // The catalogue building named Name, cached once found; null when the catalogue lacks it.
    std::shared_ptr<Data::BuildingInfo> BuildingInfo() const;
    Price Income() const { return GetIncome(Levels()); }
    float Interval() const { return GetInterval(Levels()); }
    bool IsAutoGenerating() const { return GetAutoGenerate(Levels()); }
    // Income per second.
    Price IPS() const { return Income() / Interval(); }

    Price GetIncome(const std::vector<int>* levels) const;
    float GetInterval(const std::vector<int>* levels) const;
    bool GetAutoGenerate(const std::vector<int>* levels) const;

private:
    const std::vector<int>* Levels() const { return Upgrades ? &*Upgrades : nullptr; }
    mutable std::shared_ptr<Data::BuildingInfo> buildingInfo;
};

struct CreatureState {
    std::string Name;
    int Count = 0;
};

// The progress of one world: owned buildings with their levels, and the last money collection.
class WorldRow {
public:
    WorldRow() = default;
    // LastMoneyGain = now on the synchronised clock.
    explicit WorldRow(std::string worldName);

    std::string WorldName;
    double LastMoneyGain = 0;
    std::optional<std::vector<BuildingState>> Buildings;
    std::optional<std::vector<CreatureState>> Creatures;

    std::shared_ptr<Data::World> World() const;
    BuildingState* GetBuildingState(const Data::BuildingInfo* buildingInfo);
    const BuildingState* GetBuildingState(const Data::BuildingInfo* buildingInfo) const;
    void BuyBuilding(const Data::BuildingInfo* buildingInfo);
    void BuyUpgrade(const Data::BuildingInfo* buildingInfo, int upgradeType);
    void SetValues(const WorldRow& row);

    template <class J>
    J ToJson() const;
    // Throws nlohmann::json::exception on members of another kind.
    static WorldRow FromJson(const nlohmann::json& j);
};

// Building names match ignoring case, as the culture-invariant comparison does.
bool SameBuildingName(const std::string& a, const std::string& b);

// Whether the buildings of the row meet the requirement; without a row only an unknown requirement is met.
bool RequirementMet(const Requirement& requirement, const WorldRow* row);
// True for a building without a requirement, otherwise whether the row meets it.
bool BuildingAvailable(const BuildingInfo& building, const WorldRow* row);

}  // namespace Data
