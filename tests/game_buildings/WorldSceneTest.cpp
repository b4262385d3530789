#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/SceneLoader.h"
#include "engine/ui/UI.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"
#include "game/progression/bonuses/BonusManager.h"

using Game::VisualState;

namespace {

// The shipped store scene with the buildings' components put on the objects its layout names, as the
// scene generator will write them, and the shipped catalogue and tables.
class WorldSceneTest : public BuildingsTest::BuildingsFixture {
protected:
    void SetUp() override {
        BuildingsFixture::SetUp();
        Engine::UI::RegisterComponents();
        Engine::RegisterAnimComponents();
    }
};

}  // namespace

TEST_F(WorldSceneTest, BuyingTheFirstDepartmentTheFirstDeskAndParkingUpgradesInTheShippedStore) {
    ASSERT_NO_FATAL_FAILURE(LoadShippedWorld("world_1"));
    Engine::Scene& scene = Engine::SceneManager::ActiveScene();
    Game::WorldController* world = shippedWorld;
    Game::BuildingsController* controller = shippedBuildings;

    SetCoins(1e9);
    auto& profile = *Data::User::Current->UserInfo;
    Engine::LogCapture log;
    world->Show(profile.Worlds->CurrentWorldsState(), profile.Bonuses.get());
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty()) << log.Texts(Engine::LogLevel::Error).front();
    ASSERT_TRUE(world->World());
    ASSERT_TRUE(controller->Parking());
    EXPECT_TRUE(scene.Find("WorldObjectInfo/Buildings/parking")->activeSelf());
    const int places = controller->Parking()->Capacity();
    EXPECT_GT(places, 0);

    // The cheapest department is on sale.
    Game::BuildingObject* offered = controller->OnSale();
    ASSERT_TRUE(offered);
    const std::string first = offered->Key;
    EXPECT_TRUE(first.starts_with("department")) << first;
    for (const auto& b : Data::Buildings::Instance().AllBuildings()) {
        if (b->Name().find("department") != std::string::npos) {
            EXPECT_LE(Data::Buildings::Instance()[first]->Cost.Value, b->Cost.Value) << b->Name();
        }
    }
    EXPECT_EQ(offered->Platform->State(), VisualState::EnoughMoney);
    EXPECT_FALSE(offered->gameObject()->activeSelf());

    controller->BuyBuilding(Data::Buildings::Instance()[first]);
    EXPECT_TRUE(offered->gameObject()->activeSelf());
    EXPECT_EQ(offered->Platform->State(), VisualState::Active);
    ASSERT_TRUE(controller->OnSale());
    EXPECT_EQ(controller->OnSale()->Key, "cashier_1");
    EXPECT_DOUBLE_EQ(world->IncomeCoinsPerSecond(), 0) << "nobody can pay yet";

    controller->BuyBuilding(Data::Buildings::Instance()["cashier_1"]);
    EXPECT_TRUE(scene.Find("WorldObjectInfo/Buildings/cashier_1")->activeSelf());
    const double income = world->IncomeCoinsPerSecond();
    EXPECT_GT(income, 0);

    // The parking's size grows its rows; its billboard brings more cars, so the store earns at least as much.
    auto parking = Data::Buildings::Instance()["parking"];
    controller->BuyBuildingUpgrade(parking, 0);
    controller->BuyBuildingUpgrade(parking, 1);
    EXPECT_GE(controller->Parking()->Capacity(), places);
    EXPECT_EQ(
        scene.Find("WorldObjectInfo/Buildings/parking/PlaceCounter")->GetComponent<Engine::TextMesh>()->text,
        std::to_string(controller->Parking()->FreePlaces()));
    EXPECT_GE(world->IncomeCoinsPerSecond(), income);

    // A second worker opens the second service point.
    Engine::GameObject* second = offered->gameObject()->Find("Queue/ServicePoint_1");
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->activeInHierarchy());
    controller->BuyBuildingUpgrade(Data::Buildings::Instance()[first], 2);
    EXPECT_EQ(controller->Departments()[0]->ProduceCapacity(), 2);
    EXPECT_TRUE(second->activeInHierarchy());
}

// In a later world the world's multiplier is part of the table: a talent or a buff adds to it, a buff that
// runs out gives back the income from before, and the world's income per second is what the HUD shows.
TEST_F(WorldSceneTest, BonusesInAWorldWithAMultiplierRaiseTheIncomeOnceAndGiveItBack) {
    using Data::ParamTypes;
    Data::Buffs::Reset();
    Data::Talents::Reset();
    ASSERT_NO_FATAL_FAILURE(LoadShippedWorld("world_2"));
    Game::WorldController* world = shippedWorld;
    Game::BuildingsController* controller = shippedBuildings;
    SetCoins(1e15);
    auto& profile = *Data::User::Current->UserInfo;
    world->Show(profile.Worlds->CurrentWorldsState(), profile.Bonuses.get());
    ASSERT_TRUE(world->World());
    const float multiplier = world->World()->Multiplier;
    ASSERT_GT(multiplier, 1.f);
    Game::BonusManager& table = *world->BonusManager();
    ASSERT_TRUE(controller->OnSale());
    controller->BuyBuilding(Data::Buildings::Instance()[controller->OnSale()->Key]);
    controller->BuyBuilding(Data::Buildings::Instance()["cashier_1"]);

    // The income per second and the world's IPS agree, and follow the income parameter exactly once.
    auto check = [&](const char* step, double baseIncome, float baseParam) {
        SCOPED_TRACE(step);
        const double income = world->IncomeCoinsPerSecond();
        auto ips = world->IPS();
        ASSERT_TRUE(ips);
        ASSERT_EQ((*ips)[0].Type, Data::MoneyType::Coins);
        EXPECT_NEAR((*ips)[0].Value, income, 1e-9 * income);
        EXPECT_NEAR(income / baseIncome, table[ParamTypes::IncomeCoins] / baseParam, 1e-5);
    };
    const double before = world->IncomeCoinsPerSecond();
    const float paramBefore = table[ParamTypes::IncomeCoins];
    ASSERT_GT(before, 0);
    EXPECT_FLOAT_EQ(paramBefore, 1.f + multiplier);
    check("shown", before, paramBefore);

    table.AddTalent(*Data::Talents::Instance().Get("talent_income"));
    const double withTalent = world->IncomeCoinsPerSecond();
    EXPECT_GT(withTalent, before) << "a talent bought in a later world raises its income";
    EXPECT_GT(table[ParamTypes::IncomeCoins], paramBefore);
    check("talent", before, paramBefore);

    table.AddBuff(*Data::Buffs::Instance().Get("income_buff"), 60);
    EXPECT_GT(world->IncomeCoinsPerSecond(), withTalent);
    check("buff", before, paramBefore);
    Data::Clock::SetDelta(61);
    Engine::Loop::Frame(0.02);  // the buff's behaviour sees it ran out
    EXPECT_FALSE(profile.Bonuses->buffs && !profile.Bonuses->buffs->empty());
    EXPECT_NEAR(world->IncomeCoinsPerSecond(), withTalent, 1e-9 * withTalent) << "the buff's income is gone";
    check("buff gone", before, paramBefore);
}
