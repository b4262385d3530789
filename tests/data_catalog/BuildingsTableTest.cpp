/*
 * Checks how tab-separated rows update buildings that already exist, and how names and words turn
 * into buildings, kinds and enum values. The fixture prepares two buildings by hand; a test then
 * feeds text to OnData and looks at the same objects again. A row that cannot be read has to leave
 * the earlier numbers alone and log a warning, so a LogCapture is created before the faulty call.
 * The last two tests use no table: they work on a name or a JSON asset directly.
 */
#include <gtest/gtest.h>

#include "CatalogFixture.h"
#include "data/catalog/BuildingKind.h"
#include "data/catalog/Buildings.h"
#include "engine/core/Log.h"

using namespace Data;

namespace {

// A building table: name, cost, income, interval, autogenerate, requirement, then two upgrade groups.
const char* Header =
    "name\tcostcurrency\tcostvalue\tincomecurrency\tincomevalue\tincomeinterval\tautogenerate\trequirement\t"
    "firstupgrades\t\t\t\t\t\t\tsecondupgrades\t\t\t\t\t\t\n"
    "\t\t\t\t\t\t\t\ttablename\ttablekey\tcurrency\tvaluetype\tvaluetarget\tstageiterator\tautogenerate\t"
    "tablename\ttablekey\tcurrency\tvaluetype\tvaluetarget\tstageiterator\tautogenerate\n";

class BuildingsTableTest : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        auto a = std::make_shared<BuildingInfo>("department_a");
        a->Upgrades.resize(2);
        // The table has no icon column, so these icons show whether reading a row keeps what an
        // upgrade already had from elsewhere.
        a->Upgrades[0].Icon = "first-icon";
        a->Upgrades[1].Icon = "second-icon";
        table.buildings = {a, std::make_shared<BuildingInfo>("cashier_1")};
    }
    // Index 0 is department_a as set up above; the cash desk is reached through index 1.
    BuildingInfo& A() { return *table.buildings[0]; }
    BuildingsInfos table;
};

TEST_F(BuildingsTableTest, ReadsBuildingsWithTheirUpgradeGroups) {
    // The first row is found although its name is in upper case, and it mixes number styles: 12,5
    // with a comma and 2.5 with a point both count, and the Russian word for true is accepted. The
    // last row names no known building and is cut short; the other two are still read.
    table.OnData(std::string(Header) +
                 "DEPARTMENT_A\tHearts\t12,5\tcoins\t3\t2.5\tИСТИНА\tbuilding cashier_1\t"
                 "products\tdepartment_a\thard\tvalues\tincome\t25\t10\tspeed\tdepartment_"
                 "a\tcoins\tcoef\ttime\t-3\tx\n"
                 "cashier_1\tcoins\t15\tcoins\t0\t6\tfalse\t\t"
                 "speed\tcashier_1\t\tcoef\ttime\t\t\t\t\t\t\t\t\t\n"
                 "unknown_building\tcoins\t1\n");
    EXPECT_EQ(A().Cost, Price(MoneyType::Hearts, 12.5));
    EXPECT_EQ(A().BaseIncome, Price(MoneyType::Coins, 3));
    EXPECT_FLOAT_EQ(A().BaseIncomeInterval, 2.5f);
    EXPECT_TRUE(A().BaseAutoGenerate);
    ASSERT_TRUE(A().Requirement);
    EXPECT_EQ(A().Requirement->Data(), "cashier_1");
    ASSERT_EQ(A().Upgrades.size(), 2u);
    // This reference points into the upgrades vector, so it holds only as long as no further
    // OnData call rebuilds the list.
    const auto& first = A().Upgrades[0];
    EXPECT_EQ(first.BalanceTable, "products");
    EXPECT_EQ(first.Currency, MoneyType::Hard);
    EXPECT_EQ(first.ValueType, ValueTypeEnum::Value);
    EXPECT_EQ(first.ValueTarget, ValueTargetEnum::Income);
    // The last two cells of a group are the stage step and then the unlock level, here 25 and 10;
    // swapping the columns would swap these two results.
    EXPECT_EQ(first.StageIterator, 25);
    EXPECT_EQ(first.UnlockAutoGeneration, 10);
    EXPECT_EQ(first.Icon, "first-icon");
    const auto& second = A().Upgrades[1];
    EXPECT_EQ(second.ValueTarget, ValueTargetEnum::Time);
    EXPECT_EQ(second.StageIterator, 0);          // negative stage steps read as 0
    EXPECT_EQ(second.UnlockAutoGeneration, -1);  // unreadable
    EXPECT_EQ(second.Icon, "second-icon");

    // an empty second group adds no upgrade; blank cells give the defaults
    const auto& cash = *table.buildings[1];
    // The cash desk's row fills only the first group, and its currency and requirement cells are
    // blank: that gives Coins and a null Requirement.
    ASSERT_EQ(cash.Upgrades.size(), 1u);
    EXPECT_EQ(cash.Upgrades[0].Currency, MoneyType::Coins);
    EXPECT_FALSE(cash.Requirement);
    EXPECT_EQ(cash.Cost.Value, 15);
}

TEST_F(BuildingsTableTest, ABrokenLineKeepsThatBuildingAsItWas) {
    // a full line: every named column present (the second group blank)
    table.OnData(std::string(Header) + "department_a\tcoins\t100\tcoins\t5\t3\tfalse\t\tproducts\tk" +
                 std::string(12, '\t') + "\n");
    ASSERT_EQ(A().Cost.Value, 100);
    Engine::LogCapture capture;
    // shorter than the named columns it would need
    table.OnData(std::string(Header) + "department_a\tcoins\t7\tcoins\n" + "cashier_1\tcoins\t33\n");
    EXPECT_TRUE(capture.Contains("Error on read department_a", Engine::LogLevel::Warning));
    // The short line had a readable cost of 7. Still seeing 100 shows that a failing row is not
    // applied in part.
    EXPECT_EQ(A().Cost.Value, 100);
    // The one upgrade comes from the full line, which replaced the fixture's two; the failed line
    // did not touch it.
    EXPECT_EQ(A().Upgrades.size(), 1u);
    // The second row is reported as well, so one broken row does not end the reading.
    EXPECT_TRUE(capture.Contains("Error on read cashier_1", Engine::LogLevel::Warning));
}

TEST_F(BuildingsTableTest, GarbageNumbersAreRefusedNotReadAsMinusOne) {
    const std::string head = "name\tcostcurrency\tcostvalue\tincomecurrency\tincomevalue\tincomeinterval\n";
    // A header without upgrade columns is enough here. This good row sets 100, 5 and 3, the values
    // each refused line is measured against.
    table.OnData(head + "department_a\tcoins\t100\tcoins\t5\t3\n");
    Engine::LogCapture capture;
    // Each line spoils one cell: a cost that is no number, an income of -5, an interval of 0. In
    // the last two the cost is a valid 1, so a cost still at 100 shows that the good cells of a
    // refused row are dropped too.
    for (const char* line :
         {"department_a\tcoins\tlots\tcoins\t5\t3\n", "department_a\tcoins\t1\tcoins\t-5\t3\n",
          "department_a\tcoins\t1\tcoins\t5\t0\n"}) {
        table.OnData(head + line);
        EXPECT_EQ(A().Cost.Value, 100) << line;
        EXPECT_EQ(A().BaseIncome.Value, 5) << line;
        EXPECT_FLOAT_EQ(A().BaseIncomeInterval, 3.f) << line;
    }
    EXPECT_EQ(capture.Count("Error on read department_a", Engine::LogLevel::Warning), 3u);
}

TEST_F(BuildingsTableTest, HeaderProblems) {
    Engine::LogCapture capture;
    // Header names are compared without case, so costvalue and CostValue clash. That is only
    // logged and the row is still read: its cell 5 counts, the 9 does not.
    table.OnData(std::string("name\tcostvalue\tCostValue\tcostcurrency\ndepartment_a\t5\t9\tcoins\n"));
    EXPECT_TRUE(capture.Contains("BuildingsInfos duplicate keys costvalue"));
    EXPECT_EQ(A().Cost.Value, 5);  // the first column keeps the name

    // Without a name column no row can be matched to a building, so this is thrown rather than
    // logged, and the cost of 1 must not arrive.
    EXPECT_THROW(table.OnData(std::string("title\tcostvalue\ndepartment_a\t1\n")), TableParseError);
    EXPECT_EQ(A().Cost.Value, 5);

    capture.Clear();
    table.OnData(TSVTable{});
    EXPECT_TRUE(capture.Contains("BuildingsInfo table is empty", Engine::LogLevel::Warning));
    // a header alone changes nothing
    table.OnData(std::string(Header));
    EXPECT_EQ(A().Cost.Value, 5);
}

// Case is ignored, and singular and plural both work. The fallbacks differ: the unknown currency
// gold becomes Coins and an empty target becomes Income, but the unknown value type percent
// becomes Unknown.
TEST(BuildingsConvertersTest, NamesOfCurrenciesTypesAndTargets) {
    EXPECT_EQ(BuildingsInfos::ConvertToCurrency("Hearts"), MoneyType::Hearts);
    EXPECT_EQ(BuildingsInfos::ConvertToCurrency("heart"), MoneyType::Hearts);
    EXPECT_EQ(BuildingsInfos::ConvertToCurrency("HARD"), MoneyType::Hard);
    EXPECT_EQ(BuildingsInfos::ConvertToCurrency("energy"), MoneyType::Energy);
    EXPECT_EQ(BuildingsInfos::ConvertToCurrency("coins"), MoneyType::Coins);
    EXPECT_EQ(BuildingsInfos::ConvertToCurrency("gold"), MoneyType::Coins);
    EXPECT_EQ(BuildingsInfos::ConvertToValueType("Coefs"), ValueTypeEnum::Coef);
    EXPECT_EQ(BuildingsInfos::ConvertToValueType("value"), ValueTypeEnum::Value);
    EXPECT_EQ(BuildingsInfos::ConvertToValueType("percent"), ValueTypeEnum::Unknown);
    EXPECT_EQ(BuildingsInfos::ConvertToValueTarget("Time"), ValueTargetEnum::Time);
    EXPECT_EQ(BuildingsInfos::ConvertToValueTarget("income"), ValueTargetEnum::Income);
    EXPECT_EQ(BuildingsInfos::ConvertToValueTarget(""), ValueTargetEnum::Income);
}

TEST_F(BuildingsTableTest, CatalogueFindsBuildingsByExactName) {
    auto shared = std::make_shared<BuildingsInfos>();
    shared->buildings = table.buildings;
    Buildings catalogue(shared);
    // Having a table is not enough: the catalogue reports ready only after Init has run on a list
    // that is not empty.
    EXPECT_FALSE(catalogue.IsReady());
    catalogue.Init();
    EXPECT_TRUE(catalogue.IsReady());
    EXPECT_EQ(catalogue["department_a"], table.buildings[0]);
    // Lookup here minds the case, unlike table rows, where DEPARTMENT_A finds department_a. An
    // unknown name gives null.
    EXPECT_EQ(catalogue["Department_A"], nullptr);
    EXPECT_EQ(catalogue.AllBuildings().size(), 2u);

    Buildings empty(std::make_shared<BuildingsInfos>());
    empty.Init();
    EXPECT_FALSE(empty.IsReady());
    EXPECT_EQ(empty["department_a"], nullptr);
}

}  // namespace

// A name says its kind wherever it holds the word, in any case; "department" is looked for first.
TEST(BuildingKindTest, TheNameSaysTheKindInAnyCase) {
    struct Case {
        const char* name;
        BuildingKind kind;
    };
    // Names holding two words fix the order of the search: department_cashier is a department and
    // cashier_parking a cash desk. The whole word is needed, so depart is Other.
    for (const Case& c :
         {Case{"department_fruits", BuildingKind::Department},
          Case{"Department_Bakery", BuildingKind::Department}, Case{"cashier_6", BuildingKind::CashDesk},
          Case{"CASHIER_1", BuildingKind::CashDesk}, Case{"parking", BuildingKind::Parking},
          Case{"my_Parking", BuildingKind::Parking}, Case{"department_cashier", BuildingKind::Department},
          Case{"cashier_parking", BuildingKind::CashDesk}, Case{"fountain", BuildingKind::Other},
          Case{"depart", BuildingKind::Other}, Case{"", BuildingKind::Other}})
        EXPECT_EQ(KindOfBuilding(c.name), c.kind) << c.name;
}

// A building asset's "kind" picks a department's data, in any case; without it the name decides, by the
// same rule as the kind.
TEST(BuildingKindTest, AnAssetWithoutItsKindIsADepartmentWhenItsNameSaysSo) {
    Engine::LogCapture log;  // the departments below have no products set: an error each, expected
    struct Case {
        const char* name;
        const char* asset;
        bool department;
    };
    // The asset alone makes bakery a department, and the name alone does so for Department_C,
    // whose asset is empty.
    for (const Case& c : {Case{"department_a", R"({"kind": "department"})", true},
                          Case{"bakery", R"({"kind": "Department"})", true}, Case{"Department_C", "{}", true},
                          Case{"department_d", "{}", true}, Case{"cashier_1", "{}", false},
                          Case{"parking", R"({"kind": "building"})", false}}) {
        auto b = BuildingsInfos::BuildingFromJson(c.name, nlohmann::json::parse(c.asset));
        ASSERT_TRUE(b) << c.name;
        // The check is on the real type of the object: the cast gives null for a building that was
        // not created as a DepartmentInfo.
        EXPECT_EQ(dynamic_cast<DepartmentInfo*>(b.get()) != nullptr, c.department)
            << c.name << " " << c.asset;
    }
}
