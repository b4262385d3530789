/*
 * Checks one department, its workers and its queue without a store or a controller. SetUp makes
 * the scene object once per test; Make then puts a fresh state and department on it from a list of
 * upgrade levels. Customers join through AddToQueue and are served from the moment the test calls
 * Arrive. Game time passes only through Engine::Loop::Frame, so service times can be counted in
 * exact steps.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "core/persistence/ProfileSections.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/DepartmentAdditionalReward.h"
#include "game/progression/bonuses/BonusManager.h"

using BuildingsTest::QueueScene;
using BuildingsTest::Walker;
using Data::ValueTargetEnum;

namespace {

// A department object with four service points under the department animation and a worker at each.
class DepartmentTest : public BuildingsTest::BuildingsFixture {
protected:
    void SetUp() override {
        BuildingsFixture::SetUp();
        // The number of workers is not read from the values, which are all zero here, but from the
        // level.
        AddTable("workers", "w", {100, 200, 300}, {0, 0, 0});
        // The interval of 4 s lets one worker carry 60 / 4 = 15 customers a minute. The first two
        // upgrades have no target, so their levels leave that interval alone; the third one sets
        // the workers.
        SetCatalogue(
            {{"department_a",
              0,
              10,
              4,
              {Upgrade("none", "x", ValueTargetEnum::Unknown), Upgrade("none", "x", ValueTargetEnum::Unknown),
               Upgrade("workers", "w", ValueTargetEnum::Unknown)},
              true},
             {"cashier_1", 0, 0, 5, {}, false}});
        auto* go = Engine::GameObject::Create("department_a");
        object = go->AddComponent<Game::BuildingObject>();
        q = QueueScene::Make(4, 2, go);
        auto* animator = go->AddComponent<Engine::Animator>();
        // The controller has to be loaded before Make, whose frame relies on it to show the
        // workers. A failure here ends SetUp, and the test body is then skipped.
        ASSERT_TRUE(animator->LoadController("Animators/Department"));
        object->Queue = q.queue;
        object->Animator = animator;
        for (auto* p : q.points) {
            // Each worker hangs below its own service point, so a point that is switched off takes
            // its worker with it.
            auto* w = Engine::GameObject::Create("Worker", p->gameObject())->AddComponent<Game::Worker>();
            w->customerAnimation = "Pay";
            object->Workers.push_back({w, p});
        }
    }
    // Replaces state and department together, so a reference from an earlier call is dead after
    // the next one. The state is kept in the fixture because Init gets a plain pointer to it. The
    // frame at the end lasts 0 seconds and uses up no service time.
    Game::Department& Make(std::vector<int> levels, Game::BonusManager* bonuses = nullptr) {
        state = std::make_unique<Data::BuildingState>("department_a", std::move(levels));
        department = std::make_unique<Game::Department>();
        department->Init(state.get(), bonuses, object);
        Engine::Loop::Frame(0.0);  // the animation shows its workers
        return *department;
    }
    int ActivePoints() const {
        int n = 0;
        // Asks for activity in the hierarchy, so a point below a hidden parent does not count
        // either.
        for (auto* p : q.points) n += p->gameObject()->activeInHierarchy() ? 1 : 0;
        return n;
    }
    Game::BuildingObject* object = nullptr;
    QueueScene q;
    // Declared before the department, so it is destroyed after it.
    std::unique_ptr<Data::BuildingState> state;
    std::unique_ptr<Game::Department> department;
};

}  // namespace

TEST_F(DepartmentTest, WorkersComeFromTheThirdUpgradeAndShowInTheAnimation) {
    struct Case {
        std::vector<int> levels;
        int workers;
    };
    // Level n in third place means n + 1 workers, so 2 gives 3. A list without a third entry
    // counts as level 0, and the 4 and 1 in the last case add no worker.
    for (const Case& c : {Case{{0, 0, 2}, 3}, Case{{0, 0}, 1}, Case{{4, 1, 0}, 1}}) {
        SCOPED_TRACE(c.workers);
        // The scene object is reused, so going from three workers to one also needs the extra
        // points to be switched off again.
        Game::Department& d = Make(c.levels);
        EXPECT_EQ(d.ProduceCapacity(), c.workers);
        EXPECT_FLOAT_EQ(d.CarringCapacity(), 60.f / 4.f * static_cast<float>(c.workers));
        EXPECT_EQ(object->Animator->GetInteger("Workers"), c.workers);
        EXPECT_EQ(ActivePoints(), c.workers);
        // One place for each active worker plus the two waiting places: 3 + 2 = 5, then 1 + 2 = 3.
        EXPECT_EQ(q.queue->Capacity(), c.workers + 2);
        EXPECT_DOUBLE_EQ(d.DepartmentIPS().Value, d.IPS().Value * c.workers);
    }
    EXPECT_EQ(department->MaxProduceCapacity(), 4);
}

TEST_F(DepartmentTest, TheStageShowsOnTheModel) {
    // A new stage comes every 5 levels, counted from 1: level 12 gives 1 + 12 / 5 = 3 with the
    // remainder dropped.
    Data::Buildings::Instance()["department_a"]->Upgrades[0].StageIterator = 5;
    auto* model = Engine::GameObject::Create("Model", object->gameObject());
    auto* shelf = Engine::GameObject::Create("Stage_2", model);
    // Lies one level deeper than Stage_2, so the search for stage objects has to go past the
    // model's direct children.
    auto* goods = Engine::GameObject::Create("Stage_3", Engine::GameObject::Create("Goods", model));
    struct Case {
        int level, stage;
        bool shelf, goods;
    };
    // Stages add up: at stage 3 the object of stage 2 stays visible.
    for (const Case& c : {Case{0, 1, false, false}, Case{5, 2, true, false}, Case{12, 3, true, true}}) {
        SCOPED_TRACE(c.level);
        Game::Department& d = Make({c.level, 0, 0});
        EXPECT_EQ(d.Stage(), c.stage);
        EXPECT_EQ(shelf->activeSelf(), c.shelf);
        EXPECT_EQ(goods->activeSelf(), c.goods);
    }
}

TEST_F(DepartmentTest, TheProductFollowsTheFirstUpgradesLevel) {
    // The products start at levels 0, 5 and 10, and the last start not above the level is taken: 4
    // still gives index 0, 5 gives 1, and 99 stays at the final one.
    for (auto [level, index] :
         std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {5, 1}, {7, 1}, {10, 2}, {99, 2}}) {
        const Data::Product& p = Make({level, 0, 0}).Product();
        EXPECT_EQ(p.Name, "products_department_a_" + std::to_string(index)) << level;
        EXPECT_EQ(p.Description, p.Name + "_descr");
    }
}

TEST_F(DepartmentTest, TheWorkerServesForTheWorkIntervalWithItsBubbleFilling) {
    Game::BonusManager bonuses;
    // The bonus is a factor on the interval: 4 s × 0.75 = 3 s. The capacity keeps counting with 4
    // s, so it stays at 15.
    bonuses.params[Data::ParamTypes::CraftingSpeed] = 0.75f;
    Game::Department& d = Make({0, 0, 0}, &bonuses);
    EXPECT_FLOAT_EQ(d.WorkInterval(), 3.f);
    EXPECT_FLOAT_EQ(d.CarringCapacity(), 15.f) << "the speed bonus does not change the capacity";

    Walker customer;
    customer.position = Engine::Vector3(1, 0, 1);
    int served = 0;
    ASSERT_TRUE(d.AddToQueue(&customer, [&] { ++served; }));
    // Joining only sends the customer on the way; the service starts with the arrival.
    customer.Arrive();
    auto* worker = object->Workers[0].Worker.get();
    EXPECT_TRUE(worker->IsWorking());
    EXPECT_EQ(worker->BubbleIcon(), "apple");
    EXPECT_EQ(customer.animation, "Pay");
    EXPECT_FLOAT_EQ(customer.actTime, 3.f);

    // Lies below an empty bubble, so the first comparison holds even for a small fill.
    float last = -1;
    // 11 × 0.25 = 2.75 s, one frame short of the end. Quarters are exact in binary, so the twelfth
    // frame lands on 3 s without rounding.
    for (int i = 0; i < 11; ++i) {
        Engine::Loop::Frame(0.25);
        EXPECT_GT(worker->BubbleFill(), last);
        last = worker->BubbleFill();
    }
    EXPECT_EQ(served, 0);
    // A customer being served still counts in the queue until the service ends.
    EXPECT_EQ(d.Queue(), 1);
    Engine::Loop::Frame(0.25);  // 3 s: the remaining time reaches 0
    EXPECT_EQ(served, 1);
    EXPECT_FALSE(worker->IsWorking());
    EXPECT_EQ(d.Queue(), 0);
}

TEST_F(DepartmentTest, AWorkerPlaysWorkWhileServingAndIdleAfter) {
    Game::Department& d = Make({0, 0, 0});
    auto* worker = object->Workers[0].Worker.get();
    // The worker's own object has no animator, so the worker has to find the one on its child.
    auto* figure = Engine::GameObject::Create("Figure", worker->gameObject());
    auto* animator = figure->AddComponent<Engine::Animator>();
    ASSERT_TRUE(animator->LoadController("Animators/Worker"));
    Engine::Loop::Frame(0.0);  // the worker's first run finds its figure and stands idle
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Idle"));

    Walker customer;
    ASSERT_TRUE(d.AddToQueue(&customer, nullptr));
    customer.Arrive();
    // Carries the change into the animator while the whole 4 s of service still lie ahead.
    Engine::Loop::Frame(0.0);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Work"));
    // 20 × 0.25 = 5 s, which is past the 4 s of service and leaves time to return to idle.
    for (int i = 0; i < 20; ++i) Engine::Loop::Frame(0.25);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Idle"));
    EXPECT_FALSE(worker->IsWorking());
}

TEST_F(DepartmentTest, ACashDeskPaysOnItsSpeedBonusButCarriesOnItsInterval) {
    Game::BonusManager bonuses;
    // Paying takes 5 s × 0.8 = 4 s, while the capacity is still 60 / 5 = 12 a minute.
    bonuses.params[Data::ParamTypes::CashSpeed] = 0.8f;
    Data::BuildingState cashState("cashier_1", std::vector<int>{});
    Game::Cash cash;
    cash.Init(&cashState, &bonuses, nullptr);
    EXPECT_FLOAT_EQ(cash.WorkInterval(), 4.f);
    EXPECT_FLOAT_EQ(cash.CarringCapacity(), 12.f);
    Walker w;
    EXPECT_FALSE(cash.AddToQueue(&w, nullptr)) << "no object, no queue";
}

TEST_F(DepartmentTest, TheDriveInRewardIsCollectedOnce) {
    auto* rewardObject = Engine::GameObject::Create("Reward", object->gameObject());
    auto* reward = rewardObject->AddComponent<Game::DepartmentAdditionalReward>();
    auto* other = Engine::GameObject::Create("department_b");
    auto* otherObject = other->AddComponent<Game::BuildingObject>();
    otherObject->AdditionalReward = nullptr;
    Engine::GameObject::Create("Sub", other)->SetActive(false);
    // Set-up finds the reward below it and hides it.
    auto* found = Engine::GameObject::Create("department_c");
    auto* hidden = Engine::GameObject::Create("Deep", found);
    // Two levels down and below a parent that is switched off, so the search in Setup has to
    // include inactive objects.
    auto* deepReward =
        Engine::GameObject::Create("Reward", hidden)->AddComponent<Game::DepartmentAdditionalReward>();
    hidden->SetActive(false);
    auto* foundObject = found->AddComponent<Game::BuildingObject>();
    foundObject->Setup();
    EXPECT_EQ(foundObject->AdditionalReward.get(), deepReward);
    EXPECT_FALSE(deepReward->IsActive());

    SetCoins(0);
    auto& stats = *Data::User::Current->UserInfo->Statistics;
    // Read beforehand, because the check is on the increase.
    const int used = stats.Get(Data::ParamType::DriveInUsed);
    reward->Show(Data::Price(Data::MoneyType::Coins, 70));
    EXPECT_EQ(reward->ClickPriority(), 2);
    reward->Click();
    // By now the reward is spent, so this click must neither pay nor count: 70 coins, not 140.
    reward->Click();
    EXPECT_DOUBLE_EQ(Coins(), 70);
    EXPECT_EQ(stats.Get(Data::ParamType::DriveInUsed), used + 1);
    EXPECT_FALSE(rewardObject->activeSelf());
}
