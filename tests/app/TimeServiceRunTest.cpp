// The built game with a time service on loopback (CARTS_TIME_URL): a service ahead of the device moves the
// game's clock, and one that answers garbage or never answers leaves the device clock and the game playing.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/GameRun.h"
#include "support/Paths.h"
#include "support/SummaryLine.h"
#include "support/TimeService.h"

namespace fs = std::filesystem;

namespace {

using TestSupport::Now;
using TestSupport::RunCommand;
using TestSupport::TimeService;

// A port that takes connections into its backlog and never reads or answers them.
class SilentService {
public:
    SilentService() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd, 16) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentService() {
        if (fd >= 0) ::close(fd);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/time"; }
    int port = 0;

private:
    int fd = -1;
};

// The LastMoneyGain of the first world in `carts-save show`.
std::optional<double> LastMoneyGain(const fs::path& dir) {
    const auto run = RunCommand(std::string(TestSupport::BinaryDir) + "/app/carts-save show --profile-dir " +
                                dir.string());
    const std::size_t at = run.output.find("LastMoneyGain");
    if (run.status != 0 || at == std::string::npos) return std::nullopt;
    const std::size_t digits = run.output.find_first_of("0123456789", at);
    if (digits == std::string::npos) return std::nullopt;
    return std::strtod(run.output.c_str() + digits, nullptr);
}

struct Outcome {
    int status = -1;
    std::string output;
    std::optional<double> lastMoneyGain;
    double started = 0;
};

// Boots a new profile headless for two minutes of game time with `url` as the time service.
Outcome Play(const std::string& name, const std::string& url) {
    const fs::path dir = fs::temp_directory_path() / ("carts-clock-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    Outcome o;
    o.started = Now();
    const auto run = RunCommand("CARTS_TIME_URL='" + url + "' " + CARTS_EXE +
                                " --headless --frames 2400 --dt 0.05 --seed 3 --profile-dir " + dir.string());
    o.status = run.status;
    o.output = run.output;
    o.lastMoneyGain = LastMoneyGain(dir);
    fs::remove_all(dir);
    return o;
}

double GameSeconds(const Outcome& o) {
    const std::size_t line = o.output.find("summary: ");
    if (line == std::string::npos) return 0;
    const auto figures = TestSupport::SummaryFigures(o.output.substr(line, o.output.find('\n', line) - line));
    if (!figures) return 0;
    for (const auto& [key, value] : *figures)
        if (key == "game_seconds") return value;
    return 0;
}

TEST(TimeServiceRunTest, TheGameKeepsTheServicesClockAndPlaysOnWhenItFails) {
    const double day = 86400.0;
    TimeService ahead([day] { return TestSupport::TimeText(Now() + day); });
    TimeService garbage([] { return std::string("half past nine"); });
    SilentService silent;
    ASSERT_NE(silent.port, 0);
    struct Case {
        const char* name;
        std::string url;
        double offset;     // the stored clock minus the device clock
        const char* seen;  // a line of the log that tells what happened
    } cases[] = {
        {"ahead", ahead.Url(), day, " at sync"},
        {"garbage", garbage.Url(), 0, "the time service answer is not a number"},
        {"silent", silent.Url(), 0, "Time "},
        {"none", "", 0, "no time service is set; the device clock is used."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = Play(c.name, c.url);
        ASSERT_EQ(o.status, 0) << o.output;
        EXPECT_NE(o.output.find(c.seen), std::string::npos) << o.output;
        // The store ran its two minutes whatever the service did.
        EXPECT_GT(GameSeconds(o), 100.0) << o.output;
        ASSERT_TRUE(o.lastMoneyGain) << o.output;
        EXPECT_NEAR(*o.lastMoneyGain - o.started, c.offset, 120.0);
    }
}

}  // namespace
