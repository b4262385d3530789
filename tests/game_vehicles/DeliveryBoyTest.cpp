/*
 * Draws many rewards from a delivery boy and checks how often hard currency comes up and how much
 * coin income the other draws are worth.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/vehicles/DeliveryBoy.h"
#include "game/vehicles/VehiclesComponents.h"

TEST(DeliveryBoyTest, RewardIsMinutesOfCoinIncomeOrNowAndThenHardCurrency) {
    Game::RegisterVehiclesComponents();
    struct Case {
        double ips;
        float hardReward;
        double hardShareLow, hardShareHigh;
    };
    for (const Case& c : {Case{5, 10, 0.13, 0.17}, Case{1234.5, 10, 0.13, 0.17}, Case{5, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.ips << " coins/s, hard " << c.hardReward);
        // Reseeding gives each case the same repeatable random sequence.
        Engine::Random::Seed(42);
        // The third case has a hard reward of 0 and must never draw hard currency; the others
        // allow 2600 to 3400 of the 20000 draws.
        auto* boy = Engine::GameObject::Create("DeliveryBoy")->AddComponent<Game::DeliveryBoy>();
        boy->hardReward = c.hardReward;
        constexpr int Draws = 20000;
        int hard = 0;
        double low = 1e300, high = 0;
        for (int i = 0; i < Draws; ++i) {
            const Data::Price p = boy->DrawReward(c.ips);
            if (p.Type == Data::MoneyType::Hard) {
                ++hard;
                EXPECT_EQ(p.Value, 10);
                continue;
            }
            ASSERT_EQ(p.Type, Data::MoneyType::Coins);
            // Dividing by the income per second turns coins into seconds: at 5 coins/s, 300 coins
            // are 60 s and 1200 are 240 s.
            low = std::min(low, p.Value / c.ips);
            high = std::max(high, p.Value / c.ips);
        }
        const double share = static_cast<double>(hard) / Draws;
        EXPECT_GE(share, c.hardShareLow);
        EXPECT_LE(share, c.hardShareHigh);
        // Between one and four minutes of income, the whole range in use.
        EXPECT_GE(low, 60 - 1e-3);
        EXPECT_LE(high, 240 + 1e-3);
        EXPECT_LT(low, 62);
        EXPECT_GT(high, 238);
        Engine::GameObject::DestroyImmediate(boy->gameObject());
    }
}
