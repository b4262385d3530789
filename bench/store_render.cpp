// Frames per second of the full first store drawn at 1280x720, or at CARTS_BENCH_SIZE=WxH (every building
// owned at its last levels, the parking full, the customers and cars the flow brings), with and without the
// HUD, the HUD alone, and the process's resident memory; on whatever GL the machine has: without a GPU that
// is Mesa's llvmpipe, whose thread count follows LP_NUM_THREADS. tools/bench-two-cores runs it on two cores.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gl/Renderer.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/resources/SceneLoader.h"
#include "game/buildings/BuildingsController.h"
#include "game/customers/CustomersController.h"
#include "game/startup/Autoplay.h"
#include "game/startup/Startup.h"
#include "ui/camera/CameraComponents.h"
#include "game/world/WorldController.h"
#include "ui/hud/HudComponents.h"
#include "ui/hud/UIController.h"

namespace {

Game::CustomersController* customers = nullptr;

// CPU seconds of every thread of the process so far (the driver's raster threads too).
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The process's resident size now and at its peak, in MB (Linux /proc; 0 elsewhere).
void ReportMemory(benchmark::State& state) {
    double rss = 0, peak = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            double kb = 0;
            if (std::sscanf(line, "VmRSS: %lf", &kb) == 1) rss = kb / 1024.0;
            if (std::sscanf(line, "VmHWM: %lf", &kb) == 1) peak = kb / 1024.0;
        }
        std::fclose(f);
    }
    state.counters["rss_mb"] = rss;
    state.counters["peak_rss_mb"] = peak;
}

// Runs the measured frames, adding up where the main thread's wall time went and how often the kept
// picture of the still store was drawn again; `beforeFrame` runs ahead of each.
void RunMeasuredFrames(benchmark::State& state, const std::function<void()>& beforeFrame = {}) {
    Engine::Desktop::FrameTimes sum;
    double redraws = 0, decals = 0;
    for (auto _ : state) {
        if (beforeFrame) beforeFrame();
        Engine::Desktop::RunFrames(1);
        const auto& s = Engine::Desktop::renderer()->stats();
        redraws += s.pictureRedrawn ? 1 : 0;
        decals += s.shadowDecals;
        const auto& t = Engine::Desktop::lastFrameTimes();
        sum.update += t.update;
        sum.draw += t.draw;
        sum.wait += t.wait;
        sum.swap += t.swap;
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["update_ms"] = sum.update / n;
    state.counters["draw_ms"] = sum.draw / n;
    state.counters["wait_ms"] = sum.wait / n;
    state.counters["swap_ms"] = sum.swap / n;
    state.counters["picture_redraws"] = redraws / n;  // share of frames
    state.counters["shadow_decals"] = decals / n;
}

std::filesystem::path scratchDir;  // the run's profile and log, removed when the run ends

bool OpenStore() {
    static int state = 0;  // 0 not tried, 1 open, -1 failed
    if (state) return state > 0;
    state = -1;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const auto dir =
        std::filesystem::temp_directory_path() / ("carts-bench-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    scratchDir = dir;
    Engine::Application::SetPersistentDataPath(dir.string());
    Engine::Application::SetContentPath(CARTS_CONTENT_DIR_DEFAULT);
    Engine::Debug::SetLogFile((dir / "bench.log").string());
    Engine::Random::Seed(3);
    Engine::Desktop::Options o;
    o.width = 1280;
    o.height = 720;
    if (const char* sz = std::getenv("CARTS_BENCH_SIZE")) std::sscanf(sz, "%dx%d", &o.width, &o.height);
    o.highDpi = false;
    o.vsync = false;
    o.targetFrameRate = -1;
    if (!Engine::Desktop::Open(o)) return false;
    Engine::Time::SetTargetFrameRate(30);
    Game::RegisterGameComponents();
    Game::RegisterCameraComponents();
    if (!Engine::SceneLoader::LoadScene("world_1")) return false;
    Engine::GameObject* root = Engine::SceneManager::ActiveScene().Find("World");
    auto* buildings = root ? root->GetComponent<Game::BuildingsController>() : nullptr;
    customers = root ? root->GetComponent<Game::CustomersController>() : nullptr;
    if (!buildings || !customers) return false;
    Engine::Desktop::SetDrawing(false);
    Engine::Desktop::RunFrames(30);
    if (!buildings->Parking()) return false;
    Data::User::Current->UserInfo->Wallet->Set(Data::MoneyType::Coins, 1e300);
    Game::BuyEverything(*buildings);
    // Two minutes of flow fill the parking and the store.
    Engine::Desktop::RunFrames(std::getenv("CARTS_BENCH_NOFLOW") ? 1 : 30 * 120);
    if (std::getenv("CARTS_BENCH_NOSHADOWS"))
        if (Engine::GameObject* sun = Engine::SceneManager::ActiveScene().Find("Sun"))
            if (auto* light = sun->GetComponent<Engine::Light>())
                light->shadows = Engine::Light::Shadows::None;
    // The still store drawn whole every frame, as before it was kept as a picture: to compare.
    if (std::getenv("CARTS_BENCH_NOPICTURE")) Engine::Desktop::renderer()->keepStillPicture = false;
    Engine::Desktop::SetDrawing(true);
    // Shaders compiled, meshes uploaded, and the still shadow casters known (the workers' idle moves make
    // them movers within a few seconds).
    Engine::Desktop::RunFrames(240);
    state = 1;
    return true;
}

void BM_FullStoreRenderedFrame(benchmark::State& state) {
    if (!OpenStore()) {
        state.SkipWithError("no GL context, or the store could not be set up");
        return;
    }
    const double cpuBefore = ProcessCpuSeconds();
    RunMeasuredFrames(state);
    // All threads' CPU a frame: on a software renderer what two cores must share.
    state.counters["cpu_all_ms"] =
        (ProcessCpuSeconds() - cpuBefore) * 1e3 / double(std::max<std::int64_t>(state.iterations(), 1));
    const char* lp = std::getenv("LP_NUM_THREADS");
    const unsigned cores = std::thread::hardware_concurrency();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    const auto& s = Engine::Desktop::renderer()->stats();
    state.counters["instances"] = s.instances;
    state.counters["draws"] = s.drawCalls;
    state.counters["shadowCasters"] = s.shadowCasters;
    state.counters["triangles"] = s.triangles;
    state.counters["shadowTriangles"] = s.shadowTriangles;
    state.counters["customers"] = double(customers->Customers().size());
    ReportMemory(state);
    state.SetLabel(std::to_string(Engine::Desktop::drawableWidth()) + "x" +
                   std::to_string(Engine::Desktop::drawableHeight()) + ", " + std::to_string(cores) +
                   " cores, LP_NUM_THREADS=" + (lp ? lp : "all"));
}
BENCHMARK(BM_FullStoreRenderedFrame)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// The still-camera case while the player drags: the camera slides a little every frame, so the kept
// picture of the still store is drawn again each frame (the worst case).
void BM_FullStorePanning(benchmark::State& state) {
    if (!OpenStore()) {
        state.SkipWithError("no GL context, or the store could not be set up");
        return;
    }
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) {
        state.SkipWithError("no camera");
        return;
    }
    Engine::Transform& t = camera->transform();
    const Engine::Vector3 start = t.position(), right = t.right();
    int frame = 0;
    const double cpuBefore = ProcessCpuSeconds();
    RunMeasuredFrames(state, [&] { t.SetPosition(start + right * (0.5f * std::sin(0.05f * float(++frame)))); });
    t.SetPosition(start);
    Engine::Desktop::RunFrames(1);
    state.counters["cpu_all_ms"] =
        (ProcessCpuSeconds() - cpuBefore) * 1e3 / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = Engine::Desktop::renderer()->stats().triangles;
    ReportMemory(state);
    state.SetLabel(std::to_string(Engine::Desktop::drawableWidth()) + "x" +
                   std::to_string(Engine::Desktop::drawableHeight()) + ", the camera panning");
}
BENCHMARK(BM_FullStorePanning)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

void ShowHud() {
    static bool hud = false;
    if (hud) return;
    hud = true;
    Game::UI::RegisterUiComponents();
    Engine::GameObject* root = Engine::SceneManager::ActiveScene().Find("World");
    auto* world = root ? root->GetComponent<Game::WorldController>() : nullptr;
    if (Game::UI::UIController* ui = Game::UI::UIController::Instance()) ui->Show(world);
    Engine::Desktop::RunFrames(5);
}

// The same with the HUD drawn over it (counters, income line, buttons), as the player sees it.
void BM_FullStoreWithHud(benchmark::State& state) {
    if (!OpenStore()) {
        state.SkipWithError("no GL context, or the store could not be set up");
        return;
    }
    ShowHud();
    RunMeasuredFrames(state);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = Engine::Desktop::renderer()->stats().drawCalls;
    ReportMemory(state);
    state.SetLabel(std::to_string(Engine::Desktop::drawableWidth()) + "x" +
                   std::to_string(Engine::Desktop::drawableHeight()) + " with the HUD");
}
BENCHMARK(BM_FullStoreWithHud)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// The HUD with the 3D view switched off (the window only cleared, the store still running): what drawing
// the HUD itself costs, which the two cases above cannot tell apart from their noise.
void BM_HudAlone(benchmark::State& state) {
    if (!OpenStore()) {
        state.SkipWithError("no GL context, or the store could not be set up");
        return;
    }
    ShowHud();
    const std::vector<Engine::Camera*> cameras = Engine::Camera::allCameras();
    for (Engine::Camera* c : cameras) c->SetEnabled(false);
    Engine::Desktop::RunFrames(5);
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) Engine::Desktop::RunFrames(1);
    state.counters["cpu_all_ms"] =
        (ProcessCpuSeconds() - cpuBefore) * 1e3 / double(std::max<std::int64_t>(state.iterations(), 1));
    const auto& s = Engine::Desktop::renderer()->stats();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = s.drawCalls;
    state.counters["uiItems"] = s.uiItems;
    state.counters["glyphs"] = s.glyphs;
    for (Engine::Camera* c : cameras) c->SetEnabled(true);
    state.SetLabel(std::to_string(Engine::Desktop::drawableWidth()) + "x" +
                   std::to_string(Engine::Desktop::drawableHeight()) + ", the HUD alone");
}
BENCHMARK(BM_HudAlone)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    if (!scratchDir.empty()) std::filesystem::remove_all(scratchDir, ec);
    return 0;
}
