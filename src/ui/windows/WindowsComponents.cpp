/*
 * Registers the window components with the engine's registry and fills the hooks through which
 * buildings and the HUD open windows. The hooks keep those callers free of the window classes:
 * they call a function, and the function finds the window and shows it.
 */
#include "ui/windows/WindowsComponents.h"

#include "data/catalog/BuildingInfo.h"
#include "engine/resources/ComponentRegistry.h"
#include "game/buildings/BuildingPopups.h"
#include "game/buildings/BuildingsController.h"
#include "game/world/WorldController.h"
#include "ui/hud/NewWorldButton.h"
#include "ui/hud/UIController.h"
#include "ui/windows/BuildingPopupWindows.h"
#include "ui/windows/PurchaseWindows.h"
#include "ui/windows/UpgradeLine.h"
#include "ui/windows/UpgradeWindow.h"

namespace Game {

void RegisterWindowsComponents() {
    using R = Engine::ComponentRegistry;
    // The list names derived classes separately from their bases: UpgradeLine and its three
    // variants each have an entry. A new component class of these windows needs its own line here.
    R::Register<ParamBar>();
    R::Register<UpgradeLine>();
    R::Register<CashUpgradeLine>();
    R::Register<ParkingUpgradeLine>();
    R::Register<DepartmentUpgradeLine>();
    R::Register<UpgradeField>();
    R::Register<UpgradeFieldWithCapacity>();
    R::Register<TablesUpgradeField>();
    R::Register<DepartamentsScroll>();
    R::Register<CashesScroll>();
    R::Register<ParkingScroll>();
    R::Register<BuildingsUpgradesWindow>();
    R::Register<BuildingBuyRow>();
    R::Register<CashierBuyRow>();
    R::Register<BuildingsBuyField>();
    R::Register<BuildingsBuyWindow>();
    R::Register<NewWorldWindow>();
    R::Register<BaseTitle>();
    R::Register<DepartmentProductField>();
    R::Register<DepartmentProductsList>();
    R::Register<WorkerIcon>();
    R::Register<DepartmentWorkersList>();
    R::Register<DepartmentWorkers>();
    R::Register<DepartmentsUpgradesPopup>();
    R::Register<CashierField>();
    R::Register<CashesUpgradesPopup>();
    R::Register<ParkingUpgradesPopup>();

    // The handlers capture nothing and ask for the window at each call, so no pointer is kept
    // between calls. If Instance gives null, the request is dropped.
    BuildingPopups::BuildingsUpgradesWindow() = [](Building& building) {
        if (auto* w = BuildingsUpgradesWindow::Instance()) w->Show(building);
    };
    BuildingPopups::DepartmentsUpgradesPopup() = [](const Data::BuildingInfo& department) {
        if (auto* w = DepartmentsUpgradesPopup::Instance()) w->Show(&department);
    };
    BuildingPopups::CashesUpgradesPopup() = [] {
        if (auto* w = CashesUpgradesPopup::Instance()) w->Show();
    };
    // The controller is reached through the HUD and its world, and the cast is needed to get the
    // concrete type that Show takes. A null at any step passes down the chain, and the window's
    // Instance is not even asked for without a controller.
    UI::UIController::OpenBuildingsList = [] {
        UI::UIController* hud = UI::UIController::ExistingInstance();
        WorldController* world = hud ? hud->worldController() : nullptr;
        auto* buildings = world ? dynamic_cast<BuildingsController*>(world->BuildingsController()) : nullptr;
        if (auto* w = buildings ? BuildingsBuyWindow::Instance() : nullptr) w->Show(buildings);
    };
    UI::NewWorldButton::OpenNewWorldWindow = [] {
        if (auto* w = NewWorldWindow::Instance()) w->Show();
    };
    BuildingPopups::ParkingUpgradesPopup() = [](int tabIndex) {
        if (auto* w = ParkingUpgradesPopup::Instance()) w->Show(tabIndex);
    };
}

}  // namespace Game
