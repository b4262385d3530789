/*
 * Checks what a world pays for time spent away: seconds times income, limited by the money box
 * capacity. The fixture empties the wallet and stamps the row with the test's own clock, and
 * Collect moves that clock on before asking for payment. The row's stamp and the wallet carry over
 * from one collection to the next within a test.
 */
#include "Fixture.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/progression/moneybox/MoneyBoxCollector.h"

using namespace Data;
using Game::MoneyBoxCollector;

namespace {

class MoneyBoxTest : public ProgressionTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // A new wallet may already hold coins; taking out exactly that amount makes the later
        // totals equal to what was paid.
        wallet.Add(MoneyType::Coins, -wallet.Get(MoneyType::Coins));
        row->LastMoneyGain = now;
    }
    Game::MoneyBoxCollection Collect(double away, double capacity = 7200, std::vector<Price> ips = {coins10}) {
        now += away;
        return MoneyBoxCollector::Collect(*row, ips, capacity, now, wallet);
    }
    static inline const Price coins10{MoneyType::Coins, 10};
    double now = 1'800'000'000;
};

TEST_F(MoneyBoxTest, TimeAwayIsPaidCappedAndShownOnlyWhenLongEnough) {
    struct Case {
        double away, capacity;
        double paid;
        bool shown;
        const char* minutes;
        const char* capacityText;
    };
    // At 10 coins a second, 300 s pay 3000, though the result is worth showing only from 600 s on.
    // Three hours are 10800 s: the capacity of 7200 cuts them to 72000 coins, while 10800 lets all
    // 108000 through. A negative time pays nothing.
    for (const Case& c : {Case{300, 7200, 3000, false, "5 min", "120"},          // below the ten minutes
                          Case{600, 7200, 6000, true, "10 min", "120"},
                          Case{3 * 3600, 7200, 72000, true, "120 min", "120"},  // only the capacity
                          Case{3 * 3600, 7200 + 3600, 108000, true, "180 min", "180"},
                          Case{-50, 7200, 0, false, "0 min", "120"}}) {       // a clock gone back
        // The cases share one wallet, so a payment is measured as a difference.
        const double before = wallet.Get(MoneyType::Coins);
        const Game::MoneyBoxCollection got = Collect(c.away, c.capacity);
        EXPECT_DOUBLE_EQ(wallet.Get(MoneyType::Coins) - before, c.paid) << c.away;
        EXPECT_EQ(got.worthShowing, c.shown) << c.away;
        // After the clock went back, the stamp goes back with it.
        EXPECT_DOUBLE_EQ(row->LastMoneyGain, now) << "stamped also when nothing was paid";
        EXPECT_EQ(MoneyBoxCollector::MinutesText(std::max(got.seconds, 0.0)), c.minutes);
        EXPECT_EQ(MoneyBoxCollector::CapacityText(got.capacity), c.capacityText);
        if (c.paid > 0) {
            EXPECT_FLOAT_EQ(static_cast<float>(got.incomes.at(0).Value), static_cast<float>(c.paid));
        }
    }
}

TEST_F(MoneyBoxTest, TheTalentRaisesTheCapacityOfTheShownWorld) {
    EXPECT_FLOAT_EQ(world->BonusManager()->Item(ParamTypes::MoneyBoxSize), 7200.f);
    // The talent adds to the base: 7200 + 3600 = 10800 s, shown as 180 minutes.
    world->BonusManager()->AddParams(ParamTypes::MoneyBoxSize, 3600.f);
    EXPECT_EQ(MoneyBoxCollector::CapacityText(world->BonusManager()->Item(ParamTypes::MoneyBoxSize)), "180");
}

TEST_F(MoneyBoxTest, TheAdvertPaysTheSameAgainAndTwoQuickReturnsPayAMinute) {
    Game::MoneyBoxCollection first = Collect(3 * 3600, 7200, {coins10, Price(MoneyType::Hearts, 0.5)});
    EXPECT_DOUBLE_EQ(wallet.Get(MoneyType::Coins), 72000);
    EXPECT_DOUBLE_EQ(wallet.Get(MoneyType::Hearts), 3600);
    // Pays the recorded incomes once more without measuring time again: 72000 coins become 144000,
    // 3600 hearts become 7200.
    MoneyBoxCollector::PayAgain(first.incomes, wallet, &statistics);
    EXPECT_DOUBLE_EQ(wallet.Get(MoneyType::Coins), 144000);
    EXPECT_DOUBLE_EQ(wallet.Get(MoneyType::Hearts), 7200);
    EXPECT_EQ(statistics.Get(ParamType::RewardVideoWatched), 1);

    const Game::MoneyBoxCollection again = Collect(55);
    // The 55 s since the last collection add 550 to 144000; the advert payment did not disturb the
    // stamp.
    EXPECT_DOUBLE_EQ(wallet.Get(MoneyType::Coins), 144550);
    EXPECT_FALSE(again.worthShowing);
}

TEST_F(MoneyBoxTest, AWorldWithoutIncomePaysAndShowsNothing) {
    now += 5000;
    // Without an income the stamp still moves, so these 5000 s cannot be paid later.
    const Game::MoneyBoxCollection got = MoneyBoxCollector::Collect(*row, std::nullopt, 7200, now, wallet);
    EXPECT_EQ(got.sum, 0);
    EXPECT_FALSE(got.worthShowing);
    EXPECT_DOUBLE_EQ(row->LastMoneyGain, now);
}

}  // namespace
