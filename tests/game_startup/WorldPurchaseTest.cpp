// Buying the next world from the shipped first one: the coins, the current world, the scene that loads and
// what stays saved of the store left behind.
#include "StartupFixture.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "core/persistence/WorldsInfo.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/World.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/SceneLoader.h"
#include "game/buildings/BuildingsController.h"
#include "game/startup/Autoplay.h"
#include "game/startup/WorldPurchase.h"
#include "game/world/WorldController.h"

namespace {

// Every test here starts in the shown world_1 with the fruit department bought, and holds the
// catalogue entry of world_2 as the world to buy. Tests set the wallet, call BuyWorld, then run
// frames until ShowsWorld agrees, and use Owns to look at the saved rows of either store.
class WorldPurchaseTest : public StartupTest::StartupFixture {
protected:
    // A failed ASSERT in here makes the test framework skip the test body, so the tests can use
    // world2 and the shown world without checking them again.
    void SetUp() override {
        StartupFixture::SetUp();
        ASSERT_TRUE(Engine::SceneLoader::LoadScene("world_1"));
        ASSERT_TRUE(RunUntil([] { return Game::ShownWorld() != nullptr; }));
        world2 = Data::Worlds::Instance().Get("world_2");
        ASSERT_TRUE(world2);
        ASSERT_GT(world2->Cost.Value, 0);
        // Something bought in the first store, to find again later.
        auto* buildings = dynamic_cast<Game::BuildingsController*>(Game::ShownWorld()->BuildingsController());
        ASSERT_TRUE(buildings);
        Wallet().Set(Data::MoneyType::Coins, 1e6);
        buildings->BuyBuilding(Data::Buildings::Instance()["department_fruits"]);
    }
    // Looked up on each call because NewProcess and a boot bring in another current user; do not
    // keep the reference across them.
    static Data::WalletInfo& Wallet() { return *Data::User::Current->UserInfo->Wallet; }
    static Data::WorldsInfo& Worlds() { return *Data::User::Current->UserInfo->Worlds; }
    // False both when the world has no saved row and when its row lacks the building.
    static bool Owns(const std::string& worldName, const std::string& building) {
        std::shared_ptr<Data::WorldRow> row = Worlds().Row(worldName);
        return row && row->GetBuildingState(Data::Buildings::Instance()[building].get());
    }
    // Asks for the shown world's row and the active scene together, so a change that is half done
    // does not pass.
    static bool ShowsWorld(const std::string& name) {
        Game::WorldController* shown = Game::ShownWorld();
        return shown && shown->WorldRow() && shown->WorldRow()->WorldName == name &&
               Engine::SceneManager::ActiveScene().name() == name;
    }

    std::shared_ptr<Data::World> world2;
};

}  // namespace

TEST_F(WorldPurchaseTest, TheCostIsPaidTheWorldBecomesCurrentAndItsSceneShowsItsOwnStore) {
    // The 5 on top must be all that is left. It is checked before any frame runs, so no income can
    // blur it.
    Wallet().Set(world2->Cost.Type, world2->Cost.Value + 5);
    EXPECT_EQ(Game::BuyWorld(*world2), Game::WorldPurchaseResult::Bought);
    EXPECT_DOUBLE_EQ(Wallet().Get(world2->Cost.Type), 5);
    EXPECT_EQ(Worlds().CurrentWorld(), world2);
    ASSERT_TRUE(RunUntil([] { return ShowsWorld("world_2"); }, 900));

    // A store of its own: nothing of the first one is owned there; the first keeps its department.
    EXPECT_FALSE(Owns("world_2", "department_fruits"));
    EXPECT_TRUE(Owns("world_1", "department_fruits"));
    auto* buildings = dynamic_cast<Game::BuildingsController*>(Game::ShownWorld()->BuildingsController());
    ASSERT_TRUE(buildings);
    EXPECT_TRUE(buildings->Departments().empty());

    // What a restart finds: the new world current, the old store as it was left, the coins spent.
    NewProcess();
    ASSERT_TRUE(Game::StartBoot());
    ASSERT_TRUE(RunUntil([] { return ShowsWorld("world_2"); }, 900));
    EXPECT_TRUE(Owns("world_1", "department_fruits"));
    EXPECT_FALSE(Owns("world_2", "department_fruits"));
    // Allows 4 to 6, since the boot runs frames before this point.
    EXPECT_NEAR(Wallet().Get(world2->Cost.Type), 5, 1) << "only the income since the purchase is added";
}

TEST_F(WorldPurchaseTest, WhatTheWalletCannotPayOrIsNotForSaleChangesNothing) {
    struct Case {
        const char* world;
        double coins;
        Game::WorldPurchaseResult result;
    };
    const double cost = world2->Cost.Value;
    // The first row is one coin short. The others hold far more than enough, so their refusal
    // cannot come from the money: world_1 is the current world and world_9 is not in the
    // catalogue.
    for (Case c : {Case{"world_2", cost - 1, Game::WorldPurchaseResult::NotEnoughMoney},
                   Case{"world_1", 1e15, Game::WorldPurchaseResult::NotForSale},
                   Case{"world_9", 1e15, Game::WorldPurchaseResult::NotForSale}}) {
        SCOPED_TRACE(c.world);
        Wallet().Set(Data::MoneyType::Coins, c.coins);
        Engine::LogCapture log;
        Data::World asked(c.world);
        EXPECT_EQ(Game::BuyWorld(asked), c.result);
        // Exact, as no frame has run since the wallet was set.
        EXPECT_DOUBLE_EQ(Wallet().Get(Data::MoneyType::Coins), c.coins);
        EXPECT_EQ(Worlds().CurrentWorld()->Name, "world_1");
        // Gives a scene load started by mistake time to show itself before the world is checked.
        runner.RunFrames(30);
        EXPECT_TRUE(ShowsWorld("world_1"));
    }
}
