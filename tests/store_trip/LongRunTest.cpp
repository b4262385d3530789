// The full first store (every building, every upgrade at its last level) left to run for ten game minutes:
// nobody stays for ever, the crowd and the pools stay bounded, and what the desks book is printed beside
// the income model's promise.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "TripFixture.h"
#include "data/catalog/World.h"
#include "game/startup/Autoplay.h"
#include "game/world/ObjectsController.h"
#include "support/Sanitized.h"

namespace {

class LongRun : public StoreTrip::TripFixture {
protected:
    // Copies the pool made of a template of the world's customer set.
    static size_t PoolSize(const std::string& path) {
        Game::ObjectsController* pool = Game::ObjectsController::Instance();
        const auto* copies = pool ? pool->CopiesOf(pool->TemplateObject(Engine::AssetPath{path})) : nullptr;
        return copies ? copies->size() : 0;
    }
};

}  // namespace

TEST_F(LongRun, FullStoreForTenMinutes) {
    ASSERT_TRUE(OpenStore(1, 1));
    Wallet().Set(Data::MoneyType::Coins, 1e300);
    Game::BuyEverything(*buildings);
    EXPECT_EQ(buildings->Departments().size(), 8u);
    EXPECT_EQ(buildings->Cashes().size(), 6u);

    // The store's front is a sill with one door: who crosses the front line crosses it there.
    Engine::GameObject* door = Engine::SceneManager::ActiveScene().Find("WorldObjectInfo/SalonEnter");
    ASSERT_TRUE(door);
    const Engine::Vector3 doorAt = door->transform().position();
    const float frontZ = doorAt.z - 0.8f;
    std::map<Game::Customer*, float> lastZ;
    int throughDoor = 0, throughWall = 0;

    Engine::HeadlessRunner runner(1.0 / 30.0);
    std::map<Game::Customer*, double> arrived;
    double model = 0, longest = 0, stays = 0, warmCoins = 0, warmModel = 0;
    int left = 0;
    size_t most = 0;
    // Five minutes under the sanitizers: past a hundred served, and three minutes of steady flow.
    const int frames = 30 * TestSupport::FullOrSanitized(600, 300), warm = 30 * 120;
    for (int i = 0; i < frames; ++i) {
        runner.RunFrames(1);
        model += world->IncomeCoinsPerSecond() / 30.0;
        std::set<Game::Customer*> inside;
        for (const auto& c : customers->Customers()) {
            inside.insert(c.get());
            arrived.emplace(c.get(), Engine::Time::time());
            if (!c->Body()) continue;
            const Engine::Vector3 p = c->Body()->transform().position();
            auto last = lastZ.find(c.get());
            if (last != lastZ.end() && (last->second < frontZ) != (p.z < frontZ))
                ++(std::abs(p.x - doorAt.x) < 1.4f ? throughDoor : throughWall);
            lastZ[c.get()] = p.z;
        }
        for (auto it = arrived.begin(); it != arrived.end();) {
            const double stay = Engine::Time::time() - it->second;
            longest = std::max(longest, stay);
            if (inside.count(it->first)) {
                ++it;
                continue;
            }
            stays += stay;
            ++left;
            lastZ.erase(it->first);
            it = arrived.erase(it);
        }
        most = std::max(most, customers->Customers().size());
        if (i == warm) {
            warmCoins = coins;
            warmModel = model;
        }
    }
    const auto& set = *Data::Worlds::Instance().First()->Customers;
    const size_t bodies = PoolSize(set.customerBase), carCopies = PoolSize(set.customerCarBase);
    const double steady = (coins - warmCoins) / (model - warmModel);
    std::printf(
        "full store, %d s: served %d, angry %d, stuck %d, coins %.4g, model %.4g, steady ratio %.3f; stay "
        "%.1f s on average, %.1f s at most; at most %zu customers inside; pool: %zu bodies, %zu cars; %d of "
        "%d "
        "parking places\n",
        frames / 30, paid, angry, stuck, coins, model, steady, stays / std::max(1, left), longest, most, bodies, carCopies,
        buildings->Parking()->Occupied(), buildings->Parking()->Capacity());

    std::printf("front line crossed %d times at the door, %d elsewhere\n", throughDoor, throughWall);
    EXPECT_GT(paid, 100);
    EXPECT_GT(throughDoor, paid) << "every customer comes in and goes out";
    EXPECT_EQ(throughWall, 0) << "nobody walks through the front sill";
    EXPECT_LE(stuck, std::max(3, paid / 20));
    EXPECT_LT(longest, 180) << "a customer stayed for minutes";
    EXPECT_LE(most, size_t(buildings->Parking()->Capacity()) + 5) << "one customer per parked car";
    EXPECT_LE(bodies, most + 10) << "the pool reuses the bodies of customers who left";
    EXPECT_LT(carCopies, 120u) << "the pool reuses the cars that drove off";
    EXPECT_GT(steady, 0.6);
    EXPECT_LT(steady, 1.2);
}
