// A brand-new profile played by the scripted player (--autoplay) through the built game: its one coin and
// the first quests' rewards must go to the parking, the first department and the first cash desk, so the
// store earns. Spent on the parking's sign first, they left a store with no till and customers leaving
// angry for good.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/GameRun.h"
#include "support/SummaryLine.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double Figure(const std::string& output, const std::string& key) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (auto figures = TestSupport::SummaryFigures(line))
            for (const auto& [k, value] : *figures)
                if (k == key) return value;
    return -1;
}

std::string SummaryLineOf(const std::string& output) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("summary: ", 0) == 0) return line;
    return {};
}

}  // namespace

TEST(FreshStore, ScriptedPlayerBuysWhatTheTutorialAsksAndServes) {
    for (int seed : {3, 7}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const fs::path dir =
            fs::temp_directory_path() / ("carts-fresh-" + std::to_string(seed) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // Three game minutes.
        TestSupport::GameRun run = TestSupport::RunGame("--headless --autoplay --frames 3600 --dt 0.05 --seed " +
                                                        std::to_string(seed) + " --profile-dir " + dir.string());
        ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
        const std::string summary = SummaryLineOf(run.output);
        EXPECT_GT(Figure(run.output, "served"), 0) << summary;
        EXPECT_EQ(TestSupport::SummaryWord(summary, "tutorial_step"), "done") << summary;

        // The tutorial's purchases in its order, and nothing else before the cash desk.
        const std::string log = Slurp(dir / "carts.log");
        std::size_t at = 0;
        for (const char* bought : {"Autoplay: bought parking upgrade 1 (billboard) to level 1 ",
                                   "Autoplay: bought parking upgrade 0 (parking_size) to level 1 ",
                                   "Autoplay: bought department_fruits for ", "Autoplay: bought cashier_1 for "}) {
            const std::size_t next = log.find(bought, at);
            ASSERT_NE(next, std::string::npos) << bought << "\n" << log.substr(0, 3000);
            EXPECT_EQ(log.find("Autoplay: bought", at), next) << "something else was bought before " << bought;
            at = next + 1;
        }
        fs::remove_all(dir);
    }
}
