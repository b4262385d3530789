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

// `env` goes before the program ("LANG=C"); the window, if any, is offscreen.
inline GameRun RunGame(const std::string& args, const std::string& env = "") {
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env + " " + CARTS_EXE + " " + args + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace TestSupport
