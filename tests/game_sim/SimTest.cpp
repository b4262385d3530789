// The simulator in the test's own process, on the shipped tables: session patterns, the money box at every
// return, a seeded run that repeats, and the pace figures it reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/sim/Report.h"
#include "game/sim/Simulator.h"
#include "support/TempProfile.h"

namespace {

using Game::Sim::SessionPattern;

class SimTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The content path has to be set before Reload and
    // LoadCatalogues, which read from it.
    static void SetUpTestSuite() {
        Engine::Application::SetContentPath(TestSupport::ContentDir());
        Engine::Resources::Reload();
        Engine::Debug::SetStderrLevel(Engine::LogLevel::Error);
        std::string error;
        ASSERT_TRUE(Game::Sim::LoadCatalogues(error)) << error;
    }
    // Builds options for a run of the given length in game hours. The parse result is dereferenced
    // directly, so pass only patterns that are known to be valid.
    static Game::Sim::Options Hours(double hours, const std::string& pattern) {
        Game::Sim::Options o;
        o.GameSeconds = hours * 3600;
        std::string error;
        o.Session = *SessionPattern::Parse(pattern, error);
        return o;
    }
};

TEST(SessionPatternTest, ReadsPatternsAndRefusesNonsenseNamingIt) {
    struct Case {
        const char* text;
        double play, pause;  // < 0: refused
        const char* problem;
    };
    // Continuous play is an infinite session with no break; infinity equals itself, so the exact
    // comparison below works for it too.
    const double inf = INFINITY;
    // A number without a unit is in seconds, so "1.5h/90" means 5400 s of play and a 90 s break.
    // Leaving out the slash means no break, but a slash with nothing after it is refused.
    for (const Case& c : {Case{"continuous", inf, 0, ""}, Case{"30m/2h", 1800, 7200, ""},
                          Case{"1.5h/90", 5400, 90, ""}, Case{"45m", 2700, 0, ""},
                          Case{"-5m/1h", -1, -1, "a negative play length"}, Case{"0/1h", -1, -1, "no play at all"},
                          Case{"0s", -1, -1, "no play at all"}, Case{"30m/-1h", -1, -1, "a negative break"},
                          Case{"30x/1h", -1, -1, "is not PLAY/BREAK"}, Case{"", -1, -1, "is not PLAY/BREAK"},
                          Case{"30m/", -1, -1, "is not PLAY/BREAK"}}) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto p = SessionPattern::Parse(c.text, error);
        if (c.play < 0) {
            EXPECT_FALSE(p);
            // The message must quote the text as given; for the empty pattern that is a bare pair
            // of quotes.
            EXPECT_NE(error.find(std::string("\"") + c.text + "\""), std::string::npos) << error;
            EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        } else {
            ASSERT_TRUE(p) << error;
            EXPECT_EQ(p->PlaySeconds, c.play);
            EXPECT_EQ(p->BreakSeconds, c.pause);
        }
    }
}

TEST_F(SimTest, ASeededRunRepeatsAndANewGameStartsAsTheDesignSays) {
    // Both runs get equal options, the seed included, so they must take the same steps and end on
    // exactly the same coins, with no tolerance.
    const Game::Sim::Result a = Game::Sim::Run(Hours(2, "continuous"));
    const Game::Sim::Result b = Game::Sim::Run(Hours(2, "continuous"));
    ASSERT_EQ(a.Steps.size(), b.Steps.size());
    EXPECT_EQ(a.FinalCoins, b.FinalCoins);
    EXPECT_EQ(a.Purchases, b.Purchases);
    ASSERT_FALSE(a.Samples.empty());
    EXPECT_NEAR(a.Samples.back().Time, 7200, 1e-6);
    // 7200 s / 60 s = 120 intervals, which have 121 ends.
    EXPECT_EQ(a.Samples.size(), 121u) << "a row a minute, both ends included";

    // A new game: the parking is free, the first quests pay for the first department and the cash desk.
    auto first = [&](const std::string& part) -> const Game::Sim::Step* {
        // Gives the first building step in list order whose name contains the part. The pointer
        // leads into a.Steps and is valid only as long as that result is.
        for (const auto& s : a.Steps)
            if (s.What == Game::Sim::Step::Kind::Building && s.Name.find(part) != std::string::npos) return &s;
        return nullptr;
    };
    // These two checks stop the test before the lines below dereference a null pointer.
    ASSERT_TRUE(first("department"));
    ASSERT_TRUE(first("cashier"));
    EXPECT_LT(first("department")->Time, 60);
    EXPECT_GT(a.EarnedCoins, 0);
    EXPECT_GT(a.Quests, 5);
    std::printf("first department %s, first cash desk %s, %d purchases and %d quests in 2 h\n",
                Game::Sim::Clock(first("department")->Time).c_str(), Game::Sim::Clock(first("cashier")->Time).c_str(),
                a.Purchases, a.Quests);
}

TEST_F(SimTest, SessionsEarnOnlyWhilePlayingAndTheMoneyBoxPaysAtEveryReturn) {
    Game::Sim::Options o = Hours(6, "20m/1h");
    o.Visitors = false;
    o.BoostersPerHour = 0;
    const Game::Sim::Result r = Game::Sim::Run(o);
    // 6 h = four and a half cycles of 80 minutes: 4 whole sessions and the first 20 minutes of the fifth.
    EXPECT_NEAR(r.PlaySeconds, 5 * 1200, 1);
    // Sessions start at 0, 80, 160, 240 and 320 minutes. The first one is the start of the game
    // and not a return, so five sessions give four collections.
    EXPECT_EQ(r.MoneyBox, 4) << "one collection at each of the four returns";
    int boxes = 0;
    for (const auto& s : r.Steps)
        if (s.What == Game::Sim::Step::Kind::MoneyBox) {
            ++boxes;
            // The step's name carries the minutes spent away, which here is the full break of one
            // hour.
            EXPECT_NE(s.Name.find("(60 min)"), std::string::npos) << s.Name << ": an hour away, under the box's two";
            EXPECT_GT(s.Price, 0);
        }
    EXPECT_EQ(boxes, 4);
    // While away nothing is bought and the income line stays as it was.
    for (std::size_t i = 1; i < r.Samples.size(); ++i)
        if (!r.Samples[i].Playing && !r.Samples[i - 1].Playing) {
            // Only neighbouring samples that both fall in a break are compared: a pair reaching
            // into a session may hold purchases or the money box's payment.
            EXPECT_EQ(r.Samples[i].Purchases, r.Samples[i - 1].Purchases);
            EXPECT_EQ(r.Samples[i].Coins, r.Samples[i - 1].Coins);
        }
}

TEST_F(SimTest, TheReportsNameEveryDepartmentAndWorld) {
    Game::Sim::Result r = Game::Sim::Run(Hours(1, "continuous"));
    // The rows are looked up by label alone, so a department or world needs its row whether or not
    // a one-hour run gets that far.
    const std::string table = Game::Sim::PaceTable({r});
    std::printf("%s", table.c_str());
    for (const char* row : {"| first department |", "| first cash desk |", "| world_1: department_fruits |",
                            "| world_2 bought |", "| world_3: department_electronics |",
                            "| longest stretch with nothing to buy |"})
        EXPECT_NE(table.find(row), std::string::npos) << row;
    const std::string csv = Game::Sim::Csv(r);
    // The whole header line is compared, so adding, renaming or reordering a column has to be
    // matched here.
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "time_s,coins,hard,income_per_minute,purchases,quests,world,playing");
    const std::string svg = Game::Sim::Svg(r);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    EXPECT_NE(svg.find("department_fruits at"), std::string::npos) << "the purchases are marked";
}

}  // namespace
