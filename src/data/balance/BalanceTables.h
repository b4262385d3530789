#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/balance/BalanceTable.h"
#include "engine/resources/Singleton.h"

namespace Data::BalanceTables {

// The registry of balance tables, one data asset at content/Data/BalanceTables/BalanceTables.json:
//   { "tablesUrl": "<resource folder of further table assets>", "tables": ["<asset path>", ...] }
// Every table asset is a JSON table asset (see RemoteData) whose "type" names its layout.
class BalanceTables : public Engine::SingletonAsset<BalanceTables> {
public:
    static std::string AssetPath() { return "Data/BalanceTables/BalanceTables"; }

    std::string tablesUrl;
    std::vector<std::shared_ptr<BalanceTable>> tables;
    std::map<std::string, std::shared_ptr<BalanceTable>> loadedTables;

    // Instance(): the registry asset, loaded on first use; a missing asset logs an error and gives an
    // empty registry. Unload() forgets it (tests, content reloads).
    // Table by name through the registry instance.
    static BalanceTable* Find(const std::string& tableName) { return Instance()[tableName]; }

    // Reads the registry's fields and loads the tables it lists.
    void Load(const nlohmann::json& asset);
    // Collects the listed tables and those of tablesUrl, then initialises every one.
    void Init();
    bool IsReady() const;
    // The table, or null. Collects first when nothing is collected yet.
    BalanceTable* operator[](const std::string& tableName);

    // A table asset by path, of the layout its "type" names; null for anything else.
    static std::shared_ptr<BalanceTable> LoadTable(const std::string& path);
    static std::shared_ptr<BalanceTable> LoadTable(const std::string& name, const nlohmann::json& asset);
};

}  // namespace Data::BalanceTables
