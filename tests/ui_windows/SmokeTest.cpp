/*
 * Opens the upgrade popups and windows, the building list and the new world window in one store,
 * then expects no logged warning or error.
 */
#include "WindowsFixture.h"
#include "game/buildings/BuildingPopups.h"
#include "ui/windows/BuildingPopupWindows.h"
#include "ui/windows/PurchaseWindows.h"
#include "ui/windows/UpgradeWindow.h"

using namespace WindowsTest;

TEST_F(WindowsFixture, EveryWindowOpensFromItsPrefabWithoutAWarning) {
    // The capture comes before the first window, so that messages logged while one opens count
    // too.
    Engine::LogCapture log;
    Game::BuildingPopups::ShowDepartmentsUpgradesPopup(*Info("department_fruits"));
    Game::BuildingPopups::ShowCashesUpgradesPopup();
    Game::BuildingPopups::ShowParkingUpgradesPopup(0);
    Game::BuildingPopups::ShowBuildingsUpgradesWindow(*buildings->Parking());
    Game::BuildingsBuyWindow::Instance()->Show(buildings);
    Game::NewWorldWindow::Instance()->Show();
    Frames(10);
    EXPECT_EQ(log.Texts(Engine::LogLevel::Warning), std::vector<std::string>{});
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error), std::vector<std::string>{});
}
