/*
 * Prepares a store for a test and counts what its customers do. SetUp resets the engine's loop,
 * opens a temporary profile and registers the components, all before a scene is loaded. A test
 * then calls OpenStore, which fills the controller pointers, buys the buildings and subscribes the
 * counters. After that RunUntil and Advance move game time, and the customer controller's events
 * raise the counters while frames run. TearDown resets the loop before it closes the profile.
 */
#pragma once
// The shipped first world with a fresh profile, shown and played headless at 30 frames a second.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/boot/Initializer.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "data/catalog/Buildings.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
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
#include "game/buildings/ParkingObject.h"
#include "game/customers/CustomersController.h"
#include "game/customers/WalkingObject.h"
#include "game/startup/Startup.h"
#include "ui/camera/CameraComponents.h"
#include "game/vehicles/CarsController.h"
#include "game/world/WorldController.h"
#include "support/TempProfile.h"

namespace StoreTrip {

class TripFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        dir = TestSupport::MakeTempDir("trip");
        // A fatal failure in SetUp makes gtest skip the test's body, so no test plays without a
        // folder of its own.
        ASSERT_FALSE(dir.empty());
        TestSupport::OpenProfile(dir);
        Data::PlayerInfo::Initializer::Reset();
        // A fixed seed starts every test from the same random sequence.
        Engine::Random::Seed(7);
        Game::RegisterGameComponents();
        Game::RegisterCameraComponents();
    }
    void TearDown() override {
        Engine::Loop::ResetAll();
        TestSupport::CloseProfile(dir);
    }

    // Loads and shows the first world, then buys the cheapest departments until `departments` stand and the
    // first `cashes` desks. False (with a test failure) when something is missing.
    bool OpenStore(size_t departments, size_t cashes) {
        if (!Engine::SceneLoader::LoadScene("world_1")) {
            ADD_FAILURE() << "world_1 does not load";
            return false;
        }
        Engine::GameObject* root = Engine::SceneManager::ActiveScene().Find("World");
        if (!root) {
            ADD_FAILURE() << "world_1 has no World object";
            return false;
        }
        world = root->GetComponent<Game::WorldController>();
        buildings = root->GetComponent<Game::BuildingsController>();
        customers = root->GetComponent<Game::CustomersController>();
        cars = root->GetComponent<Game::CarsController>();
        EXPECT_TRUE(world && buildings && customers && cars);
        // EXPECT_TRUE records the failure but carries on, so this return is what keeps the code
        // below from using a null controller.
        if (!world || !buildings || !customers || !cars) return false;
        // The parking appears only once frames have run, so loading alone is not enough. One
        // second allows about 30 frames.
        if (!RunUntil(1, [&] { return buildings->Parking() != nullptr; })) {
            ADD_FAILURE() << "the world was not shown in its first second";
            return false;
        }
        Wallet().Set(Data::MoneyType::Coins, 1e9);
        // Buys in the order the game offers. It stops when nothing is on sale or when the offer is
        // of a kind already complete, even if the other kind is still short. For OpenStore(3, 2),
        // a further department offered at 3 departments and 1 desk ends the loop.
        while (buildings->Departments().size() < departments || buildings->Cashes().size() < cashes) {
            Game::BuildingObject* offer = buildings->OnSale();
            if (!offer) break;
            // True only when the key begins with "cashier"; any other key counts as a department.
            const bool isCash = offer->Key.rfind("cashier", 0) == 0;
            if (isCash && buildings->Cashes().size() >= cashes) break;
            if (!isCash && buildings->Departments().size() >= departments) break;
            buildings->BuyBuilding(Data::Buildings::Instance()[offer->Key]);
        }
        // Buys the desks still lacking by key, whatever is on offer. Keys count from 1: with one
        // desk standing and two wanted, i is 1 and "cashier_2" is bought.
        for (size_t i = buildings->Cashes().size(); i < cashes; ++i)
            buildings->BuyBuilding(Data::Buildings::Instance()["cashier_" + std::to_string(i + 1)]);
        EXPECT_EQ(buildings->Departments().size(), departments);
        EXPECT_EQ(buildings->Cashes().size(), cashes);
        // The handlers keep `this`, so the fixture must outlive any event they can receive.
        // Counting begins here, after the purchases.
        customers->OnCashierServiced.Add([this](Game::Cash*, double c) {
            ++paid;
            coins += c;
        });
        customers->OnCustomerAngry.Add([this](Game::Building*, Game::CustomerState) { ++angry; });
        customers->OnCustomerStuckEvent.Add([this](Game::Customer*) { ++stuck; });
        return true;
    }

    // Needs a current user with its info and wallet; OpenStore first calls it once the world is
    // shown.
    Data::WalletInfo& Wallet() { return *Data::User::Current->UserInfo->Wallet; }

    // Frames of 1/30 s until `done` holds or `seconds` of game time have passed.
    template <class F>
    bool RunUntil(double seconds, F done) {
        Engine::HeadlessRunner runner(1.0 / 30.0);
        const double end = Engine::Time::time() + seconds;
        // `done` is tested after a frame, so with positive `seconds` at least one frame runs even
        // if it already holds.
        while (Engine::Time::time() < end) {
            runner.RunFrames(1);
            if (done()) return true;
        }
        // On a timeout `done` is called once more with no frame in between, so a predicate with
        // side effects must bear being repeated. With zero `seconds` this is its only call.
        return done();
    }
    void Advance(double seconds) {
        // A condition that never holds uses up the whole time: Advance(45) is about 1350 frames.
        RunUntil(seconds, [] { return false; });
    }

    std::string dir;
    // Null until OpenStore finds them on the scene's World object; the fixture does not own them.
    Game::WorldController* world = nullptr;
    Game::BuildingsController* buildings = nullptr;
    Game::CustomersController* customers = nullptr;
    Game::CarsController* cars = nullptr;
    int paid = 0, angry = 0, stuck = 0;
    double coins = 0;
};

}  // namespace StoreTrip
