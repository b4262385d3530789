#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl;
    std::string error;
    if (!cl.Parse(args, error)) {
        std::fprintf(stderr, "carts: %s\n%s", error.c_str(), CommandLine::Usage());
        return 2;
    }
    if (cl.help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    if (!cl.profileDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cl.profileDir, ec);
        if (ec) {
            std::fprintf(stderr, "carts: cannot use profile folder %s: %s\n", cl.profileDir.c_str(), ec.message().c_str());
            return 1;
        }
        Engine::Application::SetPersistentDataPath(cl.profileDir);
    }
    Engine::Debug::SetLogFile(Engine::Application::persistentDataPath() + "/carts.log");
    if (cl.seed) Engine::Random::Seed(*cl.seed);

    Engine::Debug::Log("Carts & Coins: no window yet, running the headless loop.");
    Engine::HeadlessRunner runner(cl.dt);
    runner.RunFrames(cl.frames.value_or(300));
    Engine::Application::RaiseQuit();
    Engine::Debug::Log("Stopped after " + std::to_string(Engine::Time::frameCount()) + " frames.");
    return 0;
}
