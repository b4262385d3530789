/*
 * Checks the way of a customer through the store, from the weighted draw of a first department,
 * through the remaining departments, to a cash desk and the exit. A test first sets building rates
 * with Catalogue, then calls Open to build the scene and buy buildings, and may crowd queues with
 * Fill before Spawn sends somebody in. RunUntilEmpty then steps the game, while the callbacks
 * added in Open collect angry events and payments in the fixture. The static rules of the
 * controller, such as Plan and CashCandidates, are also tested directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "../game_buildings/Fixtures.h"
#include "core/persistence/ProfileSections.h"
#include "data/catalog/CustomersTimings.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomersController.h"
#include "game/customers/WalkingObject.h"
#include "game/progression/bonuses/BonusManager.h"

using BuildingsTest::StoreScene;
using BuildingsTest::Walker;
using Engine::Vector3;
using Game::CustomersController;
using Game::CustomerState;

namespace {

// One recorded OnCustomerAngry event. The building is null when the customer leaves over the cash
// desks, so there the stage tells the cases apart: MoveToCash without any desk or without a
// purchase, Cash when the desks are full.
struct Angry {
    Game::Building* building;
    CustomerState stage;
};

// A store on a walkable floor: the world controller, the buildings controller and the customers controller
// on one scene, its buildings spread out, customers' bodies as the customer template has them.
class FlowTest : public BuildingsTest::BuildingsFixture {
protected:
    void SetUp() override {
        BuildingsFixture::SetUp();
        Engine::NavMesh::Clear();
        Engine::NavMesh::settings() = Engine::NavMeshSettings{};
        auto timings = std::make_shared<Data::CustomersTimings>();
        // The midpoints of these ranges enter the expected averages below: 4 seconds to come in, 2
        // between departments and 4 to go out.
        timings->moveToEnter = {3, 5};
        timings->moveBetweenDepartments = {1, 3};
        timings->moveToExit = {3, 5};
        Data::CustomersTimings::SetInstance(timings);
        // A fixed seed makes the random choices repeat from run to run, so a test that counts on a
        // likely draw cannot pass one time and fail the next.
        Engine::Random::Seed(7);
    }
    void TearDown() override {
        BuildingsFixture::TearDown();
        // The mesh and the timings are global and outlive the fixture, so they are dropped here to
        // keep the next test from starting with them.
        Engine::NavMesh::Clear();
        Data::CustomersTimings::SetInstance(nullptr);
    }

    // Departments a and b with the given intervals (one worker each), then the cash desks.
    void Catalogue(float intervalA, float intervalB, std::vector<float> cashIntervals, double incomeA = 10,
                   double incomeB = 20) {
        // The two numbers before the braces are income and service interval in seconds. The
        // parking's interval of 6 gives it a capacity of 60 / 6 = 10 customers a minute, which the
        // tests of the average time rely on.
        std::vector<BuildingsTest::BuildingRow> rows = {{"parking", 0, 8, 6, {}, false},
                                                        {"department_a", 1, incomeA, intervalA, {}, true},
                                                        {"department_b", 1, incomeB, intervalB, {}, true}};
        for (std::size_t i = 0; i < cashIntervals.size(); ++i)
            rows.push_back({"cashier_" + std::to_string(i + 1), 1, 0, cashIntervals[i], {}, false});
        SetCatalogue(rows);
    }
    // Shows the world and buys `owned` as a player would.
    void Open(const std::vector<std::string>& owned) {
        // All five buildings get a place in the scene even if the test does not buy them; `owned`
        // alone decides which ones are bought.
        std::vector<std::string> names = {"parking", "department_a", "department_b", "cashier_1",
                                          "cashier_2"};
        store = StoreScene::Make(names);
        float x = -6;
        for (const std::string& n : names) {
            store.objects[n]->transform().SetPosition({x, 0, 4});
            x += 3;
        }
        auto* floor = Engine::GameObject::Create("Floor", store.root);
        auto* surface = floor->AddComponent<Engine::NavMeshSurface>();
        surface->shape = Engine::NavMeshShape::Box;
        surface->size = {24, 0.2f, 24};
        // The box is 0.2 thick and centred at -0.1, so its top lies at height 0, where the
        // buildings and the bodies stand. It reaches 12 units each way and so covers the respawn
        // and exit points at z = -6.
        surface->center = {0, -0.1f, 0};
        ASSERT_TRUE(Engine::NavMesh::Build());
        auto point = [&](const char* name, Vector3 p) {
            auto* go = Engine::GameObject::Create(name, store.info->gameObject());
            go->transform().SetPosition(p);
            return &go->transform();
        };
        // The three points are set before the customers controller is added and the world is
        // shown, so both find them in place.
        store.info->SalonEnter = point("SalonEnter", {0, 0, 0});
        store.info->CustomerRespawn = point("CustomerRespawn", {0, 0, -6});
        store.info->CustomerExit = point("CustomerExit", {2, 0, -6});
        customers = store.root->AddComponent<CustomersController>();
        // The handlers are attached before the world is shown and before the first customer
        // exists, so no event of a test is missed.
        customers->OnCustomerAngry.Add([this](Game::Building* b, CustomerState s) {
            angry.push_back({b, s});
        });
        customers->OnCashierServiced.Add([this](Game::Cash* c, double coins) { paid.push_back({c, coins}); });
        SetCoins(1000);
        store.Show();
        for (const std::string& n : owned) store.controller->BuyBuilding(Data::Buildings::Instance()[n]);
        // What is left of the purchase money is wiped, so that Coins() afterwards equals exactly
        // what customers have paid.
        SetCoins(0);
    }
    Game::Department* Dep(std::size_t i) const { return store.controller->Departments().at(i); }
    Game::Cash* Desk(std::size_t i) const { return store.controller->Cashes().at(i); }

    Game::WalkingObject* MakeBody() {
        auto* go = Engine::GameObject::Create("Customer " + std::to_string(++bodies));
        auto* agent = go->AddComponent<Engine::NavMeshAgent>();
        agent->radius = 0.25f;
        // The agent starts switched off; the walking object enables it once there is a way to go.
        agent->SetEnabled(false);
        // The animator sits on a child, as a customer's look does. Its states need the names Idle
        // and Move, and without an animator a walking object never starts its activity.
        auto* animator = Engine::GameObject::Create("Look", go)->AddComponent<Engine::Animator>();
        animator->SetController(Engine::AnimatorController::FromJson(nlohmann::json::parse(R"({
            "layers": [{"name": "Base", "defaultState": "Idle", "states": [
                {"name": "Idle", "length": 1}, {"name": "Move", "length": 1}]}]})"),
                                                                     "customer"));
        auto* walking = go->AddComponent<Game::WalkingObject>();
        walking->speed = 4;
        return walking;
    }
    Game::Customer* Spawn() { return customers->SpawnCustomer(MakeBody(), {0, 0, -6}, {0, 0, 0}, nullptr); }
    // Runs until every customer left.
    bool RunUntilEmpty(double seconds = 120) {
        // The limit is in game time: 120 seconds are 6000 frames at 50 a second. The result is
        // false if customers remain by then, so callers assert it before they look at payments.
        return Engine::HeadlessRunner(1.0 / 50).RunUntil([&] { return customers->Customers().empty(); },
                                                         static_cast<std::uint64_t>(seconds * 50));
    }
    // Fills a building's queue with stand-ins that never leave.
    void Fill(Game::Queue* queue) {
        while (queue->HasPlace()) {
            // The queue is given a raw pointer, so the fixture keeps the walker alive. Holding it
            // by unique_ptr also keeps its address unchanged when the vector grows.
            blockers.push_back(std::make_unique<Walker>("blocker"));
            ASSERT_TRUE(queue->Add(blockers.back().get()));
        }
    }
    int Serviced(const std::string& name) const {
        return Data::User::Current->UserInfo->Statistics->GetServiced(name);
    }

    StoreScene store;
    CustomersController* customers = nullptr;
    std::vector<Angry> angry;
    std::vector<std::pair<Game::Cash*, double>> paid;
    std::vector<std::unique_ptr<Walker>> blockers;
    int bodies = 0;
};

}  // namespace

TEST_F(FlowTest, TheFirstDepartmentIsDrawnByCapacityAndTheOthersFollowInListOrder) {
    Catalogue(10, 10.f / 3.f, {5});
    Open({"department_a", "department_b", "cashier_1"});
    Game::Department* a = Dep(0);
    Game::Department* b = Dep(1);
    // Capacity is customers a minute with one worker: 60 / 10 = 6 for a, and 60 / (10 / 3) = 18
    // for b. The sum of 24 is the range of the draw.
    ASSERT_FLOAT_EQ(a->CarringCapacity(), 6);
    ASSERT_FLOAT_EQ(b->CarringCapacity(), 18);
    ASSERT_FLOAT_EQ(customers->DepartmentsChanceSum(), 24);

    const std::vector<Game::Department*>& list = store.controller->Departments();
    int firstA = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        const float r = Engine::Random::Range(0.f, customers->DepartmentsChanceSum());
        if (CustomersController::FirstDepartment(list, customers->DepartmentsChanceSum(), r) == a) ++firstA;
    }
    // The share of a is 6 / 24 = 0.25. Over 4000 draws the standard deviation is about 0.007, so a
    // tolerance of 0.03 leaves more than four of them.
    EXPECT_NEAR(static_cast<double>(firstA) / draws, 0.25, 0.03);
    // The edges of the draw, and a store whose capacities add up to nothing.
    EXPECT_EQ(CustomersController::FirstDepartment(list, 24, 0), a);
    // The draw is compared with the running sum of capacities, and the bound belongs to the
    // earlier department: 6 still gives a, while 6.01 falls to b.
    EXPECT_EQ(CustomersController::FirstDepartment(list, 24, 6), a);
    EXPECT_EQ(CustomersController::FirstDepartment(list, 24, 6.01f), b);
    EXPECT_EQ(CustomersController::FirstDepartment(list, 24, 24), b);
    // A sum of zero falls back to the first department in the list. A store without a cash desk
    // has such a sum, and its customers still need somewhere to go.
    EXPECT_EQ(CustomersController::FirstDepartment(list, 0, 0), a);

    // The drawn department moves to the front and the other one follows.
    EXPECT_EQ(CustomersController::Plan(list, b), (std::vector<Game::Building*>{b, a}));
    EXPECT_EQ(CustomersController::Plan(list, a), (std::vector<Game::Building*>{a, b}));
}

TEST_F(FlowTest, AvgCustomerTimeIsTheMeanCashIntervalPlusTheWalks) {
    Catalogue(10, 10, {10, 10});
    // The capture has to exist before Open, because the average is computed and logged while the
    // store is being opened.
    Engine::LogCapture log;
    Open({"cashier_1", "cashier_2"});
    // Each of the two desks adds its interval divided by the number of desks, 5 + 5 = 10, and the
    // walks in and out add their midpoints of 4 each. Without departments nothing else counts,
    // which gives 18.
    EXPECT_FLOAT_EQ(customers->AvgCustomerTime(), 10.f / 2 + 10.f / 2 + 4 + 4);
    EXPECT_TRUE(log.Contains("World: AvgCustomerTime = 18"));
    EXPECT_FLOAT_EQ(customers->DepartmentsChanceSum(), 0);
}

TEST_F(FlowTest, ASlowDepartmentTakesItsShareOfTheFlow) {
    // The parking brings 10 a minute, the desks take 12; the department serves 6: a share of 0.6 of its
    // 10 s and of one walk of 2 s.
    Catalogue(10, 10, {10, 10});
    Open({"department_a", "cashier_1", "cashier_2"});
    ASSERT_FLOAT_EQ(store.controller->Parking()->CarringCapacity(), 10);
    // The flow is the smaller of what parking and desks can handle, min(10, 12) = 10, so the share
    // is 6 / 10 and not 6 / 12. The total is 6 + 10 + 1.2 + 8 = 25.2 seconds.
    EXPECT_NEAR(customers->AvgCustomerTime(), 0.6 * 10 + 10 + 0.6 * 2 + 8, 1e-4);
    EXPECT_FLOAT_EQ(customers->DepartmentsChanceSum(), 6);
}

TEST_F(FlowTest, WithoutACashDeskAvgCustomerTimeIsTheWalksInAndOut) {
    Catalogue(10, 10, {});
    Open({"department_a"});
    // The department adds neither service time nor a walk here: without desks the result is just 4
    // + 4.
    EXPECT_FLOAT_EQ(customers->AvgCustomerTime(), 8);
    EXPECT_FLOAT_EQ(customers->DepartmentsChanceSum(), 0);
}

TEST_F(FlowTest, ACustomerIsServedAtEveryDepartmentAndPaysForAllAtOneDesk) {
    Catalogue(1, 1, {1});
    Open({"department_a", "department_b", "cashier_1"});
    Game::Customer* c = Spawn();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->State, CustomerState::Enter);
    ASSERT_TRUE(RunUntilEmpty());
    EXPECT_TRUE(angry.empty());
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].first, Desk(0));
    // Both incomes, 10 and 20, arrive as a single payment and a single event, however many
    // departments were visited.
    EXPECT_DOUBLE_EQ(paid[0].second, 30);
    EXPECT_DOUBLE_EQ(Coins(), 30);
    EXPECT_EQ(Serviced("department_a"), 1);
    EXPECT_EQ(Serviced("department_b"), 1);
    // A customer who has paid gives the place at the desk back; if it stayed booked, the desk
    // would slowly fill up.
    EXPECT_EQ(Desk(0)->Queue(), 0);
}

TEST_F(FlowTest, AFullSecondDepartmentSendsTheCustomerToPayForTheFirstOnly) {
    // a takes nearly all of the weight, so the seeded draw starts with it.
    Catalogue(1, 1000, {1});
    // The weights are 60 for a and 0.06 for b, so a is drawn in about 99.9 percent of cases, and
    // the fixed seed makes the outcome repeat.
    Open({"department_a", "department_b", "cashier_1"});
    Fill(Dep(1)->GetQueue());
    Spawn();
    ASSERT_TRUE(RunUntilEmpty());
    EXPECT_TRUE(angry.empty()) << "a full later department is skipped without a word";
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_DOUBLE_EQ(paid[0].second, 10);
    EXPECT_DOUBLE_EQ(Coins(), 10);
    EXPECT_EQ(Serviced("department_b"), 0);
}

TEST_F(FlowTest, AFullFirstDepartmentGivesTwoAngryEventsAndNoPayment) {
    Catalogue(1, 1000, {1});
    Open({"department_a", "department_b", "cashier_1"});
    Fill(Dep(0)->GetQueue());
    Spawn();
    ASSERT_TRUE(RunUntilEmpty());
    // The first event names the department that had no room. The second comes because the customer
    // has nothing to pay for, and it carries no building.
    ASSERT_EQ(angry.size(), 2u);
    EXPECT_EQ(angry[0].building, Dep(0));
    EXPECT_EQ(angry[0].stage, CustomerState::Department);
    EXPECT_EQ(angry[1].building, nullptr);
    EXPECT_EQ(angry[1].stage, CustomerState::MoveToCash);
    EXPECT_TRUE(paid.empty());
    EXPECT_DOUBLE_EQ(Coins(), 0);
}

TEST_F(FlowTest, WithoutACashDeskTheCustomerIsServedThenLeavesAngryAndNothingIsBooked) {
    Catalogue(1, 1000, {});
    Open({"department_a"});
    Spawn();
    ASSERT_TRUE(RunUntilEmpty());
    // The department counts its service when it is done, independently of payment, so the
    // statistic rises although no coins are booked.
    EXPECT_EQ(Serviced("department_a"), 1);
    ASSERT_EQ(angry.size(), 1u);
    EXPECT_EQ(angry[0].building, nullptr);
    EXPECT_EQ(angry[0].stage, CustomerState::MoveToCash);
    EXPECT_TRUE(paid.empty());
    EXPECT_DOUBLE_EQ(Coins(), 0);
}

TEST_F(FlowTest, WithoutADepartmentTheCustomerLeavesAngryAtTheParking) {
    Catalogue(1, 1, {1});
    Open({"cashier_1"});
    Spawn();
    ASSERT_TRUE(RunUntilEmpty());
    ASSERT_EQ(angry.size(), 1u);
    // With no department to name, the event blames the parking, and its stage shows that the
    // customer never got past choosing one.
    EXPECT_EQ(angry[0].building, store.controller->Parking());
    EXPECT_EQ(angry[0].stage, CustomerState::MoveToDepartment);
}

TEST_F(FlowTest, TheLeastBookedDeskWithRoomIsJoined) {
    Catalogue(1, 1, {1, 1});
    Open({"department_a", "cashier_1", "cashier_2"});
    Walker w1, w2, w3, w4;
    ASSERT_TRUE(Desk(0)->GetQueue()->Add(&w1));
    ASSERT_TRUE(Desk(0)->GetQueue()->Add(&w2));
    ASSERT_TRUE(Desk(1)->GetQueue()->Add(&w3));
    // Desk 0 has two bookings and desk 1 has one, so desk 1 is the sole candidate until w4 evens
    // them out.
    EXPECT_EQ(CustomersController::CashCandidates(store.controller->Cashes()),
              (std::vector<Game::Cash*>{Desk(1)}));
    ASSERT_TRUE(Desk(1)->GetQueue()->Add(&w4));
    // Equal bookings keep both; a full desk is never a candidate.
    EXPECT_EQ(CustomersController::CashCandidates(store.controller->Cashes()).size(), 2u);
    Fill(Desk(0)->GetQueue());
    // Fewest bookings are looked for among desks with room; once both are full the result is
    // empty, which callers must handle.
    EXPECT_EQ(CustomersController::CashCandidates(store.controller->Cashes()),
              (std::vector<Game::Cash*>{Desk(1)}));
    Fill(Desk(1)->GetQueue());
    EXPECT_TRUE(CustomersController::CashCandidates(store.controller->Cashes()).empty());
}

TEST_F(FlowTest, APaymentBooksEveryIncomeWithItsBonuses) {
    Catalogue(1, 1, {1});
    Open({"department_a", "department_b", "cashier_1"});
    Dep(0)->Bonuses()->params[Data::ParamTypes::IncomeCoins] = 1.5f;
    // (10 + 20) * 1.5 = 45, so the bonus set through a also applies to b; on a alone it would give
    // 35. Pay books the coins itself but raises no OnCashierServiced, which is why `paid` later
    // holds just the spawned customer's payment.
    EXPECT_DOUBLE_EQ(CustomersController::Pay({Dep(0), Dep(1)}), 45);
    EXPECT_DOUBLE_EQ(Coins(), 45);

    Spawn();
    ASSERT_TRUE(RunUntilEmpty());
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_DOUBLE_EQ(paid[0].second, 45);
    EXPECT_DOUBLE_EQ(Coins(), 90);
}

TEST_F(FlowTest, AStuckCustomerGoesHomeWithoutAWordOrAPayment) {
    Catalogue(1, 1, {1});
    Open({"department_a", "department_b", "cashier_1"});
    customers->SetTestTextActive(true);
    Game::Customer* c = Spawn();
    Spawn();
    // The text has one line per customer in order of spawning, so the first line belongs to c.
    EXPECT_EQ(customers->TestText(), "Enter\nEnter\n");
    Engine::HeadlessRunner(1.0 / 50).RunFrames(5);
    // Calling the body's stuck callback directly replaces a real blockage. The customer switches
    // to Exit at once, not on a later frame.
    c->Body()->OnStuck();
    EXPECT_EQ(c->State, CustomerState::Exit);
    EXPECT_TRUE(c->GaveUp());
    EXPECT_EQ(customers->TestText(), "Exit\nEnter\n");
    ASSERT_TRUE(RunUntilEmpty());
    EXPECT_TRUE(angry.empty());
    ASSERT_EQ(paid.size(), 1u) << "only the other customer paid";
    // The other customer's 10 + 20. The one who gave up books nothing and raises no angry event.
    EXPECT_DOUBLE_EQ(Coins(), 30);
}

TEST_F(FlowTest, ACustomerFindingNoDeskWithRoomLeavesUnpaid) {
    Catalogue(1, 1000, {1});
    Open({"department_a", "cashier_1"});
    Fill(Desk(0)->GetQueue());
    Spawn();
    ASSERT_TRUE(RunUntilEmpty());
    EXPECT_EQ(Serviced("department_a"), 1);
    ASSERT_EQ(angry.size(), 1u);
    EXPECT_EQ(angry[0].building, nullptr);
    // The stage is Cash and not MoveToCash: desks exist, but none has room. That is how this case
    // differs from a store without desks, since the building is null in both.
    EXPECT_EQ(angry[0].stage, CustomerState::Cash);
    EXPECT_TRUE(paid.empty());
    EXPECT_DOUBLE_EQ(Coins(), 0);
}
