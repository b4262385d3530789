/*
 * Drives the buildings controller through whole stores: purchases, the offer on the sale
 * platforms, taps, upgrades and the income that results. A test sets the wallet, builds the scene
 * with MakeStore and calls Show, which buys the parking; later steps go through the controller,
 * and the checks read the wallet, the platforms and the saved row. Profile, catalogue and balance
 * tables are global, so what one store bought is still owned in a second store of the same test.
 * The expected numbers come from the small tables in MakeCatalogue and shift with them.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "data/localization/Localizator.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"
#include "game/progression/bonuses/BonusManager.h"

using BuildingsTest::BuildingRow;
using BuildingsTest::StoreScene;
using Data::ValueTargetEnum;
using Game::VisualState;

namespace {

// A store: the parking, three departments (two of the same cost) and two cash desks.
class ControllerTest : public BuildingsTest::BuildingsFixture {
protected:
    // The base has to run first: it opens the profile and resets the globals that MakeCatalogue
    // then fills.
    void SetUp() override {
        BuildingsFixture::SetUp();
        MakeCatalogue();
    }
    // In each table the first list holds costs and the second the values reached, and entry 0 is
    // the step from level 0 to level 1. For dep_income the base income of 10 becomes 12 for 20
    // coins, then 15 for another 40.
    void MakeCatalogue() {
        AddTable("parking_size", "size", {10, 20}, {8, 12});
        AddTable("parking_ads", "ads", {15, 30}, {5, 4});
        AddTable("dep_income", "income", {20, 40}, {12, 15});
        AddTable("dep_time", "time", {25, 50}, {1.5, 2.0});
        // The values are zero because the number of workers comes from the level itself: level 1
        // means two workers.
        AddTable("dep_workers", "workers", {100, 200}, {0, 0});
        // The interval stays at the 2 seconds of department_b's row, so this upgrade has a price
        // but no gain.
        AddTable("dep_flat", "time", {25, 50}, {2.0, 2.0});
        const std::vector<Data::UpgradesInfo> parkingUpgrades = {
            Upgrade("parking_size", "size", ValueTargetEnum::Income),
            Upgrade("parking_ads", "ads", ValueTargetEnum::Time)};
        const std::vector<Data::UpgradesInfo> departmentUpgrades = {
            Upgrade("dep_income", "income", ValueTargetEnum::Income),
            Upgrade("dep_time", "time", ValueTargetEnum::Time),
            Upgrade("dep_workers", "workers", ValueTargetEnum::Unknown)};
        std::vector<Data::UpgradesInfo> flatUpgrades = departmentUpgrades;
        // Position 1 is the interval upgrade in the list just copied. The position in the list is
        // the index that BuyBuildingUpgrade and GetUpgradeDescription take.
        flatUpgrades[1] = Upgrade("dep_flat", "time", ValueTargetEnum::Time);
        // Row order matters: department_a and department_c both cost 50, and the first of them
        // wins the tie. department_b stands before both at 100, so an offer that simply took the
        // first department would be noticed. The parking's row gives its places and then the
        // seconds between cars: 60 / 6 = 10 cars a minute.
        catalogue = SetCatalogue({{"parking", 5, parkingPlaces, 6, parkingUpgrades, false},
                                  {"department_b", 100, 10, 2, flatUpgrades, true},
                                  {"department_a", 50, 10, 2, departmentUpgrades, true},
                                  {"department_c", 50, 10, 2, departmentUpgrades, true},
                                  {"cashier_1", 200, 0, 5, {}, false},
                                  {"cashier_2", 300, 0, 5, {}, false}});
    }
    std::shared_ptr<Data::BuildingInfo> Info(const std::string& name) {
        return Data::Buildings::Instance()[name];
    }
    // Only builds the scene; nothing is owned or charged before Show.
    StoreScene MakeStore() {
        return StoreScene::Make(
            {"parking", "department_b", "department_a", "department_c", "cashier_1", "cashier_2"});
    }
    // Goes into the catalogue as the parking's base income, which the parking reports as its
    // capacity.
    double parkingPlaces = 8;
    std::vector<std::shared_ptr<Data::BuildingInfo>> catalogue;
};

}  // namespace

TEST_F(ControllerTest, ANewWorldBuysItsParkingOnceAndOffersTheCheapestDepartmentFirstFound) {
    SetCoins(1000);
    auto store = MakeStore();
    store.Show();
    EXPECT_DOUBLE_EQ(Coins(), 995) << "the parking's cost, once";
    ASSERT_NE(store.controller->Parking(), nullptr);
    EXPECT_EQ(store.controller->Parking()->Capacity(), 8);
    EXPECT_TRUE(store.objects["parking"]->gameObject()->activeSelf());
    EXPECT_FALSE(store.objects["department_a"]->gameObject()->activeSelf())
        << "unowned buildings stay hidden";

    EXPECT_EQ(store.controller->OnSale(), store.objects["department_a"])
        << "cheapest, first of two equal costs";
    // Money alone does not light a platform: department_c costs the same 50 and could be paid as
    // well, but it is not the offer and stays InActive. Active marks an owned building.
    EXPECT_EQ(store.platforms["department_a"]->State(), VisualState::EnoughMoney);
    EXPECT_EQ(store.platforms["department_c"]->State(), VisualState::InActive);
    EXPECT_EQ(store.platforms["parking"]->State(), VisualState::Active);

    // The offer follows the wallet.
    SetCoins(10);
    // 10 coins do not cover the price of 50, so the offer stays but the money effect goes. No
    // controller call lies between, so the wallet's change has to reach the platform by itself.
    EXPECT_EQ(store.platforms["department_a"]->State(), VisualState::ReadyToBuy);
    EXPECT_TRUE(store.platforms["department_a"]->readyToBuy->activeSelf());
    EXPECT_FALSE(store.platforms["department_a"]->enoughMoneyEffect->activeSelf());
    // The limit is inclusive: exactly the price counts as enough.
    SetCoins(50);
    EXPECT_EQ(store.platforms["department_a"]->State(), VisualState::EnoughMoney);
    EXPECT_TRUE(store.platforms["department_a"]->enoughMoneyEffect->activeSelf());

    // A second start of the same world charges nothing more.
    auto again = MakeStore();
    // Both stores read the same profile, where the parking is already recorded as owned, so the 50
    // coins stay whole.
    again.Show();
    EXPECT_DOUBLE_EQ(Coins(), 50);
}

TEST_F(ControllerTest, TheFirstCashDeskComesRightAfterTheFirstDepartment) {
    SetCoins(10'000);
    auto store = MakeStore();
    store.Show();
    int refreshes = 0;
    // Added after Show, so refreshes raised while the store starts are not counted.
    store.controller->OnRefresh.Add([&](Game::IBuildingsController&) { ++refreshes; });

    store.controller->BuyBuilding(Info("department_a"));
    // A purchase changes the wallet, the row, the object and the offer, yet listeners must hear of
    // it once.
    EXPECT_EQ(refreshes, 1);
    EXPECT_DOUBLE_EQ(Coins(), 10'000 - 5 - 50);
    ASSERT_NE(store.Row().GetBuildingState(Info("department_a").get()), nullptr);
    EXPECT_TRUE(store.objects["department_a"]->gameObject()->activeSelf());
    EXPECT_EQ(store.platforms["department_a"]->State(), VisualState::Active);
    EXPECT_TRUE(store.platforms["department_a"]->staff->activeSelf());
    // With one department and no desk, cheapest-first is suspended: the desk at 200 goes before
    // the department at 50.
    EXPECT_EQ(store.controller->OnSale(), store.objects["cashier_1"]) << "although department_c costs less";
    EXPECT_EQ(store.platforms["cashier_1"]->SalePrice()->Value, 200);

    store.controller->BuyBuilding(Info("cashier_1"));
    // With a desk in place the order by cost is back: 50 comes before 100 and 300.
    EXPECT_EQ(store.controller->OnSale(), store.objects["department_c"]);
    ASSERT_EQ(store.controller->Cashes().size(), 1u);
    ASSERT_EQ(store.controller->Departments().size(), 1u);

    // Buying an owned building does nothing.
    const double coins = Coins();
    // The wallet could pay the 200 again, so it is ownership that stops the purchase.
    store.controller->BuyBuilding(Info("cashier_1"));
    EXPECT_DOUBLE_EQ(Coins(), coins);
    EXPECT_EQ(store.controller->Cashes().size(), 1u);
}

TEST_F(ControllerTest, AParkingWithoutPlacesOffersNoDepartmentButTheCashierRuleStillApplies) {
    parkingPlaces = 0;
    // The row holds a copy of the number, so the catalogue made in SetUp says 8 until it is built
    // again.
    MakeCatalogue();
    SetCoins(1000);
    struct Case {
        const char* name;
        std::vector<std::string> owned;
        const char* offered;  // nullptr: nothing
    };
    // The cases share one profile, so the second starts with the parking already owned. Its
    // department_b is bought while nothing is on offer: BuyBuilding does not require the building
    // to be on sale.
    for (const Case& c :
         {Case{"new world", {}, nullptr}, Case{"one department", {"department_b"}, "cashier_1"}}) {
        SCOPED_TRACE(c.name);
        auto store = MakeStore();
        store.Show();
        for (const std::string& name : c.owned) store.controller->BuyBuilding(Info(name));
        EXPECT_EQ(store.controller->Parking()->Capacity(), 0);
        if (c.offered)
            EXPECT_EQ(store.controller->OnSale(), store.objects[c.offered]);
        else
            EXPECT_EQ(store.controller->OnSale(), nullptr);
        for (const char* d : {"department_a", "department_c"})
            EXPECT_EQ(store.platforms[d]->State(), VisualState::InActive) << d;
        // Removes this round's scene at once, so the next store does not stand beside the old
        // controllers.
        Engine::GameObject::DestroyImmediate(store.root);
    }
}

TEST_F(ControllerTest, ATapOnTheSalePlatformOpensThePopupAndNeverBuys) {
    SetCoins(1000);
    auto store = MakeStore();
    store.Show();
    std::string opened;
    // The popups are global hooks, replaced here by lambdas that write into locals of this test.
    // TearDown resets them, so they do not outlive the test.
    Game::BuildingPopups::DepartmentsUpgradesPopup() = [&](const Data::BuildingInfo& b) {
        opened = b.Name();
    };
    int cashPopups = 0;
    Game::BuildingPopups::CashesUpgradesPopup() = [&] { ++cashPopups; };
    store.platforms["department_a"]->Click();
    EXPECT_EQ(opened, "department_a");
    // Still 1000 − 5: the tap only opens the window, and buying takes a separate call.
    EXPECT_DOUBLE_EQ(Coins(), 995);
    store.platforms["department_c"]->Click();  // not on sale
    // Had the second tap opened the popup, the name would now be department_c.
    EXPECT_EQ(opened, "department_a");

    store.controller->BuyBuilding(Info("department_a"));
    // Owning department_a has moved the offer to cashier_1. The desks' popup is called without a
    // building, so counting the calls is enough.
    store.platforms["cashier_1"]->Click();
    EXPECT_EQ(cashPopups, 1);
    // A tap on the owned building opens its kind's window.
    opened.clear();
    // The name was cleared because the one left from the first tap would satisfy the check by
    // itself.
    store.objects["department_a"]->Click();
    EXPECT_EQ(opened, "department_a");
}

// The keyword may stand anywhere in the name and in either case: my_parking is a parking,
// CASHIER_2 a cash desk. department_cashier holds two keywords, so the department has to be looked
// for before the cashier. A name with none gives a plain building.
TEST_F(ControllerTest, TheKindFollowsTheNameDepartmentFirst) {
    auto store = MakeStore();
    store.Show();
    struct Case {
        const char* name;
        const char* kind;
    };
    for (const Case& c :
         {Case{"department_cashier", "department"}, Case{"cashier_x", "cash"}, Case{"my_parking", "parking"},
          Case{"Department_Fish", "department"}, Case{"CASHIER_2", "cash"}, Case{"fountain", "building"}}) {
        Data::BuildingState state(c.name, std::vector<int>{0, 0});
        Game::Building* b = store.controller->CreateNewBuilding(&state, nullptr);
        const char* kind = dynamic_cast<Game::Department*>(b) ? "department"
                           : dynamic_cast<Game::Cash*>(b)     ? "cash"
                           : dynamic_cast<Game::Parking*>(b)  ? "parking"
                                                              : "building";
        EXPECT_STREQ(kind, c.kind) << c.name;
    }
}

TEST_F(ControllerTest, UpgradesChargeTheTablePriceRecordTheLevelAndIncomeFollowsInTheWorld) {
    SetCoins(10'000);
    auto store = MakeStore();
    store.Show();
    EXPECT_DOUBLE_EQ(store.world->IncomeCoinsPerSecond(), 0) << "no cash desk yet";
    store.controller->BuyBuilding(Info("department_a"));
    // The flow is the minimum over parking and desks, and without a desk that is 0, whatever the
    // department could earn.
    EXPECT_DOUBLE_EQ(store.world->IncomeCoinsPerSecond(), 0);
    store.controller->BuyBuilding(Info("cashier_1"));
    // Flow: min(parking 10 cars/min, cash 12/min) = 10; the department carries 30/min: loading 1/3 of 10/2 s.
    EXPECT_NEAR(store.world->IncomeCoinsPerSecond(), 5.0 / 3.0, 1e-6);
    // Kept through the purchases below, so an upgrade has to change this same object, not replace
    // it.
    auto* department = store.controller->Departments()[0];
    EXPECT_NEAR(department->Loading, 1.f / 3.f, 1e-6);
    EXPECT_NEAR(store.controller->GetLoading(*department), 1.f / 3.f, 1e-6);

    const double before = Coins();
    int refreshes = 0;
    store.controller->OnRefresh.Add([&](Game::IBuildingsController&) { ++refreshes; });
    // The step from level 0 to 1 takes the first cost, 20, and sets the income to 12: 12 / 2 s ×
    // 1/3 = 2 coins a second.
    store.controller->BuyBuildingUpgrade(Info("department_a"), 0);
    EXPECT_DOUBLE_EQ(Coins(), before - 20);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ((*store.Row().GetBuildingState(Info("department_a").get())->Upgrades)[0], 1);
    EXPECT_DOUBLE_EQ(department->Income().Value, 12);
    EXPECT_NEAR(store.world->IncomeCoinsPerSecond(), 2.0, 1e-6);

    // The next step takes the second cost, 40, not the first again.
    store.controller->BuyBuildingUpgrade(Info("department_a"), 0);
    EXPECT_DOUBLE_EQ(Coins(), before - 20 - 40);

    // Parking size: places grow, the income model sees them.
    store.controller->BuyBuildingUpgrade(Info("parking"), 0);
    // Level 1 of the size table repeats the base of 8 places; the growth to 12 shows at level 2.
    EXPECT_EQ(store.controller->Parking()->Capacity(), 8);
    store.controller->BuyBuildingUpgrade(Info("parking"), 0);
    EXPECT_EQ(store.controller->Parking()->Capacity(), 12);
    EXPECT_EQ(store.controller->Parking()->Income().Value, 12);

    // A second worker doubles what the department can carry, not the customers who come: the flow model
    // counts the income of every worker, so the income stays.
    const double flowLimited = store.world->IncomeCoinsPerSecond();
    ASSERT_GT(flowLimited, 0);
    // Level 1 means two workers: they carry 60 a minute instead of 30, so the loading falls from
    // 1/3 to 1/6, and twice the earners at half the load give the same sum.
    store.controller->BuyBuildingUpgrade(Info("department_a"), 2);
    EXPECT_EQ(department->ProduceCapacity(), 2);
    EXPECT_NEAR(store.world->IncomeCoinsPerSecond(), flowLimited, 1e-6);
}

TEST_F(ControllerTest, UpgradeDescriptions) {
    SetCoins(10'000);
    auto store = MakeStore();
    store.Show();
    store.controller->BuyBuilding(Info("department_a"));
    store.world->BonusManager()->AddParams(Data::ParamTypes::IncomeCoins, 0.5f);  // × 1.5
    Game::Department* d = store.controller->Departments()[0];
    using Data::Localization::Localizator;

    auto income = d->GetUpgradeDescription(0);
    ASSERT_TRUE(income);
    EXPECT_DOUBLE_EQ(income->Value, 3) << "10 → 12 under 1.5";
    EXPECT_EQ(income->ValueString, "+3");
    EXPECT_EQ(income->ValueIcon, "Coins");
    EXPECT_EQ(income->Title, Localizator::localized("department_upgrade_0"));

    auto time = d->GetUpgradeDescription(1);
    ASSERT_TRUE(time);
    // 1.5 s − 2.0 s = −0.5. A shorter interval gives a negative number, and its minus sign stays
    // in the text.
    EXPECT_DOUBLE_EQ(time->Value, -0.5);
    EXPECT_EQ(time->ValueString, "-0.5 " + Localizator::localized("sec"));
    EXPECT_EQ(time->ValueIcon, "Time");

    // A department whose next interval level is again 2.0 s: no change to show.
    store.controller->BuyBuilding(Info("department_b"));
    // Departments are listed in order of purchase: department_b is at 1 here although the
    // catalogue names it first.
    auto same = store.controller->Departments()[1]->GetUpgradeDescription(1);
    ASSERT_TRUE(same);
    EXPECT_DOUBLE_EQ(same->Value, 0);
    // No change still gives a description, but one without a text, so a caller has to check
    // ValueString before showing it.
    EXPECT_FALSE(same->ValueString.has_value());

    // The department has upgrades 0 to 2; an index just outside either end gives an empty result.
    for (int bad : {-1, 3}) EXPECT_FALSE(d->GetUpgradeDescription(bad)) << bad;

    // The billboard: 6 s → 5 s between cars reads as two more cars a minute; places are not scaled.
    Game::Parking* parking = store.controller->Parking();
    auto ads = parking->GetUpgradeDescription(1);
    ASSERT_TRUE(ads);
    // 60 / 5 − 60 / 6 = 12 − 10 = 2. The change is told as a rate, since the plain difference of
    // −1 s would read as a loss.
    EXPECT_DOUBLE_EQ(ads->Value, 2);
    EXPECT_EQ(ads->ValueString, "+2/" + Localizator::localized("min"));
    auto size = parking->GetUpgradeDescription(0);
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(size->Value, 0) << "level 1 of the size table is 8 places, as now";
    EXPECT_EQ(size->Title, Localizator::localized("parking_upgrade_0"));
}
