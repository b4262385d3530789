/*
 * Checks the arithmetic that turns base values and upgrade levels into income, interval, stage and
 * automatic earning, and also requirement texts and the choice of a product by level. The fixture
 * registers a small balance table, and a test gives the building upgrades that name that table and
 * a key in it. The level vector runs parallel to the upgrade list: entry i is the level of upgrade
 * i, and 0 means it adds nothing. The table has to be registered before a formula is asked, since
 * the values are looked up by name.
 */
#include <gtest/gtest.h>

#include "CatalogFixture.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/Requirement.h"
#include "engine/core/Log.h"

using namespace Data;

namespace {

// The unlock level comes before the stage step: a call ending in 10, 5 unlocks automatic earning
// at level 10 and starts a new stage every 5 levels.
UpgradesInfo Upgrade(const std::string& table, const std::string& key, ValueTypeEnum type,
                     ValueTargetEnum target, int unlock = 0, int stage = 0) {
    UpgradesInfo u;
    u.BalanceTable = table;
    u.BalanceTableKey = key;
    u.ValueType = type;
    u.ValueTarget = target;
    u.UnlockAutoGeneration = unlock;
    u.StageIterator = stage;
    return u;
}

class FormulasTest : public CatalogTest {
protected:
    // Each key spans two columns, and the value used by the formulas is in the second: row 1 has
    // 10 and 5 for inc, and level 1 yields 5. Row 3 leaves the time cells blank, so time ends at
    // level 2 while inc goes on to 3.
    void SetUp() override {
        CatalogTest::SetUp();
        // values 5, 7, 9 for the income key; coefficients 0.9, 0.8 for the time key
        AddTable("t_values", "BalanceTableBase",
                 "\tinc\t\ttime\t\n1\t10\t5\t10\t0.9\n2\t20\t7\t20\t0.8\n3\t30\t9\t\t\n");
        building.BaseIncome = Price(MoneyType::Coins, 2);
        building.BaseIncomeInterval = 4.f;
    }
    BuildingInfo building{"department_test"};
};

TEST_F(FormulasTest, LevelsAllZeroOrAbsentGiveTheBaseValues) {
    building.Upgrades = {Upgrade("t_values", "inc", ValueTypeEnum::Value, ValueTargetEnum::Income, 10, 5),
                         Upgrade("t_values", "time", ValueTypeEnum::Coef, ValueTargetEnum::Time)};
    std::vector<int> zero{0, 0};
    // Level 0 leaves the base in place instead of replacing it by zero, so the income is 2.
    EXPECT_EQ(building.GetIncome(zero), Price(MoneyType::Coins, 2));
    EXPECT_FLOAT_EQ(building.GetInterval(zero), 4.f);
    EXPECT_EQ(building.GetStage(zero), 1);
    EXPECT_FALSE(building.GetAutoGenerate(zero));
    building.BaseAutoGenerate = true;
    EXPECT_TRUE(building.GetAutoGenerate(zero));

    // A null pointer means there are no levels at all. Income and interval still give the base,
    // but the stage is 0, while levels of zero give stage 1.
    EXPECT_EQ(building.GetIncome(nullptr).Value, 2);
    EXPECT_FLOAT_EQ(building.GetInterval(nullptr), 4.f);
    EXPECT_EQ(building.GetStage(nullptr), 0);
}

TEST_F(FormulasTest, ValueReplacesTheBaseAndCoefMultipliesIt) {
    building.Upgrades = {Upgrade("t_values", "inc", ValueTypeEnum::Value, ValueTargetEnum::Income),
                         Upgrade("t_values", "time", ValueTypeEnum::Coef, ValueTargetEnum::Time)};
    building.BaseIncome = Price(MoneyType::Hearts, 1000);
    // Level 3 of inc is 9, which replaces the base of 1000 instead of adding to it. The currency
    // stays that of the base price.
    EXPECT_EQ(building.GetIncome(std::vector<int>{3, 0}), Price(MoneyType::Hearts, 9));
    EXPECT_FLOAT_EQ(building.GetInterval(std::vector<int>{0, 2}), 4.f * 0.8f);
    // a level past the table's last counts as the last
    EXPECT_EQ(building.GetIncome(std::vector<int>{7, 0}).Value, 9);
    // The time key has two levels, so level 5 is cut to 2 and gives 0.8, even though the table
    // itself has a third row.
    EXPECT_FLOAT_EQ(building.GetInterval(std::vector<int>{0, 5}), 4.f * 0.8f);
    // levels beyond the upgrade list and upgrades beyond the levels are ignored
    EXPECT_EQ(building.GetIncome(std::vector<int>{1}).Value, 5);
    // The third level has no upgrade to belong to, and the second upgrade acts on time, so only
    // the 5 from level 1 of inc counts.
    EXPECT_EQ(building.GetIncome(std::vector<int>{1, 1, 4}).Value, 5);
}

TEST_F(FormulasTest, SameTypeContributionsAddUpBeforeTheyApply) {
    // Coefficients are added to each other, not multiplied: 12 x 1.7 gives 20.4, whereas 12 x 0.9
    // x 0.8 would give 8.64.
    building.Upgrades = {Upgrade("t_values", "inc", ValueTypeEnum::Value, ValueTargetEnum::Income),
                         Upgrade("t_values", "inc", ValueTypeEnum::Value, ValueTargetEnum::Income),
                         Upgrade("t_values", "time", ValueTypeEnum::Coef, ValueTargetEnum::Income),
                         Upgrade("t_values", "time", ValueTypeEnum::Coef, ValueTargetEnum::Income),
                         Upgrade("t_values", "inc", ValueTypeEnum::Unknown, ValueTargetEnum::Income)};
    // (5 + 7) replaces the base, then x (0.9 + 0.8); the Unknown upgrade counts for nothing
    EXPECT_DOUBLE_EQ(building.GetIncome(std::vector<int>{1, 2, 1, 2, 3}).Value, (5 + 7) * (0.9 + 0.8));
    // only a Coef upgrade: base x coefficient
    EXPECT_DOUBLE_EQ(building.GetIncome(std::vector<int>{0, 0, 1, 0, 0}).Value, 2 * 0.9);
}

TEST_F(FormulasTest, StagesAndAutomaticEarning) {
    building.Upgrades = {Upgrade("t_values", "inc", ValueTypeEnum::Value, ValueTargetEnum::Income, 10, 5),
                         Upgrade("t_values", "time", ValueTypeEnum::Coef, ValueTargetEnum::Time, 0, 0)};
    EXPECT_EQ(building.GetStage(std::vector<int>{12, 7}), 3);  // 1 + 12 / 5; no stages on the second
    // The unlock level itself counts: 9 is too low and 10 is enough.
    EXPECT_FALSE(building.GetAutoGenerate(std::vector<int>{9, 0}));
    EXPECT_TRUE(building.GetAutoGenerate(std::vector<int>{10, 0}));
    // -1 turns unlocking off for good, so even level 50 does not help. It is also what an
    // unreadable cell of the building table gives.
    building.Upgrades[0].UnlockAutoGeneration = -1;
    EXPECT_FALSE(building.GetAutoGenerate(std::vector<int>{50, 0}));
}

TEST_F(FormulasTest, AMissingKeyGivesZeroWithTheTableWarningAndAMissingTableNothing) {
    building.Upgrades = {Upgrade("t_values", "nokey", ValueTypeEnum::Value, ValueTargetEnum::Income),
                         Upgrade("no_such_table", "inc", ValueTypeEnum::Coef, ValueTargetEnum::Time)};
    Engine::LogCapture capture;
    // The table exists but the key does not, so the upgrade's value is 0, and as a Value upgrade
    // it replaces the base of 2 with that 0.
    EXPECT_EQ(building.GetIncome(std::vector<int>{2, 0}).Value, 0);
    EXPECT_TRUE(capture.Contains("key: nokey", Engine::LogLevel::Warning));
    // An upgrade whose table is missing is left out altogether. Had it counted as a coefficient of
    // 0, the interval would be 0 instead of 4.
    EXPECT_FLOAT_EQ(building.GetInterval(std::vector<int>{0, 3}), 4.f);
}

TEST(RequirementTest, TextsAndChecks) {
    struct Case {
        std::string text;
        RequirementType type;
        std::string data;
    } cases[] = {
        {"building cashier_1", RequirementType::BuildingBought, "cashier_1"},
        {"BuildingBought department_bakery", RequirementType::BuildingBought, "department_bakery"},
        {"BUILDING x extra words", RequirementType::BuildingBought, "x"},
        {"building", RequirementType::Unknown, ""},
        {"building  cashier_1", RequirementType::Unknown, ""},  // the second word is the blank between spaces
        {"", RequirementType::Unknown, ""},
        {"   ", RequirementType::Unknown, ""},
        {"owns cashier_1", RequirementType::Unknown, ""},
    };
    for (const auto& c : cases) {
        Requirement r(c.text);
        EXPECT_EQ(r.Type(), c.type) << c.text;
        EXPECT_EQ(r.Data(), c.data) << c.text;
    }
    Requirement r("building Cashier_1");
    // Cashier_1 in the text is met by an owned cashier_1, so the case of the name does not matter.
    EXPECT_TRUE(r.CheckOwned({"parking", "cashier_1"}));
    EXPECT_FALSE(r.CheckOwned({"parking"}));
    EXPECT_FALSE(r.CheckOwned({}));
    r.SetUnknown();
    EXPECT_EQ(r.Type(), RequirementType::Unknown);
    EXPECT_TRUE(r.Data().empty());
    // An unknown requirement is met even when nothing is owned, so a text that cannot be read does
    // not lock a building.
    EXPECT_TRUE(r.CheckOwned({}));
    EXPECT_EQ(r.ToString(), "Unknown ");
}

TEST(ProductsSetTest, ProductsByLevelAndByIndex) {
    ProductsSet set("fruits");
    // The entries are given out of order. Sorted by level they are a at 0, b at 5, b2 at 5 and c
    // at 10, and the names fruits_0 to fruits_3 follow that order.
    set.set = {{10, "c"}, {0, "a"}, {5, "b"}, {5, "b2"}};
    struct Case {
        int level;
        std::string name;
    } cases[] = {{-4, "fruits_0"}, {0, "fruits_0"},  {4, "fruits_0"},  {5, "fruits_2"},
                 {7, "fruits_2"},  {10, "fruits_3"}, {999, "fruits_3"}};
    // The last product whose required level is reached wins: at level 5 both b and b2 qualify, so
    // the answer is fruits_2. Levels below the first entry still give the first.
    for (const auto& c : cases) EXPECT_EQ(set.Get(c.level).Name, c.name) << c.level;
    // equal required levels keep their authored order
    EXPECT_EQ(set.GetByIndex(1).Icon, "b");
    EXPECT_EQ(set.GetByIndex(2).Icon, "b2");
    // Indexes outside the list are cut to its ends: -3 gives the first product and 99 the last.
    EXPECT_EQ(set.GetByIndex(-3).Name, "fruits_0");
    EXPECT_EQ(set.GetByIndex(99).Name, "fruits_3");
    EXPECT_EQ(set.Get(7).Description, "fruits_2_descr");
    EXPECT_EQ(set.Get(7).RequiredLevel, 5);
}

}  // namespace
