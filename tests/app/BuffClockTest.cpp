// Booster time through the built game. A headless run steps far faster than real time, yet a five-minute
// booster lasts five minutes of play at any step and its countdown on the HUD reads the minutes played.
// Played in real time, a running booster keeps its end through closing and reopening the game, and the
// time the game was closed counts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "support/GameRun.h"
#include "support/Paths.h"
#include "support/TestDir.h"
#include "support/TimeService.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first match's captures of `pattern` in `text` as numbers; empty when it does not occur.
std::vector<double> Numbers(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return {};
    std::vector<double> out;
    for (std::size_t i = 1; i < m.size(); ++i) out.push_back(std::stod(m[i]));
    return out;
}

// A store with the service booster running for `seconds` when the profile is made.
fs::path BuffedScenario(const fs::path& dir, int seconds) {
    const fs::path file = dir / "buffed.json";
    std::ofstream(file) << R"({"world": "world_1", "tutorial_done": true, "wallet": {"coins": 400},
        "buildings": [{"name": "parking", "upgrades": [2, 1]}, {"name": "department_fruits", "upgrades": [3, 1, 0]},
                      {"name": "cashier_1", "upgrades": [1]}],
        "buffs": {"service_buff": )"
                        << seconds << "}}";
    return file;
}

// The stored end of the service booster (synchronised seconds, as the profile writes it).
std::optional<std::string> StoredEnd(const fs::path& dir) {
    const auto run = TestSupport::RunCommand(std::string(TestSupport::BinaryDir) +
                                             "/app/carts-save show --profile-dir " + dir.string());
    std::smatch m;
    if (!std::regex_search(run.output, m, std::regex(R"(service_buff\|([0-9.e+]+))"))) return std::nullopt;
    return m[1].str();
}

const char* const Granted = R"(Buff service_buff runs for ([0-9]+) s more from frame ([0-9]+))";

}  // namespace

// The scripted player takes the "Rush hour" offer once the store is crowded; its buff ends 300 game
// seconds later whether a frame is a twentieth or a tenth of a second.
TEST(BuffClock, AFiveMinuteBoosterTakenInPlayLastsFiveMinutesOfPlayAtAnyStep) {
    struct Case {
        double dt;
        int frames;  // seven minutes of play
    } cases[] = {{0.05, 8400}, {0.1, 4200}};
    for (const Case& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt));
        const fs::path dir = TestSupport::TestDir("buffclock-" + std::to_string(c.frames));
        const auto run = TestSupport::RunGame("--headless --scenario starter --autoplay --seed 7 --dt " +
                                              std::to_string(c.dt) + " --frames " + std::to_string(c.frames) +
                                              " --profile-dir " + dir.string());
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string log = Slurp(dir / "carts.log");
        EXPECT_NE(log.find("Clock: the game's time follows the frame loop's fixed steps."), std::string::npos);
        ASSERT_NE(log.find("Booster taken: Rush hour"), std::string::npos) << log;
        const std::vector<double> granted = Numbers(log, Granted);
        ASSERT_EQ(granted.size(), 2u) << log;
        EXPECT_EQ(granted[0], 300) << "granted for its full time";
        const std::vector<double> ended = Numbers(log, R"(Buff service_buff ran out at frame ([0-9]+))");
        ASSERT_EQ(ended.size(), 1u) << "the buff ends within the run: " << log;
        const double played = (ended[0] - granted[1]) * c.dt;
        EXPECT_GE(played, 300 - c.dt);
        EXPECT_LE(played, 300 + 2 * c.dt);
        fs::remove_all(dir);
    }
}

// The HUD's countdown of a booster that runs when the store opens: the minutes left after a minute and
// after two and a half minutes of play, at two steps.
TEST(BuffClock, TheHudCountdownReadsTheTimePlayed) {
    struct Case {
        double dt;
        int atFrame;
        int left;  // seconds left on the countdown
    } cases[] = {{0.05, 1200, 180}, {0.1, 1500, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.atFrame));
        const fs::path dir = TestSupport::TestDir("buffhud-" + std::to_string(c.atFrame));
        const fs::path scenario = BuffedScenario(dir, 240);
        const fs::path profile = dir / "profile", dump = dir / "ui.json";
        const auto run = TestSupport::RunGame("--headless --scenario " + scenario.string() + " --dt " +
                                              std::to_string(c.dt) + " --frames " + std::to_string(c.atFrame + 5) +
                                              " --ui-dump " + dump.string() + " --at-frame " +
                                              std::to_string(c.atFrame) + " --profile-dir " + profile.string());
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string ui = Slurp(dump);
        const std::vector<double> shown = Numbers(ui, R"re("name":"Time","type":"Text","rect":\[[^\]]*\],"text":"([0-9]+):([0-9]{2})")re");
        ASSERT_EQ(shown.size(), 2u) << "the booster's countdown shows on the HUD: " << ui;
        const double left = shown[0] * 60 + shown[1];
        // The countdown truncates: a fraction of a second past the start reads one second less.
        EXPECT_GE(left, c.left - 1);
        EXPECT_LE(left, c.left);
        fs::remove_all(dir);
    }
}

// A window played in real time: the booster's end stays as stored when the game is closed and opened
// again, and at the second start the booster has as much less left as real time went by, closed or not.
TEST(BuffClock, PlayedInRealTimeARunningBoosterKeepsItsEndThroughClosingAndReopening) {
    const fs::path dir = TestSupport::TestDir("buffreal");
    const fs::path scenario = BuffedScenario(dir, 240), profile = dir / "profile";
    const double made = TestSupport::Now();
    const auto first = TestSupport::RunGame("--scenario " + scenario.string() + " --frames 60 --profile-dir " +
                                            profile.string());
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string firstLog = Slurp(profile / "carts.log");
    ASSERT_NE(firstLog.find("Clock: the game's time follows the device's clock."), std::string::npos) << firstLog;
    const std::optional<std::string> end = StoredEnd(profile);
    ASSERT_TRUE(end) << "the booster is stored with its end";
    EXPECT_NEAR(std::stod(*end) - made, 240, 5) << "the end is real time from the profile's start";
    const std::vector<double> before = Numbers(firstLog, Granted);
    ASSERT_EQ(before.size(), 2u) << firstLog;

    std::this_thread::sleep_for(std::chrono::seconds(3));  // closed
    const double reopened = TestSupport::Now();
    const auto second = TestSupport::RunGame("--frames 60 --profile-dir " + profile.string());
    ASSERT_EQ(second.status, 0) << second.output;
    const std::string secondLog = Slurp(profile / "carts.log");
    const std::vector<double> after = Numbers(secondLog, Granted);
    ASSERT_EQ(after.size(), 2u) << secondLog;
    EXPECT_EQ(StoredEnd(profile), end) << "reopening keeps the booster's end";
    // What the second start shows left: the stored end less the real time now (its boot takes a moment,
    // longer on a busy machine).
    const double expected = std::stod(*end) - reopened;
    EXPECT_LE(after[0], expected + 1);
    EXPECT_GE(after[0], expected - 20);
    EXPECT_LE(after[0], before[0] - 3) << "the seconds the game was closed ran off the booster";
    fs::remove_all(dir);
}
