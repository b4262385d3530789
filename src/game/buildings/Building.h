#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/catalog/Price.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/world/WorldContracts.h"

namespace Data {
class BuildingInfo;
class BuildingState;
class WalletInfo;
}  // namespace Data

namespace Game {

class BonusManager;
class BuildingObject;

// What an upgrade button shows.
struct UpgradeDescription {
    std::string Title;
    double Value = 0;
    std::string ValueIcon;  // icon name, empty for none
    std::optional<std::string> ValueString;
    std::string Description;
};

// A live building: one saved state, its catalogue entry, the world's bonus table and its scene object.
class Building : public IFlowBuilding {
public:
    Building() = default;
    Building(const Building&) = delete;
    Building& operator=(const Building&) = delete;
    ~Building() override;

    virtual int Stage() const { return stage; }
    virtual float Interval() const { return interval; }
    virtual float WorkInterval() const { return Interval(); }
    Data::Price Income() const override;
    Data::Price IPS() const override;
    virtual void Init(Data::BuildingState* buildingState, Game::BonusManager* bonusManager,
                      BuildingObject* buildingObject);
    virtual void Refresh();
    // Points at the same building's state after the world row moved its states.
    void Rebind(Data::BuildingState* state) { buildingState = state; }
    virtual std::optional<UpgradeDescription> GetUpgradeDescription(int upgradeIndex) const;
    virtual void ShowUpgradeShop();

    float CarringCapacity() const override { return carringCapacity; }
    void SetIncome(const Data::Price& value) { income = value; }
    float Loading = 1;

    std::string Name() const;
    std::optional<Engine::Vector3> Enter() const;
    Data::BuildingState* State() const { return buildingState; }
    std::shared_ptr<Data::BuildingInfo> Info() const;
    Game::BonusManager* Bonuses() const { return bonusManager; }
    BuildingObject* Object() const;
    // The levels of the state, sized to the catalogue's upgrades (missing ones 0).
    std::vector<int> Levels() const;
    // The level of upgrade `index`, 0 when not stored.
    int Level(std::size_t index) const;

protected:
    // Index checks and the raised levels of a description; none when the index is outside the upgrades.
    std::optional<std::vector<int>> NextLevels(int upgradeIndex) const;
    // An upgrade's translated title and description ("{name}_upgrade_{index}" and "…_descr").
    static UpgradeDescription UpgradeTexts(const Data::BuildingInfo& info, int upgradeIndex);
    // The income line of an upgrade: the currency's icon and the signed change when there is one.
    // Returns the change.
    static double SetIncomeChange(UpgradeDescription& d, const Data::Price& now, const Data::Price& next);
    static Data::WalletInfo* Wallet();

    Data::BuildingState* buildingState = nullptr;
    Game::BonusManager* bonusManager = nullptr;
    Engine::Ref<BuildingObject> buildingObject;
    Data::Price income;
    int stage = 0;
    float interval = 1;
    float carringCapacity = 0;
};

// An owned building: the live building, its saved state and its scene object.
struct BuildingRow {
    Game::Building* Building = nullptr;
    Data::BuildingState* State = nullptr;
    Engine::Ref<BuildingObject> Object;
    void SetState(Data::BuildingState* state) { State = state; }
};

// The icon of a currency and of time as the upgrade lines show them.
std::string CurrencyIcon(Data::MoneyType type);
inline constexpr const char* TimeIcon = "Time";
// "+" before a positive change; a negative one carries its own sign.
std::string Signed(double delta, const std::string& text);

}  // namespace Game
