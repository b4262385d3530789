/*
 * Loads building assets from JSON, overwrites their numbers from a table and serves the result by
 * name. ReadAsset has to fill the building list first, because OnData only updates buildings
 * already in that list and skips rows that name others. Buildings::Init indexes the same shared
 * objects, so a table applied later shows through pointers already handed out. Table rows match
 * names without regard to case, while Get wants the exact name.
 */
#include "data/catalog/Buildings.h"

#include <array>
#include <map>

#include "data/catalog/BuildingKind.h"
#include "data/catalog/CatalogText.h"
#include "data/catalog/MoneyTypeNames.h"
#include "engine/core/Const.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/resources/Resources.h"
#include "data/remote/ShippedInstance.h"

namespace Data {

using Engine::Strings::IsBlank;
using Engine::Strings::ToLower;

namespace {

constexpr std::array<const char*, 3> UpgradeGroups = {"firstupgrades", "secondupgrades", "thirdupgrades"};
// Order matters: OnData reads cells[0] to cells[6] by these positions, so a name inserted in the
// middle would shift every index after it.
constexpr std::array<const char*, 7> UpgradeColumns = {
    "tablename", "tablekey", "currency", "valuetype", "valuetarget", "stageiterator", "autogenerate"};

struct Header {
    std::map<std::string, std::size_t> columns;
    // Per upgrade group present in the header: sub-column name -> column.
    std::vector<std::pair<std::size_t, std::map<std::string, std::size_t>>> groups;
};

// The cell of a named column: none when the header lacks the column; throws when the line is short.
const std::string* NamedCell(const TSVTable& table, std::size_t row,
                             const std::map<std::string, std::size_t>& columns, const char* name) {
    auto it = columns.find(name);
    if (it == columns.end()) return nullptr;
    return &SimpleTSVRemoteData::Cell(table, row, it->second);
}

bool Present(const std::string* cell) {
    return cell && !IsBlank(*cell);
}

}  // namespace

MoneyType BuildingsInfos::ConvertToCurrency(const std::string& text) {
    // The tables also write the singular "heart".
    if (ToLower(text) == "heart") return MoneyType::Hearts;
    // A name that is no known money type counts as coins, so a misspelt currency does not get its
    // line refused.
    return MoneyTypeFromName(text).value_or(MoneyType::Coins);
}

ValueTypeEnum BuildingsInfos::ConvertToValueType(const std::string& text) {
    std::string t = ToLower(text);
    if (t == "coef" || t == "coefs") return ValueTypeEnum::Coef;
    if (t == "value" || t == "values") return ValueTypeEnum::Value;
    return ValueTypeEnum::Unknown;
}

ValueTargetEnum BuildingsInfos::ConvertToValueTarget(const std::string& text) {
    return ToLower(text) == "time" ? ValueTargetEnum::Time : ValueTargetEnum::Income;
}

// Rewrites the listed buildings row by row. A bad row is logged and dropped on its own, but a
// table without a name column throws TableParseError to the caller before any building changes.
void BuildingsInfos::OnData(const TSVTable& table) {
    if (table.empty()) {
        LogWarning("BuildingsInfo table is empty");
        return;
    }
    Header header;
    const TSVRow& top = table[0];
    for (std::size_t c = 0; c < top.size(); ++c) {
        if (IsBlank(top[c])) continue;
        std::string key = ToLower(top[c]);
        // The first of two equal headings keeps its column; the later one is ignored.
        if (header.columns.count(key)) {
            Log("BuildingsInfos duplicate keys " + key);
            continue;
        }
        header.columns[key] = c;
    }
    if (!header.columns.count("name")) throw TableParseError{"BuildingsInfos table has no name column"};

    for (std::size_t g = 0; g < UpgradeGroups.size(); ++g) {
        auto it = header.columns.find(UpgradeGroups[g]);
        if (it == header.columns.end()) continue;
        std::map<std::string, std::size_t> sub;
        if (table.size() > 1) {
            const TSVRow& second = table[1];
            // A group owns its own column and those to the right, until the top line has another
            // heading or the second line has a blank. With "firstupgrades" in column 8 and
            // "secondupgrades" in 11, the first group covers columns 8 to 10 if the second line
            // fills them.
            for (std::size_t c = it->second; c < second.size(); ++c) {
                if (c > it->second && c < top.size() && !IsBlank(top[c])) break;
                if (IsBlank(second[c])) break;
                sub.emplace(ToLower(second[c]), c);
            }
        }
        header.groups.emplace_back(g, std::move(sub));
    }

    // Starts right under the top line, so the second heading line passes through here too; it
    // drops out when its name cell is blank or names no listed building.
    for (std::size_t r = 1; r < table.size(); ++r) {
        const TSVRow& line = table[r];
        const std::size_t nameColumn = header.columns["name"];
        if (nameColumn >= line.size() || IsBlank(line[nameColumn])) continue;
        const std::string& cellName = line[nameColumn];
        std::shared_ptr<BuildingInfo> building;
        for (const auto& b : buildings)
            if (b && Engine::Strings::EqualsIgnoreCase(b->Name(), cellName)) {
                building = b;
                break;
            }
        if (!building) continue;

        try {
            // Everything is read into locals and assigned only after the last cell, so a throw
            // halfway leaves the building as it was. These starting values also replace older
            // ones: a blank income interval sets 1 and does not keep the previous interval.
            Price cost, income;
            float interval = 1.f;
            bool autoGenerate = false;
            std::optional<Data::Requirement> requirement;
            // A number that does not read would become -1: a negative price pays the buyer, a zero or
            // negative interval breaks every capacity. Such a line is refused like a short one.
            auto number = [&](const std::string& cell, bool positive) {
                double v = TryGetDouble(cell);
                if (v < 0 || (positive && v <= Engine::Const::Tiny))
                    throw TableParseError{"bad number " + cell};
                return v;
            };
            auto* costCurrency = NamedCell(table, r, header.columns, "costcurrency");
            auto* costValue = NamedCell(table, r, header.columns, "costvalue");
            // A price needs both halves; with just one of them filled the default Price stays and
            // the number is not even checked.
            if (Present(costCurrency) && Present(costValue))
                cost = Price(ConvertToCurrency(*costCurrency), number(*costValue, false));
            auto* incomeCurrency = NamedCell(table, r, header.columns, "incomecurrency");
            auto* incomeValue = NamedCell(table, r, header.columns, "incomevalue");
            if (Present(incomeCurrency) && Present(incomeValue))
                income = Price(ConvertToCurrency(*incomeCurrency), number(*incomeValue, false));
            if (auto* cell = NamedCell(table, r, header.columns, "incomeinterval"); Present(cell))
                interval = static_cast<float>(number(*cell, true));
            if (auto* cell = NamedCell(table, r, header.columns, "autogenerate"); Present(cell)) {
                std::string t = ToLower(*cell);
                // Other filled text means false, "1" and "yes" included.
                autoGenerate = t == "true" || t == "истина";
            }
            if (auto* cell = NamedCell(table, r, header.columns, "requirement"); Present(cell))
                requirement = Data::Requirement(*cell);

            std::vector<UpgradesInfo> upgrades;
            for (const auto& [groupIndex, sub] : header.groups) {
                // An entry stays null where the second heading line lacks the column, so a group
                // may leave columns out; a line too short for a named column still refuses the
                // whole row.
                std::array<const std::string*, UpgradeColumns.size()> cells{};
                bool any = false;
                for (std::size_t k = 0; k < UpgradeColumns.size(); ++k) {
                    cells[k] = NamedCell(table, r, sub, UpgradeColumns[k]);
                    any = any || Present(cells[k]);
                }
                // A group with nothing filled adds no upgrade: a row that fills only the first and
                // third groups gets a list of two.
                if (!any) continue;
                UpgradesInfo u;
                if (Present(cells[0])) u.BalanceTable = *cells[0];
                if (Present(cells[1])) u.BalanceTableKey = *cells[1];
                if (Present(cells[2])) u.Currency = ConvertToCurrency(*cells[2]);
                if (Present(cells[3])) u.ValueType = ConvertToValueType(*cells[3]);
                if (Present(cells[4])) u.ValueTarget = ConvertToValueTarget(*cells[4]);
                if (Present(cells[5])) u.StageIterator = std::max(0, TryGetInt(*cells[5]));
                if (Present(cells[6])) u.UnlockAutoGeneration = TryGetInt(*cells[6]);
                // The table carries no icons, so this one is copied from the current list, which
                // the assignment below replaces.
                if (groupIndex < building->Upgrades.size()) u.Icon = building->Upgrades[groupIndex].Icon;
                upgrades.push_back(std::move(u));
            }

            building->Cost = cost;
            building->BaseIncome = income;
            building->BaseIncomeInterval = interval;
            building->BaseAutoGenerate = autoGenerate;
            building->Upgrades = std::move(upgrades);
            building->Requirement = requirement;
        } catch (const TableParseError&) {
            LogWarning("Error on read " + building->Name());
        }
    }
}

std::shared_ptr<BuildingInfo> BuildingsInfos::BuildingFromJson(const std::string& name,
                                                               const nlohmann::json& asset) {
    if (!asset.is_object()) return nullptr;
    auto text = [&](const char* key) {
        return asset.contains(key) && asset[key].is_string() ? asset[key].get<std::string>() : std::string();
    };
    std::string kind = ToLower(text("kind"));
    // An explicit kind wins over the name, and any word but "department" yields a plain
    // BuildingInfo. Without one, "cashier_2" and "parking" both become "building".
    if (kind.empty()) kind = KindOfBuilding(name) == BuildingKind::Department ? "department" : "building";
    std::shared_ptr<BuildingInfo> building;
    if (kind == "department") {
        auto department = std::make_shared<DepartmentInfo>(name);
        department->WorkerIcon = text("WorkerIcon");
        std::string setPath = text("ProductsSet");
        if (!setPath.empty()) {
            if (auto json = Engine::Resources::LoadJson(setPath))
                department->ProductsSet = ProductsSet::FromJson(CatalogText::AssetNameOf(setPath), *json);
        }
        // One check covers a missing path, a file that did not load and a set that could not be
        // built. The department is still returned, so its ProductsSet can be null.
        if (!department->ProductsSet) Engine::Debug::LogError("Department " + name + " has no products set");
        building = department;
    } else {
        building = std::make_shared<BuildingInfo>(name);
    }
    building->Icon = text("Icon");
    if (asset.contains("UpgradeIcons") && asset["UpgradeIcons"].is_array()) {
        for (const auto& icon : asset["UpgradeIcons"]) {
            // An entry that is no string still takes a slot, so later icons keep their position:
            // ["a", 5, "c"] gives three upgrades.
            UpgradesInfo u;
            if (icon.is_string()) u.Icon = icon.get<std::string>();
            building->Upgrades.push_back(u);
        }
    }
    return building;
}

std::shared_ptr<BuildingInfo> BuildingsInfos::LoadBuilding(const std::string& path) {
    auto json = Engine::Resources::LoadJson(path);
    if (!json) return nullptr;
    auto building = BuildingFromJson(CatalogText::AssetNameOf(path), *json);
    if (!building) Engine::Debug::LogError("Building asset " + path + " is not an object");
    return building;
}

void BuildingsInfos::ReadAsset(const nlohmann::json& asset) {
    SimpleTSVRemoteData::ReadAsset(asset);
    // An asset without the array leaves the current list alone; with it the list is rebuilt,
    // without the entries that fail to load.
    if (!asset.contains("buildings") || !asset["buildings"].is_array()) return;
    buildings.clear();
    for (const auto& entry : asset["buildings"]) {
        if (!entry.is_string()) continue;
        if (auto b = LoadBuilding(entry.get<std::string>())) buildings.push_back(b);
    }
}

Buildings& Buildings::Instance() {
    return ShippedInstance<Buildings>::Get([] {
        return std::make_shared<Buildings>(
            LoadShippedTable<BuildingsInfos>(AssetPath, "Data.World.Buildings cannot be instanced."));
    });
}

void Buildings::SetInstance(std::shared_ptr<Buildings> catalogue) {
    ShippedInstance<Buildings>::Set(std::move(catalogue));
}

// Can be run again to rebuild the index, as the map is emptied first. The flag is set even when
// there is no table or no building, so Get does not retry and a table filled later needs another
// Init call.
void Buildings::Init() {
    buildingsDictionary.clear();
    if (buildingsInfos && !buildingsInfos->buildings.empty()) {
        buildingsInfos->Init();
        for (const auto& b : buildingsInfos->buildings) {
            if (!b) continue;
            // The first building of a name stays in the map; a later one is still in AllBuildings,
            // but Get does not reach it.
            if (!buildingsDictionary.emplace(b->Name(), b).second)
                Engine::Debug::LogError("Buildings: duplicate building " + b->Name());
        }
    }
    initialized = true;
}

// An empty or absent table is not ready here, whereas Creatures::IsReady answers true for it.
bool Buildings::IsReady() const {
    return buildingsInfos && !buildingsInfos->buildings.empty() && buildingsInfos->IsReady();
}

std::shared_ptr<BuildingInfo> Buildings::Get(const std::string& key) {
    if (!initialized) Init();
    auto it = buildingsDictionary.find(key);
    return it == buildingsDictionary.end() ? nullptr : it->second;
}

const std::vector<std::shared_ptr<BuildingInfo>>& Buildings::AllBuildings() {
    // Static because the function returns a reference, which must outlive the call when there is
    // no table.
    static const std::vector<std::shared_ptr<BuildingInfo>> none;
    return buildingsInfos ? buildingsInfos->buildings : none;
}

}  // namespace Data
