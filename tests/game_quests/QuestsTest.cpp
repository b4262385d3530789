/*
 * Covers how quests name themselves, measure progress, describe their goal and come out of table
 * rows. The early tests fill quest objects by hand through SetData and pass them plain progress
 * numbers; the table tests feed tab-separated text to OnData and inspect the resulting list, and
 * one test reads the shipped catalogue through the shared Quests instance. They run on one fixture
 * that sets up the loop, preferences and localizator afresh, so a language chosen in one test does
 * not reach the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "data/localization/Localizator.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/storage/Preferences.h"
#include "game/progression/quests/Quests.h"
#include "support/ContentDir.h"
#include "support/TestDir.h"

using namespace Data;

namespace {

// Shipped content (the building catalogue decides which quest rows are kept), a throw-away profile.
class QuestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        profile = TestSupport::TestDir("quests");
        Engine::Application::SetContentPath(TestSupport::ContentDir());
        Engine::Application::SetPersistentDataPath(profile.string());
        // Close comes before Open so that a store left open on another profile is let go first.
        Engine::Preferences::Close();
        Engine::Preferences::Open((profile / "prefs.sqlite3").string());
        Localization::Localizator::Reset();
        Localization::Localizator::SetLanguage(Localization::SystemLanguage::English);
    }
    void TearDown() override {
        Localization::Localizator::Reset();
        // The database file lies inside the profile folder, so the store is closed before the
        // folder is deleted.
        Engine::Preferences::Close();
        std::filesystem::remove_all(profile);
    }
    std::filesystem::path profile;
};

TEST_F(QuestsTest, KindsMeasureTheirProgress) {
    QuestInfo build;
    build.BuildingName = "cashier_1";
    EXPECT_EQ(build.Name(), "quest_Build_cashier_1");
    EXPECT_EQ(build.GetProgressString(0), "0/1");
    // A build quest has a target of one, so a progress of 3 is cut to 1/1.
    EXPECT_EQ(build.GetProgressString(3), "1/1");
    EXPECT_FALSE(build.IsComplete(0));
    EXPECT_TRUE(build.IsComplete(1));
    EXPECT_FLOAT_EQ(build.GetProgress(-2), 0.f);
    EXPECT_FLOAT_EQ(build.GetProgress(1), 1.f);

    ServiceQuestInfo serve;
    // SetData takes the row's data cells; for a service quest the first one is the target count.
    serve.SetData({"50"});
    EXPECT_EQ(serve.Name(), "quest_Service_");
    EXPECT_EQ(serve.GetProgressString(20), "20/50");
    EXPECT_FALSE(serve.IsComplete(49));
    EXPECT_TRUE(serve.IsComplete(50));
    EXPECT_FLOAT_EQ(serve.GetProgress(25), 0.5f);
    // An unreadable target does not keep the previous 50 but falls back to 1, and an empty cell
    // list gives 1 as well.
    serve.SetData({"many"});
    EXPECT_EQ(serve.Value, 1);
    serve.SetData({});
    EXPECT_EQ(serve.Value, 1);

    // the parking counts from its first level: Value 3 shows 0/2 at level 0 and completes at level 2
    UpgradeQuestInfo parking;
    parking.BuildingName = "parking";
    // The first cell is the target level, the second the upgrade index, which also becomes part of
    // the name.
    parking.SetData({"3", "1"});
    EXPECT_EQ(parking.Name(), "quest_Upgrade_1_parking");
    EXPECT_EQ(parking.GetProgressString(1), "0/2");
    EXPECT_FLOAT_EQ(parking.GetProgress(1), 0.f);
    // Both sides of the fraction drop the first level: (2 - 1) / (3 - 1) = 0.5. Completion still
    // compares the raw level, so 2 is not enough and 3 is.
    EXPECT_FLOAT_EQ(parking.GetProgress(2), 0.5f);
    EXPECT_FALSE(parking.IsComplete(2));
    EXPECT_TRUE(parking.IsComplete(3));

    UpgradeQuestInfo department;
    department.BuildingName = "department_fruits";
    // An unreadable index becomes 0 while the target beside it is still read.
    department.SetData({"5", "x"});
    EXPECT_EQ(department.UpgradeIndex, 0);
    EXPECT_EQ(department.GetProgressString(3), "3/5");
    // Buildings other than the parking count from zero, so level 4 of 5 is 4 / 5 with no offset.
    EXPECT_FLOAT_EQ(department.GetProgress(4), 0.8f);
    // "Parking" is not the parking: the comparison is exact
    department.BuildingName = "Parking";
    EXPECT_EQ(department.GetProgressString(1), "1/5");
}

// The world can pass a quest's target a moment before the quest is checked: the count never reads past it.
TEST_F(QuestsTest, TheProgressTextStaysWithinZeroAndTheTarget) {
    ServiceQuestInfo one;
    one.SetData({"1"});
    UpgradeQuestInfo parking;
    parking.BuildingName = "parking";
    parking.SetData({"3", "0"});
    UpgradeQuestInfo shelf;
    shelf.BuildingName = "department_fruits";
    shelf.SetData({"5"});
    struct Case {
        // A reference keeps the derived quest whole; a QuestInfo held by value would slice off its
        // target and its way of counting.
        const QuestInfo& quest;
        int progress;
        const char* shows;
    };
    // For the parking with Value 3 the shift comes first and the limits after it: 7 gives 6, cut
    // to 2, and 0 gives -1, raised to 0.
    for (const Case& c : {Case{one, 2, "1/1"}, Case{one, 1, "1/1"}, Case{one, -4, "0/1"}, Case{parking, 7, "2/2"},
                          Case{parking, 0, "0/2"}, Case{parking, 3, "2/2"}, Case{shelf, 9, "5/5"}, Case{shelf, 4, "4/5"}})
        EXPECT_EQ(c.quest.GetProgressString(c.progress), c.shows) << c.progress;
}

TEST_F(QuestsTest, DescriptionsFillTheCountIntoTheTranslatedText) {
    UpgradeQuestInfo parking;
    parking.BuildingName = "parking";
    parking.SetData({"2", "1"});
    // Value 2 reads as level 1 because the parking's first level is not counted. The expected text
    // holds a no-break space: the escape takes exactly four hex digits, so the final 1 is an
    // ordinary digit.
    EXPECT_EQ(parking.Description(), "Raise the billboard to level\u00A01");
    ServiceQuestInfo serve;
    serve.SetData({"20"});
    EXPECT_EQ(serve.Description(), "Serve 20 customers");
    // The same quest object answers in the new language, so its text must not be cached from an
    // earlier call.
    Localization::Localizator::SetLanguage(Localization::SystemLanguage::Russian);
    EXPECT_EQ(serve.Description(), "Обслужите 20 покупателей");
    QuestInfo unknown;
    unknown.BuildingName = "nowhere";
    // Without a translation the key itself is returned, made of the quest's name and "_descr".
    EXPECT_EQ(unknown.Description(), "quest_Build_nowhere_descr");
}

TEST_F(QuestsTest, TableRowsBecomeQuestsOfTheirKind) {
    QuestsInfos table;
    Engine::LogCapture capture;
    // Six of the ten rows survive. Row 4 and row 6 name an unknown building, and two rows have no
    // numeric ID. The header repeats ID on purpose: the first column still supplies the key, while
    // row 2's last cell, under the second ID, is read as its upgrade index.
    table.OnData(
        std::string("ID\ttype\tbuildingname\torder\trewardcurrency\trewardvalue\tdata\tID\n"
                    "1\tBuild\tdepartment_fruits\t0\tcoins\t12,5\n"
                    "2\tupgrade\tparking\t1\thard\t5\t3\t1\n"
                    "3\tservice\t\tx\thearts\t7\t40\n"
                    "4\tbuild\tno_such_building\t2\tcoins\t1\n"
                    "five\tbuild\tcashier_1\t3\tcoins\t1\n"
                    "\tbuild\tcashier_1\t3\tcoins\t1\n"
                    "6\tupgrade\tno_such_building\t3\tcoins\t1\t2\n"
                    "7\tservice\tno_such_building\t4\n"
                    "8\tsomething\tcashier_1\t5\tcoins\n"
                    "9\tbuild\tcashier_1\t6\tcoins\tlots\n"));
    EXPECT_TRUE(capture.Contains("QuestsInfos duplicate keys id"));
    const auto& quests = table.Quests();
    ASSERT_EQ(quests.size(), 6u);
    EXPECT_EQ(quests[5]->Reward, Price(MoneyType::Coins, 0));  // an unreadable reward is none, not -1
    EXPECT_EQ(quests[0]->Type, QuestType::Build);
    // The cell says "12,5": a decimal comma is accepted.
    EXPECT_EQ(quests[0]->Reward, Price(MoneyType::Coins, 12.5));
    auto* upgrade = dynamic_cast<UpgradeQuestInfo*>(quests[1].get());
    ASSERT_TRUE(upgrade);
    EXPECT_EQ(upgrade->Value, 3);
    EXPECT_EQ(upgrade->UpgradeIndex, 1);
    EXPECT_EQ(upgrade->Reward, Price(MoneyType::Hard, 5));
    auto* serve = dynamic_cast<ServiceQuestInfo*>(quests[2].get());
    ASSERT_TRUE(serve);
    EXPECT_EQ(serve->Order, 0);  // unreadable order
    EXPECT_EQ(serve->Value, 40);
    EXPECT_EQ(quests[2]->Reward.Type, MoneyType::Hearts);
    // a service quest may name any building
    EXPECT_EQ(quests[3]->ID, 7);
    EXPECT_EQ(quests[3]->BuildingName, "no_such_building");
    // an unknown type is a build quest; a missing reward is 0 coins
    EXPECT_EQ(quests[4]->Type, QuestType::Build);
    EXPECT_EQ(quests[4]->Reward, Price(MoneyType::Coins, 0));

    // a newer table updates quests in place, replaces those whose kind changed, keeps the missing ones
    QuestInfo* first = quests[0].get();
    // Quest 1 stays a build quest and is updated, quest 2 turns from upgrade to service, and the
    // other four are absent from this table. The header is in lower case this time and still
    // matches.
    table.OnData(
        std::string("id\ttype\tbuildingname\torder\tdata\n1\tbuild\tcashier_1\t9\n2\tservice\t\t1\t10\n"));
    ASSERT_EQ(table.Quests().size(), 6u);
    // The same address means that pointers to an updated quest survive a reload.
    EXPECT_EQ(table.Quests()[0].get(), first);
    EXPECT_EQ(first->BuildingName, "cashier_1");
    EXPECT_EQ(first->Order, 9);
    // A replaced quest moves to the end of the list, so a position is not a lasting handle; the ID
    // is.
    EXPECT_EQ(table.Quests().back()->ID, 2);
    EXPECT_TRUE(dynamic_cast<ServiceQuestInfo*>(table.Quests().back().get()));
}

TEST_F(QuestsTest, EmptyOrHeaderlessTables) {
    QuestsInfos table;
    Engine::LogCapture capture;
    // Three ways to get no quests: no table at all, which also warns, a header without an id
    // column, and a header without rows.
    table.OnData(TSVTable{});
    EXPECT_TRUE(capture.Contains("QuestsInfos table is empty", Engine::LogLevel::Warning));
    table.OnData(std::string("type\tbuildingname\nbuild\tcashier_1\n"));
    EXPECT_EQ(table.QuestCount(), 0u);
    table.OnData(std::string("id\ttype\n"));
    EXPECT_EQ(table.QuestCount(), 0u);
}

TEST_F(QuestsTest, ShippedCatalogueIsReadyAndFindsQuestsById) {
    auto& quests = Quests::Instance();
    EXPECT_FALSE(quests.IsReady());
    quests.Init();  // what the boot does before it waits for the catalogue
    EXPECT_TRUE(quests.IsReady());
    auto first = quests[1];
    // A second Init must hand out the same object for ID 1. Two null pointers would also compare
    // equal, hence the ASSERT_TRUE that follows.
    quests.Init();
    EXPECT_EQ(quests[1], first);
    ASSERT_TRUE(quests[1]);
    EXPECT_EQ(quests[1]->Name(), "quest_Upgrade_1_parking");
    EXPECT_EQ(quests[5]->Name(), "quest_Upgrade_0_department_fruits");
    // An unknown ID gives a null pointer, so callers have to check before using it.
    EXPECT_EQ(quests[9999], nullptr);
    EXPECT_GE(quests.AllQuests().size(), 40u);
}

}  // namespace

namespace {

TEST_F(QuestsTest, LongAndJunkTablesAreReadWithoutHanging) {
    std::string text = "id\ttype\tbuildingname\torder\trewardcurrency\trewardvalue\tdata\n";
    for (int i = 0; i < 100000; ++i)
        text += std::to_string(i) + (i % 2 ? "\tservice\t\t" : "\tupgrade\tparking\t") + std::to_string(i) +
                "\tcoins\t1\t2\t1\n";
    // the same IDs again with the other kind: every quest is replaced
    for (int i = 0; i < 100000; ++i)
        text += std::to_string(i) + (i % 2 ? "\tupgrade\tparking\t" : "\tservice\t\t") + "1\n";
    QuestsInfos table;
    table.OnData(text);
    ASSERT_EQ(table.QuestCount(), 100000u);
    // Every quest has been replaced in ID order, so ID 0 is at the front again, now as a service
    // quest.
    EXPECT_EQ(table.Quests().front()->ID, 0);
    EXPECT_EQ(table.Quests().front()->Type, QuestType::Service);

    std::string junk;
    // 7919 is odd, so the bytes run through all 256 values, 16 times over, with zero bytes, tabs
    // and line breaks among them.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) % 256);
    QuestsInfos other;
    other.OnData("id\t" + junk + "\n" + junk);
    // Nothing is asserted about the junk's content; getting here without a crash or a hang is the
    // result.
    SUCCEED();
}

}  // namespace
