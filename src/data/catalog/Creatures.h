#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/catalog/Price.h"
#include "data/catalog/BuildingInfo.h"
#include "data/remote/SimpleTSVRemoteData.h"

namespace Data {

// A bonus attached to a creature: the bonus table's parameter type (0 coin income, 1 heart income, ...)
// and its value. The data layer keeps the number; the bonus table gives it meaning.
struct CreatureParam {
    static constexpr int IncomeCoins = 0;
    static constexpr int IncomeHearts = 1;
    int Type = IncomeCoins;
    float Value = 0.f;
};

class CreatureInfo {
public:
    std::string Name;  // its own field, not the asset name
    std::string Icon;
    Price BaseIPS;
    MoneyType Cost = MoneyType::Coins;
    ValueTypeEnum TableValueType = ValueTypeEnum::Unknown;
    std::string BalanceTable;
    std::string BalanceTableKey;
    int Group = 0;
    std::vector<CreatureParam> Buffs;

    static std::shared_ptr<CreatureInfo> FromJson(const nlohmann::json& asset);
};

// The creature table; asset: the table fields plus "creatures": [ {creature asset}, ... ].
class CreaturesInfos : public SimpleTSVRemoteData {
public:
    using SimpleTSVRemoteData::OnData;
    std::vector<std::shared_ptr<CreatureInfo>> creatures;
    void OnData(const TSVTable& table) override;

protected:
    void ReadAsset(const nlohmann::json& asset) override;
};

// Creatures by name. Stored rows may name them; no screen offers them.
class Creatures {
public:
    static constexpr const char* AssetPath = "Data/World/CreaturesInfos";

    Creatures() = default;
    explicit Creatures(std::shared_ptr<CreaturesInfos> table) : creatures(std::move(table)) {}
    static Creatures& Instance();
    static void SetInstance(std::shared_ptr<Creatures> catalogue);

    void Init();
    // True when the table is missing or empty, otherwise the table's readiness.
    bool IsReady() const;
    std::shared_ptr<CreatureInfo> Get(const std::string& name);
    std::shared_ptr<CreatureInfo> operator[](const std::string& name) { return Get(name); }
    std::vector<std::shared_ptr<CreatureInfo>> GetAll();

    std::shared_ptr<CreaturesInfos> creatures;

private:
    std::map<std::string, std::shared_ptr<CreatureInfo>> creaturesDictionary;
    bool initialized = false;
};

}  // namespace Data
