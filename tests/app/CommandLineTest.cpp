#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
struct Outcome {
    int status;
    std::string output;
};
Outcome Carts(const std::string& args) {
    std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ") + CARTS_EXE + " " + args + " 2>&1";
    Outcome r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}
}  // namespace

TEST(CommandLineTest, HeadlessRunsExitCleanlyAndBadFlagsAreRefused) {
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
    for (Case c : {Case{"--bogus", 2, "unknown option '--bogus'"}, Case{"--frames", 2, "--frames needs a value"},
                   Case{"--frames ten", 2, "--frames needs a whole number"}, Case{"--dt -1", 2, "--dt needs seconds"},
                   Case{"--help", 0, "usage: carts"}}) {
        Outcome r = Carts(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    fs::remove_all(dir);
}
