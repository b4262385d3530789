/*
 * Collects the balance tables from the registry's own list and from a resource folder, and hands
 * them out by name. Load only creates the listed tables; Init gathers both sources in loadedTables
 * and initialises them, and the first lookup runs it if nothing has been collected.
 */
#include "data/balance/BalanceTables.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace Data::BalanceTables {

namespace {
std::string NameOf(const std::string& path) {
    // The last path segment is the table's name: "a/b/Costs" gives "Costs", and a path without a
    // slash is used whole.
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::shared_ptr<BalanceTable> BalanceTables::LoadTable(const std::string& name, const nlohmann::json& asset) {
    if (!asset.is_object()) return nullptr;
    auto type = asset.find("type");
    if (type == asset.end() || !type->is_string()) return nullptr;
    // An unknown type gives null, which callers treat as "not a balance table".
    std::shared_ptr<BalanceTable> table = BalanceTable::Create(type->get<std::string>());
    if (!table) return nullptr;
    table->Load(name, asset);
    return table;
}

std::shared_ptr<BalanceTable> BalanceTables::LoadTable(const std::string& path) {
    auto asset = Engine::Resources::LoadJson(path);
    if (!asset) return nullptr;
    return LoadTable(NameOf(path), *asset);
}

void BalanceTables::Load(const nlohmann::json& asset) {
    if (!asset.is_object()) {
        Engine::Debug::LogError("BalanceTables: the registry asset must be a JSON object");
        return;
    }
    if (auto it = asset.find("tablesUrl"); it != asset.end() && it->is_string())
        tablesUrl = it->get<std::string>();
    if (auto it = asset.find("tables"); it != asset.end() && it->is_array()) {
        for (auto& entry : *it) {
            if (!entry.is_string()) continue;
            auto path = entry.get<std::string>();
            if (auto table = LoadTable(path))
                tables.push_back(std::move(table));
            else
                Engine::Debug::LogError(fmt::format("BalanceTables: {} is not a balance table", path));
        }
    }
}

void BalanceTables::Init() {
    // Listed tables go in first, so they win over a folder table of the same name; among listed
    // ones the first wins.
    for (auto& table : tables)
        if (table && !loadedTables.contains(table->name)) loadedTables.emplace(table->name, table);
    if (!tablesUrl.empty()) {
        for (auto& [path, asset] : Engine::Resources::LoadAllJson(tablesUrl)) {
            std::string name = NameOf(path);
            // Checked before LoadTable, so an asset that would be dropped is never built.
            if (loadedTables.contains(name)) continue;
            if (auto table = LoadTable(name, asset)) loadedTables.emplace(name, std::move(table));
        }
    }
    for (auto& [name, table] : loadedTables) table->Init();
}

bool BalanceTables::IsReady() const {
    // Without this an empty registry would count as ready, since the loop below would find nothing
    // to object to.
    if (loadedTables.empty()) return false;
    for (auto& [name, table] : loadedTables)
        if (!table->IsReady()) return false;
    return true;
}

BalanceTable* BalanceTables::operator[](const std::string& tableName) {
    if (loadedTables.empty()) Init();
    auto it = loadedTables.find(tableName);
    // The registry keeps ownership; the pointer is good only while loadedTables holds the table.
    return it == loadedTables.end() ? nullptr : it->second.get();
}

}  // namespace Data::BalanceTables
