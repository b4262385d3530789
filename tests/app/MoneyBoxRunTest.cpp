// The built game paying the time away: a profile is played, then started again with a time service on
// loopback that is 5 minutes or 3 hours ahead (the player's absence); the money box pays what the store
// earned, capped at its two hours, and only the long absence opens its popup. A kill right after the
// advert's second payment or a quest reward keeps the money on the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
#include "support/UiDump.h"

namespace fs = std::filesystem;

namespace {

using TestSupport::RunCommand;
using TestSupport::TimeService;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Payment {
    double paid = 0, seconds = 0;
};
// The money box's payments in a log, in order.
std::vector<Payment> Payments(const std::string& log) {
    std::vector<Payment> out;
    static const std::regex line(R"(Money box paid ([0-9.e+-]+) for ([0-9.e+-]+) s away\.)");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        out.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    return out;
}

// The coins of the stored wallet.
double StoredCoins(const fs::path& dir) {
    const auto run = RunCommand(std::string(TestSupport::BinaryDir) + "/app/carts-save show --profile-dir " +
                                dir.string());
    const std::size_t at = run.output.find("wallet\t{\"values\":[");
    if (run.status != 0 || at == std::string::npos) return -1;
    return std::strtod(run.output.c_str() + at + std::string("wallet\t{\"values\":[").size(), nullptr);
}

class MoneyBoxRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = TestSupport::TestDir("moneybox");
    }
    void TearDown() override { fs::remove_all(base); }
    // A new profile from the starter scenario, played briefly and saved.
    fs::path NewProfile(const std::string& name) {
        const fs::path dir = base / name;
        const auto run = RunCommand(std::string(CARTS_EXE) +
                                    " --headless --scenario starter --frames 60 --dt 0.05 --profile-dir " + dir.string());
        EXPECT_EQ(run.status, 0) << run.output;
        return dir;
    }
    fs::path base;
};

TEST_F(MoneyBoxRunTest, ThreeHoursAwayPayTheFullBoxAndOpenItFiveMinutesPaySilently) {
    const fs::path shortAway = NewProfile("short");
    const fs::path longAway = base / "long";
    fs::copy(shortAway, longAway, fs::copy_options::recursive);
    struct Case {
        fs::path dir;
        double ahead;
        bool popup;
    };
    TimeService five(300), three(3 * 3600);
    std::vector<Payment> paid;
    for (const auto& [dir, service, popup] :
         {std::tuple{shortAway, &five, false}, std::tuple{longAway, &three, true}}) {
        const fs::path dump = dir / "ui.json";
        const auto run = RunCommand("CARTS_TIME_URL='" + service->Url() + "' " + CARTS_EXE +
                                    " --headless --frames 90 --dt 0.05 --ui-dump " + dump.string() +
                                    " --at-frame 80 --profile-dir " + dir.string());
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<Payment> payments = Payments(Slurp(dir / "carts.log"));
        ASSERT_FALSE(payments.empty()) << Slurp(dir / "carts.log");
        // the largest payment of the start is the time away (the others are the seconds of the run)
        Payment big;
        for (const Payment& p : payments)
            if (p.paid > big.paid) big = p;
        paid.push_back(big);
        const std::string ui = Slurp(dump);
        EXPECT_EQ(ui.find("\"parent\":\"MoneyBox\"") != std::string::npos, popup) << ui;
        if (popup) {
            EXPECT_NE(ui.find("\"text\":\"120 min\""), std::string::npos) << ui;
            EXPECT_NE(ui.find("\"text\":\"120\""), std::string::npos) << ui;
        }
    }
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_NEAR(paid[1].seconds, 7200, 1) << "capped at the box's two hours";
    EXPECT_NEAR(paid[0].seconds, 300, 30);
    // the same store earns the same per second: 7200 s pay 24 times what 300 s pay
    EXPECT_NEAR(paid[1].paid / paid[0].paid, 7200 / paid[0].seconds, 0.05);
    EXPECT_NEAR(paid[1].paid / paid[0].paid, 24, 2.5);
}


// A service that answers only once the world has opened: the box waits for that answer and pays the
// service's time away, once, with its popup; the device clock alone would have paid a few frames.
TEST_F(MoneyBoxRunTest, ALateAnswerOfTheTimeServiceStillPaysTheTimeAway) {
    const fs::path dir = NewProfile("late");
    // the answer waits until the game says its box waits; the request's own timeout is out of the way
    const fs::path logFile = dir / "carts.log";
    TimeService late(3 * 3600, [logFile] {
        return Slurp(logFile).find("Money box waits for the time service.") != std::string::npos;
    });
    const fs::path dump = dir / "ui.json";
    const auto run = RunCommand("CARTS_TIME_TIMEOUT=150 CARTS_TIME_URL='" + late.Url() + "' " + CARTS_EXE +
                                " --headless --frames 8000 --dt 0.05 --ui-dump " + dump.string() +
                                " --at-frame 7990 --profile-dir " + dir.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = Slurp(dir / "carts.log");
    const std::vector<Payment> payments = Payments(log);
    ASSERT_FALSE(payments.empty()) << log;
    // the first payment is the time away, after the answer; none came before it on the device clock
    EXPECT_NEAR(payments.front().seconds, 7200, 1) << log;
    const std::size_t synced = log.find(" at sync");
    ASSERT_NE(synced, std::string::npos) << log;
    EXPECT_GT(log.find("Money box paid"), synced) << log;
    const std::size_t waits = log.find("Money box waits for the time service.");
    EXPECT_LT(waits, synced) << "the world opened before the answer: " << log;
    for (std::size_t i = 1; i < payments.size(); ++i)
        EXPECT_LT(payments[i].seconds, 600) << "the time away is paid once: " << log;
    const std::string ui = Slurp(dump);
    EXPECT_NE(ui.find("\"parent\":\"MoneyBox\""), std::string::npos) << ui;
    EXPECT_NE(ui.find("\"text\":\"120 min\""), std::string::npos) << ui;
}

// The centre of the first element named `name` in a --ui-dump, in window points; none when absent.
std::optional<std::pair<int, int>> Centre(const std::string& dump, const std::string& name) {
    const std::size_t at = dump.find("{\"name\":\"" + name + "\"");
    if (at == std::string::npos) return std::nullopt;
    const std::size_t rect = dump.find("\"rect\":[", at);
    if (rect == std::string::npos) return std::nullopt;
    double v[4] = {0, 0, 0, 0};
    const char* c = dump.c_str() + rect + 8;
    for (double& x : v) {
        char* end = nullptr;
        x = std::strtod(c, &end);
        c = end + 1;
    }
    return std::pair<int, int>{static_cast<int>(v[0] + v[2] / 2), static_cast<int>(v[1] + v[3] / 2)};
}

std::string Taps(const std::vector<std::pair<int, std::pair<int, int>>>& taps) {
    std::string lines;
    for (const auto& [frame, at] : taps)
        lines += TestSupport::InputLine(frame, "tap", at.first, at.second) + "\n";
    return lines;
}

// Runs the game headless until a line of its output contains `until`, then kills it with SIGKILL. True
// when the line came (and the kill was sent).
bool RunUntilThenKill(const std::string& env, const std::string& args, const std::string& until, std::string& seen) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFd[1], 1);
        ::dup2(pipeFd[1], 2);
        ::close(pipeFd[0]);
        ::execl("/bin/sh", "sh", "-c", ("exec env " + env + " " + CARTS_EXE + " " + args).c_str(), nullptr);
        ::_exit(127);
    }
    ::close(pipeFd[1]);
    bool killed = false;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFd[0], buf, sizeof buf)) > 0;) {
        seen.append(buf, static_cast<std::size_t>(n));
        if (!killed && seen.find(until) != std::string::npos) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
    }
    ::close(pipeFd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string Stored(const fs::path& dir) {
    return RunCommand(std::string(TestSupport::BinaryDir) + "/app/carts-save show --profile-dir " +
                      dir.string())
        .output;
}

TEST_F(MoneyBoxRunTest, AKillRightAfterTheAdvertsSecondPaymentOrAQuestRewardLosesNothing) {
    const fs::path start = NewProfile("start");
    TimeService three(3 * 3600);
    const std::string env = "CARTS_TIME_URL='" + three.Url() + "' CARTS_ADS_BREAK_SECONDS=1";
    const double before = StoredCoins(start);
    ASSERT_GE(before, 0);

    // where the buttons are: the money box opens at the start; its x2 button, the quest panel's reward
    // button, and the reward popup's collect button once that is tapped
    const fs::path look = base / "look";
    fs::copy(start, look, fs::copy_options::recursive);
    RunCommand("env " + env + " " + CARTS_EXE + " --headless --frames 80 --dt 0.05 --ui-dump " + (look / "ui.json").string() +
               " --at-frame 70 --profile-dir " + look.string());
    const std::string ui = Slurp(look / "ui.json");
    const auto adButton = Centre(ui, "AdButton");
    const auto closeButton = Centre(ui, "CloseButton");
    const auto rewardButton = Centre(ui, "RewardButton");
    ASSERT_TRUE(adButton && closeButton && rewardButton) << ui;

    {  // the advert watched to its end pays the box again; the kill comes right after
        const fs::path dir = base / "advert";
        fs::copy(start, dir, fs::copy_options::recursive);
        std::ofstream(dir / "taps.jsonl") << Taps({{75, *adButton}});
        std::string out;
        ASSERT_TRUE(RunUntilThenKill(env, "--headless --frames 2000 --dt 0.05 --replay " + (dir / "taps.jsonl").string() +
                                              " --profile-dir " + dir.string(),
                                     "Money box paid again for a watched advert.", out))
            << out;
        const std::vector<Payment> payments = Payments(out);
        Payment box;
        for (const Payment& p : payments)
            if (p.paid > box.paid) box = p;
        ASSERT_GT(box.paid, 0) << out;
        EXPECT_GE(StoredCoins(dir), before + 2 * box.paid - 0.01) << Stored(dir);
    }
    {  // a quest reward collected through its popup; the kill comes right after
        const fs::path dir = base / "quest";
        fs::copy(start, dir, fs::copy_options::recursive);
        const fs::path tapped = base / "tapped";
        fs::copy(start, tapped, fs::copy_options::recursive);
        // close the money box, open the reward, then find the collect button
        std::ofstream(tapped / "taps.jsonl") << Taps({{72, *closeButton}, {90, *rewardButton}});
        RunCommand("env " + env + " " + CARTS_EXE + " --headless --frames 130 --dt 0.05 --replay " +
                   (tapped / "taps.jsonl").string() + " --ui-dump " + (tapped / "ui.json").string() +
                   " --at-frame 120 --profile-dir " + tapped.string());
        const auto collect = Centre(Slurp(tapped / "ui.json"), "CollectButton");
        ASSERT_TRUE(collect) << Slurp(tapped / "ui.json");
        const std::string stored = Stored(dir);
        ASSERT_NE(stored.find("\"rewardQueueData\":\"[1"), std::string::npos) << "quest 1 waits first: " << stored;

        std::ofstream(dir / "taps.jsonl") << Taps({{72, *closeButton}, {90, *rewardButton}, {120, *collect}});
        std::string out;
        ASSERT_TRUE(RunUntilThenKill(env, "--headless --frames 2000 --dt 0.05 --replay " + (dir / "taps.jsonl").string() +
                                              " --profile-dir " + dir.string(),
                                     "reward collected.", out))
            << out;
        const std::string after = Stored(dir);
        EXPECT_EQ(after.find("\"rewardQueueData\":\"[1"), std::string::npos) << "quest 1's reward is taken: " << after;
        EXPECT_NE(after.find("\"completedQuestsData\":\"[1"), std::string::npos) << after;
        // the first quest's reward and the money box's payment are both kept
        const std::vector<Payment> payments = Payments(out);
        double box = 0;
        for (const Payment& p : payments) box = std::max(box, p.paid);
        EXPECT_GE(StoredCoins(dir), before + box + 12) << "quest 1 pays 12 coins: " << after;
        // and the next start goes on from there
        const double kept = StoredCoins(dir);
        EXPECT_EQ(RunCommand(std::string(CARTS_EXE) + " --headless --frames 30 --dt 0.05 --profile-dir " + dir.string()).status, 0);
        EXPECT_GE(StoredCoins(dir), kept - 0.01);
    }
}

}  // namespace

namespace {

// A new scenario profile has not been away: two seeded runs of it book the same, for either player.
TEST_F(MoneyBoxRunTest, ASeededScenarioRunRepeatsExactlyAndItsNewProfilesBoxPaysNothing) {
    for (const std::string player : {"--autoplay", "--autoplay ui"}) {
        std::string lines[2];
        double coins[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const fs::path dir = base / ("run" + std::to_string(i) + (player.size() > 10 ? "ui" : ""));
            const auto run = RunCommand(std::string(CARTS_EXE) + " --headless --scenario full " + player +
                                        " --frames 400 --dt 0.05 --seed 11 --profile-dir " + dir.string());
            ASSERT_EQ(run.status, 0) << run.output;
            const std::size_t at = run.output.find("summary: ");
            ASSERT_NE(at, std::string::npos) << run.output;
            lines[i] = run.output.substr(at, run.output.find('\n', at) - at);
            coins[i] = StoredCoins(dir);
            EXPECT_TRUE(Payments(Slurp(dir / "carts.log")).empty()) << player << ": " << Slurp(dir / "carts.log");
        }
        EXPECT_EQ(lines[0], lines[1]) << player;
        EXPECT_NE(lines[0].find(" money_box=0 "), std::string::npos) << player << ": " << lines[0];
        EXPECT_EQ(coins[0], coins[1]) << player;
    }
}

}  // namespace
