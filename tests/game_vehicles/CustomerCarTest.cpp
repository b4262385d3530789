/*
 * Drives customer cars through a small scene in simulated time and checks how they claim, hold and
 * give back parking places. Most tests build a parking, then a controller with one road, then
 * launch cars and step the engine until a car reaches the wanted state. The controller stands
 * between car and parking: it decides at the entrance whether the car gets a place or drives past.
 * The fixture holds the scene pointers that helpers and tests share, so the parking has to be made
 * before the controller that is given it. The last tests go through the world's show and the
 * object pool instead, where cars are taken back from outside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../game_buildings/Fixtures.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "game/buildings/Parking.h"
#include "game/vehicles/CarsController.h"
#include "game/vehicles/CustomerCar.h"
#include "game/vehicles/Road.h"
#include "game/vehicles/VehiclesComponents.h"
#include "game/world/ObjectsController.h"

using Engine::Vector3;
using Game::CarState;

namespace {

// Also the precision of each polled moment: a state change is seen up to one step, 0.02 s, late.
constexpr double Step = 1.0 / 50.0;

// A parking of two rows of two places with the real buildings' parking, one road and the cars controller.
class CustomerCarTest : public BuildingsTest::BuildingsFixture {
protected:
    // The component types are registered before a test adds a road, car or controller to a game
    // object.
    void SetUp() override {
        BuildingsFixture::SetUp();
        Game::RegisterVehiclesComponents();
    }

    static Engine::Transform* Point(const char* name, Engine::GameObject* parent, Vector3 position) {
        auto* go = Engine::GameObject::Create(name, parent);
        go->transform().SetPosition(position);
        return &go->transform();
    }

    // Builds the scene object first, then the state and the parking on top of it. Rows run along X
    // and lie 4 apart: row 0 is at z = -10 and row 1 at z = -14, with places at x = 2, 4 and so
    // on. A second call replaces object, state and parking, so the caller must destroy the
    // previous scene object itself.
    Game::Parking& MakeParking(float interval, double places = 4, bool underground = false,
                               const std::vector<int>& rows = {2, 2}) {
        // The catalogue entry comes before Init because the parking takes its numbers from it: the
        // interval test reads the same value back through WorkInterval().
        SetCatalogue({{"parking", 0, places, interval, {}, false}});
        object = BuildingsTest::StoreScene::MakeParking(nullptr, rows, underground);
        object->enter = Point("Enter", object->gameObject(), {0, 0, -5});
        object->Exit()->SetPosition({6, 0, -5});
        auto& lines = object->Lines();
        for (std::size_t r = 0; r < lines.size(); ++r) {
            const float z = -10.f - 4.f * static_cast<float>(r);
            lines[r].Enter->SetPosition({0, 0, z});
            for (std::size_t i = 0; i < lines[r].Points.size(); ++i)
                lines[r].Points[i]->SetPosition({2.f + 2.f * static_cast<float>(i), 0, z});
            lines[r].Exit->SetPosition({6, 0, z});
        }
        // Underground() is null unless the object was made with an underground part, so plain
        // parkings skip these points.
        if (Game::UndergroundParking* u = object->Underground()) {
            u->enter->SetPosition({-4, 0, -20});
            u->place->SetPosition({-8, 0, -20});
            u->exit->SetPosition({6, 0, -22});
            u->customerResp->SetPosition({-8, 0, -18});
        }
        state = std::make_unique<Data::BuildingState>("parking", std::vector<int>{});
        parking = std::make_unique<Game::Parking>();
        parking->Init(state.get(), nullptr, object);
        return *parking;
    }

    // Lays one straight road along X: start at -20, parking entrance at 0, parking exit at 6, end
    // at 20. A null parking is allowed and makes every car drive past.
    Game::CarsController& MakeController(Game::Parking* p) {
        auto* roadObject = Engine::GameObject::Create("Road");
        road = roadObject->AddComponent<Game::Road>();
        road->Resp = Point("Resp", roadObject, {-20, 0, 0});
        road->ParkingEnter = Point("ParkingEnter", roadObject, {0, 0, 0});
        road->ParkingExit = Point("ParkingExit", roadObject, {6, 0, 0});
        road->Exit = Point("Exit", roadObject, {20, 0, 0});
        controller = Engine::GameObject::Create("Cars")->AddComponent<Game::CarsController>();
        controller->Init(p, nullptr, {road});
        return *controller;
    }

    // The speed is set before Init, because Init already sends the car off. At 20 units per second
    // the entrance is about one second from the start. No road is passed, so the car draws one
    // from the controller, which has just the one.
    Game::CustomerCar* Launch(const std::string& name) {
        auto* car = Engine::GameObject::Create(name)->AddComponent<Game::CustomerCar>();
        car->speed = 20;
        car->Init(controller, nullptr);
        return car;
    }

    // Steps simulated time until the condition holds, and returns false once the limit is used up;
    // 30 s are about 1500 frames. The engine clock is global, so consecutive calls continue from
    // the same moment although each makes its own runner.
    static bool RunUntil(const std::function<bool()>& condition, double seconds = 30) {
        Engine::HeadlessRunner runner(Step);
        return runner.RunUntil(condition, static_cast<std::uint64_t>(seconds / Step));
    }

    Game::ParkingObject* object = nullptr;
    // Declared before the parking: members are destroyed in reverse order, so the parking goes
    // before the state it was initialised with.
    std::unique_ptr<Data::BuildingState> state;
    std::unique_ptr<Game::Parking> parking;
    Game::Road* road = nullptr;
    Game::CarsController* controller = nullptr;
};

}  // namespace

// With an interval of 4 the upper bound is 4.8, which is 1.2 × 4. For 20 the same factor would
// give 24, yet the bound stays at 10, just as for a controller that has no parking.
TEST_F(CustomerCarTest, CarIntervalFollowsTheParkingsWorkInterval) {
    struct Case {
        float interval;
        bool bound;
        float low, high;
        float reachesAbove;  // some draws exceed it: the range is really used
    };
    for (const Case& c :
         {Case{4, true, 3.f, 4.8f, 4.5f}, Case{20, true, 3.f, 10.f, 8.f}, Case{4, false, 3.f, 10.f, 8.f}}) {
        SCOPED_TRACE(testing::Message() << c.interval << (c.bound ? " bound" : " unbound"));
        Game::Parking& p = MakeParking(c.interval);
        ASSERT_FLOAT_EQ(p.WorkInterval(), c.interval);
        auto* cars = Engine::GameObject::Create("Cars")->AddComponent<Game::CarsController>();
        if (c.bound) cars->Init(&p, nullptr, {});
        float high = 0;
        for (int i = 0; i < 2000; ++i) {
            const float v = cars->CarInterval();
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            high = std::max(high, v);
        }
        EXPECT_GT(high, c.reachesAbove);
        // Both go before the next case, since MakeParking overwrites the only pointer to the scene
        // object.
        Engine::GameObject::DestroyImmediate(cars->gameObject());
        Engine::GameObject::DestroyImmediate(object->gameObject());
    }
}

TEST_F(CustomerCarTest, ParkedCarHoldsItsPlaceUntilItsCustomerIsBackThenLeavesAndIsFreeInThePool) {
    Game::Parking& p = MakeParking(4);
    MakeController(&p);
    Game::CustomerCar* car = Launch("Car");
    EXPECT_EQ(car->State(), CarState::Start);
    ASSERT_TRUE(RunUntil([&] { return car->State() == CarState::Wait; }));
    EXPECT_EQ(p.Occupied(), 1);
    ASSERT_NE(car->Place(), nullptr);
    EXPECT_NEAR(glm::distance(car->transform().position(), car->Place()->position()), 0.f, 0.05f);
    EXPECT_EQ(car->Way().size(), 5u);
    // Above ground the customer appears 2 units in front of the parked car, so the point depends
    // on the car's heading as well as its position.
    EXPECT_NEAR(
        glm::distance(car->CustomerPoint(), car->transform().position() + car->transform().forward() * 2.f),
        0.f, 1e-4f);

    // Standing still for its customer: the pool must not hand it out.
    Engine::HeadlessRunner(Step).RunSeconds(2);
    EXPECT_EQ(car->State(), CarState::Wait);
    EXPECT_TRUE(car->IsActive());

    car->OnCustomerReturn();
    EXPECT_EQ(p.Occupied(), 0);
    EXPECT_EQ(car->State(), CarState::MoveFromPark);
    car->OnCustomerReturn();  // a repeated call frees nothing more
    EXPECT_EQ(p.Occupied(), 0);
    ASSERT_TRUE(RunUntil([&] { return !car->IsActive(); }));
    EXPECT_EQ(car->State(), CarState::Exit);
    EXPECT_NEAR(glm::distance(car->transform().position(), road->Exit->position()), 0.f, 0.05f);

    // The released place is handed out again.
    EXPECT_EQ(p.FreePlaces(), p.Capacity());
}

// Both cars start in the same frame at the same speed and reach the entrance together. The first
// takes the place and starts the controller's timer; the second is refused by that timer, not by a
// lack of room, as three of the four places are still free.
TEST_F(CustomerCarTest, SecondCarWithinOneWorkIntervalDrivesPastThoughPlacesAreFree) {
    Game::Parking& p = MakeParking(4);
    MakeController(&p);
    Game::CustomerCar* first = Launch("First");
    Game::CustomerCar* second = Launch("Second");
    ASSERT_TRUE(
        RunUntil([&] { return first->State() != CarState::Start && second->State() != CarState::Start; }));
    EXPECT_EQ(first->State(), CarState::MoveToPark);
    EXPECT_EQ(second->State(), CarState::Exit);
    EXPECT_EQ(second->Place(), nullptr);
    EXPECT_EQ(p.Occupied(), 1);
    EXPECT_GT(p.FreePlaces(), 0);
    ASSERT_TRUE(RunUntil([&] { return !second->IsActive(); }));
    EXPECT_NEAR(glm::distance(second->transform().position(), road->Exit->position()), 0.f, 0.05f);

    // Once the work interval is over the parking admits the next car.
    ASSERT_TRUE(RunUntil([&] { return controller->SalonChooseTimer() <= 0; }, 10));
    Game::CustomerCar* third = Launch("Third");
    ASSERT_TRUE(RunUntil([&] { return third->State() == CarState::Wait; }));
    // The first car's customer never returned, so its place still counts beside the third car's.
    EXPECT_EQ(p.Occupied(), 2);
    EXPECT_NE(third->Place(), first->Place());
}

// Cars reaching the entrance a little more often than the parking admits them: the parking takes about one
// per work interval (restarting its timer from each admitted car would take only every second car), and no
// two admissions are closer than half an interval.
TEST_F(CustomerCarTest, ParkingKeepsItsRhythmOfOneCarPerWorkInterval) {
    // Forty places for twenty cars that never leave: capacity can't refuse a car, so just the
    // timer decides.
    Game::Parking& p = MakeParking(4, 40, false, {10, 10, 10, 10});
    MakeController(&p);
    std::vector<double> admitted;
    std::vector<Game::CustomerCar*> cars, admittedCars;
    for (int i = 0; i < 20; ++i) {
        cars.push_back(Launch("Car " + std::to_string(i)));
        // One car every 3.6 s against a work interval of 4 s. The last round also runs its full
        // 3.6 s, long enough for the last car to reach the entrance.
        const double next = Engine::Time::time() + 0.9 * 4;
        RunUntil([&] {
            // A car stays in MoveToPark for many frames, so it is noted just the first time it is
            // seen there.
            for (auto* c : cars)
                if (c->State() == CarState::MoveToPark &&
                    std::find(admittedCars.begin(), admittedCars.end(), c) == admittedCars.end()) {
                    admittedCars.push_back(c);
                    admitted.push_back(Engine::Time::time());
                }
            return Engine::Time::time() >= next;
        });
    }
    // Stops here with fewer than two admissions, as the code below reads front() and back() and
    // divides by size() - 1.
    ASSERT_GE(admitted.size(), 2u);
    for (size_t i = 1; i < admitted.size(); ++i) EXPECT_GE(admitted[i] - admitted[i - 1], 2.0 - 0.05);
    const double span = admitted.back() - admitted.front();
    // Average gap in work intervals. Taking every second car would give gaps of 7.2 s and a result
    // of 1.8; the tolerance accepts average gaps from 3.52 to 4.48 s.
    const double perInterval = span / 4.0 / double(admitted.size() - 1);
    EXPECT_NEAR(perInterval, 1.0, 0.12) << admitted.size() << " cars admitted over " << span << " s";
}

TEST_F(CustomerCarTest, NoParkingMeansEveryCarDrivesPast) {
    MakeController(nullptr);
    Game::CustomerCar* car = Launch("Car");
    ASSERT_TRUE(RunUntil([&] { return !car->IsActive(); }));
    EXPECT_EQ(car->State(), CarState::Exit);
}

TEST_F(CustomerCarTest, FrameLongerThanTheCarIntervalLeavesTheTimerBehind) {
    Game::Parking& p = MakeParking(4);
    MakeController(&p);
    const double cap = Engine::Time::maximumDeltaTime();
    // Raises the cap on a frame's length so that the 12 s frame counts in full. The cap is global
    // and is put back before the checks.
    Engine::Time::SetMaximumDeltaTime(100);
    Engine::HeadlessRunner runner(12.0);
    runner.RunFrames(1);
    const float afterLongFrame = controller->CarTimer();
    runner.RunFrames(1);
    Engine::Time::SetMaximumDeltaTime(cap);
    // One launch per frame: the rest of the overshoot waits for the next frames.
    EXPECT_LT(afterLongFrame, 0.f);
    // With intervals of 3 to 4.8 s, the first frame leaves at most 4.8 - 12 + 4.8 = -2.4. The
    // second takes off another 12, so ending above that difference shows that a new interval was
    // added.
    EXPECT_GT(controller->CarTimer(), afterLongFrame - 12.f);
}

TEST_F(CustomerCarTest, CarParkedUndergroundHidesWhileItsCustomerShopsAndLeavesWithoutTheRowPoint) {
    Game::Parking& p = MakeParking(4, 6, true);
    MakeController(&p);
    // The rows are full: the next place is below ground.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(p.TryGetPlace());
    Game::CustomerCar* car = Launch("Car");
    ASSERT_TRUE(RunUntil([&] { return car->State() == CarState::Wait; }));
    ASSERT_TRUE(car->UndergroundParking());
    EXPECT_EQ(p.Occupied(), 5);
    // Two separate flags: the object is switched off so the car can't be seen, while IsActive()
    // stays true and keeps the pool from reusing it.
    EXPECT_FALSE(car->gameObject()->activeSelf());
    EXPECT_TRUE(car->IsActive()) << "its customer is still out shopping";
    Engine::Transform* resp = object->UndergroundCustomerPlace();
    EXPECT_NEAR(glm::distance(car->CustomerPoint(), resp->position()), 0.f, 1e-4f);

    car->OnCustomerReturn();
    EXPECT_TRUE(car->gameObject()->activeSelf());
    EXPECT_EQ(p.Occupied(), 4);
    EXPECT_EQ(car->Way().size(), 3u);
    ASSERT_TRUE(RunUntil([&] { return !car->IsActive(); }));
    EXPECT_EQ(car->State(), CarState::Exit);
}

TEST_F(CustomerCarTest, WorldShowBindsTheRoadsUnderTheObjectInfoAndTheWorldsParking) {
    SetCatalogue({{"parking", 0, 4, 4, {}, false}});
    auto store = BuildingsTest::StoreScene::Make({"parking"});
    auto* roads = Engine::GameObject::Create("Roads", store.info->gameObject());
    for (const char* name : {"North", "South"}) {
        auto* r = Engine::GameObject::Create(name, roads)->AddComponent<Game::Road>();
        r->Resp = Point("Resp", r->gameObject(), {-20, 0, 0});
        r->Exit = Point("Exit", r->gameObject(), {20, 0, 0});
    }
    Engine::GameObject::Create("Elsewhere")->AddComponent<Game::Road>();  // not part of the world
    controller = Engine::GameObject::Create("Cars", store.root)->AddComponent<Game::CarsController>();
    store.Show();
    ASSERT_NE(store.controller->Parking(), nullptr);
    EXPECT_EQ(controller->Parking(), store.controller->Parking());
    EXPECT_EQ(controller->Roads().size(), 2u);
    EXPECT_EQ(controller->ParkingExit(), store.parking->Exit());
    EXPECT_EQ(controller->SalonChooseTimer(), 0.f);
    EXPECT_GE(controller->CarTimer(), 3.f);
    EXPECT_LE(controller->CarTimer(), 4.8f);

    // The parking goes with its buildings controller; the cars then drive past.
    Engine::GameObject::DestroyImmediate(store.controller->gameObject());
    EXPECT_EQ(controller->Parking(), nullptr);
    Engine::Transform *line = nullptr, *place = nullptr, *exit = nullptr;
    // Starts as true so that the last check proves the refused call resets it.
    bool underground = true;
    EXPECT_FALSE(controller->TryGetParkingPlace(line, place, exit, underground));
    EXPECT_EQ(place, nullptr);
    EXPECT_FALSE(underground);
}

TEST_F(CustomerCarTest, PoolTakingItsCopiesOutOfUseGetsAWaitingCarBack) {
    Game::Parking& p = MakeParking(4);
    MakeController(&p);
    Game::ObjectsController* pool = Game::ObjectsController::Instance();
    ASSERT_NE(pool, nullptr);
    auto* templ = Engine::GameObject::Create("CustomerCarBase")->AddComponent<Game::CustomerCar>();
    // Set on the template before Get, because the copy takes over its settings.
    templ->speed = 20;
    Game::CustomerCar* car = pool->Get(static_cast<const Game::CustomerCar*>(templ));
    ASSERT_NE(car, nullptr);
    car->Init(controller, nullptr);
    ASSERT_TRUE(RunUntil([&] { return car->State() == CarState::Wait; }));
    EXPECT_EQ(pool->Get(static_cast<const Game::CustomerCar*>(templ)) == car, false)
        << "in use while waiting";
    // Clear takes back even a car whose customer is still away. The next Get then returns this
    // same copy, not a new one.
    pool->Clear();
    EXPECT_FALSE(car->IsActive());
    EXPECT_EQ(car->State(), CarState::Exit);
    EXPECT_EQ(pool->Get(static_cast<const Game::CustomerCar*>(templ)), car);
}

// Every show of a world takes the pooled cars back; those parked or on their way to a place give it back.
TEST_F(CustomerCarTest, ASecondShowInTheSameSceneGivesThePlacesBack) {
    SetCatalogue({{"parking", 0, 4, 4, {}, false}});
    auto store = BuildingsTest::StoreScene::Make({"parking"}, {2, 2}, false);
    store.parking->enter = Point("Enter", store.parking->gameObject(), {0, 0, -5});
    auto* roadObject = Engine::GameObject::Create("Road", store.info->gameObject());
    road = roadObject->AddComponent<Game::Road>();
    road->Resp = Point("Resp", roadObject, {-20, 0, 0});
    road->ParkingEnter = Point("ParkingEnter", roadObject, {0, 0, 0});
    road->ParkingExit = Point("ParkingExit", roadObject, {6, 0, 0});
    road->Exit = Point("Exit", roadObject, {20, 0, 0});
    controller = Engine::GameObject::Create("Cars", store.root)->AddComponent<Game::CarsController>();
    auto* templ = Engine::GameObject::Create("CustomerCarBase")->AddComponent<Game::CustomerCar>();
    templ->speed = 20;
    // Wait covers a car standing on its place, MoveToPark one that has claimed a place but is
    // still driving there. In both cases the place counts as occupied before the second show.
    for (CarState stop : {CarState::Wait, CarState::MoveToPark}) {
        SCOPED_TRACE(static_cast<int>(stop));
        store.Show();
        Game::Parking* p = store.controller->Parking();
        ASSERT_NE(p, nullptr);
        // In the second round this also shows that the first left no place taken.
        ASSERT_EQ(p->Occupied(), 0);
        Game::CustomerCar* car = Game::ObjectsController::Instance()->Get(static_cast<const Game::CustomerCar*>(templ));
        ASSERT_NE(car, nullptr);
        car->Init(controller, road);
        ASSERT_TRUE(RunUntil([&] { return car->State() == stop; }));
        EXPECT_EQ(p->Occupied(), 1);
        store.Show();
        EXPECT_EQ(car->State(), CarState::Exit);
        EXPECT_EQ(p->Occupied(), 0);
        EXPECT_EQ(p->FreePlaces(), p->Capacity());
    }
}
