/*
 * Runs the built game as a child process through the shell and judges it by what a caller can see:
 * exit status, printed text and the files left in its profile folder. One helper merges stdout and
 * stderr for tests that only search for a message, while the other keeps them apart for the test
 * that checks stdout exactly. Each test works in its own temporary folder, cleared before use and
 * removed at the end. The last test depends on order: its first run creates the profile that the
 * later runs are refused over or resume from.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/SummaryLine.h"

namespace fs = std::filesystem;

namespace {
using TestSupport::SummaryFigures;
using TestSupport::SummaryKeys;
// A status of -1 means the command could not be started or did not exit normally, so it matches
// none of the expected codes.
struct Outcome {
    int status;
    std::string output;
};
// The arguments go to the shell unescaped, so quotes in them are interpreted: `--scenario ''`
// reaches the game as an empty value.
Outcome Carts(const std::string& args) {
    std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ") + CARTS_EXE + " " + args + " 2>&1";
    Outcome r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int st = pclose(p);
    // pclose gives a wait status, not the exit code: an exit with 2 typically arrives as 512 and
    // has to be unpacked before it is compared.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}
}  // namespace

TEST(CommandLineTest, HeadlessRunsExitCleanlyAndBadFlagsAreRefused) {
    // The process id keeps test processes running at the same time out of each other's folders;
    // ids get reused, hence the removal before the run.
    fs::path dir = fs::temp_directory_path() / ("carts-cli-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Outcome ok = Carts("--headless --frames 300 --dt 0.0333 --seed 7 --profile-dir " + dir.string());
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_TRUE(fs::exists(dir / "carts.log"));

    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    for (Case c :
         {Case{"--bogus", 2, "unknown option '--bogus'"}, Case{"--frames", 2, "--frames needs a value"},
          Case{"--frames ten", 2, "--frames needs a whole number"}, Case{"--dt -1", 2, "--dt needs seconds"},
          Case{"--help", 0, "usage: carts"}}) {
        Outcome r = Carts(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    fs::remove_all(dir);
}

namespace {
// Reads the bytes unchanged, as the SQLite store is binary; a file that cannot be opened gives an
// empty string.
std::string Slurp(const fs::path& p) {
    std::string s;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, f)) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}
struct Streams {
    int status;
    std::string out;  // stdout only
    std::string err;
};
// stdout and stderr apart: the summary must be the only line on stdout.
Streams CartsSplit(const std::string& args, const fs::path& errFile) {
    // The shell opens the error file before starting the game, so its folder must already exist or
    // the game does not run at all.
    std::string cmd =
        std::string("SDL_VIDEODRIVER=offscreen ") + CARTS_EXE + " " + args + " 2>" + errFile.string();
    Streams r{-1, "", ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // Read only after pclose has waited for the command, when its error output is complete.
    r.err = Slurp(errFile);
    return r;
}
}  // namespace

TEST(CommandLineTest, ScenarioFlagsAreParsedAndBadScenariosRefusedBeforeAnythingIsWritten) {
    fs::path dir = fs::temp_directory_path() / ("carts-cli-scn-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The profile folder itself is not created here, so a store found in it later can only come
    // from the game.
    const std::string profile = " --profile-dir " + (dir / "p").string();
    // Well-formed JSON with a building the game does not know, whereas the next file breaks off in
    // the middle of the JSON itself.
    std::ofstream(dir / "bad.json")
        << "{\"world\":\"world_1\",\"buildings\":[{\"name\":\"department_toys\"}]}";
    std::ofstream(dir / "broken.json") << "{\"world\":";
    struct Case {
        std::string args;
        const char* says;
    };
    for (const Case& c : {
             Case{"--scenario", "--scenario needs a value"},
             Case{"--scenario ''", "--scenario needs a name or a .json file"},
             Case{"--headless --frames 1 --scenario no_such" + profile, "no scenario file"},
             Case{"--headless --frames 1 --scenario ../scenarios/starter" + profile, "not a plain name"},
             Case{"--headless --frames 1 --scenario " + (dir / "bad.json").string() + profile,
                  "unknown building \"department_toys\""},
             Case{"--headless --frames 1 --scenario " + (dir / "broken.json").string() + profile,
                  "not valid JSON"},
         }) {
        Outcome r = Carts(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_FALSE(fs::exists(dir / "p" / "prefs.sqlite3")) << c.args;
    }
    Outcome help = Carts("--help");
    for (const char* flag : {"--scenario", "--autoplay", "--debug-overlay", "summary: game_seconds="})
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    fs::remove_all(dir);
}

TEST(CommandLineTest, AScenarioRunWithTheAutoplayerEndsWithTheSummaryAndIsNotRepeatedOverItsProfile) {
    fs::path dir = fs::temp_directory_path() / ("carts-cli-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path profile = dir / "p";
    // 600 frames of 0.05 s make 30 s of game time.
    Streams run =
        CartsSplit("--headless --scenario starter --autoplay --frames 600 --dt 0.05 --seed 7 --profile-dir " +
                       profile.string(),
                   dir / "err.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    // Exactly one line on stdout, with all seven figures.
    ASSERT_FALSE(run.out.empty());
    // The first newline must also be the last character: "a\nb\n" has its first at 1 but its size
    // less one is 3, so a second line fails.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    auto figures = SummaryFigures(run.out.substr(0, run.out.size() - 1));
    ASSERT_TRUE(figures) << run.out;
    std::vector<std::string> keys;
    for (const auto& [key, value] : *figures) keys.push_back(key);
    // Compares order as well as names, which is what lets the figures below be picked by position.
    EXPECT_EQ(keys, SummaryKeys) << run.out;
    // Stops the test on a wrong count before the indexed reads below.
    ASSERT_EQ(figures->size(), SummaryKeys.size());
    EXPECT_GT(figures->at(0).second, 10.0) << "the world was shown for most of the 30 s";
    EXPECT_GT(figures->at(5).second, 0.0) << "the starter store earns from the start";
    EXPECT_NE(run.err.find("Autoplay: bought "), std::string::npos) << "400 coins buy something";
    ASSERT_TRUE(fs::exists(profile / "prefs.sqlite3"));

    // The folder now holds a profile: a second scenario start is refused and changes nothing.
    const std::string store = Slurp(profile / "prefs.sqlite3");
    const std::string log = Slurp(profile / "carts.log");
    Streams again = CartsSplit("--headless --frames 5 --scenario full --profile-dir " + profile.string(),
                               dir / "err2.txt");
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("already holds a profile"), std::string::npos) << again.err;
    EXPECT_TRUE(again.out.empty()) << again.out;
    // Compared inside EXPECT_TRUE so that a failure does not print the whole binary store.
    EXPECT_TRUE(Slurp(profile / "prefs.sqlite3") == store) << "the store was rewritten";
    EXPECT_TRUE(Slurp(profile / "carts.log") == log) << "the log was written to";

    // Without --scenario the same folder plays on from its profile.
    Streams resume = CartsSplit("--headless --frames 30 --profile-dir " + profile.string(), dir / "err3.txt");
    EXPECT_EQ(resume.status, 0) << resume.err;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // check.
    EXPECT_EQ(resume.out.rfind("summary: ", 0), 0u) << resume.out;
    fs::remove_all(dir);
}
