#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/catalog/Price.h"
#include "data/catalog/Requirement.h"

namespace Data {

enum class ValueTypeEnum { Unknown = 0, Value = 1, Coef = 2 };
enum class ValueTargetEnum { Unknown = 0, Income = 1, Time = 2 };

// One upgrade of a building: a balance curve and what its value changes.
struct UpgradesInfo {
    std::string Icon;
    MoneyType Currency = MoneyType::Coins;
    std::string BalanceTable;
    std::string BalanceTableKey;
    ValueTargetEnum ValueTarget = ValueTargetEnum::Unknown;
    ValueTypeEnum ValueType = ValueTypeEnum::Unknown;
    int UnlockAutoGeneration = 0;  // level from which the building earns on its own; <= 0: never
    int StageIterator = 0;         // levels per visual stage; 0: no stages
};

// A building of the catalogue (parking, department, cash desk). The profile stores only its name and
// upgrade levels; everything else is computed here from those levels.
class BuildingInfo {
public:
    BuildingInfo() = default;
    explicit BuildingInfo(std::string name) : name(std::move(name)) {}
    virtual ~BuildingInfo() = default;

    // The asset's name, the key everywhere.
    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    std::string Icon;
    Price Cost;
    Price BaseIncome;
    float BaseIncomeInterval = 1.f;
    std::vector<UpgradesInfo> Upgrades;
    bool BaseAutoGenerate = false;
    std::optional<Data::Requirement> Requirement;

    // `levels` may be absent (nullptr): then the base values apply.
    virtual Price GetIncome(const std::vector<int>* levels) const;
    virtual float GetInterval(const std::vector<int>* levels) const;
    virtual double CalcUpgrades(const std::vector<int>* levels, double baseValue,
                                ValueTargetEnum valueTarget) const;
    virtual bool GetAutoGenerate(const std::vector<int>* levels) const;
    virtual int GetStage(const std::vector<int>* levels) const;

    Price GetIncome(const std::vector<int>& levels) const { return GetIncome(&levels); }
    float GetInterval(const std::vector<int>& levels) const { return GetInterval(&levels); }
    bool GetAutoGenerate(const std::vector<int>& levels) const { return GetAutoGenerate(&levels); }
    int GetStage(const std::vector<int>& levels) const { return GetStage(&levels); }

private:
    std::string name;
};

// A product as authored in a set: the product level from which it is sold, and its icon.
struct ProductShort {
    int RequiredLevel = 0;
    std::string Icon;
};

// A product made from a set entry; Name and Description are translation keys.
struct Product {
    std::string Name;
    std::string Description;
    int RequiredLevel = 0;
    std::string Icon;
};

// The products of a department; the asset name is part of the product names ("{set}_{index}").
class ProductsSet {
public:
    ProductsSet() = default;
    explicit ProductsSet(std::string name) : name(std::move(name)) {}

    const std::string& Name() const { return name; }
    std::vector<ProductShort> set;

    // `set` ordered by RequiredLevel, equal levels in authored order; built on first use.
    const std::vector<ProductShort>& Set() const;
    // The last product whose successor requires more than `level`.
    Product Get(int level) const;
    // The product of a sorted entry; below 1 gives entry 0, past the end the last entry.
    Product GetByIndex(int indexInSet) const;

    // Reads {"set":[{"RequiredLevel":0,"Icon":"..."}, ...]}.
    static std::shared_ptr<ProductsSet> FromJson(const std::string& name, const nlohmann::json& asset);

private:
    Product Make(std::size_t index) const;
    std::string name;
    mutable std::vector<ProductShort> sortedSet;
    mutable bool sorted = false;
};

// A department: a building with a product set and a worker icon.
class DepartmentInfo : public BuildingInfo {
public:
    using BuildingInfo::BuildingInfo;
    std::shared_ptr<Data::ProductsSet> ProductsSet;
    std::string WorkerIcon;
};

}  // namespace Data
