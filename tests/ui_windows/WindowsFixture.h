#pragma once
// A new profile in the shipped first world with the windows registered, as the game starts it.
#include <string>

#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/Buildings.h"
#include "engine/core/Log.h"
#include "engine/resources/SceneLoader.h"
#include "game/buildings/BuildingPopups.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Parking.h"
#include "game/startup/Autoplay.h"
#include "game/world/WorldController.h"
#include "game_startup/StartupFixture.h"
#include "ui/popups/PopupsComponents.h"
#include "ui/widgets/WidgetsComponents.h"
#include "ui/progression/ProgressionHud.h"
#include "ui/windows/WindowsComponents.h"

namespace WindowsTest {

class WindowsFixture : public StartupTest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        ShowNewWorld();
    }
    void TearDown() override {
        Game::BuildingPopups::Reset();
        StartupFixture::TearDown();
    }
    void ShowNewWorld() {
        NewProcess();
        Default::RegisterPopupsComponents();
        Default::RegisterWidgetsComponents();
        Game::RegisterWindowsComponents();
        Game::RegisterProgressionUi();
        std::error_code ec;
        for (const auto& entry : StartupTest::fs::directory_iterator(dir, ec)) StartupTest::fs::remove_all(entry, ec);
        ASSERT_TRUE(Engine::SceneLoader::LoadScene("world_1"));
        ASSERT_TRUE(RunUntil([] { return Game::ShownWorld() != nullptr; }));
        world = Game::ShownWorld();
        buildings = dynamic_cast<Game::BuildingsController*>(world->BuildingsController());
        ASSERT_TRUE(buildings && buildings->Parking());
        wallet = Data::User::Current->UserInfo->Wallet.get();
    }
    static std::shared_ptr<Data::BuildingInfo> Info(const std::string& name) { return Data::Buildings::Instance()[name]; }
    static int MaxLevel(const std::string& building, std::size_t upgrade) {
        const Data::UpgradesInfo& u = Info(building)->Upgrades[upgrade];
        return Data::BalanceTables::BalanceTables::Find(u.BalanceTable)->MaxLevel(u.BalanceTableKey);
    }
    static double TablePrice(const std::string& building, std::size_t upgrade, int level) {
        const Data::UpgradesInfo& u = Info(building)->Upgrades[upgrade];
        return Data::BalanceTables::BalanceTables::Find(u.BalanceTable)->GetPrice(u.BalanceTableKey, level);
    }
    std::vector<int>& Levels(const std::string& building) {
        Data::BuildingState* state = world->WorldRow()->GetBuildingState(Info(building).get());
        EXPECT_TRUE(state && state->Upgrades) << building;
        return *state->Upgrades;
    }
    void SetCoins(double coins) { wallet->Set(Data::MoneyType::Coins, coins); }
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

    Game::WorldController* world = nullptr;
    Game::BuildingsController* buildings = nullptr;
    Data::WalletInfo* wallet = nullptr;
};

}  // namespace WindowsTest
