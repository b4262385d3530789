/*
 * Checks when booster offers appear, how long they stay and what taking them grants. Time is
 * passed to the offers as a plain number, so waits of a minute are tested without running frames.
 * The store's state comes either from the fixture's world or from a hand-filled StoreLoad, which
 * lets the crowding and parking rules be checked without a scene.
 */
#include "Fixture.h"
#include "core/persistence/Clock.h"
#include "engine/core/Random.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/progression/boosters/BoosterOffers.h"

using namespace Data;

namespace {

class BoostersTest : public ProgressionTest::Fixture {
protected:
    Game::BuffBoosterOffer ServiceBuffOffer() {
        Game::BuffBoosterOffer offer;
        offer.buffName = "service_buff";
        offer.rewardMessage = "service_booster_reward";
        return offer;
    }
    double now = 1'000'000;
};

TEST_F(BoostersTest, AnOfferWaitsItsFirstDelayStaysFifteenSecondsAndWaitsAgainOnceHidden) {
    Game::BuffBoosterOffer offer = ServiceBuffOffer();
    ASSERT_TRUE(offer.Buff());
    EXPECT_FALSE(offer.Check(world, now)) << "the first check only starts the clock";
    // Check returns true only when the offer changes between hidden and shown. The wait is 60 s
    // from the first check: 59.9 s is too early, 60.1 s shows it.
    EXPECT_FALSE(offer.Check(world, now + 59.9));
    EXPECT_FALSE(offer.IsActive());
    EXPECT_TRUE(offer.Check(world, now + 60.1));
    EXPECT_TRUE(offer.IsActive());

    // the condition goes (the buff runs): the offer stays 15 s, then hides and waits the interval
    bonuses.AddBuff("service_buff", 300);
    Data::Clock::SetDelta(0);
    const double shown = now + 60.1;
    // Still shown at 14 s although its condition no longer holds; there is no change, so the
    // result is false.
    EXPECT_FALSE(offer.Check(world, shown + 14));
    EXPECT_TRUE(offer.IsActive());
    EXPECT_TRUE(offer.Check(world, shown + 15.5));
    EXPECT_FALSE(offer.IsActive());
    ASSERT_TRUE(offer.NextAvailable());
    // The new wait counts from the check that hid the offer, 15.5 s after it was shown, and not
    // from the 15 s mark.
    EXPECT_DOUBLE_EQ(*offer.NextAvailable(), shown + 15.5 + 60);
}

TEST_F(BoostersTest, TakingTheServiceOfferGrantsItsBuffAndHidesIt) {
    Game::BuffBoosterOffer offer = ServiceBuffOffer();
    offer.Check(world, now);
    offer.Check(world, now + 61);
    ASSERT_TRUE(offer.IsActive());
    Game::BoosterOffers offers;
    EXPECT_TRUE(offers.Take(offer, *world, now + 62));
    EXPECT_FALSE(offer.IsActive());
    // The buff's end is compared with the synced clock, because the test's own now is an invented
    // time.
    EXPECT_GT(bonuses.GetBuff("service_buff"), Data::Clock::SyncedTime() + 290);
    EXPECT_FLOAT_EQ(world->BonusManager()->Item(ParamTypes::CraftingSpeed), 0.5f);
    EXPECT_FALSE(offer.IsRequirementComplete(world)) << "not offered while it runs";
    EXPECT_EQ(offer.Title(), "Rush hour");
}

TEST_F(BoostersTest, TheStoreIsCrowdedByItsDesksOrItsDepartments) {
    Game::ServiceBoosterOffer offer;
    struct Case {
        std::vector<int> cashes;
        std::vector<std::pair<int, int>> departments;
        bool crowded;
        const char* why;
    };
    // Queues of 3 and 4 count as crowded desks, 0 and 1 do not; half the desks is enough, a
    // quarter is not. A department counts when its first number exceeds its second by at least 2.
    // Either rule suffices, and empty lists must give false.
    for (const Case& c : {Case{{3, 4, 0, 1}, {}, true, "2 of 4 desks (50%)"},
                          Case{{3, 0, 0, 1}, {}, false, "1 of 4 desks (25%)"},
                          Case{{3, 0, 0, 1}, {{5, 3}, {0, 3}, {1, 3}}, true, "1 of 3 departments 5 - 3 >= 2"},
                          Case{{}, {{4, 3}, {0, 3}}, false, "4 - 3 < 2"},
                          Case{{}, {}, false, "nothing owned"}}) {
        Game::StoreLoad load;
        load.cashQueues = c.cashes;
        load.departments = c.departments;
        EXPECT_EQ(offer.IsCrowded(load), c.crowded) << c.why;
    }
}

TEST_F(BoostersTest, TheCustomersOfferNeedsARatherEmptyParkingAndKeepsItsNumberUntilTaken) {
    Game::CustomersBoosterOffer offer;
    struct Case {
        int occupied, capacity;
        bool empty;
    };
    // Half full is already too full, and a capacity of zero is never rather empty.
    for (const Case& c : {Case{5, 10, false}, Case{4, 10, true}, Case{0, 0, false}}) {
        Game::StoreLoad load;
        load.parking.emplace(c.occupied, c.capacity);
        EXPECT_EQ(offer.IsRatherEmpty(load), c.empty) << c.occupied << "/" << c.capacity;
    }
    EXPECT_FALSE(offer.IsRatherEmpty(Game::StoreLoad{})) << "no parking";

    Engine::Random::Seed(11);
    const int offered = offer.CustomersToOffer();
    EXPECT_GE(offered, 40);
    EXPECT_LE(offered, 60);
    // The number is drawn once and kept, so the text and the grant agree with what the player was
    // shown.
    EXPECT_EQ(offer.CustomersToOffer(), offered);
    EXPECT_EQ(offer.RewardText(), "+" + std::to_string(offered) + " customers");

    // no bus yet: nothing is granted and the offer is never made
    EXPECT_FALSE(offer.Grant(*world));
    EXPECT_FALSE(offer.IsRequirementComplete(world));
    int sent = 0;
    Game::CustomersBoosterOffer::LaunchBus = [&](Game::WorldController&, int n) {
        sent = n;
        return true;
    };
    EXPECT_TRUE(offer.Grant(*world));
    // The hook is static and its lambda refers to the local sent, so it must be cleared before
    // this test returns.
    Game::CustomersBoosterOffer::LaunchBus = nullptr;
    EXPECT_EQ(sent, offered);
    // The grant used up the old number. The new draw may happen to equal it, so only the range is
    // checked.
    EXPECT_GE(offer.CustomersToOffer(), 40);
    EXPECT_LE(offer.CustomersToOffer(), 60);
}

}  // namespace
