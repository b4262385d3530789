/*
 * Exercises how balance tables parse their rows, answer lookups and accept replacements, and how
 * the registry gathers them by name. Tables are mostly filled through Load, refilled through
 * OnData and read back by key and level. A replacement that cannot be used must leave the earlier
 * rows in place, so tests look up old prices afterwards. Log captures are opened before the call
 * under test, because the parser reports its counts and complaints there.
 */
#include <gtest/gtest.h>

#include <string>

#include "TablesFixture.h"
#include "data/balance/BalanceTable.h"
#include "data/balance/BalanceTables.h"
#include "engine/core/Log.h"

using namespace Data::BalanceTables;
using Engine::LogCapture;
using Engine::LogLevel;

namespace {

// Loads rows straight into a table of the chosen layout, bypassing the registry and Init; lookups
// work without either.
template <class T>
std::unique_ptr<T> Table(const std::string& name, const std::string& rows) {
    auto t = std::make_unique<T>();
    t->Load(name, {{"rows", rows}});
    return t;
}

// Tabs written as | for readability.
std::string Tsv(std::string s) {
    for (auto& c : s)
        if (c == '|') c = '\t';
    return s;
}

class BalanceTest : public TablesTest {};

}  // namespace

// A key stands over its cost column, and the blank header cell to its right covers the value
// column. B is therefore read from the fourth and fifth cells.
TEST_F(BalanceTest, BaseLayoutReadsCostAndValueColumnsPerKey) {
    LogCapture log;
    auto t = Table<BalanceTableBase>("upgrades", Tsv("|A||B|\n1|10|1.5|20|2\n2|30|2.5|60|3"));
    // The logged count is one less than the two level rows in the text; MaxLevel below gives the
    // real length.
    EXPECT_TRUE(log.Contains("upgrades: levelCount 1"));
    EXPECT_TRUE(log.Contains("upgrades: keysCount 2"));
    EXPECT_DOUBLE_EQ(t->GetPair("A", 2).Price, 30);
    EXPECT_DOUBLE_EQ(t->GetPair("A", 2).Value, 2.5);
    EXPECT_DOUBLE_EQ(t->GetPrice("A", 1), 10);
    EXPECT_DOUBLE_EQ(t->GetValue("B", 1), 2);
    EXPECT_DOUBLE_EQ(t->GetPair("B", 2).Price, 60);
    EXPECT_DOUBLE_EQ(t->GetPair("B", 2).Value, 3);
    EXPECT_EQ(t->MaxLevel("A"), 2);
    // An unknown key has no levels, which is an answer and not an error.
    EXPECT_EQ(t->MaxLevel("C"), 0);
}

// A key's curve stops at its first unusable level, even when later rows are good: A ends at 2
// although level 4 holds 13 and 1. The other keys in the same rows are not shortened by it.
TEST_F(BalanceTest, AnEmptyOrBadCellEndsAKeysData) {
    auto u = Table<BalanceTableBase>("upgrades", Tsv("|A||B||C|\n"
                                                     "1|10|1|20|2|5|1\n"
                                                     "2|11|1|21|x|6|1\n"
                                                     "3||1|22|2|7|-1\n"
                                                     "4|13|1|23|2|8|1"));
    EXPECT_EQ(u->MaxLevel("A"), 2);  // empty cost at level 3
    EXPECT_EQ(u->MaxLevel("B"), 1);  // garbage value at level 2
    EXPECT_EQ(u->MaxLevel("C"), 2);  // negative value at level 3
}

// Levels count from 1, so 0 and -1 miss just as a level past the end does. A miss answers a pair
// of zeros, which callers can tell from a real entry only through the warning.
TEST_F(BalanceTest, LookupsOutsideTheCurveWarnAndAnswerZero) {
    auto t = Table<BalanceTableBase>("upgrades", Tsv("|A|\n1|10|1\n2|20|2"));
    struct Case {
        std::string key;
        int level;
    } cases[] = {{"A", 3}, {"A", 0}, {"A", -1}, {"Z", 1}, {"", 1}};
    for (auto& c : cases) {
        // A fresh capture for each case keeps an earlier warning from satisfying this check.
        LogCapture log;
        Pair p = t->GetPair(c.key, c.level);
        EXPECT_EQ(p.Price, 0);
        EXPECT_EQ(p.Value, 0);
        EXPECT_TRUE(
            log.Contains("upgrades key: " + c.key + ", level: " + std::to_string(c.level) + " not found",
                         LogLevel::Warning));
    }
}

// A text needs at least two level rows and one key, and the common-values layout also needs its
// value column. Texts failing this are turned down without an exception, unlike the short lines in
// the next test; the log names the count or index that fell short.
TEST_F(BalanceTest, TextsWithoutEnoughLevelsOrKeysKeepTheRows) {
    struct Case {
        const char* layout;
        std::string replacement;
        std::string log;
    } cases[] = {
        {"BalanceTableBase", Tsv("|A|\n1|99|99"), "levelCount 0"},
        {"BalanceTableBase", Tsv("|A|"), "levelCount 0"},  // a header alone
        {"BalanceTableCommonValues", Tsv("|A|B|values\n1|99|99|9"), "levelCount 0"},
        {"BalanceTableCommonValues", Tsv("|A\n||values\n1|99|9\n2|98|8"), "keysCount 0"},
        {"BalanceTableCommonValues", Tsv("|A|B\n1|99|99\n2|98|98"), "valueColumnIndex -1"},
        {"BalanceTableOneValues", Tsv("|A|B\n1|99|99"), "levelCount 0"},
        {"BalanceTableOneValues", Tsv("|A\n1|99\n2|98"), "keysCount 0"},
        {"BalanceTableOneValues", std::string("\x01\x02\xff\xfe\n\0\t\t\t\n", 10), "levelCount 0"},
    };
    const std::string shipped = Tsv("|A|B|values\n1|10|20|1\n2|30|40|2\n");
    for (auto& c : cases) {
        std::unique_ptr<BalanceTable> t = BalanceTable::Create(c.layout);
        // The base layout needs a value column beside each key, so it gets its own rows. Both
        // texts price A at 30 on level 2 and B at 20 on level 1, which lets the checks below serve
        // every layout.
        t->Load("curves", {{"rows", c.layout == std::string("BalanceTableBase")
                                        ? Tsv("|A||B|\n1|10|1|20|2\n2|30|1|40|2")
                                        : shipped}});
        ASSERT_EQ(t->GetPrice("A", 2), 30) << c.layout;
        // Opened after the first load, so that only the replacement's messages can match.
        LogCapture log;
        t->OnData(c.replacement);
        EXPECT_TRUE(log.Contains("curves: " + c.log)) << c.layout << " " << c.replacement;
        EXPECT_DOUBLE_EQ(t->GetPrice("A", 2), 30) << c.layout << " " << c.replacement;
        EXPECT_DOUBLE_EQ(t->GetPrice("B", 1), 20) << c.layout << " " << c.replacement;
    }
}

// The header calls for five cells and the last line has three. Key A is complete in both new rows,
// yet it keeps its old price of 30: a text is taken whole or not at all.
TEST_F(BalanceTest, ShortLinesRefuseTheWholeTextAndKeepThePreviousRows) {
    auto t = Table<BalanceTableBase>("upgrades", Tsv("|A||B|\n1|10|1|20|2\n2|30|1|40|2"));
    ASSERT_EQ(t->GetPrice("B", 2), 40);
    LogCapture log;
    EXPECT_THROW(t->OnData(Tsv("|A||B|\n1|5|1|6|1\n2|7|1")), Data::TableParseError);
    EXPECT_EQ(t->GetPrice("B", 2), 40);
    EXPECT_EQ(t->GetPrice("A", 2), 30);
}

// A bad shared value does not shorten a key's curve, but it zeroes its own level and the next:
// level 5 answers 0 although its cell holds 5, while the prices 40 and 50 stay readable. An empty
// cost still ends its key, so B stops at 4.
TEST_F(BalanceTest, CommonValuesShareOneValueColumn) {
    LogCapture log;
    auto t = Table<BalanceTableCommonValues>("workers", Tsv("level|A|B|values\n"
                                                            "1|10|100|1\n"
                                                            "2|20|200|2\n"
                                                            "3|30|300|3\n"
                                                            "4|40|400|bad\n"
                                                            "5|50||5"));
    EXPECT_TRUE(log.Contains("workers: levelCount 4"));
    EXPECT_TRUE(log.Contains("workers: keysCount 3"));
    EXPECT_TRUE(log.Contains("workers: valueColumnIndex 3"));
    // The position is row then column, counted from zero with the header as row 0.
    EXPECT_TRUE(log.Contains("workers: wrong value at 4,3"));
    EXPECT_EQ(log.Count("", LogLevel::Warning), 0u);
    EXPECT_DOUBLE_EQ(t->GetPair("A", 3).Value, 3);
    EXPECT_DOUBLE_EQ(t->GetPair("A", 4).Price, 40);
    EXPECT_DOUBLE_EQ(t->GetPair("A", 4).Value, 0);
    EXPECT_DOUBLE_EQ(t->GetPair("A", 5).Price, 50);
    EXPECT_DOUBLE_EQ(t->GetPair("A", 5).Value, 0);
    EXPECT_EQ(t->MaxLevel("A"), 5);
    EXPECT_EQ(t->MaxLevel("B"), 4);
    EXPECT_EQ(t->Values.size(), 5u);

    // The value column may be named in the second line instead.
    auto u = Table<BalanceTableCommonValues>("parking", Tsv("|A|B|\n|||Value\n1|10|20|4\n2|11|21|6"));
    EXPECT_DOUBLE_EQ(u->GetPair("B", 2).Value, 6);
    EXPECT_DOUBLE_EQ(u->GetPair("B", 2).Price, 21);
}

// This layout has no value column, so Value is 0 throughout. The empty cost at level 2 ends B, and
// its 9 at level 3 is out of reach.
TEST_F(BalanceTest, OneValuesHaveCostsOnly) {
    auto t = Table<BalanceTableOneValues>("billboard", Tsv("level|A|B\n1|5|7\n2|6|\n3|7|9"));
    EXPECT_EQ(t->MaxLevel("A"), 3);
    EXPECT_EQ(t->MaxLevel("B"), 1);
    EXPECT_DOUBLE_EQ(t->GetPair("A", 3).Price, 7);
    EXPECT_DOUBLE_EQ(t->GetPair("A", 3).Value, 0);
}

// The second A column, with 7 and 8, is ignored, so level 2 answers 6.
TEST_F(BalanceTest, DuplicateKeysKeepTheFirstRowWithAWarning) {
    LogCapture log;
    auto t = Table<BalanceTableOneValues>("dups", Tsv("level|A|A\n1|5|7\n2|6|8"));
    EXPECT_DOUBLE_EQ(t->GetPrice("A", 2), 6);
    EXPECT_TRUE(log.Contains("dups: duplicate key A", LogLevel::Warning));
}

TEST_F(BalanceTest, AReplacementIsSeenByLaterLookups) {
    auto t = Table<BalanceTableBase>("upgrades", Tsv("|A|\n1|10|1\n2|20|2"));
    // Looking up the price before the replacement means that an answer remembered from the old
    // rows would show up below as 20.
    ASSERT_EQ(t->GetPrice("A", 2), 20);
    t->OnData(Tsv("|A|\n1|11|1\n2|22|2\n3|33|3"));
    EXPECT_EQ(t->GetPrice("A", 2), 22);
    EXPECT_EQ(t->MaxLevel("A"), 3);
}

TEST_F(BalanceTest, AHundredThousandLevelsParse) {
    std::string text = "level|A|B\n";
    for (int i = 1; i <= 100000; ++i)
        text += std::to_string(i) + "|" + std::to_string(i * 2) + "|" + std::to_string(i) + "\n";
    // Costs are twice the level, so the last level must read 200000.
    auto t = Table<BalanceTableOneValues>("big", Tsv(text));
    EXPECT_EQ(t->MaxLevel("A"), 100000);
    EXPECT_DOUBLE_EQ(t->GetPrice("A", 100000), 200000);
}

// Tables come from two places, the paths listed in the registry file and the folder named by
// tablesUrl. Listed entries of another type are reported as errors, while folder files that are
// not tables are left out.
TEST_F(BalanceTest, TheRegistryCollectsListedTablesAndTheTableFolder) {
    WriteContent("Data/BalanceTables/BalanceTables.json",
                 R"({"tablesUrl": "tables/balance", "tables": ["listed/upgrades", "listed/notATable"]})");
    WriteContent("listed/upgrades.json",
                 R"({"type": "BalanceTableBase", "rows": "\tA\t\n1\t10\t1\n2\t20\t2"})");
    WriteContent("listed/notATable.json", R"({"type": "LocalizationTable"})");
    // Same name as a listed table: the listed one wins.
    WriteContent("tables/balance/upgrades.json",
                 R"({"type": "BalanceTableBase", "rows": "\tA\t\n1\t99\t1\n2\t99\t2"})");
    WriteContent("tables/balance/workers.json",
                 R"({"type": "BalanceTableCommonValues", "rows": "level\tA\tvalues\n1\t5\t1\n2\t6\t2"})");
    WriteContent("tables/balance/readme.json", R"({"note": "not a table"})");
    // Drops any registry built earlier, so the next Instance call reads the files just written;
    // they must be in place before it.
    BalanceTables::Unload();
    LogCapture log;
    BalanceTables& registry = BalanceTables::Instance();
    EXPECT_TRUE(log.Contains("BalanceTables: listed/notATable is not a balance table", LogLevel::Error));
    EXPECT_FALSE(registry.IsReady());
    ASSERT_NE(registry["upgrades"], nullptr);  // collects on first use
    EXPECT_TRUE(registry.IsReady());
    // Only upgrades and workers count: notATable and readme are not balance tables, and the second
    // upgrades shares a name already taken.
    EXPECT_EQ(registry.loadedTables.size(), 2u);
    EXPECT_DOUBLE_EQ(registry["upgrades"]->GetPrice("A", 2), 20);
    EXPECT_DOUBLE_EQ(BalanceTables::Find("workers")->GetValue("A", 2), 2);
    // Names are matched with their case.
    EXPECT_EQ(registry["Workers"], nullptr);
    EXPECT_EQ(registry["readme"], nullptr);
    // Leaves no registry behind that would still hold this test's tables.
    BalanceTables::Unload();
}

TEST_F(BalanceTest, AMissingRegistryIsEmptyAndSaysSo) {
    BalanceTables::Unload();
    LogCapture log;
    // Without a registry file a lookup answers null and logs an error; Instance still returns an
    // object, which stays not ready.
    EXPECT_EQ(BalanceTables::Find("upgrades"), nullptr);
    EXPECT_TRUE(log.Contains("BalanceTables cannot be instanced.", LogLevel::Error));
    EXPECT_FALSE(BalanceTables::Instance().IsReady());
    BalanceTables::Unload();
}
