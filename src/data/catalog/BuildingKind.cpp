/*
 * Finds a building's kind by substring search in its lower-cased name, where the first match
 * decides.
 */
#include "data/catalog/BuildingKind.h"

#include <string>

#include "engine/core/Strings.h"

namespace Data {

BuildingKind KindOfBuilding(std::string_view name) {
    const std::string lower = Engine::Strings::ToLower(name);
    auto has = [&](std::string_view part) { return lower.find(part) != std::string::npos; };
    // Order counts: "department_cashier" is a department, since this test comes first.
    if (has("department")) return BuildingKind::Department;
    if (has("cashier")) return BuildingKind::CashDesk;
    if (has("parking")) return BuildingKind::Parking;
    return BuildingKind::Other;
}

}  // namespace Data
