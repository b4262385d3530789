// Boot to a shown world, headless at 30 frames a second: the loading scene, the catalogues, the loading
// screen and the world's start. The time reported is the work itself; the loading screen's fixed waits
// (1 s before the load, fakeTime in all) are frames the player waits through, reported as counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/boot/Initializer.h"
#include "core/boot/LoadLevel.h"
#include "core/persistence/SavePrefs.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"
#include "game/startup/Startup.h"
#include "ui/camera/CameraComponents.h"
#include "game/world/WorldController.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/Kelvara.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Content() {
    const char* env = std::getenv("CARTS_CONTENT_DIR");
    return env && *env ? env : CARTS_CONTENT_DIR_DEFAULT;
}

struct Run {
    double workSeconds = 0;      // wall time of the frames that did something
    double waitWallSeconds = 0;  // wall time of the frames that only waited
    int workFrames = 0;
    int waitFrames = 0;
    bool shown = false;
    int shownBoots = 0;

    // One boot's figures added to a sum of boots.
    void Add(const Run& boot) {
        shownBoots += boot.shown ? 1 : 0;
        workFrames += boot.workFrames;
        waitFrames += boot.waitFrames;
        waitWallSeconds += boot.waitWallSeconds;
    }
};

Game::WorldController* SceneWorld() {
    for (auto* root : Engine::SceneManager::ActiveScene().GetRootGameObjects())
        if (auto* w = root->GetComponentInChildren<Game::WorldController>(true)) return w;
    return nullptr;
}

// A fresh process on an empty profile folder (the catalogues stay parsed after the first boot).
void NewProcess(const fs::path& dir) {
    Engine::Loop::ResetAll();
    Engine::Application::ResetState();
    Engine::Preferences::Close();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    Data::SavePrefs::Reset();
    Data::PlayerInfo::Initializer::Reset();
    Data::Initializer::Reset();
    Kelvara::Analytics::Reset();
    Game::AnalyticsManager::SetUserPropertiesProvider(nullptr);
}

Run Boot() {
    Run run;
    Engine::HeadlessRunner runner(1.0 / 30.0);
    const auto start = Clock::now();
    Game::StartBoot();
    run.workSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    bool screenSeen = false;
    int framesSinceDone = 0;
    for (int frame = 0; frame < 2000; ++frame) {
        Game::LoadLevel* level = Game::LoadLevel::instance();
        const bool up = level && level->IsShown();
        if (up) screenSeen = true;
        if (screenSeen && !up) {
            Game::WorldController* world = SceneWorld();
            run.shown = world && world->WorldRow() != nullptr;
            break;
        }
        // Waiting: before the load starts (the 1 s), or once the new scene has had its start (its first
        // frame and the two its initializer waits) and only fakeTime is left.
        if (up && level->loading && level->loading->isDone) ++framesSinceDone;
        const bool waiting = up && (!level->loading || framesSinceDone > 3);
        const auto t0 = Clock::now();
        runner.RunFrames(1);
        const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
        if (waiting) {
            run.waitWallSeconds += dt;
            ++run.waitFrames;
        } else {
            run.workSeconds += dt;
            ++run.workFrames;
        }
    }
    return run;
}

void Report(benchmark::State& state, const Run& total, int boots) {
    const double n = boots > 0 ? boots : 1;
    state.counters["world_shown"] = total.shownBoots / n;
    state.counters["work_frames"] = total.workFrames / n;
    state.counters["wait_frames"] = total.waitFrames / n;
    state.counters["fixed_waits_s"] = total.waitFrames / n / 30.0;
    state.counters["wait_frames_cpu_ms"] = total.waitWallSeconds / n * 1e3;
}

void TearDown(const fs::path& dir) {
    Engine::Loop::ResetAll();
    Engine::Preferences::Close();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void Setup(const fs::path& dir) {
    Engine::Debug::SetStderrLevel(Engine::LogLevel::Error);
    Engine::Application::SetContentPath(Content());
    Engine::Resources::Reload();
    Engine::Settings::Reload();
    NewProcess(dir);
    Engine::ComponentRegistry::Clear();
    Game::RegisterGameComponents();
    Game::RegisterCameraComponents();
}

// The first boot of the process: every catalogue and translation table is read from the content folder.
void BM_FirstBootOfTheProcess(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("carts-bench-boot-" + std::to_string(::getpid()));
    Setup(dir);
    Run total;
    int boots = 0;
    for (auto _ : state) {
        const Run run = Boot();
        state.SetIterationTime(run.workSeconds);
        total.Add(run);
        ++boots;
    }
    Report(state, total, boots);
    TearDown(dir);
}
BENCHMARK(BM_FirstBootOfTheProcess)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Later boots on a new profile, with the catalogues already in memory: profile, scenes and world start.
void BM_BootWithCataloguesInMemory(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("carts-bench-boot-" + std::to_string(::getpid()));
    Setup(dir);
    Run total;
    int boots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NewProcess(dir);
        state.ResumeTiming();
        const Run run = Boot();
        state.SetIterationTime(run.workSeconds);
        total.Add(run);
        ++boots;
    }
    Report(state, total, boots);
    TearDown(dir);
}
BENCHMARK(BM_BootWithCataloguesInMemory)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
