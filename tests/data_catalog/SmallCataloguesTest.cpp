/*
 * Feeds small tab separated texts to the customer timings, creature and building tables and checks
 * which cells are taken, replaced by a fallback or refused. A table fills objects that exist
 * already, matched by name, so a test puts its entries in first and reads the results back through
 * the same shared pointers. The worlds are the exception: they come from a shared instance. The
 * last test pushes shapeless and very long text through three tables in turn.
 */
#include <gtest/gtest.h>

#include "CatalogFixture.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/Creatures.h"
#include "data/catalog/CustomersTimings.h"
#include "data/catalog/World.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace Data;

namespace {

class SmallCataloguesTest : public CatalogTest {};

TEST_F(SmallCataloguesTest, TimingsRangesAndIntegers) {
    CustomersTimings timings;
    // Keys match in any letter case, and the unknown key and the line of bare tabs are passed over
    // without an error. The range 2 to 4 averages to 3, and 0,5 with a comma reads as 0.5.
    timings.OnData(
        std::string("MoveToEnter\t2\t4\ncashmaxqueue\tabc\nunknown\t1\t2\n\t\t\n"
                    "departmentmaxqueue\t7\ndepartmentmaxqueueperworker\t2.0\nbasedepartmentchance\t0,5\n"));
    EXPECT_FLOAT_EQ(timings.AvgMoveToEnter(), 3.f);
    // A fixed seed makes the 200 draws the same on every run.
    Engine::Random::Seed(7);
    for (int i = 0; i < 200; ++i) {
        float t = timings.MoveToEnter();
        ASSERT_GE(t, 2.f);
        ASSERT_LE(t, 4.f);
    }
    // The text abc is no number and reads as 0.
    EXPECT_EQ(timings.CashMaxQueue(), 0);
    EXPECT_EQ(timings.DepartmentMaxQueue(), 7);
    EXPECT_EQ(timings.DepartmentMaxQueuePerWorker(), 0);  // 2.0 is no integer
    EXPECT_FLOAT_EQ(timings.BaseDepartmentChance(), 0.5f);
    // untouched keys keep their defaults
    EXPECT_FLOAT_EQ(timings.AvgMoveToExit(), 4.f);
    // a later line overrides an earlier one; an unreadable bound is -1
    timings.OnData(std::string("movetoexit\t1\t2\nmovetoexit\tx\t6\n"));
    // A later range line replaces both bounds: the 1 and 2 of the first line are gone, and the
    // readable 6 is still taken beside the -1.
    EXPECT_FLOAT_EQ(timings.moveToExit.first, -1.f);
    EXPECT_FLOAT_EQ(timings.moveToExit.second, 6.f);
}

TEST_F(SmallCataloguesTest, TimingsLineWithoutValuesIsAnErrorAndChangesNothing) {
    CustomersTimings timings;
    // The first line is valid and would give an average of 5. The average stays at the default 4,
    // so a table that throws must not leave its earlier lines applied.
    EXPECT_THROW(timings.OnData(std::string("movetoenter\t1\t9\ncashmaxqueue\n")), TableParseError);
    EXPECT_FLOAT_EQ(timings.AvgMoveToEnter(), 4.f);
    // The capture has to exist before the call that logs.
    Engine::LogCapture capture;
    timings.OnData(TSVTable{});
    EXPECT_TRUE(capture.Contains("CustomersTimings table is empty", Engine::LogLevel::Warning));
}

TEST_F(SmallCataloguesTest, WorldsAreFoundInAnyLetterCase) {
    auto& worlds = Worlds::Instance();
    // An assertion that stops the test, because the next line indexes the second world.
    ASSERT_GE(worlds.AllWorlds().size(), 3u);
    EXPECT_EQ(worlds.Get("WORLD_2"), worlds.AllWorlds()[1]);
    EXPECT_EQ(worlds.Get("world_1"), worlds.First());
    EXPECT_EQ(worlds.Get("no_world"), nullptr);
    EXPECT_EQ(worlds.IndexOf("World_3"), 2);
}

TEST_F(SmallCataloguesTest, CreatureCatalogueReadinessAndTable) {
    // A catalogue without a table counts as ready, just like one whose table has no creatures.
    Creatures missing;
    EXPECT_TRUE(missing.IsReady());
    Creatures empty(std::make_shared<CreaturesInfos>());
    EXPECT_TRUE(empty.IsReady());
    EXPECT_EQ(empty["cat"], nullptr);

    auto table = std::make_shared<CreaturesInfos>();
    auto cat = std::make_shared<CreatureInfo>();
    cat->Name = "Cat";
    auto dog = std::make_shared<CreatureInfo>();
    dog->Name = "dog";
    dog->Group = 9;
    // Only these two get values. The wolf row below has no entry here and adds none, which the
    // final count of 2 confirms.
    table->creatures = {cat, dog};
    Engine::LogCapture capture;
    // The blank header after buff1 and buff2 is the column of that buff's value, so the cat row
    // gives hearts 0.5 and gold 1. The wolf row ends before the buff columns.
    table->OnData(
        std::string("name\tcostcurrency\tipscurrency\tipsvalue\ttablevaluetype\ttablename\ttablekey\tgroup\tb"
                    "uff1\t\tbuff2\t\n"
                    "cat\thard\tcoins\t2,5\tcoef\tspeed\tk\t3\thearts\t0.5\tgold\t1\n"
                    "dog\tcoins\tcoins\t-1\tvalue\tspeed\tk\t4\t\t\t\t\n"
                    "wolf\tcoins\tcoins\t1\tvalue\tspeed\tk\t4\n"));
    EXPECT_EQ(cat->Cost, MoneyType::Hard);
    EXPECT_EQ(cat->BaseIPS, Price(MoneyType::Coins, 2.5));
    EXPECT_EQ(cat->TableValueType, ValueTypeEnum::Coef);
    EXPECT_EQ(cat->Group, 3);
    ASSERT_EQ(cat->Buffs.size(), 2u);
    EXPECT_EQ(cat->Buffs[0].Type, CreatureParam::IncomeHearts);
    EXPECT_FLOAT_EQ(cat->Buffs[0].Value, 0.5f);
    EXPECT_EQ(cat->Buffs[1].Type, CreatureParam::IncomeCoins);
    // a negative income is an error of the line: the dog keeps its values
    EXPECT_TRUE(capture.Contains("Error on read dog", Engine::LogLevel::Warning));
    // The dog row carries group 4, but its income of -1 refuses the row as a whole, so the 9 set
    // above remains.
    EXPECT_EQ(dog->Group, 9);

    Creatures catalogue(table);
    EXPECT_EQ(catalogue["Cat"], cat);
    EXPECT_EQ(catalogue.GetAll().size(), 2u);
}

}  // namespace

namespace {

// Outside text of any shape: either read, or refused with a parse error that keeps the old values.
TEST_F(SmallCataloguesTest, JunkAndLongTablesNeverCrash) {
    std::string junk;
    // 7919 is odd, so each run of 256 steps yields every byte value once, including zero, tab and
    // line breaks.
    for (int i = 0; i < 8192; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);
    std::string longTable = "name\tcostcurrency\tcostvalue\n";
    // Odd numbers go to department_a and even ones to x, which has no building. The last number,
    // 99999, is odd and so is the cost expected at the end.
    for (int i = 0; i < 100000; ++i)
        longTable += (i % 2 ? "department_a\tcoins\t" : "x\t\t") + std::to_string(i) + "\n";
    auto b = std::make_shared<BuildingInfo>("department_a");
    BuildingsInfos buildings;
    buildings.buildings = {b};
    CustomersTimings timings;
    CreaturesInfos creatures;
    for (const std::string& text :
         {junk, "name\t" + junk, longTable, std::string("\n\n\t\t\n"), std::string()}) {
        // Each table has its own try, so a refusal by one still lets the others see the text. Any
        // other exception type fails the test.
        try {
            buildings.OnData(text);
        } catch (const TableParseError&) {
        }
        try {
            timings.OnData(text);
        } catch (const TableParseError&) {
        }
        try {
            creatures.OnData(text);
        } catch (const TableParseError&) {
        }
    }
    // Read once more outside a try, so here a refusal would fail the test.
    buildings.OnData(longTable);
    EXPECT_EQ(b->Cost.Value, 99999);  // the last line naming it wins
}

}  // namespace
