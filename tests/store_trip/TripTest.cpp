// The shipped first world, played headless: a car comes down the road and parks, its customer walks in on the
// navigation mesh, is served, pays at the cash desk, walks back, and the car drives off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>

#include "core/persistence/SavePrefs.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/World.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "engine/storage/Preferences.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"
#include "game/customers/CustomerVisualObject.h"
#include "game/customers/CustomersController.h"
#include "game/customers/WalkingObject.h"
#include "game/startup/Startup.h"
#include "game/vehicles/CarsController.h"
#include "game/vehicles/CustomerCar.h"
#include "game/world/ObjectsController.h"
#include "game/world/WorldController.h"

namespace fs = std::filesystem;
using Game::CarState;
using Game::CustomerState;

namespace {

std::string ContentDir() {
    const char* env = std::getenv("CARTS_CONTENT_DIR");
    return env && *env ? env : std::string(CARTS_SOURCE_DIR) + "/content";
}

class TripTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        char tmpl[] = "/tmp/carts-trip-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        Engine::Application::SetContentPath(ContentDir());
        Engine::Application::SetPersistentDataPath(dir);
        Engine::Settings::ClearOverrides();
        Engine::Settings::Reload();
        Engine::Resources::Reload();
        Engine::Preferences::Close();
        Data::SavePrefs::Reset();
        Engine::Random::Seed(7);
        Game::RegisterGameComponents();
    }
    void TearDown() override {
        Engine::Loop::ResetAll();
        Engine::Preferences::Close();
        Data::SavePrefs::Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Frames of 1/30 s until `done` holds or `seconds` of game time have passed.
    template <class F>
    bool RunUntil(double seconds, F done) {
        Engine::HeadlessRunner runner(1.0 / 30.0);
        const double end = Engine::Time::time() + seconds;
        while (Engine::Time::time() < end) {
            runner.RunFrames(1);
            if (done()) return true;
        }
        return done();
    }
    std::string dir;
};

}  // namespace

TEST_F(TripTest, ACarBringsACustomerWhoShopsPaysAndIsDrivenAway) {
    ASSERT_TRUE(Engine::SceneLoader::LoadScene("world_1"));
    Engine::Scene& scene = Engine::SceneManager::ActiveScene();
    Engine::GameObject* root = scene.Find("World");
    ASSERT_TRUE(root);
    auto* world = root->GetComponent<Game::WorldController>();
    auto* buildings = root->GetComponent<Game::BuildingsController>();
    auto* customers = root->GetComponent<Game::CustomersController>();
    auto* cars = root->GetComponent<Game::CarsController>();
    ASSERT_TRUE(world && buildings && customers && cars);
    ASSERT_TRUE(RunUntil(1, [&] { return buildings->Parking() != nullptr; }))
        << "the world is shown on start";

    auto& wallet = *Data::User::Current->UserInfo->Wallet;
    wallet.Set(Data::MoneyType::Coins, 1e6);
    ASSERT_TRUE(buildings->OnSale());
    buildings->BuyBuilding(Data::Buildings::Instance()[buildings->OnSale()->Key]);
    buildings->BuyBuilding(Data::Buildings::Instance()["cashier_1"]);
    ASSERT_EQ(buildings->Departments().size(), 1u);
    ASSERT_EQ(buildings->Cashes().size(), 1u);
    EXPECT_GT(world->IncomeCoinsPerSecond(), 0);
    const double before = wallet.Get(Data::MoneyType::Coins);

    int paid = 0, angry = 0, stuck = 0;
    double coins = 0;
    customers->OnCashierServiced.Add([&](Game::Cash*, double c) {
        ++paid;
        coins += c;
    });
    customers->OnCustomerAngry.Add([&](Game::Building*, CustomerState) { ++angry; });
    customers->OnCustomerStuckEvent.Add([&](Game::Customer*) { ++stuck; });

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

    bool reachedDepartment = false;
    ASSERT_TRUE(RunUntil(90,
                         [&] {
                             if (!customers->Customers().empty() &&
                                 customers->Customers().front().get() == first &&
                                 first->VisitedBuildingsCount() > 0)
                                 reachedDepartment = true;
                             return paid > 0;
                         }))
        << "nobody paid within 90 s; angry " << angry << ", stuck " << stuck;
    EXPECT_TRUE(reachedDepartment) << "served at the department before paying";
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
}
