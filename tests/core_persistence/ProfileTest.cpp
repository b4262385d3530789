/*
 * Checks the player's profile through first start, saving, restart, repair of damaged data and
 * changes in play. UserInfo holds the sections; LoadLocal fills them from SavePrefs and SaveLocal
 * writes them back, each section being a JSON text under its own prefixed name. Some tests plant
 * stored sections first to see what loading makes of them, and the last one feeds server answers
 * through User. The clock offset, the time zone, the settings overrides and the quest check
 * outlive a single object, so the tests that change them put them back.
 */
#include <cmath>
#include <limits>
#include <regex>

#include "Support.h"
#include "core/persistence/RecordText.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"

using namespace Data;
using SaveTest::StoreTest;
namespace fs = std::filesystem;

namespace {

using ProfileTest = StoreTest;

// Stored sections as the game would have written them, bypassing our own writer.
void StoreSection(const std::string& key, const std::string& json) {
    // The entry ends up under the SHA-256 of the prefixed name, which is how later tests find it
    // among the raw entries.
    SavePrefs::SetString("usersave_" + key, json, true);
}

TEST_F(ProfileTest, FirstStartHasEverySectionWithDefaults) {
    UserInfo user;
    user.LoadLocal();
    ASSERT_EQ(user.Infos.size(), 7u);
    std::vector<std::string> keys;
    for (auto* s : user.Infos) keys.push_back(s->Key());
    // The order matters as well as the names. Two differ from their members: "stats" is Statistics
    // and "market" is Keys.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"main", "stats", "wallet", "market", "worlds", "bonuses", "quests"}));
    EXPECT_TRUE(std::regex_match(user.Main->Name, std::regex("Player#[0-9]{4,5}"))) << user.Main->Name;
    EXPECT_EQ(user.Main->Level, 1);
    EXPECT_EQ(user.Statistics->values, std::vector<int>(5, 0));
    // The start of play is stamped during loading, so it is not left at zero even in a new
    // profile.
    EXPECT_GT(user.Statistics->PlayStarts, 0);
    // A new player owns one coin; later sums in this file build on it.
    EXPECT_EQ(user.Wallet->values, (std::vector<double>{1.0, 0.0, 0.0, 0.0}));
    ASSERT_EQ(user.Worlds->worlds.size(), 1u);
    auto row = user.Worlds->CurrentWorldsState();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->WorldName, "World1");
    // Absent, not empty: a row has no building list until something is bought.
    EXPECT_FALSE(row->Buildings);
    EXPECT_FALSE(row->Creatures);
    // Sections without data differ in form: keys and bonuses write null, while quests write empty
    // strings.
    EXPECT_EQ(user.Keys->SerializedData(), "{\"ItemsData\":null}");
    EXPECT_EQ(user.Bonuses->SerializedData(), "{\"talentsData\":null,\"buffsData\":null}");
    EXPECT_EQ(user.Quests->SerializedData(),
              "{\"currentQuestData\":\"\",\"completedQuestsData\":\"\",\"rewardQueueData\":\"\"}");
}

// A profile with data in every section.
void Fill(UserInfo& u) {
    u.Main->Name = "Shopkeeper";
    u.Main->Rating = 12;
    // One hour plus 123 ticks of 100 nanoseconds, so a loss of the last digits in storage would
    // show.
    u.Main->PlayedTime = TimeSpan{36000000123};
    u.Statistics->Add(ParamType::Session, 3);
    u.Statistics->Add(ParamType::CustomersServiced, 500);
    u.Statistics->AddServiced("department_bread", 40);
    u.Statistics->AddServiced("department_milk", 2);
    // On top of the starting coin this makes 1235.5.
    u.Wallet->Add(MoneyType::Coins, 1234.5);
    u.Wallet->Set(MoneyType::Hard, 7);
    u.Keys->AddKey("offer");
    u.Keys->AddKey("offer");
    auto row = u.Worlds->CurrentWorldsState();
    row->BuyBuilding(SaveTest::Building("department_bread").get());
    row->BuyUpgrade(SaveTest::Building("department_bread").get(), 1);
    row->BuyBuilding(SaveTest::Building("parking").get());
    // World names match without regard to case; the profile then holds the catalogue's spelling,
    // "World2".
    u.Worlds->ChooseWorld("world2");
    u.Bonuses->AddTalent("money_box");
    u.Bonuses->AddTalent("money_box");
    u.Bonuses->AddBuff("income_x2", 600);
    // Completing quest 4 puts it in the completed list and the reward queue. Quest 9 then becomes
    // current, and has to be set before its progress, which is ignored without a current quest.
    u.Quests->SetCurrentQuest(4);
    u.Quests->CompleteQuest();
    u.Quests->SetCurrentQuest(9);
    u.Quests->SetCurrentQuestProgress(2);
    u.Quests->SetCurrentQuestAdditionalValue(500);
}

TEST_F(ProfileTest, EverySectionSurvivesARestart) {
    std::vector<std::string> before;
    {
        // The scope ends this profile before the restart, so the second one can only get its data
        // from the store.
        UserInfo user;
        user.LoadLocal();
        Fill(user);
        ASSERT_TRUE(user.SaveLocal());
        for (auto* s : user.Infos) before.push_back(s->SerializedData());
    }
    Restart();
    UserInfo again;
    // Capturing starts before the load, so that warnings raised by it are seen.
    Engine::LogCapture log;
    again.LoadLocal();
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty());
    std::vector<std::string> after;
    for (auto* s : again.Infos) after.push_back(s->SerializedData());
    EXPECT_EQ(before, after);
    EXPECT_EQ(again.Worlds->currentWorld, "World2");
    // Choosing a world for the first time added its row next to the starting one.
    EXPECT_EQ(again.Worlds->worlds.size(), 2u);
    EXPECT_EQ(again.Quests->RewardQueue(), 1);
    EXPECT_EQ(again.Statistics->GetServiced("department_milk"), 2);
    EXPECT_EQ(again.Main->PlayedTime, TimeSpan{36000000123});
}

TEST_F(ProfileTest, JsonFormsAreExact) {
    // Dates are written in local time with their offset. The half-hour zone shows that minutes are
    // handled: 10:00 UTC becomes 15:30+05:30. tzset makes the C library take up the new value.
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    MainInfo main;
    main.Name = "Ann \"the\" grocer";
    main.PremiumExpires = *JsonForms::ParseDateTime("2026-12-23T10:00:00Z");
    // 1234567 ticks are 0.1234567 seconds, written with seven digits; a whole second, as in
    // PremiumExpires, gets no fraction.
    main.LastActivity = DateTime{main.PremiumExpires.Ticks + 1234567};
    // One day, 2 hours, 3 minutes and 4 seconds in ticks, plus 5000000 ticks for half a second,
    // hence 1.02:03:04.5000000.
    main.PlayedTime = TimeSpan{(((86400LL + 2 * 3600 + 3 * 60 + 4) * 10000000)) + 5000000};
    EXPECT_EQ(
        main.SerializedData(),
        "{\"Name\":\"Ann \\\"the\\\" "
        "grocer\",\"Rating\":0,\"Level\":1,\"PremiumExpires\":\"2026-12-23T15:30:00+05:30\","
        "\"LastActivity\":\"2026-12-23T15:30:00.1234567+05:30\",\"PlayedTime\":\"1.02:03:04.5000000\"}");
    // A negative half-hour offset: 10:00 UTC less 3:30 is 06:30.
    setenv("TZ", "America/St_Johns", 1);
    tzset();
    EXPECT_EQ(JsonForms::FormatDateTime(main.PremiumExpires), "2026-12-23T06:30:00-03:30");
    // With UTC as local time, the text below that has no offset stands for the same moment as the
    // one ending in Z.
    setenv("TZ", "UTC", 1);
    tzset();
    for (const char* t : {"2026-12-23T15:30:00+05:30", "2026-12-23T10:00:00Z", "2026-12-23T10:00:00",
                          "2026-12-23T06:30:00.0-03:30"})
        EXPECT_EQ(JsonForms::ParseDateTime(t), main.PremiumExpires) << t;
    // In order: month 13, no date at all, an offset without minutes, and a decimal point without
    // digits.
    for (const char* bad :
         {"2026-13-01T00:00:00Z", "yesterday", "2026-12-23T10:00:00+5", "2026-12-23T10:00:00.Z"})
        EXPECT_FALSE(JsonForms::ParseDateTime(bad)) << bad;
    EXPECT_EQ(JsonForms::FormatTimeSpan(TimeSpan{}), "00:00:00");
    EXPECT_EQ(JsonForms::FormatTimeSpan(TimeSpan{-10000000}), "-00:00:01");
    // A short fraction is accepted when reading, although writing uses seven digits.
    EXPECT_EQ(JsonForms::ParseTimeSpan("1.02:03:04.5"), main.PlayedTime);

    StatisticsInfo stats;
    // Whole doubles keep their ".0" in the JSON, while the integer counters have none.
    stats.PlayStarts = 1766484000.0;
    // The list is stored as JSON text inside a JSON string, which is why its quotes are escaped in
    // the result.
    stats.AddServiced("department_a", 2);
    EXPECT_EQ(stats.SerializedData(),
              "{\"values\":[0,0,0,0,0],\"PlayStarts\":1766484000.0,\"customerServicedData\":\"["
              "\\\"department_a|2\\\"]\"}");
    WalletInfo wallet;
    wallet.Set(MoneyType::Coins, 0.1);
    EXPECT_EQ(wallet.SerializedData(), "{\"values\":[0.1,0.0,0.0,0.0]}");
    WorldsInfo worlds;
    // CheckFields creates the row of the first world; without it there would be no current state
    // to change.
    worlds.CheckFields();
    worlds.CurrentWorldsState()->LastMoneyGain = 5.0;
    // The new building gets one zero for each of its upgrades in the catalogue, here two.
    worlds.CurrentWorldsState()->BuyBuilding(SaveTest::Building("cashier_1").get());
    EXPECT_EQ(worlds.SerializedData(),
              "{\"currentWorld\":\"World1\",\"worldsData\":\"[{\\\"WorldName\\\":\\\"World1\\\","
              "\\\"LastMoneyGain\\\":5.0,"
              "\\\"Buildings\\\":[{\\\"Name\\\":\\\"cashier_1\\\",\\\"Upgrades\\\":[0,0]}],\\\"Creatures\\\":"
              "null}]\"}");
    BonusesInfo bonuses;
    bonuses.AddTalent("t");
    // Set directly, because AddBuff would use the current time. The number is written with 15
    // significant digits, so .123456789 is rounded to .12346.
    bonuses.buffs = std::vector<std::pair<std::string, double>>{{"b", 1766484000.123456789}};
    EXPECT_EQ(bonuses.SerializedData(),
              "{\"talentsData\":\"[\\\"t|1\\\"]\",\"buffsData\":\"[\\\"b|1766484000.12346\\\"]\"}");
    QuestsInfo quests;
    quests.SetCurrentQuest(3);
    quests.CompleteQuest();
    quests.SetCurrentQuest(1);
    quests.SetCurrentQuestProgress(2);
    // The current quest is stored as id, progress and additional value; quest 3 stands in both
    // lists because its reward has not been taken.
    EXPECT_EQ(quests.SerializedData(),
              "{\"currentQuestData\":\"1|2|0\",\"completedQuestsData\":\"[3]\",\"rewardQueueData\":\"[3]\"}");
    // The time zone belongs to the whole process, so later tests must not inherit it.
    unsetenv("TZ");
    tzset();
}

TEST_F(ProfileTest, StoredSectionsAreRepairedOnLoad) {
    SavePrefs::Init();
    // The name is too short and the time negative, so both are replaced; the valid level has to
    // stay.
    StoreSection("main", "{\"Name\":\"Al\",\"PlayedTime\":\"-00:00:05\",\"Level\":4}");
    // The list of three values is filled up to five, and the zero start time is replaced. Of the
    // entries, the first "x" wins; those without a bar, a number or a name are dropped, and
    // "z|1|2" counts as 1. That leaves two.
    StoreSection("stats",
                 "{\"values\":[1,2,3],\"PlayStarts\":0.0,"
                 "\"customerServicedData\":\"[\\\"x|5\\\",\\\"x|9\\\",\\\"nobar\\\",\\\"y|many\\\",\\\"|"
                 "3\\\",\\\"z|1|2\\\"]\"}");
    StoreSection("wallet", "{\"values\":[500.0]}");
    // The entry with an empty key is dropped, while the one without LastUpdate is kept with its
    // count.
    StoreSection("market",
                 "{\"ItemsData\":\"[{\\\"Key\\\":\\\"\\\",\\\"LastUpdate\\\":1.0,\\\"Count\\\":2},{"
                 "\\\"Key\\\":\\\"k\\\",\\\"Count\\\":3}]\"}");
    StoreSection("worlds",
                 "{\"currentWorld\":\"Gone\",\"worldsData\":\"[{\\\"WorldName\\\":\\\"World2\\\","
                 "\\\"LastMoneyGain\\\":9.0},"
                 "{\\\"WorldName\\\":\\\"World2\\\",\\\"LastMoneyGain\\\":1.0}]\"}");
    // "5|1" has two of the three parts, so no quest is current. The repeated 2 is dropped with the
    // order kept, and the unknown field does no harm.
    StoreSection("quests",
                 "{\"currentQuestData\":\"5|1\",\"completedQuestsData\":\"[2,2,1]\",\"unknown\":1}");
    UserInfo user;
    Engine::LogCapture log;
    user.LoadLocal();
    EXPECT_TRUE(std::regex_match(user.Main->Name, std::regex("Player#[0-9]{4,5}")));
    EXPECT_EQ(user.Main->PlayedTime, TimeSpan{});
    EXPECT_EQ(user.Main->Level, 4);
    EXPECT_EQ(user.Statistics->values, (std::vector<int>{1, 2, 3, 0, 0}));
    EXPECT_GT(user.Statistics->PlayStarts, 0);
    EXPECT_EQ(user.Statistics->GetServiced("x"), 5);
    EXPECT_EQ(user.Statistics->GetServiced("z"), 1);
    EXPECT_EQ(user.Statistics->customerServiced->size(), 2u);
    EXPECT_EQ(user.Wallet->values, (std::vector<double>{500.0, 0.0, 0.0, 0.0}));
    EXPECT_FALSE(user.Keys->KeyExist(""));
    EXPECT_EQ(user.Keys->KeyCount("k"), 3);
    // A world the catalogue lost is replaced by its first world; the stored row stays, the first one wins.
    EXPECT_EQ(user.Worlds->currentWorld, "World1");
    ASSERT_TRUE(user.Worlds->Row("World2"));
    EXPECT_EQ(user.Worlds->Row("World2")->LastMoneyGain, 9.0);
    EXPECT_TRUE(log.Contains("a second row for world \"World2\"", Engine::LogLevel::Error));
    EXPECT_FALSE(user.Quests->CurrentQuest());
    EXPECT_EQ(*user.Quests->completedQuests, (std::vector<int>{2, 1}));
}

// Names count in characters: a short Cyrillic name is as short as a Latin one.
TEST_F(ProfileTest, ShortNamesAreRepairedByTheirCharacters) {
    struct Case {
        const char* name;
        bool kept;
    };
    // Two characters are too few and three are enough. "Юя" takes four bytes in UTF-8 and is still
    // replaced, which a count of bytes would miss.
    for (const Case c : {Case{"", false}, Case{"Al", false}, Case{"Юя", false}, Case{"Я", false},
                         Case{"Ann", true}, Case{"Юля", true}, Case{"日本語", true}}) {
        SCOPED_TRACE(c.name);
        MainInfo main;
        main.Name = c.name;
        main.CheckFields();
        if (c.kept)
            EXPECT_EQ(main.Name, c.name);
        else
            EXPECT_TRUE(std::regex_match(main.Name, std::regex("Player#[0-9]{4,5}"))) << main.Name;
    }
}

TEST_F(ProfileTest, UnreadableSectionsKeepTheirDefaultsAndTheRestLoads) {
    SavePrefs::Init();
    // Three ways to be unreadable: JSON cut off, a number where a text belongs, and an array in
    // place of the object. The wallet is intact and must still load.
    StoreSection("main", "{\"Name\":\"Broken\"");
    StoreSection("market", "{\"ItemsData\":5}");
    StoreSection("wallet", "{\"values\":[42.0,1.0,0.0,0.0]}");
    StoreSection("stats", "[1,2]");
    // An entry that does not decrypt, and one of another type.
    SavePrefs::Set<Nrbf::Bytes>("usersave_bonuses", Nrbf::Bytes(32, 7), false);
    const auto hashed = Crypto::SHA256("usersave_bonuses");
    auto entries = SavePrefs::Entries();
    // Put straight under the hashed name, past the setter, so that loading meets these raw bytes
    // as the stored section.
    entries.emplace_back(hashed, Nrbf::Bytes(32, 7));
    entries.emplace_back(Crypto::SHA256("usersave_quests"), std::int32_t{3});
    SavePrefs::ReplaceAll(entries);
    UserInfo user;
    Engine::LogCapture log;
    user.LoadLocal();
    EXPECT_EQ(user.Wallet->Get(MoneyType::Coins), 42.0);
    // Nothing of a damaged section is used, not even the name that could still be made out.
    EXPECT_NE(user.Main->Name, "Broken");
    EXPECT_EQ(user.Statistics->values, std::vector<int>(5, 0));
    for (const char* key : {"\"main\"", "\"market\"", "\"stats\"", "\"bonuses\"", "\"quests\""})
        EXPECT_TRUE(log.Contains(key, Engine::LogLevel::Error)) << key;
}

// A section that cannot be read must not be saved over: with a wrong key or a damaged entry the player's
// progress would otherwise be replaced by defaults for good.
TEST_F(ProfileTest, UnreadableSectionsAreCopiedAsideAndNeverSavedOver) {
    {
        UserInfo user;
        user.LoadLocal();
        Fill(user);
        ASSERT_TRUE(user.SaveLocal());
    }
    // Worlds written with another key, quests with broken JSON; the rest as saved.
    SavePrefs::Init();
    // The override is in force only while the worlds section is stored, so that entry alone is
    // written with a different key.
    Engine::Settings::Override("save.b_key", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    StoreSection("worlds", "{\"currentWorld\":\"World1\"}");
    Engine::Settings::ClearOverrides();
    StoreSection("quests", "{\"currentQuestData\":");
    ASSERT_TRUE(SavePrefs::Save());
    // Kept as the reference: the damaged entries must still equal these values at the end, and so
    // must their copies.
    const Nrbf::Entries stored = SavePrefs::Entries();
    // Returns null when the section has no entry. The pointer leads into the entries passed in, so
    // it must not be used after they are gone.
    auto entry = [](const Nrbf::Entries& entries, const std::string& section) -> const Nrbf::Value* {
        const std::string hashed = Crypto::SHA256("usersave_" + section);
        for (const auto& [k, v] : entries)
            if (k == hashed) return &v;
        return nullptr;
    };

    Restart();
    {
        UserInfo user;
        Engine::LogCapture log;
        user.LoadLocal();
        // Listed in the order of the sections, not in the order of the damage.
        EXPECT_EQ(user.UnreadableSections(), (std::vector<std::string>{"worlds", "quests"}));
        for (const char* key : {"\"worlds\"", "\"quests\""})
            EXPECT_TRUE(log.Contains(key, Engine::LogLevel::Error)) << key;
        EXPECT_EQ(user.Wallet->Get(MoneyType::Coins), 1235.5);
        user.Wallet->Add(MoneyType::Coins, 100);
        user.Worlds->ChooseWorld("World2");  // a change the default section would save
        // Saving succeeds although two sections are held back; the readable ones are written as
        // usual.
        ASSERT_TRUE(user.SaveLocal());
    }
    // Each unreadable entry is copied aside in the record's line form.
    for (const char* section : {"worlds", "quests"}) {
        std::vector<fs::path> copies;
        for (const auto& f : fs::directory_iterator(dir))
            if (f.path().filename().string().rfind(std::string("usersave_") + section + ".damaged-", 0) == 0)
                copies.push_back(f.path());
        // One copy for each section, even though the profile was both loaded and saved.
        ASSERT_EQ(copies.size(), 1u) << section;
        std::string line = SaveTest::ReadFile(copies[0]);
        ASSERT_FALSE(line.empty());
        // ParseLine takes a line without its line break.
        line.pop_back();
        const Nrbf::Entry copied = RecordText::ParseLine(line);
        EXPECT_EQ(copied.first, Crypto::SHA256(std::string("usersave_") + section));
        // The copy holds the stored value as it was, not the defaults that replaced it in memory.
        EXPECT_EQ(copied.second, *entry(stored, section)) << section;
    }

    Restart();
    SavePrefs::Init();
    for (const char* section : {"worlds", "quests"}) {
        ASSERT_TRUE(entry(SavePrefs::Entries(), section)) << section;
        // After a save and a second restart, the store still has the original entries.
        EXPECT_EQ(*entry(SavePrefs::Entries(), section), *entry(stored, section)) << section;
    }
    UserInfo again;
    again.LoadLocal();
    // 1235.5 plus the 100 added beside the damaged sections: progress in the others is not lost.
    EXPECT_EQ(again.Wallet->Get(MoneyType::Coins), 1335.5);
}

TEST_F(ProfileTest, SectionOperations) {
    // LoadLocal is not called, so the sections hold their defaults, including the one coin.
    UserInfo u;
    int changes = 0;
    u.Wallet->OnChanged += [&](StoredInfo&) { ++changes; };
    Price price(MoneyType::Coins, 1.0);
    // A price equal to the balance can be paid.
    EXPECT_TRUE(u.Wallet->Check(price));
    // Paying is adding the negated price, which takes the coins to zero.
    u.Wallet->Add(-price);
    EXPECT_EQ(u.Wallet->Get(MoneyType::Coins), 0.0);
    // A missing price counts as one that cannot be paid, not as free.
    EXPECT_FALSE(u.Wallet->Check(std::optional<Price>{}));
    // One event, from Add; the two checks report no change.
    EXPECT_EQ(changes, 1);

    // A key that was never added is given the greatest possible age, so a test for "older than"
    // holds for it.
    EXPECT_EQ(u.Keys->KeyOld("absent"), std::numeric_limits<double>::max());
    u.Keys->AddKey("k");
    u.Keys->AddKey("k");
    EXPECT_EQ(u.Keys->KeyCount("k"), 2);
    EXPECT_LT(u.Keys->KeyOld("k"), 5.0);

    Clock::SetDelta(0);
    // A negative duration puts the end in the past, which gives CheckFields something to remove.
    u.Bonuses->AddBuff("gone", -1);
    u.Bonuses->AddBuff("running", 100);
    u.Bonuses->AddBuff("running", 50);  // buying again restarts, it does not extend
    EXPECT_NEAR(u.Bonuses->GetBuff("running") - Clock::SyncedTime(), 50, 1);
    int bonusChanges = 0;
    u.Bonuses->OnChanged += [&](StoredInfo&) { ++bonusChanges; };
    u.Bonuses->CheckFields();
    // Removing the expired buff reports one change, and "running" is the buff that remains.
    EXPECT_EQ(bonusChanges, 1);
    EXPECT_EQ(u.Bonuses->buffs->size(), 1u);
    EXPECT_EQ(u.Bonuses->GetTalent("none"), 0);
    // A buff that ran out while the game was closed is not restored.
    const std::string saved = u.Bonuses->SerializedData();
    // Moves the clock an hour on, well past the 50 seconds left. The list then exists but is
    // empty, unlike the absent list of a new profile.
    Clock::SetDelta(3600);
    BonusesInfo later;
    later.SetValues(saved);
    EXPECT_TRUE(later.buffs && later.buffs->empty());
    Clock::SetDelta(0);

    u.Quests->SetCurrentQuest(1);
    EXPECT_TRUE(u.Quests->CompleteQuest());
    u.Quests->SetCurrentQuest(1);
    EXPECT_FALSE(u.Quests->CompleteQuest());  // already completed: no second reward
    u.Quests->SetCurrentQuest(2);
    u.Quests->CompleteQuest();
    // Rewards are handed out in the order of completion, and quest 1 is queued once despite the
    // second attempt.
    EXPECT_EQ(u.Quests->FirstRewardQuest(), 1);
    u.Quests->RemoveFirstReward();
    EXPECT_EQ(u.Quests->FirstRewardQuest(), 2);
    EXPECT_FALSE(u.Quests->CurrentQuest());
    // Completing quest 2 left no current quest, so the progress has nowhere to go and reads as 0.
    u.Quests->SetCurrentQuestProgress(5);
    EXPECT_EQ(u.Quests->CurrentQuestProgress(), 0);

    // With a check installed, a stored quest it rejects is dropped on load, while quest 8 comes
    // back with its third part as the additional value.
    QuestsInfo::QuestExists = [](int id) { return id != 7; };
    u.Quests->SetValues(std::string("{\"currentQuestData\":\"7|0|0\"}"));
    EXPECT_FALSE(u.Quests->CurrentQuest());
    u.Quests->SetValues(std::string("{\"currentQuestData\":\"8|1|2\"}"));
    EXPECT_EQ(u.Quests->CurrentQuest()->AdditionalValue, 2);
    // The check is static and would otherwise act on the profiles of later tests.
    QuestsInfo::QuestExists = nullptr;
}

TEST_F(ProfileTest, WorldRowsBuyBuildingsAndUpgrades) {
    WorldsInfo worlds;
    worlds.CheckFields();
    auto row = worlds.CurrentWorldsState();
    auto bread = SaveTest::Building("department_bread");
    row->BuyBuilding(bread.get());
    // The same building in capitals: names match without regard to case, so the second purchase
    // adds no row.
    Data::BuildingInfo shouting("DEPARTMENT_BREAD");
    row->BuyBuilding(&shouting);
    ASSERT_EQ(row->Buildings->size(), 1u);
    // Valid indexes are 0 to 2, so this call changes nothing.
    row->BuyUpgrade(bread.get(), 3);  // the catalogue has three upgrades
    EXPECT_EQ(*(*row->Buildings)[0].Upgrades, (std::vector<int>{0, 0, 0}));
    (*row->Buildings)[0].Upgrades = std::vector<int>{4, 1};
    // The stored list is one short of the catalogue. The upgrade raises index 1 from 1 to 2, and
    // the missing third place is filled with 0.
    row->BuyUpgrade(bread.get(), 1);
    EXPECT_EQ(*(*row->Buildings)[0].Upgrades, (std::vector<int>{4, 2, 0}));
    row->BuyUpgrade(SaveTest::Building("parking").get(), 0);  // not owned
    EXPECT_EQ(row->Buildings->size(), 1u);
    // Compares addresses: callers get the row's own entry, not a copy.
    EXPECT_EQ(row->GetBuildingState(&shouting), &(*row->Buildings)[0]);

    // A building the catalogue does not know still answers, with no income, no automatic work and
    // an interval of 1.
    BuildingState unknown("not_in_catalogue", std::size_t{2});
    EXPECT_EQ(unknown.IPS(), Price(MoneyType::Coins, 0));
    EXPECT_FALSE(unknown.IsAutoGenerating());
    EXPECT_EQ(unknown.Interval(), 1.0f);

    // An unknown world is ignored and the current one stays.
    worlds.ChooseWorld("Atlantis");
    EXPECT_EQ(worlds.currentWorld, "World1");
    worlds.ChooseWorld("WORLD2");
    EXPECT_EQ(worlds.currentWorld, "World2");
    EXPECT_EQ(worlds.AllWorldsState().size(), 2u);
}

TEST_F(ProfileTest, AnalyticsPropertiesComeFromTheProfile) {
    UserInfo u;
    u.Wallet->Set(MoneyType::Coins, 99);
    // Three days and five seconds ago; only full days count, so the property is 3.
    u.Statistics->PlayStarts = Clock::SyncedTime() - 3 * 86400 - 5;
    u.Statistics->Add(ParamType::Session, 4);
    auto row = u.Worlds->CurrentWorldsState();
    for (const char* name : {"department_bread", "cashier_1", "parking"})
        row->BuyBuilding(SaveTest::Building(name).get());
    // One upgrade on the department and two on the parking: 3 in total, reported as 1 for services
    // and 2 for parking.
    row->BuyUpgrade(SaveTest::Building("department_bread").get(), 0);
    row->BuyUpgrade(SaveTest::Building("parking").get(), 1);
    row->BuyUpgrade(SaveTest::Building("parking").get(), 1);
    u.Quests->SetCurrentQuest(1);
    u.Quests->CompleteQuest();
    std::map<std::string, std::variant<int, float, double>> p;
    for (auto& prop : u.AnalyticsProperties(2)) p[prop.Name] = prop.Value;
    // The map merges equal names, so 16 also shows that no name is used twice.
    EXPECT_EQ(p.size(), 16u);
    EXPECT_EQ(std::get<double>(p["player_money_soft"]), 99.0);
    EXPECT_EQ(std::get<int>(p["player_ playing_days"]), 3);
    // The names are compared to the letter, including the space after "player_". std::get throws
    // if the value has another type, so the type is checked too.
    EXPECT_EQ(std::get<int>(p["player_ sessions_count"]), 4);
    EXPECT_EQ(std::get<int>(p["ad_rewarded_watched_increment"]), 2);
    EXPECT_EQ(std::get<int>(p["m_upgrades"]), 3);
    EXPECT_EQ(std::get<int>(p["m_upgrades_parking"]), 2);
    EXPECT_EQ(std::get<int>(p["m_upgrades_services"]), 1);
    EXPECT_EQ(std::get<int>(p["m_quests_completed"]), 1);
    EXPECT_EQ(std::get<float>(p["player_cashiers_flow"]), 15.0f);  // 60 / interval 4
}

TEST_F(ProfileTest, ServerAnswersApplyOnTheNextFrame) {
    User user;
    user.Load("123");
    Engine::LogCapture log;
    user.OnReceive({"getsave", "error"});
    EXPECT_TRUE(log.Contains("User: server answer error"));
    // Marks the wallet as still expected; its answer below must clear the mark, and the unknown
    // section must not disturb anything.
    user.WaitingSaves = {"wallet"};
    user.OnReceive({"getsave", "wallet", "{\"values\":[3.0,0.0,0.0,0.0]}"});
    user.OnReceive({"getsave", "nosuch", "{}"});
    EXPECT_TRUE(user.WaitingSaves.empty());
    // The answer has been received but not applied: the wallet still has its starting coin until
    // Update runs.
    EXPECT_EQ(user.UserInfo->Wallet->Get(MoneyType::Coins), 1.0);
    user.Update();
    EXPECT_EQ(user.UserInfo->Wallet->Get(MoneyType::Coins), 3.0);
}

}  // namespace
