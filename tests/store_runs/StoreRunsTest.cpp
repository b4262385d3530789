// Long headless runs of the built game from the shipped scenarios: the store must serve customers, earn
// coins, keep its crowd bounded and let nobody get stuck, and the coins booked at the desks must follow
// the world controller's income model once the flow is steady.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "../support/SummaryLine.h"
#include "support/Paths.h"
#include "support/Sanitized.h"

namespace fs = std::filesystem;

namespace {

struct Summary {
    double gameSeconds = 0, coins = 0, modelCoins = 0;
    long served = 0, angry = 0, stuck = 0, maxCustomers = 0;
    long buses = 0, vip = 0, driveThru = 0;
    double wallSeconds = 0;
};

// Runs `carts --headless ... --frames N` in a fresh profile folder and reads its summary line.
bool RunCarts(const std::string& args, long frames, Summary& s, std::string& failure) {
    const fs::path dir = fs::temp_directory_path() /
                         ("carts-runs-" + std::to_string(::getpid()) + "-" + std::to_string(frames));
    fs::remove_all(dir);
    const std::string exe = std::string(TestSupport::BinaryDir) + "/app/carts";
    const std::string cmd = exe + " --headless " + args + " --frames " + std::to_string(frames) +
                            " --profile-dir " + dir.string() + " 2>" + (dir.string() + ".err");
    const auto start = std::chrono::steady_clock::now();
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return failure = "cannot start " + exe, false;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int st = pclose(p);
    s.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(dir);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        failure = cmd + " failed; its log is in " + dir.string() + ".err";
        return false;
    }
    fs::remove(dir.string() + ".err");
    const std::string line = out.substr(0, out.find('\n'));
    const auto figures = TestSupport::SummaryFigures(line);
    if (!figures) return failure = "no summary line in: " + out, false;
    std::map<std::string, double> values(figures->begin(), figures->end());
    for (const std::string& key : TestSupport::SummaryKeys)
        if (!values.count(key)) return failure = "no " + key + " in: " + out, false;
    s.gameSeconds = values["game_seconds"];
    s.served = static_cast<long>(values["served"]);
    s.angry = static_cast<long>(values["angry"]);
    s.stuck = static_cast<long>(values["stuck"]);
    s.coins = values["coins"];
    s.modelCoins = values["model_coins"];
    s.maxCustomers = static_cast<long>(values["max_customers"]);
    s.buses = static_cast<long>(values["buses"]);
    s.vip = static_cast<long>(values["vip"]);
    s.driveThru = static_cast<long>(values["drive_thru"]);
    return true;
}

void Print(const char* name, const Summary& s) {
    std::printf(
        "%-8s game %.0f s, served %ld, angry %ld, stuck %ld, coins %.1f, model coins %.1f (ratio %.3f), "
        "max customers %ld, wall %.1f s\n",
        name, s.gameSeconds, s.served, s.angry, s.stuck, s.coins, s.modelCoins,
        s.modelCoins > 0 ? s.coins / s.modelCoins : 0.0, s.maxCustomers, s.wallSeconds);
}

}  // namespace

TEST(StoreRunsTest, ShippedScenariosServeEarnAndFollowTheIncomeModel) {
    struct Case {
        const char* name;
        const char* args;
        long frames;      // the whole run, at 0.05 s a frame
        long warmFrames;  // the same run cut short: the difference is the steady part
    };
    using TestSupport::FullOrSanitized;
    for (const Case& c : {
             // The autoplayer takes the customers booster: buses of forty to sixty walk in at the door
             // while served customers walk out. 30 and 10 min; under the sanitizers 20 and 7 min (in a
             // shorter steady part the growing store books up to a fifth more than the model promises).
             Case{"starter", "--scenario starter --autoplay --dt 0.05 --seed 7", FullOrSanitized(36000L, 24000L),
                  FullOrSanitized(12000L, 8000L)},
             // 10 and 5 min; under the sanitizers 5 and 2.5 min
             Case{"full", "--scenario full --dt 0.05 --seed 7", FullOrSanitized(12000L, 6000L),
                  FullOrSanitized(6000L, 3000L)},
         }) {
        SCOPED_TRACE(c.name);
        Summary run, warm;
        std::string failure;
        ASSERT_TRUE(RunCarts(c.args, c.frames, run, failure)) << failure;
        ASSERT_TRUE(RunCarts(c.args, c.warmFrames, warm, failure)) << failure;
        Print(c.name, run);
        Print("  warm-up", warm);

        EXPECT_GT(run.gameSeconds, c.frames * 0.05 * 0.9) << "the world is shown soon after the start";
        EXPECT_GT(run.served, 0);
        EXPECT_GT(run.coins, 0);
        EXPECT_LE(run.stuck, std::max(3L, run.served / 100)) << "stuck walks are rare";
        EXPECT_LT(run.maxCustomers, 300);

        // A seeded run repeats exactly, so the shorter run is the start of the longer one.
        ASSERT_GT(run.modelCoins, warm.modelCoins);
        const double steady = (run.coins - warm.coins) / (run.modelCoins - warm.modelCoins);
        std::printf("  steady   coins / model coins after the warm-up: %.3f\n", steady);
        // The income model is a fluid one: every place, worker and desk is used up to its capacity. Real
        // arrivals come in bunches, so a full queue turns customers away (angry) and the parking turns away
        // cars that come sooner than its interval; the desks book about three quarters of the promise. A
        // drop well below that, or booking more than promised, is a fault.
        EXPECT_GT(steady, 0.6) << "the desks book far less than the income model predicts";
        EXPECT_LT(steady, 1.2) << "the desks book more than the income model predicts";
    }
}

TEST(StoreRunsTest, VisitorsComeToAPlayedStore) {
    struct Case {
        const char* name;
        const char* args;
        long frames;  // at 0.05 s a frame
        bool bus, vip, driveThru;
    };
    for (const Case& c : {
             // The customers booster is offered while the small store's parking is rather empty (the first
             // bus comes in the fourth minute).
             Case{"starter", "--scenario starter --autoplay --dt 0.05 --seed 7", TestSupport::FullOrSanitized(8000L, 6000L),
                  true, false, true},
             // A rich store: the delivery boy comes, the autoplayer taps the car and watches the advert (the
             // first VIP within three minutes).
             Case{"full", "--scenario full --autoplay --dt 0.05 --seed 3", TestSupport::FullOrSanitized(6000L, 4000L),
                  false, true, true},
         }) {
        SCOPED_TRACE(c.name);
        Summary run;
        std::string failure;
        ASSERT_TRUE(RunCarts(c.args, c.frames, run, failure)) << failure;
        std::printf("%-8s buses %ld, vip %ld, drive-thru %ld, served %ld\n", c.name, run.buses, run.vip,
                    run.driveThru, run.served);
        if (c.bus) {
            EXPECT_GE(run.buses, 1);
        }
        if (c.vip) {
            EXPECT_GE(run.vip, 1);
        }
        if (c.driveThru) {
            EXPECT_GE(run.driveThru, 1);
        }
        EXPECT_GT(run.served, 0);
    }
}
