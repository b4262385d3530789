#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Desktop.h"
#include "engine/resources/SceneLoader.h"
#include "game/startup/Autoplay.h"
#include "game/startup/RunSummary.h"
#include "game/startup/Scenario.h"
#include "game/startup/Startup.h"

namespace {

// Frames of a boot at 30 per second until the world has been shown for a moment.
constexpr std::uint64_t kBootScreenshotFrame = 150;

// Without a scene name the game boots: the loading scene, then the player's current world.
bool BuildScene(const std::string& name) {
    if (name.empty()) {
        Game::StartBoot();  // a missing loading scene is logged; the loop still runs
        return true;
    }
    // Any scene of content/scenes by its name, e.g. "showroom" or a world ("world_2").
    const std::filesystem::path file =
        std::filesystem::path(Engine::Application::contentPath()) / "scenes" / (name + ".json");
    std::error_code ec;
    if (name.find_first_of("/\\") != std::string::npos || !std::filesystem::is_regular_file(file, ec)) {
        std::fprintf(stderr, "carts: no scene '%s' in %s/scenes\n", name.c_str(),
                     Engine::Application::contentPath().c_str());
        return false;
    }
    if (!Engine::SceneLoader::LoadScene(name)) {
        std::fprintf(stderr, "carts: the scene '%s' could not be loaded (see the log)\n", name.c_str());
        return false;
    }
    return true;
}

int RunHeadless(const CommandLine& cl) {
    if (!BuildScene(cl.scene)) return 2;
    Engine::HeadlessRunner runner(cl.dt);
    runner.RunFrames(cl.frames.value_or(300));
    return 0;
}

int RunWindowed(const CommandLine& cl) {
    Engine::Desktop::Options options;
    if (!Engine::Desktop::Open(options)) {
        // No display and no offscreen driver: the game still runs, without a picture.
        Engine::Debug::LogWarning("No window could be opened; running without one.");
        Engine::Application::SetHeadless(true);
        return RunHeadless(cl);
    }
    Engine::Application::SetHeadless(false);
    if (!BuildScene(cl.scene)) {
        Engine::Desktop::Close();
        return 2;
    }
    std::uint64_t frames = cl.frames.value_or(0);
    if (!cl.screenshot.empty()) {
        Engine::Desktop::ScreenshotAtFrame(cl.screenshot, cl.screenshotFrame);
        if (frames == 0 || frames < cl.screenshotFrame) frames = cl.screenshotFrame;
    }
    if (!cl.screenshot.empty())
        Engine::Desktop::RunFrames(frames);  // as fast as possible: the picture is what matters
    else
        Engine::Desktop::Run(frames);
    Engine::Desktop::Close();
    return 0;
}

}  // namespace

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
    if (cl.headless && !cl.screenshot.empty()) {
        std::fprintf(stderr,
                     "carts: --screenshot needs a window; drop --headless (SDL_VIDEODRIVER=offscreen needs "
                     "no display)\n");
        return 2;
    }
    if (!cl.profileDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cl.profileDir, ec);
        if (ec) {
            std::fprintf(stderr, "carts: cannot use profile folder %s: %s\n", cl.profileDir.c_str(),
                         ec.message().c_str());
            return 1;
        }
        Engine::Application::SetPersistentDataPath(cl.profileDir);
    }
    // A scenario is checked before anything is written, so a refusal leaves the folder as it was.
    std::optional<Game::Scenario> scenario;
    if (!cl.scenario.empty()) {
        const std::string folder = Engine::Application::persistentDataPath();
        if (std::string existing = Game::ExistingProfile(folder); !existing.empty()) {
            std::fprintf(stderr,
                         "carts: the profile folder %s already holds a profile (%s); --scenario starts a new "
                         "profile only in an empty folder (choose one with --profile-dir)\n",
                         folder.c_str(), existing.c_str());
            return 2;
        }
        std::string error;
        scenario = Game::Scenario::Load(cl.scenario, Engine::Application::contentPath(), error);
        if (!scenario) {
            std::fprintf(stderr, "carts: %s\n", error.c_str());
            return 2;
        }
    }
    Engine::Debug::SetLogFile(Engine::Application::persistentDataPath() + "/carts.log");
    if (cl.seed) Engine::Random::Seed(*cl.seed);
    if (scenario) {
        std::string error;
        if (!Game::WriteScenarioProfile(*scenario, error)) {
            std::fprintf(stderr, "carts: %s\n", error.c_str());
            return 2;
        }
    }
    // A boot spends its first seconds behind the loading screen: without --at-frame, picture the world.
    if (cl.scene.empty() && std::find(args.begin(), args.end(), "--at-frame") == args.end())
        cl.screenshotFrame = kBootScreenshotFrame;
    Game::RegisterGameComponents();

    Game::RunSummary summary;
    summary.Start();
    Game::Autoplay autoplay;
    if (cl.autoplay) autoplay.Start();
    Game::DebugOverlay overlay;
    if (cl.debugOverlay) overlay.Start();

    int rc = cl.headless ? RunHeadless(cl) : RunWindowed(cl);
    if (cl.headless && rc == 0) {
        summary.Purchases = autoplay.Purchases();
        std::printf("%s\n", summary.Line().c_str());
        std::fflush(stdout);
    }
    Engine::Application::RaiseQuit();
    Engine::Debug::Log("Stopped after " + std::to_string(Engine::Time::frameCount()) + " frames.");
    return rc;
}
