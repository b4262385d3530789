/*
 * Follows a table from its asset through Init to readiness, with real HTTP requests to servers on
 * the loopback address. Load takes in the shipped rows and fetch settings; Init then either makes
 * the table ready at once or starts a request that moves on only while the test pumps the engine.
 * Readiness is reported with a flag that is false when a requested download failed, and in that
 * case the shipped rows must still answer lookups. The cell splitter, the number readers and
 * WWWLoader are also tested on their own.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "LoopbackServer.h"
#include "TablesFixture.h"
#include "data/balance/BalanceTable.h"
#include "data/remote/RemoteData.h"
#include "data/remote/SimpleTSVRemoteData.h"
#include "data/remote/WWWLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"

using Data::FetchBehaviour;
using Data::SimpleTSVRemoteData;
using Data::BalanceTables::BalanceTableBase;
using Engine::LogCapture;
using Engine::LogLevel;

namespace {

// The two texts differ so that lookups reveal whose rows are in use: the shipped one has keys A
// and B with two levels, the downloaded one has A alone with three.
const char* kShipped = "\tA\t\tB\n1\t10\t1.5\t20\t2\n2\t30\t2.5\t60\t3";
const char* kDownloaded = "\tA\t\n1\t100\t7\n2\t200\t8\n3\t300\t9\n";

// The timeout is in seconds.
nlohmann::json Asset(const std::string& fetch, const std::string& url = "", int timeout = 5) {
    return {{"type", "BalanceTableBase"},
            {"fetchBehaviour", fetch},
            {"dataUrl", url},
            {"timeout", timeout},
            {"rows", kShipped}};
}

// Counts readiness events and keeps the last flag. The handler points back at this object, so it
// must stay in place for as long as the table can raise.
struct Readiness {
    int raised = 0;
    bool last = false;
    // Must be called before Init, because a table that does not fetch raises its event inside that
    // call.
    void Watch(Data::RemoteData& table) {
        table.OnDataReady.Add([this](bool withData) {
            ++raised;
            last = withData;
        });
    }
};

class RemoteDataTest : public TablesTest {};

}  // namespace

// An empty text is one line with one empty cell, and a final line break adds another such line, so
// parsers must expect it. All carriage returns at the end of a line go, which turns a followed by
// two of them into plain a.
TEST(TabSeparatedText, SplitsLinesCellsAndSpacesAsTheTableFormatSays) {
    struct Case {
        const char* text;
        Data::TSVTable rows;
    } cases[] = {
        {"a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}, {""}}},  // Windows line ends, empty last line kept
        {"a\r\r\n", {{"a"}, {""}}},
        {"", {{""}}},
        {"x  y\t   z", {{"x y", "  z"}}},      // one pass: three spaces become two
        {"\"q\tw\"\t", {{"\"q", "w\"", ""}}},  // quotes mean nothing
        {"\t\t\n", {{"", "", ""}, {""}}},
        {"a\rb", {{"a\rb"}}},  // only trailing carriage returns go
    };
    for (auto& c : cases) EXPECT_EQ(SimpleTSVRemoteData::Split(c.text), c.rows) << c.text;
}

// Both readers answer -1 for text they cannot use, so a cell that really says -1 looks the same as
// garbage.
TEST(CellReaders, ReadNumbersTheInvariantWayAndMinusOneOtherwise) {
    // Whole numbers may carry a thousands comma, accounting brackets or an exponent, and 7.0
    // passes because it has no fraction. 7.5 and numbers too large for an int do not.
    struct IntCase {
        const char* text;
        int value;
    } ints[] = {{"7", 7},    {"  7 ", 7}, {"-3", -3},          {"+4", 4},     {"1,000", 1000},
                {"7.5", -1}, {"7.0", 7},  {"(5)", -5},         {"2e3", 2000}, {"word", -1},
                {"", -1},    {" ", -1},   {"99999999999", -1}, {"1-", -1},    {"\xff\xfe", -1},
                {"0x10", -1}};
    for (auto& c : ints) EXPECT_EQ(Data::RemoteData::TryGetInt(c.text), c.value) << c.text;

    // Here a comma is the decimal mark, so 2,5 reads as 2.5 and 1,000.5 fails for having two
    // marks, while the integer reader takes 1,000 as a thousand. Overflow and values that are not
    // finite also give -1, so none of them reach a table.
    struct DoubleCase {
        const char* text;
        double value;
    } doubles[] = {{"2,5", 2.5}, {"2.5", 2.5},     {" 1e3 ", 1000}, {"word", -1},
                   {"", -1},     {"1,000.5", -1},  {"-0.5", -0.5},  {".5", 0.5},
                   {"NaN", -1},  {"Infinity", -1}, {"1e999", -1},   {"1.5x", -1}};
    for (auto& c : doubles) EXPECT_DOUBLE_EQ(Data::RemoteData::TryGetDouble(c.text), c.value) << c.text;
}

TEST_F(RemoteDataTest, TablesThatDoNotAutoFetchAreReadyAtOnceWithTheirShippedRows) {
    // In this build the development-only setting behaves like Manual, so one body covers both.
    for (const char* fetch : {"Manual", "AutoIfDevelopmentBuild"}) {
        LoopbackServer server;
        int hits = 0;
        server.server.Get("/t", [&](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content(kDownloaded, "text/plain");
        });
        server.Start();
        BalanceTableBase table;
        table.Load("upgrades", Asset(fetch, server.Url("/t")));
        Readiness ready;
        ready.Watch(table);
        EXPECT_FALSE(table.IsReady());
        LogCapture log;
        table.Init();
        EXPECT_TRUE(table.IsReady());
        EXPECT_EQ(ready.raised, 1);
        // The flag is true although nothing was downloaded, as the shipped rows count as data.
        EXPECT_TRUE(ready.last);
        EXPECT_TRUE(log.Contains("upgrades: No auto-fetching"));
        // The condition never holds, so this pumps for the whole interval and gives an unwanted
        // request time to reach the server.
        Pump([] { return false; }, 0.2);
        EXPECT_EQ(hits, 0) << fetch;
        EXPECT_EQ(table.GetPair("A", 2).Price, 30);
        table.Init();  // ready: nothing happens
        EXPECT_EQ(ready.raised, 1);
    }
}

TEST_F(RemoteDataTest, AnAutoTableDownloadsReplacesItsRowsAndReportsNewData) {
    LoopbackServer server;
    server.server.Get("/upgrades.tsv", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kDownloaded, "text/tab-separated-values");
    });
    server.Start();
    BalanceTableBase table;
    table.Load("upgrades", Asset("Auto", server.Url("/upgrades.tsv")));
    Readiness ready;
    ready.Watch(table);
    LogCapture log;
    table.Init();
    // Init only starts the request; the answer is handled while pumping.
    EXPECT_FALSE(table.IsReady());
    Pump([&] { return table.IsReady(); });
    ASSERT_TRUE(table.IsReady());
    EXPECT_EQ(ready.raised, 1);
    EXPECT_TRUE(ready.last);
    EXPECT_EQ(table.MaxLevel("A"), 3);
    // B existed only in the shipped rows, so the download replaces them and does not merge.
    EXPECT_EQ(table.MaxLevel("B"), 0);
    EXPECT_DOUBLE_EQ(table.GetPair("A", 3).Price, 300);
    EXPECT_DOUBLE_EQ(table.GetPair("A", 3).Value, 9);
    const std::vector<std::string> expected = {"upgrades: Auto-fetching", "upgrades: Requesting data...",
                                               "upgrades: Response accepted", "upgrades: Data is ready"};
    // Keeps just the four expected messages, so other log lines may come between them, but a wrong
    // order or a repeat fails the comparison.
    std::vector<std::string> seen;
    for (auto& t : log.Texts())
        if (std::find(expected.begin(), expected.end(), t) != expected.end()) seen.push_back(t);
    EXPECT_EQ(seen, expected);

    // A second fetch parses again but raises nothing.
    table.FetchData();
    // The table is already ready, so waiting on IsReady would return at once; the second log line
    // marks the end of this fetch.
    Pump([&] { return log.Count("upgrades: Data is ready") == 2; });
    EXPECT_EQ(log.Count("upgrades: Data is ready"), 2u);
    EXPECT_EQ(ready.raised, 1);
}

TEST_F(RemoteDataTest, AServerThatNeverAnswersTimesOutAndLeavesTheShippedRows) {
    SilentServer silent;
    BalanceTableBase table;
    table.Load("upgrades", Asset("Auto", silent.Url("/upgrades.tsv"), 1));
    Readiness ready;
    ready.Watch(table);
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    table.Init();
    // The pump may run for 15 seconds, well past the limit, so a slow timeout is caught by the
    // elapsed time below.
    Pump([&] { return table.IsReady(); }, 15);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(table.IsReady());
    // The lower bound shows that the table waited for its time limit and did not fail early for
    // another reason.
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 5.0);  // generous: the limit is one second
    EXPECT_EQ(ready.raised, 1);
    EXPECT_FALSE(ready.last);
    EXPECT_TRUE(log.Contains("upgrades: Request data error: ", LogLevel::Warning));
    EXPECT_DOUBLE_EQ(table.GetPair("B", 2).Price, 60);
}

// The cases fail at different stages: an error status, an empty or blank address, a scheme that is
// not HTTP, and a text that arrives but cannot be parsed. In each the table still becomes ready,
// with the flag false.
TEST_F(RemoteDataTest, FailedDownloadsWarnAndKeepTheShippedRows) {
    LoopbackServer server;
    server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // Rows shorter than the columns they promise: the parser refuses the whole text.
    server.server.Get("/short", [](const httplib::Request&, httplib::Response& res) {
        // The header spans five cells, but level 1 has only four.
        res.set_content("\tA\t\tB\n1\t5\t1\t7\n2\t6\t2\t8\t9\n", "text/plain");
    });
    server.Start();
    struct Case {
        std::string url;
        std::string warning;
    } cases[] = {
        {server.Url("/missing"), "upgrades: Request data error: HTTP 404"},
        {"", "upgrades: Data URL is empty"},
        {"   ", "upgrades: Data URL is empty"},
        {"file:///etc/passwd", "upgrades: Request data error: "},
        {server.Url("/short"), "upgrades: Data parse error: "},
    };
    for (auto& c : cases) {
        BalanceTableBase table;
        table.Load("upgrades", Asset("Auto", c.url, 2));
        Readiness ready;
        ready.Watch(table);
        LogCapture log;
        table.Init();
        Pump([&] { return table.IsReady(); });
        ASSERT_TRUE(table.IsReady()) << c.url;
        EXPECT_FALSE(ready.last) << c.url;
        EXPECT_TRUE(log.Contains(c.warning, LogLevel::Warning)) << c.url;
        EXPECT_FALSE(log.Contains("Data is ready")) << c.url;
        // The values 2.5 and 20 come from the shipped rows, so even the text that reached the
        // parser left nothing behind.
        EXPECT_DOUBLE_EQ(table.GetPair("A", 2).Value, 2.5) << c.url;
        EXPECT_DOUBLE_EQ(table.GetPair("B", 1).Price, 20) << c.url;
    }
}

TEST_F(RemoteDataTest, SettingsPointATableAtAnAddress) {
    LoopbackServer server;
    server.server.Get("/from-settings", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kDownloaded, "text/plain");
    });
    server.Start();
    // Overrides are looked up by table name during Load, so they must be set before it.
    Engine::Settings::Override("tables.upgrades.url", server.Url("/from-settings"));
    Engine::Settings::Override("tables.upgrades.timeout", "3");
    BalanceTableBase table;
    table.Load("upgrades", Asset("Manual"));
    EXPECT_EQ(table.DataURL(), server.Url("/from-settings"));
    // The asset says Manual, but an address given in the settings switches the table to automatic
    // fetching.
    EXPECT_EQ(table.fetchBehaviour, FetchBehaviour::Auto);
    EXPECT_EQ(table.timeout, 3);
    table.Init();
    Pump([&] { return table.IsReady(); });
    EXPECT_EQ(table.MaxLevel("A"), 3);

    // An explicit fetch behaviour wins over the address's implied one.
    Engine::Settings::Override("tables.upgrades.fetch", "Manual");
    BalanceTableBase manual;
    manual.Load("upgrades", Asset("Auto"));
    EXPECT_EQ(manual.fetchBehaviour, FetchBehaviour::Manual);
    // The explicit Manual changes only the fetch behaviour; the address from the settings still
    // applies.
    EXPECT_EQ(manual.DataURL(), server.Url("/from-settings"));
}

TEST_F(RemoteDataTest, AssetsCarryTheirRowsInlineAsLinesOrInAFile) {
    WriteContent("tables/upgrades.tsv", kShipped);
    WriteContent(
        "Tables/fromFile.json",
        R"({"type": "BalanceTableBase", "fetchBehaviour": 2, "timeout": 9, "rowsFile": "tables/upgrades.tsv",
                     "debugDataUrl": "http://example.invalid/debug"})");
    BalanceTableBase fromFile;
    EXPECT_TRUE(fromFile.LoadFromResources("Tables/fromFile"));
    EXPECT_EQ(fromFile.name, "fromFile");
    // The asset gives the behaviour as the number 2, which is Auto; names are accepted as well.
    EXPECT_EQ(fromFile.fetchBehaviour, FetchBehaviour::Auto);
    EXPECT_EQ(fromFile.timeout, 9);
    EXPECT_EQ(fromFile.debugDataUrl, "http://example.invalid/debug");
    // The debug address is kept in its own field and does not stand in for the absent data
    // address.
    EXPECT_EQ(fromFile.DataURL(), "");
    EXPECT_DOUBLE_EQ(fromFile.GetPrice("B", 2), 60);

    BalanceTableBase fromLines;
    // Rows given as an array are joined as lines, so the two level rows give a maximum level of 2.
    nlohmann::json lines = {{"rows", {"\tA\t", "1\t10\t1", "2\t20\t2"}}};
    EXPECT_TRUE(fromLines.Load("lines", lines));
    EXPECT_EQ(fromLines.MaxLevel("A"), 2);
    EXPECT_EQ(fromLines.fetchBehaviour, FetchBehaviour::Manual);

    LogCapture log;
    BalanceTableBase broken;
    // Both problems are logged, so the first does not hide the second. An unknown behaviour falls
    // back to Manual, which lets Init below make the table ready without any rows.
    EXPECT_FALSE(broken.Load("broken", {{"fetchBehaviour", "Sometimes"}, {"rowsFile", "tables/none.tsv"}}));
    EXPECT_EQ(broken.fetchBehaviour, FetchBehaviour::Manual);
    EXPECT_TRUE(log.Contains("broken: unknown fetchBehaviour", LogLevel::Error));
    EXPECT_TRUE(log.Contains("broken: shipped rows tables/none.tsv not found", LogLevel::Error));
    broken.Init();
    EXPECT_TRUE(broken.IsReady());

    BalanceTableBase missing;
    EXPECT_FALSE(missing.LoadFromResources("Tables/absent"));
    // The name is taken from the last part of the path even when no asset is found there.
    EXPECT_EQ(missing.name, "absent");
}

TEST_F(RemoteDataTest, ReEnablingATableMakesItNotReadyUntilInit) {
    BalanceTableBase table;
    table.Load("upgrades", Asset("Manual"));
    table.Init();
    ASSERT_TRUE(table.IsReady());
    // Enabling clears readiness, so the next Init runs in full and raises the event again instead
    // of returning early.
    table.OnEnable();
    EXPECT_FALSE(table.IsReady());
    Readiness ready;
    ready.Watch(table);
    table.Init();
    EXPECT_EQ(ready.raised, 1);
}

TEST_F(RemoteDataTest, ATableDestroyedWhileDownloadingIsLeftAlone) {
    SilentServer silent;
    {
        // The inner scope destroys the table while its request is still open. The silent server
        // lives outside it, so the connection stays unanswered instead of being closed.
        BalanceTableBase table;
        table.Load("upgrades", Asset("Auto", silent.Url("/t"), 1));
        table.Init();
        Pump([] { return false; }, 0.1);
    }
    // The two pumps last 0.4 seconds together, less than the one-second limit, so the timeout is
    // not what ends the routine.
    Pump([] { return false; }, 0.3);  // the routine notices and ends; nothing touches the freed table
    SUCCEED();
}

TEST_F(RemoteDataTest, WWWLoaderGetsPostsAndFailsPlainly) {
    LoopbackServer server;
    server.server.Get("/get", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("body", "text/plain");
    });
    server.server.Post("/post", [](const httplib::Request& req, httplib::Response& res) {
        // Echoes the content type and body so that the test can see exactly how the form was
        // encoded.
        res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server.server.Get("/error", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("oops", "text/plain");
    });
    server.Start();
    SilentServer silent;

    struct Case {
        std::string url;
        // Without a form the loader sends a GET, with one a POST. In the encoded body a space
        // becomes a plus sign and an ampersand becomes %26, so the value a b&c cannot be mistaken
        // for two fields.
        std::optional<Data::WWWLoader::Form> form;
        Data::WWWResult::Status status;
        std::string text;
    } cases[] = {
        {server.Url("/get"), std::nullopt, Data::WWWResult::Status::Success, "body"},
        {server.Url("/post"), Data::WWWLoader::Form{{"name", "a b&c"}, {"v", "1"}},
         Data::WWWResult::Status::Success, "application/x-www-form-urlencoded|name=a+b%26c&v=1"},
        {server.Url("/error"), std::nullopt, Data::WWWResult::Status::Fail, ""},
        {silent.Url("/never"), std::nullopt, Data::WWWResult::Status::Fail, ""},
        {"ftp://127.0.0.1/x", std::nullopt, Data::WWWResult::Status::Fail, ""},
    };
    for (auto& c : cases) {
        int calls = 0;
        Data::WWWResult got;
        Data::WWWLoader::Load(
            c.url, 1,
            [&](const Data::WWWResult& r) {
                ++calls;
                got = r;
            },
            c.form);
        // The callback writes to locals of this loop pass, so the pass has to wait for it before
        // they go out of scope.
        Pump([&] { return calls > 0; });
        EXPECT_EQ(calls, 1) << c.url;
        EXPECT_EQ(got.status, c.status) << c.url;
        // A failed request yields empty text, even for the error route whose response has a body.
        EXPECT_EQ(got.text, c.text) << c.url;
    }
    // The loader runs as an object in the persistent scene, which must exist once requests have
    // been made.
    EXPECT_NE(Engine::SceneManager::PersistentScene().Find("WWWLoader"), nullptr);
}
