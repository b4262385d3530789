/*
 * Runs five log starts in one process against a scratch directory and reads back what rotation
 * left there. The current run is in the plain file name; numbered copies hold earlier runs, and a
 * higher number means an older run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

// Each start logs into a fresh file; the last few runs' logs stay beside it, older ones go.
TEST(LogFileTest, EachRunStartsAFreshLogAndKeepsTheLastFewRuns) {
    const fs::path dir = fs::temp_directory_path() / ("carts-log-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string log = (dir / "carts.log").string();
    Engine::Debug::SetStderrEnabled(false);
    for (int run = 1; run <= 5; ++run) {
        // The 2 is how many earlier runs stay: at run 5, run 4 is in .1 and run 3 in .2, while
        // runs 1 and 2 are gone.
        Engine::Debug::StartLogFile(log, 2);
        Engine::Debug::Log("run " + std::to_string(run));
    }
    Engine::Debug::SetLogFile("");
    Engine::Debug::SetStderrEnabled(true);
    EXPECT_EQ(Read(log), "run 5\n");
    EXPECT_EQ(Read(log + ".1"), "run 4\n");
    EXPECT_EQ(Read(log + ".2"), "run 3\n");
    EXPECT_FALSE(fs::exists(log + ".3"));
    fs::remove_all(dir);
}
