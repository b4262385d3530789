#pragma once
#include <string_view>

namespace Data {

// What a building of the catalogue is; the game builds a different thing for each.
enum class BuildingKind { Other, Department, CashDesk, Parking };

// The kind a building's name says: it holds "department", "cashier" or "parking", looked for in that order
// and without regard to case ("department_fruits", "cashier_2", "parking"). The one rule for a kind; a
// building asset's "kind" only tells a department's data from the others' and must agree with it.
BuildingKind KindOfBuilding(std::string_view name);

}  // namespace Data
