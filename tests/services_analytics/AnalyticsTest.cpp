/*
 * Checks analytics and rewarded adverts by their visible results. Events are sent through
 * AnalyticsManager or straight to Kelvara::Analytics, land in analytics.jsonl as one JSON object a
 * line, and are parsed back by Events. The advert tests run LocalKelvara on simulated frames and
 * count its reward and close callbacks. Both fixtures reset shared static state, so that one
 * test's leftovers don't reach the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Loop.h"
#include "engine/storage/Preferences.h"
#include "services/analytics/AnalyticsManager.h"
#include "support/TestDir.h"

namespace fs = std::filesystem;

namespace {
// Gives each test its own folder for both the preferences and the event file, so stored orders and
// counters start out absent.
class AnalyticsTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = TestSupport::TestDir("analytics");
        Engine::Application::SetPersistentDataPath(dir.string());
        Engine::Preferences::Close();
        Engine::Preferences::Open((dir / "prefs.sqlite3").string());
        Kelvara::Analytics::Reset();
        // Drops a provider left by an earlier test. One of them captures a local by reference, and
        // that local is gone once its test has returned.
        Game::AnalyticsManager::SetUserPropertiesProvider(nullptr);
    }
    void TearDown() override {
        // The database lies inside the folder, so it is closed before the folder is removed.
        Engine::Preferences::Close();
        fs::remove_all(dir);
    }
    // A file that doesn't exist gives an empty list. A line cut in half makes parse throw, which
    // fails the test, so callers also learn that the lines are whole.
    std::vector<nlohmann::json> Events() {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};
}  // namespace

TEST_F(AnalyticsTest, IncomeGrowthReportsEachNewOrderOnce) {
    Game::AnalyticsManager::RefreshIncomeGrowth(12345);  // log10 just above 4
    Game::AnalyticsManager::RefreshIncomeGrowth(9999);   // still order 3: nothing
    Game::AnalyticsManager::RefreshIncomeGrowth(12000);  // order 4 already reported
    // Logarithms of these are minus infinity, negative or NaN. None may count as an order or add
    // an event.
    for (double income : {0.0, 0.5, -0.0, std::nan("")}) Game::AnalyticsManager::RefreshIncomeGrowth(income);
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "income_growth");
    EXPECT_EQ(events[0]["values"]["order"], 4);
    // The 1 is only the value for an absent key, so reading 4 proves that the order was stored.
    EXPECT_EQ(Engine::Preferences::GetInt("IncomeOrderKey", 1), 4);
    // 999.6 a minute reads as "1K" on screen, so it already counts as order 3.
    Engine::Preferences::SetInt("IncomeOrderKey", 1);
    // log10(999.6) is about 2.9998, so rounding the plain logarithm down would give 2. The stored
    // order was put back to 1 above, because 3 is not reported after 4.
    Game::AnalyticsManager::RefreshIncomeGrowth(999.6);
    EXPECT_EQ(Engine::Preferences::GetInt("IncomeOrderKey", 1), 3);
}

TEST_F(AnalyticsTest, EventsCarryUserPropertiesAndResetTheAdvertCounter) {
    int pushes = 0;
    // The provider runs when an event is logged: one event, one push, and the level it sets is
    // found in that event's user_properties.
    Game::AnalyticsManager::SetUserPropertiesProvider([&] {
        ++pushes;
        Kelvara::Analytics::SetUserProperty("level", std::int64_t{3});
    });
    Game::AnalyticsManager::SetVideoAdsWatched(Game::AnalyticsManager::VideoAdsWatched() + 1);
    Game::AnalyticsManager::SetVideoAdsWatched(Game::AnalyticsManager::VideoAdsWatched() + 1);
    EXPECT_EQ(Game::AnalyticsManager::VideoAdsWatched(), 2);
    Game::AnalyticsManager::LogEvent("app_start", Kelvara::AnalyticsValues{{"session", std::int64_t{5}}});
    EXPECT_EQ(Game::AnalyticsManager::VideoAdsWatched(), 0);
    EXPECT_EQ(pushes, 1);
    // Null in place of the values still writes an event, whose values read back as empty.
    Game::AnalyticsManager::LogEvent("no_values", nullptr);
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["values"]["session"], 5);
    EXPECT_EQ(events[0]["user_properties"]["level"], 3);
    EXPECT_TRUE(events[1]["values"].empty());
    EXPECT_TRUE(events[0].contains("time"));
}

TEST_F(AnalyticsTest, AnUnwritableSinkIsInvisibleToTheGame) {
    // The parent folder doesn't exist, so the sink can't be opened. Logging has to return normally
    // and must not create the folder either.
    Kelvara::Analytics::SetSinkPath((dir / "missing-folder" / "x.jsonl").string());
    Game::AnalyticsManager::LogEvent("app_start", nullptr);  // must not throw or crash
    EXPECT_FALSE(fs::exists(dir / "missing-folder"));
}

// Counts the callbacks of the advert breaks. The loop is reset on both sides, so a break that is
// still running can't tick on into another test.
class KelvaraTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Loop::ResetAll(); }
    void TearDown() override { Engine::Loop::ResetAll(); }
    int rewarded = 0, closed = 0;
    // The callbacks capture the fixture, which outlives the `ads` object in the test body, so the
    // counters are still valid whenever a callback runs.
    void Show(Kelvara::LocalKelvara& ads) {
        ads.ShowRewardedVideoAd([this] { ++rewarded; }, [this] { ++closed; });
    }
};

TEST_F(KelvaraTest, TurnedOffNoAdvertIsLoadedAndAShowOnlyCloses) {
    Kelvara::LocalKelvara ads;
    ads.SetEnabled(false);
    EXPECT_FALSE(ads.IsRewardedVideoLoaded());
    // Even when no advert can be shown, the close callback must come, since it is what tells the
    // caller that the request is over.
    Show(ads);
    EXPECT_EQ(rewarded, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ads.IsRewardedVideoShowing());
}

TEST_F(KelvaraTest, TheBreakWatchedToTheEndRewardsOnceThenCloses) {
    Kelvara::LocalKelvara ads;
    EXPECT_TRUE(ads.IsRewardedVideoLoaded()) << "on by default";
    EXPECT_DOUBLE_EQ(ads.BreakSeconds(), 5.0);
    ads.SetBreakSeconds(1.0);
    Show(ads);
    EXPECT_TRUE(ads.IsRewardedVideoShowing());
    Show(ads);  // a second request while one is showing is only closed
    // This close belongs to the refused second request. The first break adds its own at the end,
    // which makes the 2 below, while the reward stays at 1.
    EXPECT_EQ(closed, 1);
    Engine::HeadlessRunner runner(0.1);
    runner.RunFrames(8);
    EXPECT_EQ(rewarded, 0) << "0.8 s of a 1 s break";
    EXPECT_NEAR(ads.SecondsLeft(), 0.2, 1e-6);
    // Three more frames make 1.1 s, one frame past the end, so the rounding of summed 0.1 s steps
    // doesn't matter.
    runner.RunFrames(3);
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(ads.IsRewardedVideoShowing());
    runner.RunFrames(20);
    EXPECT_EQ(rewarded, 1);
}

TEST_F(KelvaraTest, ClosingTheBreakEarlyGrantsNothing) {
    Kelvara::LocalKelvara ads;
    ads.SetBreakSeconds(2.0);
    Show(ads);
    Engine::HeadlessRunner(0.1).RunFrames(5);
    ads.CloseBreak();
    // 3 s more, well past the original 2 s end: a closed break must neither reward later nor close
    // a second time.
    Engine::HeadlessRunner(0.1).RunFrames(30);
    EXPECT_EQ(rewarded, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ads.IsRewardedVideoShowing());
}

TEST_F(KelvaraTest, ABreakOfNoSecondsCompletesAtOnce) {
    Kelvara::LocalKelvara ads;
    ads.SetBreakSeconds(0);
    // No frame is run here, so both callbacks have to come from within the call itself.
    Show(ads);
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(closed, 1);
}

// The sink is appended to on every start; it must not grow without end. The oldest lines go, whole lines
// stay, and the newest event is always the last line.
TEST_F(AnalyticsTest, TheSinkStaysBoundedDroppingTheOldestLines) {
    const std::uintmax_t limit = 4096;
    {
        // What earlier runs left: far more than the limit.
        std::ofstream old(dir / "analytics.jsonl");
        // A line takes 31 characters plus the digits of i, so the 400 lines make 13490 bytes, over
        // three times the limit. The stream closes with this block, which puts the whole file on
        // disk before the first event is sent.
        for (int i = 0; i < 400; ++i) old << "{\"name\":\"old\",\"values\":{\"i\":" << i << "}}\n";
    }
    Kelvara::Analytics::SetSinkLimit(limit);
    for (int i = 0; i < 300; ++i) {
        Kelvara::AnalyticsValues values{{"i", std::int64_t{i}}};
        Kelvara::Analytics::SendEvent("new", &values);
        ASSERT_LE(fs::file_size(dir / "analytics.jsonl"), limit) << i;
        // The first send has to trim the old file at once. Old lines survive at the front, but no
        // longer number 0, and the new event follows them.
        if (i == 0) {
            auto events = Events();  // every line whole, the new one last
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.back()["name"], "new");
            EXPECT_EQ(events.front()["name"], "old");
            EXPECT_GT(events.front()["values"]["i"].get<int>(), 0) << "the oldest lines went first";
        }
    }
    auto events = Events();
    ASSERT_GT(events.size(), 10u) << "about half the limit is kept";
    // Consecutive numbers prove that no line was lost in the middle. They also prove that the old
    // lines are gone, since a step from old 399 to new 0 would break the sequence.
    for (std::size_t k = 1; k < events.size(); ++k)
        EXPECT_EQ(events[k]["values"]["i"].get<int>(), events[k - 1]["values"]["i"].get<int>() + 1);
    EXPECT_EQ(events.back()["values"]["i"], 299);
    EXPECT_FALSE(fs::exists(dir / "analytics.jsonl.tmp"));
}
