#pragma once
#include <functional>

namespace Data {
class BuildingInfo;
}

namespace Game {

class Building;

// The windows a tap on a building or a sale platform opens. The screens fill these in when they exist;
// until then a tap only logs.
struct BuildingPopups {
    static std::function<void(Building&)>& BuildingsUpgradesWindow();
    static std::function<void(const Data::BuildingInfo&)>& DepartmentsUpgradesPopup();
    static std::function<void()>& CashesUpgradesPopup();
    static std::function<void(int tabIndex)>& ParkingUpgradesPopup();

    static void ShowBuildingsUpgradesWindow(Building& building);
    static void ShowDepartmentsUpgradesPopup(const Data::BuildingInfo& department);
    static void ShowCashesUpgradesPopup();
    static void ShowParkingUpgradesPopup(int tabIndex);
    // Forgets every window (tests).
    static void Reset();
};

}  // namespace Game
