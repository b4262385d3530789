#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "core/persistence/Clock.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Screen.h"
#include "engine/text/Fonts.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputScript.h"
#include "engine/ui/UiTree.h"
#include "engine/resources/SceneLoader.h"
#include "engine/showroom/Showroom.h"
#include "game/startup/Autoplay.h"
#include "game/startup/RunSummary.h"
#include "game/startup/Scenario.h"
#include "game/startup/Startup.h"
#include "ui/camera/CameraComponents.h"
#include "ui/hud/HudComponents.h"
#include "ui/autoplay/UiAutoplay.h"
#include "ui/progression/Boosters.h"
#include "ui/progression/ProgressionHud.h"
#include "ui/tutorial/TutorialScreen.h"
#include "ui/windows/WindowsComponents.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "engine/render/Camera.h"
#include "ui/camera/GameCamera.h"
// The page's tests read what the UI shows, as --ui-dump writes it.
extern "C" EMSCRIPTEN_KEEPALIVE int carts_ui_dump(const char* path) {
    std::string error;
    return Engine::UI::WriteUiTree(path, error) ? 1 : 0;
}
// The camera rig as the page's tests read it after a gesture: the point it looks at, its turn (degrees)
// and its zoom; "" while the world has no rig.
extern "C" EMSCRIPTEN_KEEPALIVE const char* carts_camera_state() {
    static char state[160];
    const Game::GameCamera* rig = Game::GameCamera::ExistingInstance();
    const Engine::Camera* camera = Engine::Camera::main();
    if (!rig || !rig->rotatePoint || !camera) return "";
    const Engine::Vector3 p = rig->rotatePoint->position();
    std::snprintf(state, sizeof state, "{\"x\":%.4f,\"z\":%.4f,\"yaw\":%.4f,\"zoom\":%.4f,\"locked\":%s}", p.x, p.z,
                  rig->rotatePoint->localEulerAngles().y, Game::GameCamera::Zoom(*camera),
                  rig->locked() || rig->Locked ? "true" : "false");
    return state;
}
#endif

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

// What a run was asked to show and play besides the game itself.
struct RunIo {
    std::vector<Engine::ScriptedInput> replay;
    std::FILE* record = nullptr;
    std::string dumpError;  // set when the UI dump could not be written
    bool dumped = false;
};
RunIo io;

// The last frame the run must reach so every requested output and replayed event happens.
std::uint64_t FramesNeeded(const CommandLine& cl, std::uint64_t frames) {
    if (frames == 0) return 0;  // until the window closes
    if (!cl.uiDump.empty()) frames = std::max(frames, cl.screenshotFrame);
    if (!io.replay.empty()) frames = std::max(frames, Engine::InputScript::LastFrame(io.replay));
    return frames;
}

// The replay's events and the dump hook, once the scene is built (both count the frames from here).
void StartRunIo(const CommandLine& cl) {
    Engine::Input::Install();
    Engine::InputScript::Schedule(io.replay);
    if (io.record)
        Engine::Input::SetObserver([](std::uint64_t frame, const Engine::InputEvent& e) {
            if (auto line = Engine::InputScript::Line(frame, e)) {
                std::fprintf(io.record, "%s\n", line->c_str());
                std::fflush(io.record);  // a crash keeps what was played
            }
        });
    if (!cl.uiDump.empty()) {
        const std::string path = cl.uiDump;
        const std::uint64_t at = cl.screenshotFrame;
        Engine::Loop::AddSystem(Engine::Loop::Phase::EndOfFrame, "ui-dump", [path, at] {
            if (io.dumped || Engine::Time::frameCount() < at) return;
            io.dumped = true;
            std::string error;
            if (Engine::UI::WriteUiTree(path, error)) {
                Engine::Debug::Log("UI dump written: " + path);
            } else {
                io.dumpError = error;
                Engine::Application::Quit();
            }
        });
    }
}

// Only the window's real-clock loop plays in real time; every other run steps the loop by a fixed amount
// (as fast as it can, or paced), so the game's clock follows the loop: timed effects last as long in play
// as they would for a player, and a replay times them the same way on every run.
bool RunsOnFixedSteps(const CommandLine& cl) {
    return cl.headless || !cl.screenshot.empty() || !cl.uiDump.empty() || !io.replay.empty() || io.record;
}
void ChooseClock(bool fixedSteps) {
    Data::Clock::Follow(fixedSteps ? Data::Clock::Source::FrameLoop : Data::Clock::Source::Device);
    Engine::Debug::Log(fixedSteps ? "Clock: the game's time follows the frame loop's fixed steps."
                                  : "Clock: the game's time follows the device's clock.");
}

int RunHeadless(const CommandLine& cl) {
    if (!BuildScene(cl.scene)) return 2;
    StartRunIo(cl);
    Engine::HeadlessRunner runner(cl.dt);
    runner.RunFrames(FramesNeeded(cl, cl.frames.value_or(300)));
    return 0;
}

int RunWindowed(const CommandLine& cl) {
    Engine::Desktop::Options options;
    if (cl.width > 0) {
        options.width = cl.width;
        options.height = cl.height;
    }
    if (!Engine::Desktop::Open(options)) {
        // No display and no offscreen driver: the game still runs, without a picture.
        Engine::Debug::LogWarning("No window could be opened; running without one.");
        Engine::Application::SetHeadless(true);
        ChooseClock(true);
        return RunHeadless(cl);
    }
    Engine::Application::SetHeadless(false);
    if (!BuildScene(cl.scene)) {
        Engine::Desktop::Close();
        return 2;
    }
    StartRunIo(cl);
    std::uint64_t frames = cl.frames.value_or(0);
    if (!cl.screenshot.empty()) Engine::Desktop::ScreenshotAtFrame(cl.screenshot, cl.screenshotFrame);
    // A picture or a dump ends the run once taken, unless --frames asks for more.
    const bool outputs = !cl.screenshot.empty() || !cl.uiDump.empty();
    if (outputs && (frames == 0 || frames < cl.screenshotFrame)) frames = cl.screenshotFrame;
    frames = FramesNeeded(cl, frames);
    if (!io.replay.empty() || io.record)
        // The same steps as headless, so a replay runs the same in the window; paced for watching
        // unless only the outputs matter.
        Engine::Desktop::RunFixed(frames, cl.dt, !outputs);
    else if (outputs)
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
    if (cl.headless && !cl.record.empty()) {
        std::fprintf(stderr, "carts: --record writes what the window receives; drop --headless\n");
        return 2;
    }
    // A replay is read whole before anything runs: a bad line refuses the run with its number.
    if (!cl.replay.empty()) {
        std::string error;
        if (!Engine::InputScript::Load(cl.replay, io.replay, error)) {
            std::fprintf(stderr, "carts: replay %s: %s\n", cl.replay.c_str(), error.c_str());
            return 2;
        }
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
    // This run's log and the last few runs' (carts.log.1 the one before).
    Engine::Debug::StartLogFile(Engine::Application::persistentDataPath() + "/carts.log", 4);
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
    Game::UI::RegisterUiComponents();
    Game::RegisterCameraComponents();
    Game::RegisterWindowsComponents();
    Game::RegisterProgressionUi();
    Game::RegisterTutorialUi();
    Engine::Showroom::RegisterComponents();  // --scene showroom
    if (!cl.record.empty()) {
        io.record = std::fopen(cl.record.c_str(), "w");
        if (!io.record) {
            std::fprintf(stderr, "carts: cannot write the recording to %s\n", cl.record.c_str());
            return 1;
        }
    }
    if (cl.headless && (!cl.uiDump.empty() || !cl.replay.empty())) {
        // The UI lays out as in the window: the same size and the same text measures.
        if (cl.width > 0) Engine::Screen::SetSize(cl.width, cl.height);
        Engine::Fonts::InstallMeasurer();
    }

    ChooseClock(RunsOnFixedSteps(cl));
    Game::RunSummary summary;
    summary.Start();
    Game::Autoplay autoplay;
    // "--autoplay ui" plays through the screen only; plain --autoplay buys through the game's offers.
    Game::UiAutoplayer* uiAutoplay = nullptr;
    if (cl.autoplay && cl.autoplayUi) {
        uiAutoplay = Game::UiAutoplayer::Create();
    }
    else if (cl.autoplay)
        autoplay.Start();
    Game::DebugOverlay overlay;
    if (cl.debugOverlay) overlay.Start();

    int rc = cl.headless ? RunHeadless(cl) : RunWindowed(cl);
    if (rc == 0 && !cl.uiDump.empty() && !io.dumped)
        io.dumpError = "the run ended before frame " + std::to_string(cl.screenshotFrame) + "; no UI dump written";
    if (!io.dumpError.empty()) {
        std::fprintf(stderr, "carts: %s\n", io.dumpError.c_str());
        if (rc == 0) rc = 1;
    }
    if (io.record) {
        Engine::Input::SetObserver(nullptr);
        std::fclose(io.record);
        io.record = nullptr;
    }
    if (cl.headless && rc == 0) {
        summary.Purchases = uiAutoplay ? uiAutoplay->Purchases() : autoplay.Purchases();
        std::printf("%s\n", summary.Line().c_str());
        std::fflush(stdout);
    }
    Engine::Application::RaiseQuit();
    Engine::Debug::Log("Stopped after " + std::to_string(Engine::Time::frameCount()) + " frames.");
    return rc;
}
