#pragma once
// A new profile in the shipped first world, as a first start shows it, with the catalogue's upgrade tables at
// hand: the fixture of the suites that buy and upgrade in the real store.
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/Buildings.h"
#include "engine/resources/SceneLoader.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Parking.h"
#include "game/world/WorldController.h"
#include "game_startup/StartupFixture.h"

namespace TestSupport {

class FirstWorldFixture : public StartupTest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        ShowNewWorld();
    }
    // The components a suite adds to the game's own before the world loads (the screens, for instance).
    virtual void RegisterComponents() {}

    void ShowNewWorld() {
        NewProcess();
        RegisterComponents();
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
    // The last level of a building's upgrade in its balance table.
    static int MaxLevel(const std::string& building, std::size_t upgrade) {
        const Data::UpgradesInfo& u = Info(building)->Upgrades[upgrade];
        return Data::BalanceTables::BalanceTables::Find(u.BalanceTable)->MaxLevel(u.BalanceTableKey);
    }
    // The table's price of one level of a building's upgrade.
    static double TablePrice(const std::string& building, std::size_t upgrade, int level) {
        const Data::UpgradesInfo& u = Info(building)->Upgrades[upgrade];
        return Data::BalanceTables::BalanceTables::Find(u.BalanceTable)->GetPrice(u.BalanceTableKey, level);
    }
    // The owned building's upgrade levels in the world's progress, to read or set.
    std::vector<int>& Levels(const std::string& building) {
        Data::BuildingState* state = world->WorldRow()->GetBuildingState(Info(building).get());
        EXPECT_TRUE(state && state->Upgrades) << building;
        return *state->Upgrades;
    }

    Game::WorldController* world = nullptr;
    Game::BuildingsController* buildings = nullptr;
    Data::WalletInfo* wallet = nullptr;
};

}  // namespace TestSupport
