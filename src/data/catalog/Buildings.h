#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/catalog/BuildingInfo.h"
#include "data/remote/SimpleTSVRemoteData.h"

namespace Data {

// The building table: its rows overwrite the numbers of the building assets it lists.
//
// Asset (content/Data/World/BuildingsInfos.json): the table fields of RemoteData plus
//   "buildings": [ "Data/World/Buildings/parking", ... ]   building assets, in catalogue order
// A building asset: {"kind": "department" | "building", "Icon", "ProductsSet": "<asset path>",
//   "WorkerIcon", "UpgradeIcons": ["...", ...]}; its numbers come from the table's rows. Without "kind" the
//   name decides (KindOfBuilding).
class BuildingsInfos : public SimpleTSVRemoteData {
public:
    using SimpleTSVRemoteData::OnData;

    // The building assets the table may update, in catalogue order.
    std::vector<std::shared_ptr<BuildingInfo>> buildings;
    const std::vector<std::shared_ptr<BuildingInfo>>& Buildings() const { return buildings; }

    void OnData(const TSVTable& table) override;

    static MoneyType ConvertToCurrency(const std::string& text);
    static ValueTypeEnum ConvertToValueType(const std::string& text);
    static ValueTargetEnum ConvertToValueTarget(const std::string& text);

    // Reads a building asset; nullptr (error logged) when it is unusable.
    static std::shared_ptr<BuildingInfo> LoadBuilding(const std::string& path);
    static std::shared_ptr<BuildingInfo> BuildingFromJson(const std::string& name,
                                                          const nlohmann::json& asset);

protected:
    void ReadAsset(const nlohmann::json& asset) override;
};

// The building catalogue: buildings by name.
class Buildings {
public:
    static constexpr const char* AssetPath = "Data/World/BuildingsInfos";

    Buildings() = default;
    explicit Buildings(std::shared_ptr<BuildingsInfos> table) : buildingsInfos(std::move(table)) {}

    // The shipped catalogue, loaded on first use from AssetPath.
    static Buildings& Instance();
    // Replaces the catalogue (a test or a tool with its own table); nullptr goes back to the shipped one.
    static void SetInstance(std::shared_ptr<Buildings> catalogue);

    void Init();
    bool IsReady() const;
    // Exact-name lookup; nullptr when absent. Runs Init first if needed.
    std::shared_ptr<BuildingInfo> Get(const std::string& key);
    std::shared_ptr<BuildingInfo> operator[](const std::string& key) { return Get(key); }
    // The table's building array (catalogue order).
    const std::vector<std::shared_ptr<BuildingInfo>>& AllBuildings();

    std::shared_ptr<BuildingsInfos> buildingsInfos;

private:
    std::map<std::string, std::shared_ptr<BuildingInfo>> buildingsDictionary;
    bool initialized = false;
};

}  // namespace Data
