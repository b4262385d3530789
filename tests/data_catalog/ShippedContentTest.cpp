/*
 * Checks the shipped content against the rules the game counts on: tables parse, names lead to
 * something that exists, prices and effects rise, texts are translated and scenes name known
 * buildings. The fixture points the engine at the content folder; the tests then walk the shared
 * catalogues and follow each upgrade to its balance table by name. The counts and bounds are
 * agreed facts about the content, so a deliberate change to the assets may need a change here.
 * Tests that set a language or load bonuses reset those shared objects before and after, so that
 * nothing leaks into the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "CatalogFixture.h"
#include "data/catalog/BuildingKind.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/Creatures.h"
#include "data/catalog/CustomersTimings.h"
#include "data/catalog/World.h"
#include "data/localization/LocalizationTable.h"
#include "data/localization/Localizator.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "game/progression/bonuses/Buffs.h"
#include "game/progression/bonuses/Talents.h"
#include "game/progression/quests/Quests.h"
#include "support/Paths.h"

using namespace Data;
using Data::BalanceTables::BalanceTable;
using Registry = Data::BalanceTables::BalanceTables;

namespace {

class ShippedContentTest : public CatalogTest {
protected:
    // Sorts buildings by what their name says and keeps the catalogue's order. The checks on
    // rising cost and on cashier numbers rely on that order.
    static std::vector<std::shared_ptr<BuildingInfo>> Of(BuildingKind kind) {
        std::vector<std::shared_ptr<BuildingInfo>> out;
        for (const auto& b : Buildings::Instance().AllBuildings())
            if (KindOfBuilding(b->Name()) == kind) out.push_back(b);
        return out;
    }
    static BalanceTable* Table(const UpgradesInfo& u) { return Registry::Find(u.BalanceTable); }
};

TEST_F(ShippedContentTest, EveryShippedTableParsesWithoutAWarning) {
    Engine::LogCapture capture;
    // Fresh objects are loaded here instead of the shared catalogues: one already loaded by an
    // earlier test would log nothing now, and a warning would be missed. The capture has to exist
    // before the first load for the same reason.
    BuildingsInfos buildings;
    EXPECT_TRUE(buildings.LoadFromResources(Buildings::AssetPath));
    EXPECT_GE(buildings.buildings.size(), 15u);
    auto all = Engine::Resources::LoadAllJson("Data/BalanceTables/Tables");
    EXPECT_EQ(all.size(), 5u);
    for (auto& [path, asset] : all) {
        // A table's name is the last part of its resource path. A path without a slash works too:
        // npos + 1 wraps to 0, so the whole path is kept.
        auto table = Registry::LoadTable(path.substr(path.find_last_of('/') + 1), asset);
        ASSERT_TRUE(table) << path;
        EXPECT_FALSE(table->Rows().empty()) << path;
    }
    CustomersTimings timings;
    EXPECT_TRUE(timings.LoadFromResources(CustomersTimings::AssetPath));
    CreaturesInfos creatures;
    EXPECT_TRUE(creatures.LoadFromResources(Creatures::AssetPath));
    QuestsInfos quests;
    EXPECT_TRUE(quests.LoadFromResources(Quests::AssetPath));
    Localization::LocalizationTable general;
    EXPECT_TRUE(general.LoadFromResources("Localization/general"));

    EXPECT_TRUE(capture.Texts(Engine::LogLevel::Warning).empty())
        << ::testing::PrintToString(capture.Texts(Engine::LogLevel::Warning));
    for (const char* bad : {"wrong value", "not found", "Error on read", "duplicate keys"})
        EXPECT_FALSE(capture.Contains(bad)) << bad;
    // the shipped rows are the catalogue's numbers
    std::size_t questRows = 0;
    // Row 0 is the header. A row counts when its first cell is not blank, so a quest row lost
    // while reading leaves the parsed list shorter than this count.
    for (std::size_t r = 1; r < quests.data.size(); ++r)
        questRows += !SimpleTSVRemoteData::IsBlank(quests.data[r][0]);
    EXPECT_EQ(quests.Quests().size(), questRows);
    EXPECT_GT(timings.AvgMoveToEnter(), 0.f);
    EXPECT_EQ(creatures.creatures.size(), 2u);
}

TEST_F(ShippedContentTest, EveryNamedBuildingAndBalanceTableExists) {
    auto& catalogue = Buildings::Instance();
    for (const auto& b : catalogue.AllBuildings()) {
        // A building may have no requirement, so the pointer is tested first; only a
        // BuildingBought requirement carries a building name to look up.
        if (b->Requirement && b->Requirement->Type() == RequirementType::BuildingBought) {
            EXPECT_TRUE(catalogue[b->Requirement->Data()])
                << b->Name() << " requires " << b->Requirement->Data();
        }
        EXPECT_FALSE(b->Upgrades.empty()) << b->Name();
        for (const auto& u : b->Upgrades) {
            auto* table = Table(u);
            // This has to be fatal, because the table is dereferenced on the next line.
            ASSERT_TRUE(table) << b->Name() << " names table " << u.BalanceTable;
            // A key with a single level fails as well as an absent one: an upgrade has to offer at
            // least two levels.
            EXPECT_GT(table->MaxLevel(u.BalanceTableKey), 1)
                << u.BalanceTable << " has no key " << u.BalanceTableKey;
        }
    }
    auto& quests = Quests::Instance();
    quests.Init();
    for (const auto& q : quests.AllQuests())
        if (!q->BuildingName.empty()) {
            EXPECT_TRUE(catalogue[q->BuildingName]) << "quest " << q->ID;
        }
    // every row of the building table names a building asset
    auto rows = SimpleTSVRemoteData::Split(*Engine::Resources::LoadText("tables/buildings.tsv"));
    // The building table has two header rows, the column names and the names inside the upgrade
    // groups, so its data starts at row 2.
    for (std::size_t r = 2; r < rows.size(); ++r)
        if (!rows[r][0].empty()) {
            EXPECT_TRUE(catalogue[rows[r][0]]) << rows[r][0];
        }
    for (const auto& c : Creatures::Instance().GetAll())
        EXPECT_TRUE(Registry::Find(c->BalanceTable)) << c->Name;
}

// Every shipped building is a department, a cash desk or the parking as its name says, and its asset agrees:
// departments, and only they, carry a department's data.
TEST_F(ShippedContentTest, EveryShippedBuildingsNameSaysItsKind) {
    struct Case {
        const char* prefix;
        BuildingKind kind;
    };
    const std::vector<Case> cases = {Case{"department_", BuildingKind::Department},
                                     Case{"cashier_", BuildingKind::CashDesk},
                                     Case{"parking", BuildingKind::Parking}};
    ASSERT_FALSE(Buildings::Instance().AllBuildings().empty());
    for (const auto& b : Buildings::Instance().AllBuildings()) {
        ASSERT_TRUE(b);
        // rfind limited to position 0 matches only at the start of the name. That is stricter than
        // KindOfBuilding, which finds the word anywhere: my_parking is a parking there but fits no
        // prefix here.
        const auto c = std::find_if(cases.begin(), cases.end(),
                                    [&](const Case& c) { return b->Name().rfind(c.prefix, 0) == 0; });
        // The search result is dereferenced below, so a name without a match has to stop the test
        // here.
        ASSERT_NE(c, cases.end()) << b->Name() << " is named like no kind";
        EXPECT_EQ(KindOfBuilding(b->Name()), c->kind) << b->Name();
        EXPECT_EQ(dynamic_cast<DepartmentInfo*>(b.get()) != nullptr, c->kind == BuildingKind::Department)
            << b->Name() << ": the asset's kind and the name disagree";
        // The catalogue looks names up exactly, case included, so a capital letter in an asset's
        // name would make lower-case lookups miss it.
        EXPECT_EQ(b->Name(), Engine::Strings::ToLower(b->Name())) << "the catalogue's names are lower case";
    }
}

TEST_F(ShippedContentTest, StoreLayoutOfTheCatalogue) {
    ASSERT_EQ(Of(BuildingKind::Parking).size(), 1u);
    EXPECT_EQ(Of(BuildingKind::Parking)[0]->Name(), "parking");
    auto departments = Of(BuildingKind::Department);
    EXPECT_GE(departments.size(), 8u);
    // Starting below zero lets a first department that costs nothing pass the strict comparison.
    double previousCost = -1;
    for (const auto& d : departments) {
        auto* info = dynamic_cast<DepartmentInfo*>(d.get());
        ASSERT_TRUE(info && info->ProductsSet) << d->Name();
        const auto& set = info->ProductsSet->Set();
        ASSERT_GE(set.size(), 4u) << d->Name();
        // Levels have to rise strictly. With two products at the same level, the lookup by level
        // returns the later one, and the earlier would never be shown.
        for (std::size_t i = 1; i < set.size(); ++i)
            EXPECT_GT(set[i].RequiredLevel, set[i - 1].RequiredLevel);
        // The first product needs level 0, so a department has something to sell before its first
        // upgrade.
        EXPECT_EQ(set[0].RequiredLevel, 0);
        // every product is reachable within the product curve
        EXPECT_LE(set.back().RequiredLevel, Table(d->Upgrades[0])->MaxLevel(d->Upgrades[0].BalanceTableKey));
        EXPECT_GT(d->Cost.Value, previousCost) << "departments are listed cheapest first";
        previousCost = d->Cost.Value;
        // product, speed and staff upgrades in that order; 1 to at least 4 workers
        ASSERT_EQ(d->Upgrades.size(), 3u);
        EXPECT_EQ(d->Upgrades[0].ValueTarget, ValueTargetEnum::Income);
        EXPECT_EQ(d->Upgrades[1].ValueTarget, ValueTargetEnum::Time);
        // One worker is there without an upgrade, so n levels mean n + 1 workers; three levels are
        // enough for four.
        EXPECT_GE(Table(d->Upgrades[2])->MaxLevel(d->Upgrades[2].BalanceTableKey) + 1, 4);
    }
    auto cashiers = Of(BuildingKind::CashDesk);
    ASSERT_EQ(cashiers.size(), 6u);
    for (std::size_t i = 0; i < cashiers.size(); ++i) {
        EXPECT_EQ(cashiers[i]->Name(), "cashier_" + std::to_string(i + 1));
        EXPECT_EQ(cashiers[i]->Upgrades[0].ValueTarget, ValueTargetEnum::Time);
        // The cash desks form a chain: cashier_2 requires cashier_1, cashier_3 requires cashier_2,
        // and so on. The first has no predecessor to compare with.
        if (i > 0) {
            ASSERT_TRUE(cashiers[i]->Requirement);
            EXPECT_EQ(cashiers[i]->Requirement->Data(), cashiers[i - 1]->Name());
        }
    }
}

TEST_F(ShippedContentTest, UpgradeCurvesGrowAsDesigned) {
    auto& catalogue = Buildings::Instance();
    std::set<std::string> layouts;
    for (const auto& b : catalogue.AllBuildings()) {
        for (std::size_t i = 0; i < b->Upgrades.size(); ++i) {
            const auto& u = b->Upgrades[i];
            auto* table = Table(u);
            ASSERT_TRUE(table);
            // Collects the real class of each table, so tables that share a class count once. The
            // check after the loop expects three different classes in use.
            layouts.insert(typeid(*table).name());
            const int n = table->MaxLevel(u.BalanceTableKey);
            double first = table->GetPrice(u.BalanceTableKey, 1),
                   last = table->GetPrice(u.BalanceTableKey, n);
            // Prices may stay level from one step to the next but may not fall.
            for (int l = 2; l <= n; ++l)
                ASSERT_GE(table->GetPrice(u.BalanceTableKey, l), table->GetPrice(u.BalanceTableKey, l - 1))
                    << b->Name() << " upgrade " << i << " level " << l;
            if (n >= 10) {
                // The average growth per level: n levels have n - 1 steps between them, so the
                // root is taken over n - 1. For example, 100 rising to 200 over 11 levels gives 2
                // to the power 1/10, about 1.072, just inside the lower bound. Curves under 10
                // levels are not held to these bounds.
                double growth = std::pow(last / first, 1.0 / (n - 1));
                EXPECT_GE(growth, 1.07) << b->Name() << " upgrade " << i;
                EXPECT_LE(growth, 1.151) << b->Name() << " upgrade " << i;
            }
            // levels never make things worse
            std::vector<int> levels(b->Upgrades.size(), 0);
            double income = b->GetIncome(levels).Value, interval = b->GetInterval(levels);
            for (int l = 1; l <= n; ++l) {
                // Only upgrade i is raised while the others stay at 0, so a change in income or
                // interval comes from this upgrade alone.
                levels[i] = l;
                double nextIncome = b->GetIncome(levels).Value, nextInterval = b->GetInterval(levels);
                // Upgrades of Unknown type count for nothing in the income formula, so a strict
                // rise cannot be asked of them.
                if (u.ValueTarget == ValueTargetEnum::Income && u.ValueType != ValueTypeEnum::Unknown) {
                    ASSERT_GT(nextIncome, income) << b->Name() << " level " << l;
                }
                if (u.ValueTarget == ValueTargetEnum::Time) {
                    ASSERT_LT(nextInterval, interval) << b->Name() << " " << l;
                }
                // Carrying the values forward compares each level with the one before it, not with
                // the base, so a dip in the middle of a curve is caught.
                income = nextIncome;
                interval = nextInterval;
            }
            // After the loop, interval holds the value at the highest level. It may not drop under
            // 15 percent of the base: a base of 4 must end at 0.6 or more.
            if (u.ValueTarget == ValueTargetEnum::Time) {
                EXPECT_GE(interval, b->BaseIncomeInterval * 0.15)
                    << b->Name() << ": intervals shrink toward a floor";
            }
        }
    }
    EXPECT_EQ(layouts.size(), 3u);

    // a new product at least doubles the income per service
    auto fruits = catalogue["department_fruits"];
    auto* info = dynamic_cast<DepartmentInfo*>(fruits.get());
    for (const auto& p : info->ProductsSet->Set()) {
        // The product at level 0 has no level before it to compare with.
        if (p.RequiredLevel == 0) continue;
        // Compares the income one level before the product appears with the income at its level,
        // other upgrades at 0. A product at level 25 is judged by levels 24 and 25, and the bound
        // of 1.9 leaves a little room under a true doubling.
        double before = fruits->GetIncome(std::vector<int>{p.RequiredLevel - 1, 0, 0}).Value;
        double after = fruits->GetIncome(std::vector<int>{p.RequiredLevel, 0, 0}).Value;
        EXPECT_GE(after / before, 1.9) << "product at level " << p.RequiredLevel;
    }
    // parking: 4 places up to at least 30; the billboard shortens the car interval
    auto parking = catalogue["parking"];
    // For the parking, the income figure is read as the number of places, so the income formula
    // also gives its size.
    EXPECT_EQ(parking->GetIncome(std::vector<int>{0, 0}).Value, 4);
    int sizeLevels = Table(parking->Upgrades[0])->MaxLevel(parking->Upgrades[0].BalanceTableKey);
    EXPECT_GE(parking->GetIncome(std::vector<int>{sizeLevels, 0}).Value, 30);
    int boardLevels = Table(parking->Upgrades[1])->MaxLevel(parking->Upgrades[1].BalanceTableKey);
    EXPECT_LT(parking->GetInterval(std::vector<int>{0, boardLevels}),
              parking->GetInterval(std::vector<int>{0, 0}) / 3);
}

TEST_F(ShippedContentTest, ThreeWorldsWithRisingPricesAndMultipliers) {
    const auto& worlds = Worlds::Instance().AllWorlds();
    ASSERT_EQ(worlds.size(), 3u);
    // A set keeps each scene name once, so the size of three checked at the end proves that no two
    // worlds share a scene.
    std::set<std::string> scenes;
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        scenes.insert(worlds[i]->Scene);
        ASSERT_TRUE(worlds[i]->Customers) << worlds[i]->Name;
        EXPECT_FALSE(worlds[i]->Customers->defaultCustomerVisuals.empty());
        // The list of VIP customers is a pointer and is read on the next line, so a null has to
        // stop the test.
        ASSERT_TRUE(worlds[i]->Customers->VipCustomers());
        EXPECT_GE(worlds[i]->Customers->VipCustomers()->size(), 4u);
        if (i > 0) {
            EXPECT_GT(worlds[i]->Cost.Value, worlds[i - 1]->Cost.Value);
            EXPECT_GT(worlds[i]->Multiplier, worlds[i - 1]->Multiplier);
        }
    }
    // The first world is the yardstick: its multiplier is exactly 1, and the strict rise above
    // puts the later ones over it.
    EXPECT_EQ(worlds[0]->Multiplier, 1.f);
    EXPECT_EQ(scenes.size(), 3u);
}

// The first minute on paper: one coin, the free parking, the tutorial's quests and their rewards.
TEST_F(ShippedContentTest, TheStartWorksFromOneCoinThroughTheTutorialQuests) {
    auto& catalogue = Buildings::Instance();
    auto& quests = Quests::Instance();
    const auto& all = quests.AllQuests();
    ASSERT_GE(all.size(), 40u);
    std::set<QuestType> types;
    for (std::size_t i = 0; i < all.size(); ++i) {
        types.insert(all[i]->Type);
        // one quest per order: the line is the same for every player, and the first five follow the tutorial
        EXPECT_EQ(all[i]->Order, static_cast<int>(i)) << "quest " << all[i]->ID;
    }
    EXPECT_EQ(types.size(), 3u);

    // Looks up the price of one level in the table that the upgrade names. The registry's answer
    // is used unchecked, so the upgrade index and the table name have to be valid.
    auto price = [](const BuildingInfo& b, int upgrade, int level) {
        const auto& u = b.Upgrades[static_cast<std::size_t>(upgrade)];
        return Registry::Find(u.BalanceTable)->GetPrice(u.BalanceTableKey, level);
    };
    auto parking = catalogue["parking"];
    // Below, only quest rewards are added to this sum. Earnings from customers are not counted, so
    // passing means that the start can be paid without them.
    double wallet = 1.0 - parking->Cost.Value;  // bought at the first show
    ASSERT_GE(wallet, 0);

    // 1: the billboard, 2: the parking size (levels of the parking count from its first level)
    for (int step = 0; step < 2; ++step) {
        auto* q = dynamic_cast<UpgradeQuestInfo*>(all[static_cast<std::size_t>(step)].get());
        ASSERT_TRUE(q);
        EXPECT_EQ(q->BuildingName, "parking");
        EXPECT_EQ(q->UpgradeIndex, step == 0 ? 1 : 0);
        // Quest values count the parking's first level, which comes with buying it. A value of 3
        // therefore means two purchases, at the prices of levels 1 and 2, and a value of 1 means
        // none.
        for (int level = 1; level + 1 <= q->Value; ++level) {
            wallet -= price(*parking, q->UpgradeIndex, level);
            // The balance is checked after each purchase and before the reward is added; a check
            // at the end of the quest would hide a step the player could not afford.
            ASSERT_GE(wallet, 0) << "quest " << step + 1 << " level " << level;
        }
        EXPECT_TRUE(q->IsComplete(q->Value));
        wallet += q->Reward.Value;
    }
    // 3: the first department, the one the store offers first (the cheapest); 4: the first cash desk
    auto cheapest = Of(BuildingKind::Department).front();
    // The strict comparison keeps the earlier department when two cost the same.
    for (const auto& d : Of(BuildingKind::Department))
        if (d->Cost.Value < cheapest->Cost.Value) cheapest = d;
    EXPECT_EQ(all[2]->Type, QuestType::Build);
    EXPECT_EQ(all[2]->BuildingName, cheapest->Name());
    wallet -= cheapest->Cost.Value;
    ASSERT_GE(wallet, 0);
    // The reward comes after the check on the cost, because a quest pays only once the building
    // has been bought.
    wallet += all[2]->Reward.Value;
    EXPECT_EQ(all[3]->Type, QuestType::Build);
    EXPECT_EQ(all[3]->BuildingName, "cashier_1");
    wallet -= catalogue["cashier_1"]->Cost.Value;
    ASSERT_GE(wallet, 0) << "the first cash desk is paid by the quest rewards: nobody pays before it exists";
    wallet += all[3]->Reward.Value;
    // 5: one more step in the first department, which the rewards pay for as well
    auto* fifth = dynamic_cast<UpgradeQuestInfo*>(all[4].get());
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->BuildingName, cheapest->Name());
    for (int level = 1; level + 1 <= fifth->Value; ++level)
        wallet -= price(*cheapest, fifth->UpgradeIndex, level);
    // One check after the loop is enough here: no reward comes in between, so the balance is at
    // its lowest at the end.
    EXPECT_GE(wallet, 0);
    // The wallet adds up plain values and ignores the currency, so the sums above hold only if
    // these five rewards are paid in coins.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(all[i]->Reward.Type, MoneyType::Coins);
}

// Keys the code asks for, found in the sources, and the keys the catalogues make.
std::set<std::string> KeysInSources() {
    std::set<std::string> keys;
    // Matches a call whose argument starts with a quoted text and captures that text:
    // Localizator::Get("max_lvl") gives max_lvl. A key held in a variable is not seen, which is
    // why the test using this adds further keys itself.
    const std::regex call(R"((?:localized|Localizator::Get)\(\s*\"([^\"]+)\")");
    for (auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(TestSupport::SourceDir) + "/src")) {
        auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        // Sources with an engine folder in their path are left out, so lookups there add no key.
        if (entry.path().string().find("/engine/") != std::string::npos) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        // The matches point into s, so the text has to be a named string that lives through the
        // loop. A default-made iterator marks the end, and group 1 is the key without its quotes.
        for (std::sregex_iterator it(s.begin(), s.end(), call), end; it != end; ++it) keys.insert((*it)[1]);
    }
    return keys;
}

TEST_F(ShippedContentTest, TheGeneralTableTranslatesEveryKeyIntoEnglishAndRussian) {
    Localization::LocalizationTable general;
    ASSERT_TRUE(general.LoadFromResources("Localization/general"));
    general.FillDictionary();
    std::set<std::string> keys = KeysInSources();
    // Guards the scan itself: if it looked in the wrong place or the calls were renamed, it would
    // find too few keys and the checks below would pass without testing them.
    EXPECT_TRUE(keys.count("department_lock")) << "the source scan finds the code's lookups";
    // The keys go into a set, so listing one here that the scan has already found does no harm.
    for (const char* k : {"max_lvl",
                          "lvl",
                          "lvl_habitat",
                          "h",
                          "min",
                          "sec",
                          "customers_per_min",
                          "customers/min",
                          "upgrade",
                          "hire",
                          "cashes",
                          "buy_window_title",
                          "no_money",
                          "ad_not_ready",
                          "advertisement_product_0",
                          "advertisement_product_0_descr",
                          "vip_message",
                          "vip_accept",
                          "music",
                          "sound",
                          "on",
                          "off",
                          "places",
                          "per",
                          "max",
                          "cashier_new",
                          "cashier_new_description"})
        keys.insert(k);
    // Departments share one set of upgrade texts, department_upgrade_0 to department_upgrade_2,
    // one for each of their three upgrades.
    for (int i = 0; i < 3; ++i) {
        keys.insert("department_upgrade_" + std::to_string(i));
        keys.insert("department_upgrade_" + std::to_string(i) + "_descr");
    }
    for (const auto& b : Buildings::Instance().AllBuildings()) {
        keys.insert(b->Name());
        keys.insert(b->Name() + "_descr");
        if (auto* d = dynamic_cast<DepartmentInfo*>(b.get())) {
            keys.insert("total_income_" + b->Name());
            for (int i = 0; i < static_cast<int>(d->ProductsSet->Set().size()); ++i) {
                keys.insert(d->ProductsSet->GetByIndex(i).Name);
                keys.insert(d->ProductsSet->GetByIndex(i).Description);
            }
        } else {
            // Other buildings have upgrade texts under their own name, for example
            // parking_upgrade_0 and parking_upgrade_0_descr.
            for (std::size_t i = 0; i < b->Upgrades.size(); ++i) {
                keys.insert(b->Name() + "_upgrade_" + std::to_string(i));
                keys.insert(b->Name() + "_upgrade_" + std::to_string(i) + "_descr");
            }
        }
    }
    for (const auto& w : Worlds::Instance().AllWorlds()) {
        keys.insert(w->Name);
        keys.insert(w->Name + "_descr");
        for (const auto& v : *w->Customers->VipCustomers()) keys.insert(v.Name);
    }
    auto& quests = Quests::Instance();
    for (const auto& q : quests.AllQuests()) {
        keys.insert(q->Name());
        keys.insert(q->Name() + "_descr");
    }
    for (const auto& [path, buff] : Engine::Resources::LoadAllJson("Data/Bonuses/Buffs")) {
        // The key is the file's name, taken from the last part of the path. Buffs use the ending
        // _description, while talents and buildings use _descr.
        std::string name = path.substr(path.find_last_of('/') + 1);
        keys.insert(name);
        keys.insert(name + "_description");
    }
    for (const auto& [path, talent] : Engine::Resources::LoadAllJson("Data/Bonuses/Talents")) {
        std::string name = path.substr(path.find_last_of('/') + 1);
        keys.insert(name);
        keys.insert(name + "_descr");
    }
    for (const auto& key : keys) {
        // These checks are not fatal, so one run lists each key that lacks an English or a Russian
        // text.
        auto texts = general.GetAll(key);
        EXPECT_TRUE(texts.count(Localization::SystemLanguage::English)) << "no English text for " << key;
        EXPECT_TRUE(texts.count(Localization::SystemLanguage::Russian)) << "no Russian text for " << key;
    }
}

}  // namespace

namespace {

// A line must never wrap between "level" and its number: in every language a level-like word is joined to the
// placeholder that follows it by a no-break space.
TEST_F(ShippedContentTest, NoLevelWordIsFollowedByAPlainSpaceBeforeItsNumber) {
    Localization::LocalizationTable general;
    ASSERT_TRUE(general.LoadFromResources("Localization/general"));
    // An empty table would pass the loop below without checking a single text.
    ASSERT_FALSE(general.table.empty());
    // The regex reads bytes: a Russian word's letters are two-byte sequences.
    const std::regex plain("(level|lvl|уровн(?:[\xD0\xD1][\x80-\xBF])*|Ур\\.|ур\\.) \\{\\d+\\}", std::regex::icase);
    // The bytes C2 A0 are the no-break space in UTF-8. A text with "level", these two bytes and
    // {0} matches here, while the same text with an ordinary space matches the pattern above and
    // fails.
    const std::regex joined("(level|Lvl|уровня|Ур\\.)\xC2\xA0\\{0\\}");
    bool sawJoined = false;
    for (const auto& row : general.table)
        for (const std::string& text : row.Values) {
            EXPECT_FALSE(std::regex_search(text, plain)) << row.Key << ": \"" << text << "\"";
            // The check above is also met by a table without level texts; finding one joined text
            // shows that there was something to check. Once it is found, the second search is
            // skipped.
            sawJoined = sawJoined || std::regex_search(text, joined);
        }
    EXPECT_TRUE(sawJoined) << "the table has level texts joined to their number";
}

TEST_F(ShippedContentTest, ABuildingRequirementReadsAsTheTranslatedLock) {
    Localization::Localizator::Reset();
    // The language is set before ToString is called, since the text depends on the language in
    // force at that moment.
    Localization::Localizator::SetLanguage(Localization::SystemLanguage::English);
    EXPECT_EQ(Requirement("building department_fruits").ToString(), "Buy the previous department first");
    Localization::Localizator::SetLanguage(Localization::SystemLanguage::Russian);
    EXPECT_EQ(Requirement("building department_fruits").ToString(), "Сначала купите предыдущий отдел");
    // A text that names no known requirement is not translated: the result is the same fixed text
    // even with Russian set.
    EXPECT_EQ(Requirement("other thing").ToString(), "Unknown ");
    // Drops the Russian setting, which would otherwise carry over to a later test through the
    // shared localizator.
    Localization::Localizator::Reset();
}

}  // namespace

namespace {

// The booster buffs and the talent shop read the shipped assets as the bonus table expects them.
TEST_F(ShippedContentTest, BuffsAndTalentsLoadThroughTheBonusCatalogues) {
    // The order matters: after the resets, the first call of Instance loads the assets again, and
    // the capture is already listening by then.
    Data::Buffs::Reset();
    Data::Talents::Reset();
    Engine::LogCapture capture;
    auto& buffs = Data::Buffs::Instance();
    auto& talents = Data::Talents::Instance();
    EXPECT_TRUE(capture.Texts(Engine::LogLevel::Warning).empty())
        << ::testing::PrintToString(capture.Texts(Engine::LogLevel::Warning));

    // The cast gives null both when the buff is missing and when it is of another class, so one
    // check covers both.
    auto* service = dynamic_cast<Data::ParamBuff*>(buffs.Get("service_buff"));
    ASSERT_TRUE(service);
    EXPECT_GT(service->TimeSeconds, 0);
    std::set<Data::ParamTypes> faster;
    for (const auto& v : service->Values) {
        // These values change an interval, so a speed-up has to be negative: a shorter interval
        // means faster work.
        EXPECT_LT(v.Value, 0) << "a speed-up shortens the interval";
        faster.insert(v.Type);
    }
    // Comparing sets asks for exactly these two kinds, in whatever order the asset lists them; a
    // third kind would fail.
    EXPECT_EQ(faster,
              (std::set<Data::ParamTypes>{Data::ParamTypes::CashSpeed, Data::ParamTypes::CraftingSpeed}));
    ASSERT_TRUE(buffs.Get("income_buff"));

    const auto& all = talents.AllTalents();
    ASSERT_GE(all.size(), 4u);
    std::set<Data::ParamTypes> kinds;
    for (const auto& t : all) {
        auto* p = dynamic_cast<Data::ParamTalent*>(t.get());
        ASSERT_TRUE(p) << t->Name;
        // Each level needs both a value and a price. Equal sizes also allow the loop below to use
        // one index for both lists.
        ASSERT_EQ(p->Values.size(), p->prices.size()) << t->Name;
        ASSERT_FALSE(p->Values.empty());
        kinds.insert(p->Values[0].Values.at(0).Type);
        for (std::size_t l = 0; l < p->prices.size(); ++l) {
            EXPECT_EQ(p->prices[l].Type, MoneyType::Hard) << t->Name;
            if (l > 0) {
                EXPECT_GT(p->prices[l].Value, p->prices[l - 1].Value) << t->Name;
            }
            if (l > 0) {
                // Strength is compared without its sign, because talents that shorten an interval
                // hold negative values: -0.2 is stronger than -0.1 although it is the smaller
                // number.
                EXPECT_GT(std::abs(p->Values[l].Values[0].Value), std::abs(p->Values[l - 1].Values[0].Value));
            }
        }
    }
    // Each of these kinds needs at least one talent; further kinds are allowed. A talent is
    // counted by the first value of its first level.
    for (auto kind : {Data::ParamTypes::MoneyBoxSize, Data::ParamTypes::IncomeCoins,
                      Data::ParamTypes::CraftingSpeed, Data::ParamTypes::CashSpeed})
        EXPECT_TRUE(kinds.count(kind)) << static_cast<int>(kind);
    Data::Buffs::Reset();
    Data::Talents::Reset();
}

}  // namespace

namespace {

// Scene objects that stand for a building carry its catalogue name: as their name or as a "Key" field.
void CollectBuildingNames(const nlohmann::json& object, std::set<std::string>& names) {
    // Static, so the pattern is built once although the function calls itself for each child. The
    // whole name has to match: cashier_2 does, cashier_2_sign does not.
    static const std::regex buildingName(R"(^(department_\w+|cashier_\d+|parking)$)");
    // Anything that is not a JSON object is passed over, which also ends the recursion on
    // malformed children.
    if (!object.is_object()) return;
    if (auto n = object.find("name");
        n != object.end() && n->is_string() && std::regex_match(n->get<std::string>(), buildingName))
        names.insert(n->get<std::string>());
    // A string field called Key is taken as it stands, without the name pattern, so a misspelt
    // building name is collected too and fails the catalogue lookup later.
    if (auto components = object.find("components"); components != object.end() && components->is_array())
        for (const auto& c : *components)
            if (c.contains("fields") && c["fields"].is_object() && c["fields"].contains("Key") &&
                c["fields"]["Key"].is_string())
                names.insert(c["fields"]["Key"].get<std::string>());
    // Goes down to any depth, and the shared set keeps a name once even if several objects carry
    // it.
    if (auto children = object.find("children"); children != object.end() && children->is_array())
        for (const auto& child : *children) CollectBuildingNames(child, names);
}

TEST_F(ShippedContentTest, EveryBuildingOfTheWorldScenesIsInTheCatalogue) {
    auto& catalogue = Buildings::Instance();
    for (const auto& world : Worlds::Instance().AllWorlds()) {
        auto scene = Engine::Resources::LoadText("scenes/" + world->Scene + ".json");
        if (!scene) continue;  // a world whose scene is still to be built
        // With exceptions turned off, broken JSON comes back as a discarded value, so the test can
        // fail with the scene's name instead of stopping on a parse error.
        auto json = nlohmann::json::parse(*scene, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << world->Scene;
        // A new set for each world, so a failure message names the scene that holds the unknown
        // building.
        std::set<std::string> names;
        // A scene without an objects list gives an empty array here, so the loop has nothing to
        // do.
        for (const auto& object : json.value("objects", nlohmann::json::array()))
            CollectBuildingNames(object, names);
        for (const auto& name : names) EXPECT_TRUE(catalogue[name]) << world->Scene << " names " << name;
    }
}

}  // namespace
