/*
 * Reads creatures from JSON, updates them from a table and looks them up by name. FromJson makes
 * each creature with its name and starting values, OnData then overwrites all but name and icon
 * for creatures already in the list, and Creatures maps names to those same shared objects. Unlike
 * in the building table, a row here needs every column it reads to be present, except the buffs.
 */
#include "data/catalog/Creatures.h"

#include <map>

#include "data/catalog/Buildings.h"
#include "data/catalog/World.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "data/remote/ShippedInstance.h"

namespace Data {

using Engine::Strings::IsBlank;
using Engine::Strings::ToLower;

namespace {
std::string Text(const nlohmann::json& asset, const char* key) {
    return asset.contains(key) && asset[key].is_string() ? asset[key].get<std::string>() : std::string();
}
}  // namespace

// Missing or mistyped text fields read as empty strings, and a Group that is no whole number keeps
// its default 0. Buffs are not read from the asset; they come from the table.
std::shared_ptr<CreatureInfo> CreatureInfo::FromJson(const nlohmann::json& asset) {
    if (!asset.is_object()) return nullptr;
    auto c = std::make_shared<CreatureInfo>();
    c->Name = Text(asset, "Name");
    c->Icon = Text(asset, "Icon");
    if (asset.contains("BaseIPS")) c->BaseIPS = PriceFromJson(asset["BaseIPS"]);
    c->Cost = BuildingsInfos::ConvertToCurrency(Text(asset, "Cost"));
    c->TableValueType = BuildingsInfos::ConvertToValueType(Text(asset, "TableValueType"));
    c->BalanceTable = Text(asset, "BalanceTable");
    c->BalanceTableKey = Text(asset, "BalanceTableKey");
    if (asset.contains("Group") && asset["Group"].is_number_integer()) c->Group = asset["Group"].get<int>();
    return c;
}

void CreaturesInfos::ReadAsset(const nlohmann::json& asset) {
    SimpleTSVRemoteData::ReadAsset(asset);
    if (!asset.contains("creatures") || !asset["creatures"].is_array()) return;
    creatures.clear();
    for (const auto& entry : asset["creatures"])
        if (auto c = CreatureInfo::FromJson(entry)) creatures.push_back(c);
}

void CreaturesInfos::OnData(const TSVTable& table) {
    if (table.empty()) {
        LogWarning("CreaturesInfos table is empty");
        return;
    }
    std::map<std::string, std::size_t> columns;
    for (std::size_t c = 0; c < table[0].size(); ++c) {
        if (IsBlank(table[0][c])) continue;
        std::string key = ToLower(table[0][c]);
        if (!columns.emplace(key, c).second) Log("CreaturesInfos duplicate keys " + key);
    }
    // Thrown outside the per-row catch, so the whole table is turned down before any creature
    // changes.
    if (!columns.count("name")) throw TableParseError{"CreaturesInfos table has no name column"};
    auto cell = [&](std::size_t r, const char* name) -> const std::string* {
        auto it = columns.find(name);
        return it == columns.end() ? nullptr : &Cell(table, r, it->second);
    };

    for (std::size_t r = 1; r < table.size(); ++r) {
        const std::size_t nameColumn = columns["name"];
        if (nameColumn >= table[r].size() || IsBlank(table[r][nameColumn])) continue;
        std::shared_ptr<CreatureInfo> creature;
        for (const auto& c : creatures)
            if (c && Engine::Strings::EqualsIgnoreCase(c->Name, table[r][nameColumn])) {
                creature = c;
                break;
            }
        if (!creature) continue;
        try {
            // Work goes on in a copy, which replaces the creature only once the row has been read
            // to the end; a throw leaves the old values whole. The copy also carries over Name and
            // Icon, which the row does not set.
            CreatureInfo next = *creature;
            // A column absent from the heading line refuses the row, and so does a line too short
            // to reach it.
            auto need = [&](const char* name) -> const std::string& {
                auto* v = cell(r, name);
                if (!v) throw TableParseError{std::string("missing column ") + name};
                return *v;
            };
            next.Cost = BuildingsInfos::ConvertToCurrency(need("costcurrency"));
            double ips = TryGetDouble(need("ipsvalue"));
            // TryGetDouble gives -1 for unreadable text, so this catches both that and a real
            // negative.
            if (ips < 0) throw TableParseError{"bad ipsvalue"};
            next.BaseIPS = Price(BuildingsInfos::ConvertToCurrency(need("ipscurrency")), ips);
            next.TableValueType = BuildingsInfos::ConvertToValueType(need("tablevaluetype"));
            next.BalanceTable = need("tablename");
            next.BalanceTableKey = need("tablekey");
            next.Group = TryGetInt(need("group"));
            next.Buffs.clear();
            // A buff takes two neighbouring cells: with "buff1" in column 9 the type is in 9 and
            // the value in 10, whatever heading stands above the value. A missing heading, a short
            // line or a blank half skips that buff without refusing the row.
            for (const char* buff : {"buff1", "buff2", "buff3"}) {
                auto it = columns.find(buff);
                if (it == columns.end()) continue;
                const TSVRow& line = table[r];
                if (it->second + 1 >= line.size()) continue;
                const std::string& type = line[it->second];
                const std::string& value = line[it->second + 1];
                if (IsBlank(type) || IsBlank(value)) continue;
                std::string t = ToLower(type);
                CreatureParam p;
                p.Type = (t == "heart" || t == "hearts" || t == "incomeheart" || t == "incomehearts")
                             ? CreatureParam::IncomeHearts
                             : CreatureParam::IncomeCoins;
                p.Value = static_cast<float>(TryGetDouble(value));
                next.Buffs.push_back(p);
            }
            *creature = std::move(next);
        } catch (const TableParseError&) {
            LogWarning("Error on read " + creature->Name);
        }
    }
}

Creatures& Creatures::Instance() {
    return ShippedInstance<Creatures>::Get([] {
        return std::make_shared<Creatures>(
            LoadShippedTable<CreaturesInfos>(AssetPath, "Data.World.Creatures cannot be instanced."));
    });
}

void Creatures::SetInstance(std::shared_ptr<Creatures> catalogue) {
    ShippedInstance<Creatures>::Set(std::move(catalogue));
}

// The flag is set even with no creatures, so creatures added later stay out of Get until Init runs
// again. Of two creatures with one name the map keeps the first.
void Creatures::Init() {
    creaturesDictionary.clear();
    if (creatures && !creatures->creatures.empty()) {
        creatures->Init();
        for (const auto& c : creatures->creatures)
            if (c) creaturesDictionary.emplace(c->Name, c);
    }
    initialized = true;
}

bool Creatures::IsReady() const {
    if (!creatures || creatures->creatures.empty()) return true;
    return creatures->IsReady();
}

std::shared_ptr<CreatureInfo> Creatures::Get(const std::string& name) {
    if (!initialized) Init();
    auto it = creaturesDictionary.find(name);
    return it == creaturesDictionary.end() ? nullptr : it->second;
}

// Walks the table's list, not the map, so creatures sharing a name all appear here.
std::vector<std::shared_ptr<CreatureInfo>> Creatures::GetAll() {
    if (!initialized) Init();
    // table order
    std::vector<std::shared_ptr<CreatureInfo>> all;
    if (creatures)
        for (const auto& c : creatures->creatures)
            if (c) all.push_back(c);
    return all;
}

}  // namespace Data
