/*
 * Checks how tab-separated rows become a dictionary for one language, and how Localizator chooses
 * that language and serves tables from the Localization folder. A forced language stored in the
 * preferences wins over the device language, which these tests set through an environment
 * variable. Lookups without a translation answer the key itself, so most failures show up as keys
 * and not as errors. Localizator keeps static state, so the fixture resets it before and after
 * each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "LoopbackServer.h"
#include "TablesFixture.h"
#include "data/localization/LocalizationTable.h"
#include "data/localization/Localizator.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/storage/Preferences.h"

using namespace Data::Localization;
using Engine::LogCapture;

namespace {

std::string Tsv(std::string s) {
    for (auto& c : s)
        if (c == '|') c = '\t';
    return s;
}

nlohmann::json Asset(const std::string& rows) {
    return {{"type", "LocalizationTable"}, {"rows", rows}};
}

class LocalizationTest : public TablesTest {
protected:
    // Base set-up runs first and base tear-down last, so Localizator is reset while the base
    // fixture is still in force.
    void SetUp() override {
        TablesTest::SetUp();
        Localizator::Reset();
        SetSystemLanguage("en");
    }
    void TearDown() override {
        Localizator::Reset();
        // The environment belongs to the whole process, so the variable would otherwise reach
        // tests outside this fixture.
        unsetenv("CARTS_LANGUAGE");
        TablesTest::TearDown();
    }
    static void SetSystemLanguage(const char* code) { setenv("CARTS_LANGUAGE", code, 1); }

    // The assets made here name no fetch behaviour, which means manual, so Init completes without
    // a download. Tests that need another device language set it before calling this.
    std::unique_ptr<LocalizationTable> Table(const std::string& rows) {
        auto t = std::make_unique<LocalizationTable>();
        t->Load("general", Asset(rows));
        t->Init();
        return t;
    }
};

// Besides plain rows this holds a repeated key, a key without Russian text, a key without any text
// and texts without a key.
const char* kGeneral =
    "key|en|ru\n"
    "per|per|за\n"
    "sec|sec|сек\n"
    "hello|Hello|Привет\n"
    "hello|Hello again|Снова\n"
    "only_en|English only|\n"
    "blank||\n"
    "|orphan|сирота\n";

}  // namespace

// The table has no German column, so lookups use English, the first language in the header. The
// list of available languages keeps the header's order.
TEST_F(LocalizationTest, ADeviceLanguageWithoutAColumnReadsTheFirstLanguage) {
    SetSystemLanguage("de");
    auto t = Table(Tsv(kGeneral));
    EXPECT_EQ((*t)["hello"], "Hello");
    EXPECT_EQ(t->availableLanguages, (std::vector{SystemLanguage::English, SystemLanguage::Russian}));
}

TEST_F(LocalizationTest, RowsAndCellsAsTheTranslationRulesSay) {
    SetSystemLanguage("ru");
    auto t = Table(Tsv(kGeneral));
    EXPECT_EQ((*t)["hello"], "Привет");     // the first of two rows with one key
    EXPECT_EQ((*t)["only_en"], "only_en");  // blank in the current column: the key, not another column
    EXPECT_EQ((*t)["blank"], "blank");      // dropped when read
    EXPECT_EQ((*t)["missing"], "missing");
    EXPECT_EQ((*t)[""], "");
    EXPECT_EQ((*t)["  "], "  ");
    EXPECT_TRUE(t->TranslationExist("sec"));
    // Existence is judged in the current language: this key has English text but nothing in
    // Russian.
    EXPECT_FALSE(t->TranslationExist("only_en"));
    EXPECT_FALSE(t->TranslationExist("missing"));
    for (auto& row : t->table) EXPECT_NE(row.Key, "blank");
    // GetAll reads across languages, takes the first of the repeated rows and leaves out languages
    // whose cell is blank, as only_en shows below.
    EXPECT_EQ(t->GetAll("hello"),
              (std::map<SystemLanguage, std::string>{{SystemLanguage::English, "Hello"},
                                                     {SystemLanguage::Russian, "Привет"}}));
    EXPECT_EQ(t->GetAll("only_en"),
              (std::map<SystemLanguage, std::string>{{SystemLanguage::English, "English only"}}));
    EXPECT_TRUE(t->GetAll("").empty());
}

// Names and codes match in any letter case. German is known here by its enum name alone: de is not
// a header code, although it works as a device language. Unknown is itself an enum name, so it
// yields a value and not an empty optional.
TEST_F(LocalizationTest, HeaderCellsNameLanguagesByEnumNameOrShortCode) {
    struct Case {
        const char* cell;
        std::optional<SystemLanguage> language;
    } cases[] = {{"en", SystemLanguage::English},
                 {"ENG", SystemLanguage::English},
                 {"English", SystemLanguage::English},
                 {"russian", SystemLanguage::Russian},
                 {"rus", SystemLanguage::Russian},
                 {"Ru", SystemLanguage::Russian},
                 {"German", SystemLanguage::German},
                 {"Русский", std::nullopt},
                 {"de", std::nullopt},
                 {"", std::nullopt},
                 {"Unknown", SystemLanguage::Unknown}};
    for (auto& c : cases) EXPECT_EQ(LocalizationTable::TryGetLanguage(c.cell), c.language) << c.cell;

    SetSystemLanguage("ru");
    // An unrecognised header cell is skipped without shifting the columns after it, so ru still
    // reads its own fourth cell.
    auto t = Table(Tsv("key|en|Русский|ru\nhi|Hi|Привет-1|Привет-2\n"));
    EXPECT_EQ((*t)["hi"], "Привет-2");
    // The header walk stops at the first blank cell.
    auto u = Table(Tsv("key|en||ru\nhi|Hi||Привет\n"));
    // The ru column lies beyond the blank cell and is never registered, so a Russian device gets
    // the first language.
    EXPECT_EQ((*u)["hi"], "Hi");
    EXPECT_EQ(u->availableLanguages.size(), 1u);
}

TEST_F(LocalizationTest, BrokenTextsKeepTheOldDictionary) {
    auto t = Table(Tsv(kGeneral));
    ASSERT_EQ((*t)["hello"], "Hello");
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    const std::string junk("\x00\xff\xfe\t\x01\n\x80\x80\t\x7f", 10);
    struct Case {
        std::string text;
    } cases[] = {{Tsv("key|xx|yy\nhello|a|b")}, {Tsv("key|en|ru")}, {junk}, {Tsv("\n\n\n")}};
    for (auto& c : cases) {
        EXPECT_THROW(t->OnData(c.text), Data::TableParseError);
        // Rebuilding the dictionary proves that the rows themselves survived the refusal, not
        // merely a dictionary built earlier.
        t->FillDictionary();
        EXPECT_EQ((*t)["hello"], "Hello");
        // Six of the seven rows in kGeneral, as the one without any text was dropped on reading.
        EXPECT_EQ(t->table.size(), 6u);
    }
    // Through the download path the refusal is a warning and the rows stay.
    LogCapture log;
    // Load reports a refused text by returning false, where OnData throws.
    EXPECT_FALSE(t->Load("general", Asset(Tsv("key|en|ru"))));
    EXPECT_TRUE(log.Contains("general: Data parse error: no translations below the header",
                             Engine::LogLevel::Warning));
}

TEST_F(LocalizationTest, AHundredThousandRowsTranslate) {
    std::string text = "key\ten\tru\n";
    for (int i = 0; i < 100000; ++i) {
        const std::string n = std::to_string(i);
        text.append("k").append(n).append("\tv").append(n).append("\tw\n");
    }
    auto t = Table(text);
    EXPECT_EQ((*t)["k99999"], "v99999");
    // The keys are all distinct, so no row may be lost to the rule that the first duplicate wins.
    EXPECT_EQ(t->dictionary.size(), 100000u);
}

TEST_F(LocalizationTest, TheForcedLanguageIsAPlainPreference) {
    EXPECT_EQ(Localizator::Language(), SystemLanguage::English);
    int changes = 0;
    Localizator::OnLanguageChanged().Add([&] { ++changes; });
    Localizator::SetLanguage(SystemLanguage::Russian);
    // The preference stores the enum's number, 30 for Russian and 10 for English; -1 would mean
    // that nothing was stored.
    EXPECT_EQ(Engine::Preferences::GetInt(Localizator::ForceLangKey, -1), 30);
    EXPECT_EQ(Localizator::Language(), SystemLanguage::Russian);
    Localizator::LocalizatorSetEnglish();
    EXPECT_EQ(Engine::Preferences::GetInt(Localizator::ForceLangKey, -1), 10);
    Localizator::LocalizatorSetRussian();
    SetSystemLanguage("de");
    // The forced language holds although the device has just switched to German.
    EXPECT_EQ(Localizator::Language(), SystemLanguage::Russian);
    // Going back to the default removes the preference, and the device language then applies
    // again.
    Localizator::LocalizatorSetDefault();
    EXPECT_FALSE(Engine::Preferences::HasKey(Localizator::ForceLangKey));
    EXPECT_EQ(Localizator::Language(), SystemLanguage::German);
    // One change for each of the four setter calls above; the switch of device language raises
    // none.
    EXPECT_EQ(changes, 4);
    // The handler refers to the local counter, so it must go before the counter does.
    Localizator::OnLanguageChanged().Clear();
}

TEST_F(LocalizationTest, TheLocalizatorServesTheGeneralTableAndNamedOnes) {
    WriteContent("Localization/General.json", Asset(Tsv(kGeneral)).dump());
    WriteContent("Localization/shop.json", Asset(Tsv("key|en|ru\nbuy|Buy|Купить\n")).dump());
    WriteContent("Localization/notes.json", R"({"type": "BalanceTableBase"})");
    // No explicit load comes first: the lookup itself brings in the tables, so the files must
    // already be written.
    EXPECT_EQ(Localizator::localized("hello"), "Hello");
    EXPECT_EQ(Localizator::localized(""), "");
    EXPECT_EQ(Localizator::Get("buy", std::string("shop")), "Buy");
    // An absent table gives the key back, while an empty table name means the general table.
    EXPECT_EQ(Localizator::Get("buy", std::string("absent")), "buy");
    EXPECT_EQ(Localizator::Get("hello", std::string("")), "Hello");
    // General and shop; notes.json has another type and is not taken in.
    EXPECT_EQ(Localizator::Tables().size(), 2u);
    ASSERT_NE(Localizator::GeneralTable(), nullptr);
    EXPECT_EQ(Localizator::GeneralTable()->TableName(), "General");
    ASSERT_NE(Localizator::Languages(), nullptr);
    EXPECT_EQ(Localizator::Languages()->size(), 2u);
    EXPECT_EQ(Localizator::GetAllValuesForKey("sec")->at(SystemLanguage::Russian), "сек");

    // A language change rebuilds every table's dictionary.
    Localizator::SetLanguage(SystemLanguage::Russian);
    EXPECT_EQ(Localizator::localized("hello"), "Привет");
    EXPECT_EQ(Localizator::Get("buy", std::string("shop")), "Купить");
    // Only a complete tag becomes a line break, so the unclosed one at the end stays as text.
    EXPECT_EQ(Localizator::linebreak("a<br>b<br"), "a\nb<br");
}

// With no files written there is no general table, and calls that return text must still be usable
// while the others answer null or an empty optional.
TEST_F(LocalizationTest, WithoutAGeneralTableEveryLookupIsItsKey) {
    EXPECT_EQ(Localizator::GeneralTable(), nullptr);
    EXPECT_EQ(Localizator::localized("hello"), "hello");
    EXPECT_EQ(Localizator::Get("hello", std::string("")), "hello");
    EXPECT_EQ(Localizator::Languages(), nullptr);
    EXPECT_FALSE(Localizator::GetAllValuesForKey("hello").has_value());
}

TEST_F(LocalizationTest, LoadWaitsForEachTableAndTakesTheDownloadedTexts) {
    LoopbackServer server;
    server.server.Get("/general.tsv", [](const httplib::Request&, httplib::Response& res) {
        // Lines end in a carriage return and a line feed here, and neither may end up in the last
        // column's text.
        res.set_content("key\ten\tru\r\nhello\tHi from the server\tПривет с сервера\r\n", "text/plain");
    });
    server.Start();
    nlohmann::json asset = Asset(Tsv(kGeneral));
    asset["fetchBehaviour"] = "Auto";
    asset["dataUrl"] = server.Url("/general.tsv");
    WriteContent("Localization/general.json", asset.dump());
    WriteContent("Localization/other.json", Asset(Tsv("key|en\nx|X\n")).dump());

    // Load is a routine that advances only while the scheduler is pumped, so the test pumps until
    // the handle stops running.
    auto handle = Engine::RoutineScheduler::Instance().Start(nullptr, Localizator::Load());
    Pump([&] { return !handle.IsRunning(); });
    EXPECT_FALSE(handle.IsRunning());
    for (auto& [name, table] : Localizator::Tables()) EXPECT_TRUE(table->IsReady()) << name;
    EXPECT_EQ(Localizator::localized("hello"), "Hi from the server");
    EXPECT_EQ(Localizator::localized("sec"), "sec");  // the download replaced the rows
}
