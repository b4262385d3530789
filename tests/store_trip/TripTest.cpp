// The shipped first world, played headless: a car comes down the road and parks, its customer walks in on the
// navigation mesh, is served, pays at the cash desk, walks back, and the car drives off.
#include <gtest/gtest.h>

#include <cstdio>
#include <glm/glm.hpp>

#include "TripFixture.h"
#include "game/customers/Bubbles.h"
#include "game/customers/CustomerVisualObject.h"
#include "game/vehicles/CustomerCar.h"
#include "game/world/ObjectsController.h"
#include "game/world/ToolsTemplates.h"

using Game::CarState;
using Game::CustomerState;

namespace {
class TripTest : public StoreTrip::TripFixture {};
}  // namespace

TEST_F(TripTest, ACarBringsACustomerWhoShopsPaysAndIsDrivenAway) {
    ASSERT_TRUE(OpenStore(1, 1));
    EXPECT_GT(world->IncomeCoinsPerSecond(), 0);
    auto& wallet = Wallet();
    const double before = wallet.Get(Data::MoneyType::Coins);

    // The first customer to arrive, followed through its whole visit.
    Game::Customer* first = nullptr;
    Game::WalkingObject* body = nullptr;
    Engine::Vector3 spawnedAt;
    ASSERT_TRUE(RunUntil(30, [&] {
        if (customers->Customers().empty()) return false;
        first = customers->Customers().front().get();
        body = first->Body();
        spawnedAt = body->transform().position();
        return true;
    })) << "no car parked and let a customer out in 30 s";
    ASSERT_TRUE(body);
    const double spawnTime = Engine::Time::time();
    EXPECT_TRUE(body->gameObject()->GetComponentInChildren<Game::CustomerVisualObject>()) << "wears a look";

    // Its car waits at a place of the parking while it shops.
    auto* car = dynamic_cast<Game::CustomerCar*>(first->CustomerTransport);
    ASSERT_TRUE(car) << "it came by car";
    EXPECT_EQ(car->State(), CarState::Wait);

    // While a worker serves, its progress bubble fills above it; it goes when the work is done.
    auto* pool = Game::ObjectsController::Instance();
    ASSERT_TRUE(pool);
    auto activeBubbles = [&] {
        std::vector<Game::WorldBubbleWithProgress*> out;
        if (const auto* copies =
                pool->CopiesOf(pool->TemplateObject(Game::ToolsTemplates::Instance().WorkerBubble)))
            for (const auto& c : *copies)
                if (c.object && c.object->activeSelf())
                    out.push_back(c.object->GetComponent<Game::WorldBubbleWithProgress>());
        return out;
    };
    float fillSeen = -1;
    bool reachedDepartment = false;
    ASSERT_TRUE(RunUntil(90,
                         [&] {
                             if (!customers->Customers().empty() &&
                                 customers->Customers().front().get() == first &&
                                 first->VisitedBuildingsCount() > 0)
                                 reachedDepartment = true;
                             for (auto* b : activeBubbles())
                                 if (b) fillSeen = std::max(fillSeen, b->FillAmount());
                             return paid > 0;
                         }))
        << "nobody paid within 90 s; angry " << angry << ", stuck " << stuck;
    EXPECT_TRUE(reachedDepartment) << "served at the department before paying";
    EXPECT_GT(fillSeen, 0.5f) << "a worker's bubble filled while it served";
    EXPECT_LE(fillSeen, 1.f);
    const double paidTime = Engine::Time::time();
    EXPECT_GT(coins, 0);
    EXPECT_NEAR(wallet.Get(Data::MoneyType::Coins) - before, coins, 1e-6) << "what was paid is in the wallet";

    // It walks back to its car, which then leaves the parking and drives off.
    ASSERT_TRUE(RunUntil(60, [&] {
        return car->State() == CarState::MoveFromPark || car->State() == CarState::Exit;
    })) << "the car never left";
    std::printf("trip: got out at %.1f s, paid %.1f coins at %.1f s, car left at %.1f s\n", spawnTime, coins,
                paidTime, Engine::Time::time());
    const float distanceHome = glm::length(body->transform().position() - spawnedAt);
    EXPECT_LT(distanceHome, 1.5f) << "the customer came back to where it got out";
    EXPECT_TRUE(RunUntil(60, [&] { return !car->IsActive(); }))
        << "the car reached the road's end and is free again";
    EXPECT_EQ(stuck, 0);
    // Nobody is served any more: every worker's bubble has gone.
    RunUntil(1, [] { return false; });
    if (customers->Customers().empty()) {
        EXPECT_TRUE(activeBubbles().empty());
    }
}
