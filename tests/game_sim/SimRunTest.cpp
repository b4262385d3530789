// The built carts-sim: refusals of what cannot be simulated, and its first hour against the headless game's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/Sanitized.h"
#include "support/SummaryLine.h"
#include "support/TempProfile.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;  // stdout and stderr
};

Outcome Exec(const std::string& command) {
    Outcome o;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return o;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) o.out.append(buf, n);
    const int st = pclose(p);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return o;
}

std::map<std::string, double> Figures(const std::string& out) {
    std::map<std::string, double> values;
    std::size_t at = out.find("summary: ");
    if (at == std::string::npos) return values;
    std::string line = out.substr(at, out.find('\n', at) - at);
    // The simulator's line names its pattern with a word.
    if (std::size_t p = line.find(" pattern="); p != std::string::npos)
        line.erase(p, line.find(' ', p + 1) - p);
    if (auto figures = TestSupport::SummaryFigures(line)) values.insert(figures->begin(), figures->end());
    return values;
}

class SimRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestSupport::MakeTempDir("sim-run");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }
    // A copy of the shipped tables to spoil.
    std::string Tables() {
        const fs::path tables = fs::path(dir) / "tables";
        fs::copy(fs::path(TestSupport::ContentDir()) / "tables", tables, fs::copy_options::recursive);
        return tables.string();
    }
    std::string dir;
};

TEST_F(SimRunTest, RefusesWhatCannotBeSimulatedNamingIt) {
    const std::string sim = std::string(CARTS_SIM_EXE) + " --hours 1";
    std::string missing = Tables();
    fs::remove(fs::path(missing) / "quests.tsv");
    const std::string broken = (fs::path(dir) / "broken").string();
    fs::copy(missing, broken, fs::copy_options::recursive);
    fs::copy(fs::path(TestSupport::ContentDir()) / "tables" / "quests.tsv", fs::path(broken) / "quests.tsv");
    {
        std::ofstream out(fs::path(broken) / "buildings.tsv", std::ios::trunc);
        out << "this\tis not\na building table\n";
    }
    struct Case {
        std::string args, names;
    };
    for (const Case& c : {
             Case{"--tables " + missing, "quests.tsv"},
             Case{"--tables " + broken, "buildings"},
             Case{"--tables " + dir + "/nowhere", "nowhere"},
             Case{"--session -5m/1h", "\"-5m/1h\": a negative play length"},
             Case{"--session 0/2h", "\"0/2h\": no play at all"},
             Case{"--session 30m/-2h", "a negative break"},
             Case{"--session often", "\"often\""},
             Case{"--days -3", "--days"},
             Case{"--frobnicate", "--frobnicate"},
         }) {
        SCOPED_TRACE(c.args);
        const Outcome o = Exec(sim + " " + c.args);
        EXPECT_EQ(o.status, 2) << o.out;
        EXPECT_NE(o.out.find(c.names), std::string::npos) << o.out;
        EXPECT_EQ(o.out.find("summary:"), std::string::npos) << "nothing is simulated: " << o.out;
    }
    std::string good = (fs::path(dir) / "good").string();
    fs::copy(fs::path(TestSupport::ContentDir()) / "tables", good, fs::copy_options::recursive);
    const Outcome run = Exec(sim + " --tables " + good + " --session continuous --out " + dir + "/out");
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* file : {"continuous.csv", "continuous-steps.csv", "continuous.svg", "continuous-first-hours.svg",
                             "pace.md"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(dir) / "out" / file)) << file;
}

// The table folder is what the run plays: a bakery at a fifth of its price is bought sooner.
TEST_F(SimRunTest, ATableFolderReplacesTheShippedTables) {
    const std::string tables = Tables();
    const fs::path file = fs::path(tables) / "buildings.tsv";
    std::string text = TestSupport::ReadFile(file);
    const std::size_t at = text.find("department_bakery\tcoins\t250\t");
    ASSERT_NE(at, std::string::npos) << "the shipped bakery costs 250";
    text.replace(at, std::string("department_bakery\tcoins\t250\t").size(), "department_bakery\tcoins\t50\t");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    // The bakery's row and its time ("9:51") in seconds, -1 when the row has none.
    auto bakery = [](const std::string& out) {
        const std::string label = "| world_1: department_bakery | ";
        const std::size_t row = out.find(label);
        return row == std::string::npos ? std::string("?") : out.substr(row, out.find('\n', row) - row);
    };
    auto seconds = [](const std::string& row) {
        const std::size_t colon = row.rfind(':');
        if (colon == std::string::npos || colon < 2 || row.size() < colon + 3) return -1;
        std::size_t start = row.rfind(' ', colon) + 1;
        return std::stoi(row.substr(start, colon - start)) * 60 + std::stoi(row.substr(colon + 1, 2));
    };
    const std::string sim = std::string(CARTS_SIM_EXE) + " --hours 0.5 --session continuous";
    const Outcome shipped = Exec(sim), cheaper = Exec(sim + " --tables " + tables);
    ASSERT_EQ(shipped.status, 0) << shipped.out;
    ASSERT_EQ(cheaper.status, 0) << cheaper.out;
    std::printf("shipped: %s\ncheaper: %s\n", bakery(shipped.out).c_str(), bakery(cheaper.out).c_str());
    ASSERT_GT(seconds(bakery(cheaper.out)), 0);
    EXPECT_LT(seconds(bakery(cheaper.out)), seconds(bakery(shipped.out)));
}

// The flow model promises what the desks book in a steady store only up to the gap the store runs explain
// (bunched arrivals, full queues, cars turned away): about three quarters. Over the first hour of the
// starter scenario the headless game and the simulator, making the same choices (the cheapest offer, no
// talents) with as many boosters and delivery-boy offers, must stay within that gap.
// Only the whole hour agrees: before it the store's growth runs ahead of or behind the model by design. The
// sanitizer build plays ten minutes of it, for the faults on the way, and leaves the agreement to the release
// suite.
TEST_F(SimRunTest, TheFirstHourOfTheStarterScenarioAgreesWithTheHeadlessGame) {
    const Outcome game = Exec(std::string(CARTS_EXE) + " --headless --scenario starter --autoplay --frames " +
                             std::to_string(TestSupport::FullOrSanitized(72000, 12000)) + " --dt 0.05 --seed 7 "
                             "--profile-dir " + dir + "/game");
    ASSERT_EQ(game.status, 0) << game.out.substr(0, 2000);
    std::map<std::string, double> g = Figures(game.out);
    ASSERT_TRUE(g.count("coins") && g.count("model_coins") && g.count("boosters") && g.count("vip")) << game.out;
    const double hours = g["game_seconds"] / 3600;
    const Outcome sim = Exec(std::string(CARTS_SIM_EXE) + " --scenario starter --session continuous --hours " +
                            std::to_string(hours) + " --boosters " + std::to_string(g["boosters"] / hours) +
                            " --vip " + std::to_string(g["vip"] / hours) +
                            // carts --autoplay buys the cheapest offer only and no talents.
                            " --cheapest-only --no-talents --reward-delay 0 --seed 7");
    ASSERT_EQ(sim.status, 0) << sim.out;
    std::map<std::string, double> s = Figures(sim.out);
    ASSERT_TRUE(s.count("earned_coins")) << sim.out;
    const double ratio = g["coins"] / s["earned_coins"];
    std::printf("first hour of the starter scenario:\n"
                "  headless game: booked %.0f coins (its model %.0f), %g purchases, %g quests, %g boosters, %g vip, "
                "%g drive-thru\n"
                "  simulator:     earned %.0f coins, %g purchases, %g quests, %g boosters, %g vip, %g drive-thru\n"
                "  booked / simulated %.3f, game model / simulated %.3f\n",
                g["coins"], g["model_coins"], g["purchases"], g["quests"], g["boosters"], g["vip"], g["drive_thru"],
                s["earned_coins"], s["purchases"], s["quests"], s["boosters"], s["vip"], s["drive_thru"], ratio,
                g["model_coins"] / s["earned_coins"]);
    if (TestSupport::Sanitized) return;
    EXPECT_GT(ratio, 0.6) << "the desks book far less than the simulator earns";
    EXPECT_LT(ratio, 1.4) << "the desks book more than the simulator earns";
}

}  // namespace
