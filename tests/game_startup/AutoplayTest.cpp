// The scripted player in the shipped first world: what it may buy, what it buys with a given wallet, and how
// often it looks.
#include <algorithm>

#include "core/persistence/WalletInfo.h"
#include "engine/core/Log.h"
#include "game/buildings/BuildingsController.h"
#include "game/startup/Autoplay.h"
#include "support/FirstWorld.h"

using Game::PurchaseOffer;

namespace {

class AutoplayTest : public TestSupport::FirstWorldFixture {
protected:
    // The parking's upgrades bought out, so only the buildings are left to buy.
    void MaxOutParking() { Levels("parking") = {MaxLevel("parking", 0), MaxLevel("parking", 1)}; }
    static const PurchaseOffer* Find(const std::vector<PurchaseOffer>& offers, const std::string& building,
                                     int upgrade) {
        auto it = std::find_if(offers.begin(), offers.end(), [&](const PurchaseOffer& o) {
            return o.Building->Name() == building && o.UpgradeType == upgrade;
        });
        return it == offers.end() ? nullptr : &*it;
    }
};

}  // namespace

TEST_F(AutoplayTest, OffersAreWhatTheWindowsSellAtTheirPrices) {
    // A new world: the parking is owned, nothing else.
    std::vector<PurchaseOffer> offers = Game::PurchaseOffers(*buildings);
    const PurchaseOffer* fruits = Find(offers, "department_fruits", -1);
    ASSERT_TRUE(fruits);
    EXPECT_EQ(fruits->Price, Info("department_fruits")->Cost);
    ASSERT_TRUE(Find(offers, "cashier_1", -1)) << "the cash desks popup hires the first desk at any time";
    EXPECT_FALSE(Find(offers, "department_bakery", -1)) << "its requirement (fruits) is not met";
    EXPECT_FALSE(Find(offers, "cashier_2", -1));
    EXPECT_FALSE(Find(offers, "parking", -1)) << "owned";
    const PurchaseOffer* size = Find(offers, "parking", 0);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->Level, 1);
    EXPECT_DOUBLE_EQ(size->Price.Value, TablePrice("parking", 0, 1));

    // Upgrades at their table's last level are no longer offered; the next level is priced from the table.
    Levels("parking") = {MaxLevel("parking", 0), 6};
    offers = Game::PurchaseOffers(*buildings);
    EXPECT_FALSE(Find(offers, "parking", 0));
    ASSERT_TRUE(Find(offers, "parking", 1));
    EXPECT_EQ(Find(offers, "parking", 1)->Level, 7);
    EXPECT_DOUBLE_EQ(Find(offers, "parking", 1)->Price.Value, TablePrice("parking", 1, 7));

    // Owning the first department opens the second and the department's own upgrades.
    wallet->Set(Data::MoneyType::Coins, 1e6);
    buildings->BuyBuilding(Info("department_fruits"));
    offers = Game::PurchaseOffers(*buildings);
    EXPECT_TRUE(Find(offers, "department_bakery", -1));
    EXPECT_FALSE(Find(offers, "department_fruits", -1));
    for (int u = 0; u < 3; ++u) EXPECT_TRUE(Find(offers, "department_fruits", u)) << u;
}

TEST_F(AutoplayTest, BuysTheCheapestOfferTheWalletCanPayAndNothingElse) {
    MaxOutParking();
    // Left: department_fruits (10) and cashier_1 (15).
    ASSERT_DOUBLE_EQ(Info("department_fruits")->Cost.Value, 10);
    ASSERT_DOUBLE_EQ(Info("cashier_1")->Cost.Value, 15);
    struct Case {
        double coins;
        const char* bought;  // nullptr: nothing
        double left;
    };
    for (Case c : {Case{9.99, nullptr, 9.99}, Case{10, "department_fruits", 0},
                   Case{14, "department_fruits", 4}, Case{1e6, "department_fruits", 1e6 - 10}}) {
        SCOPED_TRACE(c.coins);
        wallet->Set(Data::MoneyType::Coins, c.coins);
        Engine::LogCapture log;
        std::optional<PurchaseOffer> bought = Game::BuyCheapest(*buildings);
        EXPECT_DOUBLE_EQ(wallet->Get(Data::MoneyType::Coins), c.left);
        if (!c.bought) {
            EXPECT_FALSE(bought);
            EXPECT_EQ(buildings->Departments().size(), 0u);
            continue;
        }
        ASSERT_TRUE(bought);
        EXPECT_EQ(bought->Building->Name(), c.bought);
        EXPECT_TRUE(buildings->Item(Info(c.bought).get()));
        EXPECT_TRUE(log.Contains("Autoplay: bought department_fruits for 10 coins"));
        // The next case starts from a new world again.
        ShowNewWorld();
        MaxOutParking();
    }
}

TEST_F(AutoplayTest, AnUpgradeIsBoughtAtItsNextLevelsPriceAndRaisesTheLevel) {
    wallet->Set(Data::MoneyType::Coins, 1e6);
    buildings->BuyBuilding(Info("department_fruits"));
    buildings->BuyBuilding(Info("cashier_1"));
    MaxOutParking();
    // Everything but the fruits' product line at its last level: that line is the only offer.
    Levels("department_fruits") = {3, MaxLevel("department_fruits", 1), MaxLevel("department_fruits", 2)};
    Levels("cashier_1") = {MaxLevel("cashier_1", 0)};
    // The bakery, now on offer, costs more than this.
    wallet->Set(Data::MoneyType::Coins, 2 * TablePrice("department_fruits", 0, 4));
    ASSERT_LT(wallet->Get(Data::MoneyType::Coins), Info("department_bakery")->Cost.Value);

    std::optional<PurchaseOffer> bought = Game::BuyCheapest(*buildings);
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->Describe(), "department_fruits upgrade 0 (products) to level 4");
    EXPECT_EQ(Levels("department_fruits")[0], 4);
    EXPECT_DOUBLE_EQ(wallet->Get(Data::MoneyType::Coins), TablePrice("department_fruits", 0, 4));
}

TEST_F(AutoplayTest, ThePlayerLooksAFewTimesASecondOfGameTime) {
    wallet->Set(Data::MoneyType::Coins, 1e9);
    Game::Autoplay autoplay;
    autoplay.Start();
    runner.RunSeconds(2.0);
    // Every 0.25 s: 8 looks in two seconds, each buying one thing (there is plenty to buy).
    EXPECT_GE(autoplay.Purchases(), 7);
    EXPECT_LE(autoplay.Purchases(), 9);
    autoplay.Stop();
    const int stopped = autoplay.Purchases();
    runner.RunSeconds(1.0);
    EXPECT_EQ(autoplay.Purchases(), stopped);
}
