#pragma once
// Runs the built game (CARTS_EXE) with arguments and collects what it printed and its exit code.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace TestSupport {

struct GameRun {
    int status = -1;
    std::string output;
};

// A shell command line with its error output folded into `output`.
inline GameRun RunCommand(const std::string& cmd) {
    GameRun r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// `env` goes before the program ("LANG=C"); the window, if any, is offscreen.
inline GameRun RunGame(const std::string& args, const std::string& env = "") {
    return RunCommand("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env + " " + CARTS_EXE + " " + args);
}

}  // namespace TestSupport
