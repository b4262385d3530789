/*
 * Holds what the player owns in one world and converts it to and from JSON. Saved states carry
 * just a building's name and upgrade levels; income, interval and auto generation are worked out
 * from the catalog entry found by that name. BuyBuilding adds a state, and BuyUpgrade then raises
 * levels in it. The requirement checks at the end read the same building list to decide what is
 * available.
 */
#include "core/persistence/WorldRow.h"

#include <algorithm>
#include <cctype>

#include "core/persistence/Clock.h"
#include "core/persistence/JsonForms.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/Requirement.h"
#include "data/catalog/World.h"
#include "engine/core/JsonNumber.h"
#include "engine/core/Strings.h"

namespace Data {

bool SameBuildingName(const std::string& a, const std::string& b) {
    return Engine::Strings::EqualsIgnoreCase(a, b);
}

std::shared_ptr<Data::BuildingInfo> BuildingState::BuildingInfo() const {
    // The catalog entry is looked up on first use and kept, so changing Name afterwards does not
    // change the entry. A lookup that finds nothing is tried again on the next call.
    if (!buildingInfo) buildingInfo = Buildings::Instance().Get(Name);
    return buildingInfo;
}

Price BuildingState::GetIncome(const std::vector<int>* levels) const {
    auto b = BuildingInfo();
    return b ? b->GetIncome(levels) : Price(MoneyType::Coins, 0);
}

float BuildingState::GetInterval(const std::vector<int>* levels) const {
    auto b = BuildingInfo();
    // The fallback is 1 rather than 0, so a caller dividing by the interval still gets a finite
    // rate.
    return b ? b->GetInterval(levels) : 1.0f;
}

bool BuildingState::GetAutoGenerate(const std::vector<int>* levels) const {
    auto b = BuildingInfo();
    return b ? b->GetAutoGenerate(levels) : false;
}

WorldRow::WorldRow(std::string worldName)
    : WorldName(std::move(worldName)), LastMoneyGain(Clock::SyncedTime()) {}

std::shared_ptr<Data::World> WorldRow::World() const {
    return Worlds::Instance().Get(WorldName);
}

// Gives the first state whose name matches, ignoring case, or null when the building is not owned.
// The pointer leads into Buildings, so don't hold it across a BuyBuilding call, which may move the
// list.
const BuildingState* WorldRow::GetBuildingState(const Data::BuildingInfo* b) const {
    if (!b || !Buildings) return nullptr;
    for (const auto& s : *Buildings)
        if (SameBuildingName(s.Name, b->Name())) return &s;
    return nullptr;
}

BuildingState* WorldRow::GetBuildingState(const Data::BuildingInfo* b) {
    // Shares the const search; casting const away is fine here because this overload is called on
    // a non-const row.
    return const_cast<BuildingState*>(static_cast<const WorldRow*>(this)->GetBuildingState(b));
}

void WorldRow::BuyBuilding(const Data::BuildingInfo* b) {
    if (!b) return;
    BuildingState state(b->Name(), b->Upgrades.size());
    if (!Buildings) {
        Buildings.emplace(1, std::move(state));
        return;
    }
    // Buying an owned building again changes nothing, so its upgrade levels survive.
    if (GetBuildingState(b)) return;
    Buildings->push_back(std::move(state));
}

void WorldRow::BuyUpgrade(const Data::BuildingInfo* b, int upgradeType) {
    // The type is checked against the catalog's upgrade count, and the level list is brought to
    // that same length below, which keeps the final index in range.
    if (!b || !Buildings || upgradeType < 0 || static_cast<std::size_t>(upgradeType) >= b->Upgrades.size())
        return;
    BuildingState* s = GetBuildingState(b);
    if (!s) return;
    if (!s->Upgrades) s->Upgrades.emplace(b->Upgrades.size(), 0);
    // A saved list can differ in length from the catalog. With three upgrades, a stored [2, 1]
    // becomes [2, 1, 0], and buying type 2 makes it [2, 1, 1]. Levels beyond the catalog's count
    // are dropped.
    if (s->Upgrades->size() != b->Upgrades.size()) s->Upgrades->resize(b->Upgrades.size(), 0);
    (*s->Upgrades)[static_cast<std::size_t>(upgradeType)] += 1;
}

void WorldRow::SetValues(const WorldRow& row) {
    WorldName = row.WorldName;
    LastMoneyGain = row.LastMoneyGain;
    Buildings = row.Buildings;
    Creatures = row.Creatures;
}

// With ordered_json the members are written in the order assigned here, so moving these lines
// changes the saved text.
template <class J>
J WorldRow::ToJson() const {
    J j;
    j["WorldName"] = WorldName;
    j["LastMoneyGain"] = LastMoneyGain;
    if (Buildings) {
        J list = J::array();
        for (const auto& b : *Buildings) {
            J e;
            e["Name"] = b.Name;
            e["Upgrades"] = b.Upgrades ? J(*b.Upgrades) : J(nullptr);
            list.push_back(std::move(e));
        }
        j["Buildings"] = std::move(list);
    } else {
        // Null stands for no list at all, while an empty list is written as [], so the two states
        // stay distinct in the text.
        j["Buildings"] = nullptr;
    }
    if (Creatures) {
        J list = J::array();
        for (const auto& c : *Creatures) {
            J e;
            e["Name"] = c.Name;
            e["Count"] = c.Count;
            list.push_back(std::move(e));
        }
        j["Creatures"] = std::move(list);
    } else {
        j["Creatures"] = nullptr;
    }
    return j;
}
// The template body is visible only in this source file, so each JSON type that other files use
// needs an instantiation here.
template nlohmann::ordered_json WorldRow::ToJson<nlohmann::ordered_json>() const;

// Members not found in the JSON keep the defaults of a new WorldRow; a row that is not an object
// throws, which StoredInfo's text restore catches as a JSON error.
WorldRow WorldRow::FromJson(const nlohmann::json& j) {
    using namespace JsonForms;
    WorldRow row;
    if (!j.is_object())
        throw nlohmann::json::type_error::create(302, "a world row is not an object", nullptr);
    if (auto v = Text(j, "WorldName")) row.WorldName = *v;
    if (auto v = Member(j, "LastMoneyGain")) row.LastMoneyGain = Engine::Json::Number<double>(*v, "LastMoneyGain");
    if (auto v = Member(j, "Buildings")) {
        // The list is created before its elements are read, so an empty array still gives a
        // present, empty list.
        row.Buildings.emplace();
        for (const auto& e : *v) {
            BuildingState s;
            if (auto n = Text(e, "Name")) s.Name = *n;
            if (auto u = Member(e, "Upgrades")) s.Upgrades = Engine::Json::Numbers<int>(*u, "Upgrades");
            row.Buildings->push_back(std::move(s));
        }
    }
    if (auto v = Member(j, "Creatures")) {
        row.Creatures.emplace();
        for (const auto& e : *v) {
            CreatureState c;
            if (auto n = Text(e, "Name")) c.Name = *n;
            if (auto k = Member(e, "Count")) c.Count = Engine::Json::Number<int>(*k, "Count");
            row.Creatures->push_back(std::move(c));
        }
    }
    return row;
}

bool RequirementMet(const Requirement& requirement, const WorldRow* row) {
    // Only BuildingBought is tested against the row; other requirement types count as met, even
    // without a row. For BuildingBought, a missing row or building list means not met.
    if (requirement.Type() != RequirementType::BuildingBought) return true;
    if (!row || !row->Buildings) return false;
    std::vector<std::string> owned;
    owned.reserve(row->Buildings->size());
    for (const auto& state : *row->Buildings) owned.push_back(state.Name);
    return requirement.CheckOwned(owned);
}

bool BuildingAvailable(const BuildingInfo& building, const WorldRow* row) {
    // A building without a requirement is available even when row is null.
    return !building.Requirement || RequirementMet(*building.Requirement, row);
}

}  // namespace Data
