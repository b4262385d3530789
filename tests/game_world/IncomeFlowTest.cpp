#include <gtest/gtest.h>

#include "Fixtures.h"
#include "core/persistence/ProgressSections.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "game/progression/bonuses/BonusManager.h"

using Data::MoneyType;
using Data::ParamTypes;
using WorldTest::BuildingRow;
using WorldTest::WorldScene;
using Kind = WorldTest::FixtureBuilding::Kind;

namespace {

using IncomeFlowTest = WorldTest::WorldFixture;

// The example store: a parking of 10 places at 6 s, two cash desks at 10 s, 60 s of average stay.
std::vector<BuildingRow> ExampleStore(std::vector<BuildingRow> departments) {
    std::vector<BuildingRow> rows{{Kind::Parking, 6, 1, 10}, {Kind::Cash, 10, 1, 0}, {Kind::Cash, 10, 1, 0}};
    rows.insert(rows.end(), departments.begin(), departments.end());
    return rows;
}

}  // namespace

TEST_F(IncomeFlowTest, EachDepartmentSeesOnlyTheFlowLeftByThoseBeforeIt) {
    struct Case {
        const char* name;
        std::vector<BuildingRow> departments;  // capacity 60 / interval × workers, IPS income / interval
        float avgCustomerTime;
        std::vector<float> loadings;
        const char* logLine;
    };
    const Case cases[] = {
        // 6 per minute takes all it gets and leaves 6 of the 10; 12 per minute then runs at half.
        {"smaller first",
         {{Kind::Department, 10, 1, 30}, {Kind::Department, 5, 1, 20}},
         60,
         {1.f, 0.5f},
         "Parking carry capacity: 10"},
        // 12 sees the whole flow of 10; the later, smaller 6 limits nothing before it.
        {"smaller later",
         {{Kind::Department, 5, 1, 20}, {Kind::Department, 10, 1, 30}},
         60,
         {10.f / 12.f, 1.f},
         "Parking carry capacity: 10"},
        // Workers multiply the capacity: 2 × 6 = 12.
        {"two workers", {{Kind::Department, 10, 2, 30}}, 60, {10.f / 12.f}, "Parking carry capacity: 10"},
        // Customers staying 120 s: 10 places hold 5 per minute.
        {"long stay", {{Kind::Department, 10, 1, 30}}, 120, {5.f / 6.f}, "Parking carry capacity: 5"},
        // A capacity equal to the flow: loading 1, the flow unchanged for the next.
        {"equal",
         {{Kind::Department, 6, 1, 30}, {Kind::Department, 5, 1, 20}},
         60,
         {1.f, 10.f / 12.f},
         "Parking carry capacity: 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Loop::ResetAll();
        Engine::LogCapture log;
        auto scene = WorldScene::Make(ExampleStore(c.departments));
        scene.customers->avgCustomerTime = c.avgCustomerTime;
        int recalcs = 0;
        scene.controller->OnIncomeRecalc.Add([&](Game::WorldController&) { ++recalcs; });
        scene.controller->Show(Row(), &bonuses);

        double expected = 0;
        for (size_t i = 0; i < c.loadings.size(); ++i) {
            auto* d = scene.parts[3 + i];
            EXPECT_FLOAT_EQ(d->loading, c.loadings[i]) << "department " << i;
            expected += d->IPS().Value * c.loadings[i];
        }
        EXPECT_NEAR(scene.controller->IncomeCoinsPerSecond(), expected, 1e-6);
        EXPECT_TRUE(log.Contains(c.logLine)) << c.logLine;
        EXPECT_EQ(scene.parts[0]->loading, -1.f) << "the parking gets no loading";
        EXPECT_EQ(scene.parts[1]->loading, -1.f) << "cash desks get no loading";
        EXPECT_GE(recalcs, 1);
        EXPECT_GE(scene.customers->recalcs, 2)
            << "the weights are refreshed by the recalculations after Init";
    }
}

TEST_F(IncomeFlowTest, TheExampleStoreEarnsTheFirstDepartmentAndHalfTheSecond) {
    auto scene =
        WorldScene::Make(ExampleStore({{Kind::Department, 10, 1, 30}, {Kind::Department, 5, 1, 20}}));
    scene.controller->Show(Row(), &bonuses);
    // 30 / 10 s + 0.5 × 20 / 5 s
    EXPECT_DOUBLE_EQ(scene.controller->IncomeCoinsPerSecond(), 3.0 + 2.0);
    auto ips = scene.controller->IPS();
    ASSERT_TRUE(ips);
    ASSERT_EQ(ips->size(), 1u);
    EXPECT_EQ((*ips)[0].Type, MoneyType::Coins);
    EXPECT_DOUBLE_EQ((*ips)[0].Value, 5.0);
    // 300 coins a minute is of order 2: the analytics layer records the growth.
    EXPECT_EQ(Engine::Preferences::GetInt("IncomeOrderKey", 1), 2);

    // The controllers were handed the scene in order, each once.
    EXPECT_EQ(scene.buildings->inits, 1);
    EXPECT_EQ(scene.buildings->world, scene.controller);
    EXPECT_EQ(scene.customers->inits, 1);
    EXPECT_EQ(scene.customers->buildings, scene.buildings);
    EXPECT_EQ(scene.customers->info, scene.info);
    EXPECT_EQ(scene.cars->world, scene.controller);
    EXPECT_EQ(scene.controller->WorldObjectInfo(), scene.info);
    EXPECT_EQ(scene.moneyBox->shows, 1) << "the closed money box popup is found and opened once";
}

TEST_F(IncomeFlowTest, WithoutParkingOrCashDeskTheStoreEarnsNothing) {
    struct Case {
        const char* name;
        std::vector<BuildingRow> rows;
    };
    const Case cases[] = {
        {"no cash desk", {{Kind::Parking, 6, 1, 10}, {Kind::Department, 10, 1, 30}}},
        {"no parking", {{Kind::Cash, 10, 1, 0}, {Kind::Department, 10, 1, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Loop::ResetAll();
        Engine::LogCapture log;
        auto scene = WorldScene::Make(c.rows);
        int recalcs = 0;
        scene.controller->OnIncomeRecalc.Add([&](Game::WorldController&) { ++recalcs; });
        scene.controller->Show(Row(), &bonuses);
        EXPECT_EQ(scene.controller->IncomeCoinsPerSecond(), 0.0);
        EXPECT_FALSE(scene.controller->IPS());
        EXPECT_TRUE(scene.controller->BaseIPS().empty());
        EXPECT_FALSE(log.Contains("Parking carry capacity"));
        EXPECT_EQ(scene.buildings->loadingsSet, 0);
        EXPECT_GE(recalcs, 1) << "OnIncomeRecalc is raised all the same";
        EXPECT_EQ(Engine::Preferences::GetInt("IncomeOrderKey", 1), 1) << "nothing reported";
    }
}

TEST_F(IncomeFlowTest, AWorldWithoutSceneControllersStillShows) {
    Engine::LogCapture log;
    auto scene = WorldScene::Make({}, false);
    int recalcs = 0;
    scene.controller->OnIncomeRecalc.Add([&](Game::WorldController&) { ++recalcs; });
    scene.controller->Show(Row(), &bonuses);
    EXPECT_FALSE(scene.controller->BuildingsController());
    EXPECT_FALSE(scene.controller->CustomersController());
    EXPECT_FALSE(scene.controller->CarsController());
    EXPECT_EQ(scene.controller->WorldObjectInfo(), scene.info);
    EXPECT_EQ(scene.controller->IncomeCoinsPerSecond(), 0.0);
    EXPECT_GE(recalcs, 1);
    EXPECT_FALSE(log.Contains("WorldController", Engine::LogLevel::Warning))
        << "a missing controller is no fault";
}

TEST_F(IncomeFlowTest, ABuildingsRefreshOrABonusChangeRecomputesTheIncome) {
    auto scene =
        WorldScene::Make(ExampleStore({{Kind::Department, 10, 1, 30}, {Kind::Department, 5, 1, 20}}));
    int refreshes = 0;
    scene.controller->OnRefresh.Add([&](Game::WorldController&) { ++refreshes; });
    scene.controller->Show(Row(), &bonuses);
    ASSERT_DOUBLE_EQ(scene.controller->IncomeCoinsPerSecond(), 5.0);

    // A purchase: the first department gets a second worker (capacity 12, takes all 10).
    scene.parts[3]->workers = 2;
    refreshes = 0;
    scene.buildings->OnRefresh.Invoke(*scene.buildings);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FLOAT_EQ(scene.parts[3]->loading, 10.f / 12.f);
    EXPECT_FLOAT_EQ(scene.parts[4]->loading, 10.f / 12.f);
    EXPECT_NEAR(scene.controller->IncomeCoinsPerSecond(), (3.0 + 4.0) * 10.0 / 12.0, 1e-6);

    // A bonus: the income is recomputed once. IPS is the income as the departments report it (theirs carry
    // the bonuses), not scaled a second time.
    refreshes = 0;
    scene.controller->BonusManager()->AddParams(ParamTypes::IncomeCoins, 1.f);
    EXPECT_EQ(refreshes, 1);
    auto ips = scene.controller->IPS();
    ASSERT_TRUE(ips);
    EXPECT_DOUBLE_EQ((*ips)[0].Value, scene.controller->IncomeCoinsPerSecond());
    // A whole recalculation is heard once too.
    refreshes = 0;
    scene.controller->BonusManager()->ReCalc();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(IncomeFlowTest, TheWorldMultiplierEntersTheCoinIncomeOnce) {
    struct Case {
        float multiplier;
        float incomeCoins;
    };
    for (const Case c : {Case{2.f, 3.f}, Case{1.5f, 2.5f}, Case{1.f, 1.f}, Case{0.5f, 1.f}}) {
        SCOPED_TRACE(c.multiplier);
        Engine::Loop::ResetAll();
        SetWorld(c.multiplier);
        auto scene = WorldScene::Make(ExampleStore({{Kind::Department, 10, 1, 30}}));
        scene.controller->Show(Row(), &bonuses);
        auto* table = scene.controller->BonusManager();
        ASSERT_TRUE(table);
        EXPECT_FLOAT_EQ((*table)[ParamTypes::IncomeCoins], c.incomeCoins);
        EXPECT_FLOAT_EQ((*table)[ParamTypes::IncomeHearts], 1.f);
        auto ips = scene.controller->IPS();
        ASSERT_TRUE(ips);
        EXPECT_DOUBLE_EQ((*ips)[0].Value, scene.controller->IncomeCoinsPerSecond());

        // A recalculation (a talent bought, a buff granted or gone) keeps the world's term.
        table->ReCalc();
        EXPECT_FLOAT_EQ((*table)[ParamTypes::IncomeCoins], c.incomeCoins);
        // A second Show keeps the table and the multiplier enters once.
        scene.controller->Show(Row(), &bonuses);
        EXPECT_EQ(scene.controller->BonusManager(), table);
        EXPECT_FLOAT_EQ((*table)[ParamTypes::IncomeCoins], c.incomeCoins);
        EXPECT_EQ(scene.buildings->inits, 1) << "the known buildings controller is not initialised again";
        EXPECT_EQ(scene.cars->inits, 2) << "the cars are bound again on every show";
    }
}
