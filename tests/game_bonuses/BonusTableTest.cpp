/*
 * Checks how buffs and talents add up into the bonus table, and how talents are priced, paid for
 * and imported from text. The fixture writes a small content folder, points the engine at it and
 * drops the loaded catalogues, so its tests start from the same files. A grant goes through the
 * manager into a BonusesInfo section and is read back as manager[type]; tests move time by
 * shifting Data::Clock, and a running buff's end is noticed in the next Loop::Frame. Clock,
 * content path, catalogues and current HUD are shared by the whole process, so tests must set or
 * restore them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/persistence/Clock.h"
#include "core/persistence/WalletInfo.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/resources/Resources.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/progression/bonuses/TalentPurchase.h"
#include "support/Paths.h"

namespace fs = std::filesystem;
using Data::MoneyType;
using Data::ParamTypes;
using Data::Price;

namespace {

// Stands in for the HUD's timer slots, which come with the HUD itself.
class RecordingHud : public Game::IHudTimers {
public:
    struct Slot : Game::IHudTimer {
        bool visible = false;
        std::function<std::string()> text;
        void SetVisible(bool v) override { visible = v; }
        void Show(const std::string&, std::function<float()>, std::function<bool()>,
                  std::function<std::string()> t) override {
            // Only the text callback is kept. A test calls it later, to read what the countdown
            // would display at that moment.
            text = std::move(t);
        }
    };
    // Slots are held by pointer, so the addresses handed out by GetTimer stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<Slot>> slots;
    // Timers handed out minus timers returned. The slots vector never shrinks, so its size can't
    // tell whether a timer came back.
    int inUse = 0;
    Game::IHudTimer* GetTimer() override {
        slots.push_back(std::make_unique<Slot>());
        ++inUse;
        return slots.back().get();
    }
    void ReturnTimer(Game::IHudTimer*) override { --inUse; }
};

class BonusTableTest : public ::testing::Test {
protected:
    fs::path content;
    RecordingHud hud;
    Data::BonusesInfo section;
    // Declared after hud and section, so it is destroyed before them; Init gives it a pointer to
    // the section.
    Game::BonusManager manager;

    void SetUp() override {
        Engine::Loop::ResetAll();
        // The process id keeps test processes running at the same time out of each other's folder.
        content = fs::temp_directory_path() / ("carts-bonuses-" + std::to_string(::getpid()));
        fs::create_directories(content / "Data" / "Bonuses");
        // Items may hold a buff inline or the path of its own file. FastCash.json has no Name, yet
        // the tests find it as "FastCash".
        Write("Data/Bonuses/Buffs.json", R"({"Items": [
            {"type": "ParamBuff", "Name": "IncomeBoost", "Icon": "coin", "TimeSeconds": 300,
             "Values": [{"Type": "IncomeCoins", "Value": 0.5}]},
            {"type": "ParamBuff", "Name": "SecondIncome", "TimeSeconds": 600,
             "Values": [{"Type": "IncomeCoins", "Value": 0.5}]},
            "Data/Bonuses/FastCash"]})");
        Write("Data/Bonuses/Talents.json", R"({"list": "Data/Bonuses/TalentsList"})");
        Write("Data/Bonuses/FastCash.json", R"({"type": "ParamBuff", "TimeSeconds": 120, "Values": [{"Type": 3, "Value": -0.25}]})");
        Write("Data/Bonuses/TalentsList.json", R"({"type": "TalentsList", "fetchBehaviour": "Manual", "Talents": [
            {"type": "ParamTalent", "Name": "Income", "prices": [{"Type": "Hard", "Value": 10}, {"Type": "Hard", "Value": 20}],
             "Values": [{"Values": [{"Type": "IncomeCoins", "Value": 1}]}, {"Values": [{"Type": "IncomeCoins", "Value": 2}]}]},
            {"type": "ParamTalent", "Name": "MoneyBox", "prices": [{"Type": "Hard", "Value": 5}, {"Type": "Hard", "Value": 9}],
             "Values": [{"Values": [{"Type": "MoneyBoxSize", "Value": 3600}]}, {"Values": [{"Type": "MoneyBoxSize", "Value": 7200}]}]}]})");
        // The files must exist before the path is set and the resources reloaded. The catalogues
        // are reset after that, so their next Instance() reads this folder and not what an earlier
        // test loaded.
        Engine::Application::SetContentPath(content.string());
        Engine::Resources::Reload();
        Data::Buffs::Reset();
        Data::Talents::Reset();
        // Tests may end with the clock still shifted, so each one starts by clearing the shift.
        Data::Clock::SetDelta(0);
        Game::HudTimers::SetCurrent(&hud);
    }
    void TearDown() override {
        // The hud dies with the fixture, so the shared pointer to it is cleared first. The folder
        // is removed last, once the content path no longer leads there.
        Game::HudTimers::SetCurrent(nullptr);
        Engine::Loop::ResetAll();
        Data::Buffs::Reset();
        Data::Talents::Reset();
        Engine::Application::SetContentPath("");
        Engine::Resources::Reload();
        fs::remove_all(content);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(content / rel) << text; }
    // The result is dereferenced without a test, so the name must be one that SetUp's files
    // define. The same holds for Talent.
    Data::BaseBuff& Buff(const std::string& name) { return *Data::Buffs::Instance().Get(name); }
    Data::BaseTalent& Talent(const std::string& name) { return *Data::Talents::Instance().Get(name); }
};
}  // namespace

TEST_F(BonusTableTest, AFreshProfileHasTheDefaults) {
    manager.Init(nullptr, &section);
    // With no bonuses the multipliers are 1, which leaves a price of 40 at 40. MoneyBoxSize is an
    // amount in seconds and starts at 7200, two hours.
    for (ParamTypes t : Data::AllParamTypes)
        EXPECT_FLOAT_EQ(manager[t], t == ParamTypes::MoneyBoxSize ? 7200.0f : 1.0f);
    Price coins(MoneyType::Coins, 40);
    manager.CalcIncomeBonuses(coins);
    EXPECT_DOUBLE_EQ(coins.Value, 40);
}

TEST_F(BonusTableTest, ContributionsAddUpAndOnlyIncomeCurrenciesScale) {
    manager.Init(nullptr, &section);
    int changes = 0;
    manager.OnChange.Add([&](Game::BonusManager&) { ++changes; });
    manager.AddBuff(Buff("IncomeBoost"), 300);
    manager.AddBuff(Buff("secondincome"), 600);  // names compare without case
    manager.AddTalent(Talent("Income"));
    EXPECT_FLOAT_EQ(manager[ParamTypes::IncomeCoins], 3.0f);  // 1 + 0.5 + 0.5 + 1: sums, not products
    // Only that listeners were called is checked, not how often, so the number of recalculations
    // per grant may change.
    EXPECT_GT(changes, 0);
    std::vector<Price> prices{{MoneyType::Coins, 10}, {MoneyType::Hard, 10}, {MoneyType::Energy, 10}, {MoneyType::Hearts, 10}};
    manager.CalcIncomeBonuses(&prices);
    // Coins are multiplied by the table's 3, 10 to 30. The other three currencies keep their 10
    // although the same call handles them.
    EXPECT_DOUBLE_EQ(prices[0].Value, 30);
    EXPECT_DOUBLE_EQ(prices[1].Value, 10);
    EXPECT_DOUBLE_EQ(prices[2].Value, 10);
    EXPECT_DOUBLE_EQ(prices[3].Value, 10);
    // Levels are not cumulative: level 2 contributes its own value only.
    manager.AddTalent(Talent("Income"));
    // 1 + 0.5 + 0.5 + 2 = 4. Had level 1's value stayed in as well, the sum would be 5.
    EXPECT_FLOAT_EQ(manager[ParamTypes::IncomeCoins], 4.0f);
    // An empty optional and a null list are both valid arguments that leave nothing to scale.
    std::optional<Price> none;
    manager.CalcIncomeBonuses(none);
    manager.CalcIncomeBonuses(static_cast<std::vector<Price>*>(nullptr));
}

TEST_F(BonusTableTest, ARunningBuffGrantedAgainRestartsWithOneTimer) {
    manager.Init(nullptr, &section);
    manager.AddBuff(Buff("IncomeBoost"), 300);
    Data::Clock::SetDelta(100);
    manager.AddBuff(Buff("IncomeBoost"), 300);
    // The second grant counts 300 s from the shifted now. Keeping the first end would leave 200 s,
    // and adding the two would leave 500. The tolerance covers the time that passes between the
    // calls.
    EXPECT_NEAR(section.GetBuff("IncomeBoost"), Data::Clock::SyncedTime() + 300, 1.0);
    Engine::Loop::Frame(0.1);
    EXPECT_EQ(hud.inUse, 1);
    EXPECT_EQ(manager.buffsBehaviours().size(), 1u);
    // 1 + 0.5, not 2: the repeated grant doesn't contribute a second time.
    EXPECT_FLOAT_EQ(manager[ParamTypes::IncomeCoins], 1.5f);
    // Calling an empty std::function throws, so the test stops here if no text callback was given.
    ASSERT_TRUE(hud.slots[0]->text);
    EXPECT_EQ(hud.slots[0]->text().substr(0, 2), "4:");  // 4:59 or 5:00 depending on the clock's tick
}

TEST_F(BonusTableTest, BuffsRunOutWhilePlayingAndWhileClosed) {
    manager.Init(nullptr, &section);
    manager.AddBuff(Buff("FastCash"), 120);
    // A negative contribution lowers the value: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(manager[ParamTypes::CashSpeed], 0.75f);
    // One second past the 120 s grant. Moving the clock changes nothing in the table by itself;
    // the frame after it does.
    Data::Clock::SetDelta(121);
    Engine::Loop::Frame(0.1);  // the behaviour notices and the section drops the buff
    EXPECT_FLOAT_EQ(manager[ParamTypes::CashSpeed], 1.0f);
    EXPECT_EQ(hud.inUse, 0);

    // Saved with a buff, loaded after it expired: gone, and not in the table.
    Data::Clock::SetDelta(0);
    // Written straight into the section, since this part needs only a saved text with a 60 s buff
    // in it. By the time it is loaded the clock is an hour further on.
    section.AddBuff("IncomeBoost", 60);
    const std::string saved = section.SerializedData();
    Data::Clock::SetDelta(3600);
    Data::BonusesInfo loaded;
    loaded.SetValues(saved);
    Game::BonusManager later;
    later.Init(nullptr, &loaded);
    // Either no list at all or an empty one counts as gone.
    EXPECT_FALSE(loaded.buffs && !loaded.buffs->empty());
    EXPECT_FLOAT_EQ(later[ParamTypes::IncomeCoins], 1.0f);
}

// Whoever follows the table hears every recalculation, also the one that only takes a contribution away.
TEST_F(BonusTableTest, TheEndOfTheOnlyBuffIsHeard) {
    manager.Init(nullptr, &section);
    float heard = 0;
    // The callback reads the table while being told of the change, so the new sums must be in
    // place before listeners are called.
    manager.OnChange.Add([&](Game::BonusManager& m) { heard = m[ParamTypes::IncomeCoins]; });
    manager.AddBuff(Buff("IncomeBoost"), 300);
    EXPECT_FLOAT_EQ(heard, 1.5f);
    Data::Clock::SetDelta(301);
    Engine::Loop::Frame(0.1);
    EXPECT_FLOAT_EQ(manager[ParamTypes::IncomeCoins], 1.0f);
    EXPECT_FLOAT_EQ(heard, 1.0f);
    // A world term is kept by every recalculation.
    manager.SetWorldMultiplier(2.f);
    manager.ReCalc();
    // The world's value is a term of the sum like the others: 1 + 2 = 3, where a product would
    // give 2. The talent then adds its 1.
    EXPECT_FLOAT_EQ(heard, 3.0f);
    manager.AddTalent(Talent("Income"));
    EXPECT_FLOAT_EQ(heard, 4.0f);
}

TEST_F(BonusTableTest, CountdownTexts) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Fractions are cut, not rounded, so 59.9 stays at 0:59. Minutes run past 60 without an hours
    // part (3660 s is 61:00), seconds have two digits, and a negative rest shows as zero.
    for (Case c : {Case{59.9, "0:59"}, Case{3660, "61:00"}, Case{754, "12:34"}, Case{65, "1:05"}, Case{-3, "0:00"}})
        EXPECT_EQ(Game::ParamBuffBehaviour::TimeString(c.seconds), c.text) << c.seconds;
}

TEST_F(BonusTableTest, TalentTexts) {
    manager.Init(nullptr, &section);
    // From the current size to the size with the next level: 7200 s is 2.0 h, and 7200 + 3600 is
    // 3.0 h. At level 1 the next value of 7200 replaces the 3600, which gives 4.0 h.
    EXPECT_EQ(Talent("MoneyBox").GetInfo(manager, 0), "2.0 h -> 3.0 h");
    manager.AddTalent(Talent("MoneyBox"));
    EXPECT_EQ(Talent("MoneyBox").GetInfo(manager, 1), "3.0 h -> 4.0 h");
    // Both levels are taken, so there is no next size to show.
    EXPECT_EQ(Talent("MoneyBox").GetInfo(manager, 2), "max_lvl");
    EXPECT_EQ(Talent("Income").GetInfo(manager, 0), "lvl 0 -> lvl 1");
    EXPECT_EQ(Talent("Income").GetPrice(0)->Value, 10);
    // Level 2 gives the second price and level 3 none, so levels count from one here, while 0 also
    // gives the first price.
    EXPECT_EQ(Talent("Income").GetPrice(2)->Value, 20);
    EXPECT_FALSE(Talent("Income").GetPrice(3));
}

// MoneyBox costs 5 then 9 gems; Income's first level 10.
TEST_F(BonusTableTest, ATalentIsPaidLevelByLevelWhileTheWalletCoversItAndTheTableFollowsAtOnce) {
    Data::WalletInfo wallet;
    manager.Init(nullptr, &section);
    // Exactly 5 + 9, enough for both levels with nothing left over.
    wallet.Set(MoneyType::Hard, 14);
    const std::optional<Price> first = Game::PayForTalent(wallet, section, Talent("MoneyBox"));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, Price(MoneyType::Hard, 5));
    // The payment gets only the section, not the manager, yet the table has the new level without
    // a ReCalc or a frame in between.
    EXPECT_FLOAT_EQ(manager[ParamTypes::MoneyBoxSize], 7200.0f + 3600.0f);
    EXPECT_TRUE(Game::PayForTalent(wallet, section, Talent("MoneyBox")));  // exactly what is left
    EXPECT_EQ(section.GetTalent("MoneyBox"), 2);
    EXPECT_DOUBLE_EQ(wallet.Get(MoneyType::Hard), 0);

    // Past the last level, or short of gems: nothing changes.
    wallet.Set(MoneyType::Hard, 9);
    EXPECT_FALSE(Game::NextTalentPrice(section, Talent("MoneyBox")));
    EXPECT_FALSE(Game::PayForTalent(wallet, section, Talent("MoneyBox")));
    EXPECT_FALSE(Game::PayForTalent(wallet, section, Talent("Income")));
    EXPECT_EQ(section.GetTalent("MoneyBox"), 2);
    EXPECT_EQ(section.GetTalent("Income"), 0);
    EXPECT_DOUBLE_EQ(wallet.Get(MoneyType::Hard), 9);
}

TEST(TalentImportTest, PricesAndBlocks) {
    struct Case {
        const char* text;
        bool ok;
        MoneyType type;
        double value;
    };
    // The currency word is compared with its case: "100 Hard" isn't recognised and falls back to
    // coins, as a bare number does. A blank text or one without a leading number gives no price at
    // all.
    for (Case c : {Case{"100 hard", true, MoneyType::Hard, 100}, Case{"100 Hard", true, MoneyType::Coins, 100},
                   Case{"100", true, MoneyType::Coins, 100}, Case{"2.5 кр.", true, MoneyType::Hard, 2.5},
                   Case{"", false, MoneyType::Coins, 0}, Case{"  ", false, MoneyType::Coins, 0},
                   Case{"abc hard", false, MoneyType::Coins, 0}}) {
        auto p = Data::TalentsList::TryGetPrice(c.text);
        EXPECT_EQ(p.has_value(), c.ok) << c.text;
        if (p) {
            EXPECT_EQ(p->Type, c.type) << c.text;
            EXPECT_DOUBLE_EQ(p->Value, c.value) << c.text;
        }
    }

    Data::TalentsList list;
    list.Load("TalentsList", nlohmann::json::parse(R"({"Talents": [
        {"Name": "a", "Values": [{"Values": [{"Type": "IncomeCoins", "Value": 1}]}]},
        {"Name": "b", "Values": [{"Values": [{"Type": "CashSpeed", "Value": -0.1}]}]}]})"));
    Engine::LogCapture log;
    // A row with an id opens a block, and rows with a blank id add levels to it. "A" finds talent
    // "a" because ids compare without case; for the same reason the header's "id" and "ID" are
    // duplicates and cause the warning checked below.
    list.OnData(std::string("id\tvalue\tprice\tID\n"
                            "A\t10%\t100 hard\t\n"
                            "\t20\t200\t\n"
                            "\t\t300\t\n"      // a blank value closes the block
                            "\t40\t400\t\n"    // ignored up to the next id
                            "b\t-0.2\t50\n"
                            "\t-0.3\t60\n"));  // the last block runs to the last line
    auto* a = dynamic_cast<Data::ParamTalent*>(list.Talents[0].get());
    auto* b = dynamic_cast<Data::ParamTalent*>(list.Talents[1].get());
    // Rows 10 and 20 make two levels out of the one loaded. The size is asserted before the levels
    // are indexed.
    ASSERT_EQ(a->Values.size(), 2u);
    EXPECT_FLOAT_EQ(a->Values[0].Values[0].Value, 10);  // "10%" is 10, not 0.1
    EXPECT_FLOAT_EQ(a->Values[1].Values[0].Value, 20);
    EXPECT_EQ(a->Values[1].Values[0].Type, ParamTypes::IncomeCoins);  // new levels copy the first level
    EXPECT_EQ(a->prices[0], Price(MoneyType::Hard, 100));
    EXPECT_EQ(a->prices[1], Price(MoneyType::Coins, 200));
    ASSERT_EQ(b->Values.size(), 2u);
    EXPECT_FLOAT_EQ(b->Values[1].Values[0].Value, -0.3f);
    EXPECT_TRUE(log.Contains("TalentsList duplicate keys id", Engine::LogLevel::Warning));

    Data::TalentsList one;
    one.Load("TalentsList", nlohmann::json::parse(R"({"Talents": [{"Name": "a"}]})"));
    one.OnData(std::string("id\tvalue\tprice\na\t1\t1\n"));
    // A header with a single row is reported as an empty table, here for a list whose only talent
    // has no levels.
    EXPECT_TRUE(log.Contains("TalentsList table is empty", Engine::LogLevel::Warning));
}

TEST(ShippedBonusesTest, TheShippedBuffsAndTalentsLoadCleanly) {
    Engine::Application::SetContentPath(TestSupport::ContentDirDefault);
    Engine::Resources::Reload();
    Data::Buffs::Reset();
    Data::Talents::Reset();
    // Capturing starts before the first Instance() call after the resets, because that is when the
    // catalogues load and would log their warnings.
    Engine::LogCapture log;
    const auto& buffs = Data::Buffs::Instance().Items;
    const auto& talents = Data::Talents::Instance().AllTalents();
    // The message is evaluated only when the check fails, so front() isn't called on an empty
    // list.
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty()) << log.Texts(Engine::LogLevel::Warning).front();
    EXPECT_GE(buffs.size(), 2u);
    EXPECT_GE(talents.size(), 2u);
    bool moneyBox = false;
    for (auto& t : talents) {
        auto* p = dynamic_cast<Data::ParamTalent*>(t.get());
        ASSERT_NE(p, nullptr) << t->Name;
        // Each level needs its own price; a talent with fewer prices than levels would have levels
        // that can't be bought.
        EXPECT_EQ(p->Values.size(), p->prices.size()) << t->Name;
        EXPECT_GE(p->MaxLevel(), 1) << t->Name;
        for (auto& lv : p->Values)
            for (auto& v : lv.Values) moneyBox |= v.Type == ParamTypes::MoneyBoxSize;
    }
    EXPECT_TRUE(moneyBox);
    for (auto& b : buffs) EXPECT_GT(b->TimeSeconds, 0) << b->Name;
    Data::Buffs::Reset();
    Data::Talents::Reset();
    Engine::Application::SetContentPath("");
}

// A stored buff never has more left than its full time: with the clock set back (or a profile from a run
// that played faster than real time) it runs its full time from the world's start; one within its time
// keeps its end.
TEST_F(BonusTableTest, AStoredBuffWithMoreThanItsFullTimeLeftRunsItsFullTime) {
    struct Case {
        double clockBack;  // seconds the clock went back (negative: on) since a 300 s grant
        // The section stores the buff's end, so shifting the clock changes what is left. On by 100
        // s, 200 remain; back by 1000 s, 1300 would remain, and that is cut to the full 300.
        double left;       // what the table then leaves it
    } cases[] = {{0, 300}, {-100, 200}, {1000, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockBack);
        Data::Clock::SetDelta(0);
        Data::BonusesInfo stored;
        stored.AddBuff("IncomeBoost", 300);
        Data::Clock::SetDelta(-c.clockBack);
        Game::BonusManager table;
        table.Init(nullptr, &stored);
        // The rest is read from the section and not from the table, so Init must have written the
        // shortened end back.
        EXPECT_NEAR(stored.GetBuff("IncomeBoost") - Data::Clock::SyncedTime(), c.left, 1.0);
        EXPECT_FLOAT_EQ(table[ParamTypes::IncomeCoins], 1.5f);
    }
    // Plain TEST cases don't run the fixture's SetUp, so the shift is cleared here.
    Data::Clock::SetDelta(0);
}
