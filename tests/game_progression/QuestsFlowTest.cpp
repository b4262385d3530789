/*
 * Follows quests from being drawn, through completion, to the collected reward. A test writes a
 * small table, builds a flow over the fixture's profile sections and calls Init with the world;
 * after that the flow reacts by itself to changed statistics and to the world's OnRefresh. A
 * completed quest joins the reward queue and the next one is drawn, if its order allows it. Table
 * has to come before Flow and must not be called again while a flow is in use, because the flow
 * keeps a pointer to the catalogue.
 */
#include <string>

#include "Fixture.h"
#include "engine/core/Random.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/progression/quests/QuestsFlow.h"

using namespace Data;

namespace {

class QuestsFlowTest : public ProgressionTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        wallet.Add(MoneyType::Coins, -wallet.Get(MoneyType::Coins));
        // Fixes the random sequence, so that a draw between several possible quests repeats from
        // run to run.
        Engine::Random::Seed(3);
    }
    // A catalogue of these rows (header: id, type, buildingname, order, rewardcurrency, rewardvalue, data).
    void Table(const std::string& rows) {
        table = std::make_shared<QuestsInfos>();
        table->OnData(std::string("id\ttype\tbuildingname\torder\trewardcurrency\trewardvalue\tdata\n") + rows);
        catalogue = Quests(table);
        catalogue.Init();
    }
    std::unique_ptr<Game::QuestsFlow> Flow() {
        // The save callback writes the serialized quests into saved, where a test can read what
        // was stored and whether it was stored in time. It captures the fixture, so the flow must
        // not outlive the test.
        Game::QuestsFlow::Profile p{&quests, &statistics, &wallet, [this] { saved = quests.SerializedData(); }};
        return std::make_unique<Game::QuestsFlow>(p, &catalogue);
    }
    // -1 stands for no current quest; the tables here use positive ids only.
    int CurrentId() const { return quests.CurrentQuest() ? quests.CurrentQuest()->ID : -1; }

    std::shared_ptr<QuestsInfos> table;
    Quests catalogue;
    std::string saved;
};

TEST_F(QuestsFlowTest, ABuildingTheWorldHasCompletesTheQuestAtTheFirstCheck) {
    // Bought before Init, so the quest is already fulfilled when the flow first looks at it.
    row->BuyBuilding(Building("cashier_1").get());
    Table("1\tbuild\tcashier_1\t0\tcoins\t25\n2\tbuild\tdepartment_fruits\t1\tcoins\t40\n");
    auto flow = Flow();
    flow->Init(world);
    EXPECT_TRUE(quests.IsComplete(1));
    EXPECT_EQ(quests.RewardQueue(), 1);
    EXPECT_EQ(CurrentId(), 2) << "the next quest is drawn once one is complete";
    EXPECT_NE(saved.find("[1]"), std::string::npos) << "the completion is saved at once: " << saved;
    EXPECT_EQ(flow->CurrentProgress(), 0);

    row->BuyBuilding(Building("department_fruits").get());
    // Buying changes only the row. The flow looks at buildings again when the world reports a
    // refresh.
    world->OnRefresh.Invoke(*world);
    EXPECT_TRUE(quests.IsComplete(2));
    EXPECT_EQ(quests.RewardQueue(), 2);
}

TEST_F(QuestsFlowTest, AServiceQuestCountsFromTheCustomersServedWhenItWasDrawn) {
    // Counts from before the quest was drawn must not help it: they become the base that is
    // subtracted. With a base of 500 and a target of 50, the quest completes at 550.
    statistics.Add(ParamType::CustomersServiced, 500);
    statistics.AddServiced("department_fruits", 7);
    Table("1\tservice\t\t0\tcoins\t10\t50\n2\tservice\tdepartment_fruits\t1\tcoins\t10\t3\n");
    auto flow = Flow();
    flow->Init(world);
    ASSERT_EQ(CurrentId(), 1);
    EXPECT_EQ(quests.CurrentQuestAdditionalValue(), 500);
    statistics.Add(ParamType::CustomersServiced, 49);
    EXPECT_EQ(flow->CurrentProgress(), 49);
    EXPECT_FALSE(quests.IsComplete(1)) << "549 served";
    statistics.Add(ParamType::CustomersServiced, 1);
    EXPECT_TRUE(quests.IsComplete(1)) << "550 served";

    // one building's count: from its own 7
    ASSERT_EQ(CurrentId(), 2);
    EXPECT_EQ(quests.CurrentQuestAdditionalValue(), 7);
    // These ten are counted only in the overall number, so a quest tied to one building stays at
    // 0. It completes at 7 + 3 = 10 served in that department.
    statistics.Add(ParamType::CustomersServiced, 10);
    EXPECT_EQ(flow->CurrentProgress(), 0);
    statistics.AddServiced("department_fruits", 3);
    EXPECT_TRUE(quests.IsComplete(2));
}

TEST_F(QuestsFlowTest, TheParkingUpgradeQuestCountsFromItsFirstLevel) {
    auto parking = Building("parking");
    row->BuyBuilding(parking.get());
    Table("1\tupgrade\tparking\t0\tcoins\t10\t3\t0\n");
    auto flow = Flow();
    flow->Init(world);
    ASSERT_EQ(CurrentId(), 1);
    auto quest = flow->CurrentQuest();
    EXPECT_EQ(flow->CurrentProgress(), 1) << "level 0 measures 1";
    // Both numbers are shown one lower than measured: level 0 measures 1 against a target of 3 and
    // reads 0/2. The first upgrade gives 1/2, and the second measures 3 and completes the quest.
    EXPECT_EQ(quest->GetProgressString(flow->CurrentProgress()), "0/2");
    row->BuyUpgrade(parking.get(), 0);
    world->OnRefresh.Invoke(*world);
    EXPECT_EQ(quest->GetProgressString(flow->CurrentProgress()), "1/2");
    EXPECT_FALSE(quests.IsComplete(1));
    row->BuyUpgrade(parking.get(), 0);
    world->OnRefresh.Invoke(*world);
    EXPECT_TRUE(quests.IsComplete(1)) << "level 2";
}

TEST_F(QuestsFlowTest, RewardsAreCollectedOldestFirstUnchangedAndSavedAtOnce) {
    row->BuyBuilding(Building("cashier_1").get());
    row->BuyBuilding(Building("parking").get());
    Table("1\tbuild\tcashier_1\t0\tcoins\t25\n2\tbuild\tparking\t1\thard\t3\n3\tservice\t\t2\tcoins\t1\t1000\n");
    auto flow = Flow();
    // Set before anything is collected, so a reward that used the bonus would differ from the 25
    // coins expected below.
    world->BonusManager()->AddParams(ParamTypes::IncomeCoins, 4.f);  // a quest reward takes no bonus
    flow->Init(world);
    // Quests 1 and 2 are fulfilled at once by the two buildings; the third needs 1000 customers
    // and stays current without entering the queue.
    ASSERT_EQ(quests.RewardQueue(), 2);
    EXPECT_EQ(flow->FirstRewardQuest()->ID, 1);

    std::vector<int> collected;
    Engine::ListenerId id =
        Game::QuestsFlow::OnRewardCollected.Add([&](const QuestInfo& q) { collected.push_back(q.ID); });
    EXPECT_TRUE(flow->CollectFirstReward());
    EXPECT_DOUBLE_EQ(wallet.Get(MoneyType::Coins), 25);
    // Once quest 1 is collected, only 2 is left waiting.
    EXPECT_NE(saved.find("[2]"), std::string::npos) << "the queue after the collection is saved: " << saved;
    EXPECT_TRUE(flow->CollectFirstReward());
    EXPECT_DOUBLE_EQ(wallet.Get(MoneyType::Hard), 3);
    // An empty queue gives false and pays nothing.
    EXPECT_FALSE(flow->CollectFirstReward());
    // The event is static and the listener refers to a local vector, so it has to be removed
    // before the test ends.
    Game::QuestsFlow::OnRewardCollected.Remove(id);
    EXPECT_EQ(collected, (std::vector<int>{1, 2}));
    EXPECT_EQ(quests.RewardQueue(), 0);
}

TEST_F(QuestsFlowTest, TheLastQuestLeavesNoneAndOrderWaitsForEnoughCompleted) {
    // quest 9 needs five completed quests, 4 needs three; 1..3 are build quests of buildings the world has
    for (const char* name : {"cashier_1", "parking", "department_fruits"}) row->BuyBuilding(Building(name).get());
    // The fourth column is the number of completed quests needed before a row can be drawn. The
    // first three share order 0, so the test checks how many are complete and not which came
    // first.
    Table("1\tbuild\tcashier_1\t0\tcoins\t1\n"
          "2\tbuild\tparking\t0\tcoins\t1\n"
          "3\tbuild\tdepartment_fruits\t0\tcoins\t1\n"
          "4\tservice\t\t3\tcoins\t1\t1\n"
          "9\tservice\t\t5\tcoins\t1\t1\n");
    auto flow = Flow();
    flow->Init(world);
    EXPECT_EQ(quests.CompletedQuestsCount(), 3);
    ASSERT_EQ(CurrentId(), 4) << "9 is not drawn before five are completed";
    statistics.Add(ParamType::CustomersServiced, 1);
    EXPECT_EQ(quests.CompletedQuestsCount(), 4);
    EXPECT_EQ(CurrentId(), -1) << "four completed: nothing to draw";

    // one more completed elsewhere (an older save): at the next show 9 comes
    quests.completedQuests->push_back(77);
    flow->Init(world);
    ASSERT_EQ(CurrentId(), 9);
    statistics.Add(ParamType::CustomersServiced, 1);
    EXPECT_TRUE(quests.IsComplete(9));
    EXPECT_EQ(CurrentId(), -1) << "the last quest leaves none";
    // Showing the world again must not bring back a quest that is already complete.
    flow->Init(world);
    EXPECT_EQ(CurrentId(), -1);
}

}  // namespace
