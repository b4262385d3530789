/*
 * Lets building code open screens without depending on them. Each accessor returns a reference to
 * one process-wide function slot that a screen assigns, and the matching Show method calls the
 * slot or logs a warning when it is empty.
 */
#include "game/buildings/BuildingPopups.h"

#include "data/catalog/BuildingInfo.h"
#include "engine/core/Log.h"
#include "game/buildings/Building.h"

namespace Game {

std::function<void(Building&)>& BuildingPopups::BuildingsUpgradesWindow() {
    // A function-local static is created on first use, so a slot can be filled even during another
    // file's static initialisation.
    static std::function<void(Building&)> f;
    return f;
}
std::function<void(const Data::BuildingInfo&)>& BuildingPopups::DepartmentsUpgradesPopup() {
    static std::function<void(const Data::BuildingInfo&)> f;
    return f;
}
std::function<void()>& BuildingPopups::CashesUpgradesPopup() {
    static std::function<void()> f;
    return f;
}
std::function<void(int)>& BuildingPopups::ParkingUpgradesPopup() {
    static std::function<void(int)> f;
    return f;
}

void BuildingPopups::ShowBuildingsUpgradesWindow(Building& building) {
    // Returning the void call ends the method here, so the warning is reached only with an empty
    // slot.
    if (auto& f = BuildingsUpgradesWindow()) return f(building);
    Engine::Debug::LogWarning("BuildingsUpgradesWindow is not available for " + building.Name());
}
void BuildingPopups::ShowDepartmentsUpgradesPopup(const Data::BuildingInfo& department) {
    if (auto& f = DepartmentsUpgradesPopup()) return f(department);
    Engine::Debug::LogWarning("DepartmentsUpgradesPopup is not available for " + department.Name());
}
void BuildingPopups::ShowCashesUpgradesPopup() {
    if (auto& f = CashesUpgradesPopup()) return f();
    Engine::Debug::LogWarning("CashesUpgradesPopup is not available");
}
void BuildingPopups::ShowParkingUpgradesPopup(int tabIndex) {
    if (auto& f = ParkingUpgradesPopup()) return f(tabIndex);
    Engine::Debug::LogWarning("ParkingUpgradesPopup is not available");
}
// Assigning nullptr also destroys the stored callables with whatever they captured.
void BuildingPopups::Reset() {
    BuildingsUpgradesWindow() = nullptr;
    DepartmentsUpgradesPopup() = nullptr;
    CashesUpgradesPopup() = nullptr;
    ParkingUpgradesPopup() = nullptr;
}

}  // namespace Game
