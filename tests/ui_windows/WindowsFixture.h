#pragma once
// A new profile in the shipped first world with the windows registered, as the game starts it.
#include <string>

#include "engine/core/Log.h"
#include "game/buildings/BuildingPopups.h"
#include "game/startup/Autoplay.h"
#include "game/tutorial/TutorialController.h"
#include "support/FirstWorld.h"
#include "ui/popups/PopupsComponents.h"
#include "ui/widgets/WidgetsComponents.h"
#include "ui/progression/ProgressionHud.h"
#include "ui/windows/WindowsComponents.h"

namespace WindowsTest {

class WindowsFixture : public TestSupport::FirstWorldFixture {
protected:
    void TearDown() override {
        Game::BuildingPopups::Reset();
        FirstWorldFixture::TearDown();
    }
    void RegisterComponents() override {
        Default::RegisterPopupsComponents();
        Default::RegisterWidgetsComponents();
        Game::RegisterWindowsComponents();
        Game::RegisterProgressionUi();
    }
    void SetCoins(double coins) { wallet->Set(Data::MoneyType::Coins, coins); }
    // The new store's tutorial done: while it runs it holds a purchase that would leave too little for its
    // step (a first cash desk paid with every coin, none left for the billboard).
    static void PastTheTutorial() {
        if (Game::TutorialController* tutorial = Game::TutorialController::Current()) tutorial->Complete();
    }
    double Coins() const { return wallet->Get(Data::MoneyType::Coins); }
    void Buy(const std::string& building) {
        SetCoins(Coins() + Info(building)->Cost.Value);
        buildings->BuyBuilding(Info(building));
    }
    // The row of an owned building.
    Game::BuildingRow Row(const std::string& building) {
        for (const Game::BuildingRow& row : buildings->AllBuildings())
            if (row.Building && row.Building->Info()->Name() == building) return row;
        return {};
    }
    void Frames(int n = 1) { runner.RunFrames(n); }
};

}  // namespace WindowsTest
