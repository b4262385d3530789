// Frames per second of the showroom (2,000 instanced shoppers, shadows, sprites, 3D texts, the HUD) at
// 1280x720 on whatever GL the machine has; on a machine without a GPU that is Mesa's llvmpipe, whose
// thread count follows LP_NUM_THREADS (default: every core).
#include "engine/showroom/Showroom.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Loop.h"
#include "engine/gl/Renderer.h"
#include "engine/platform/Desktop.h"

namespace {

// Opens an offscreen window with the showroom scene once per process and times single frames of
// it. The benchmark library may call a case several times while it settles on an iteration count,
// so the outcome is kept in a static: later calls reuse the open window, or fail at once without
// another try. Setup and a few warm-up frames stay outside the timed loop. The window is left open
// for the summary line in main and closed after it.
bool OpenShowroom() {
    static int state = 0;  // 0 not tried, 1 open, -1 failed
    if (state) return state > 0;
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto dir = std::filesystem::temp_directory_path() / "carts-bench-showroom";
    std::filesystem::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    Engine::Application::SetContentPath(CARTS_CONTENT_DIR_DEFAULT);
    Engine::Desktop::Options o;
    o.width = 1280;
    o.height = 720;
    o.highDpi = false;
    // With vsync on, the display's refresh rate would cap the measured one.
    o.vsync = false;
    o.targetFrameRate = -1;
    if (!Engine::Desktop::Open(o)) {
        state = -1;
        return false;
    }
    if (!Engine::Showroom::Build(2000).complete()) {
        state = -1;
        return false;
    }
    Engine::Desktop::RunFrames(5);  // shaders compiled, meshes and atlases uploaded
    state = 1;
    return true;
}

void BM_ShowroomFrame(benchmark::State& state) {
    if (!OpenShowroom()) {
        state.SkipWithError("no GL context can be created, or scenes/showroom did not load");
        return;
    }
    for (auto _ : state) Engine::Desktop::RunFrames(1);
    const char* lp = std::getenv("LP_NUM_THREADS");
    unsigned cores = std::thread::hardware_concurrency();
    // kIsRate divides the count by the elapsed time: 90 frames in 3 seconds are reported as 30.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cores"] = cores;
    const auto& s = Engine::Desktop::renderer()->stats();
    state.counters["instances"] = s.instances;
    state.counters["draws"] = s.drawCalls;
    state.counters["shadowCasters"] = s.shadowCasters;
    state.SetLabel(std::to_string(Engine::Desktop::drawableWidth()) + "x" +
                   std::to_string(Engine::Desktop::drawableHeight()) + ", " + std::to_string(cores) +
                   " cores, LP_NUM_THREADS=" + (lp ? lp : "all") + ", " + Engine::Desktop::glInfo());
}
// Wall time is used because a software renderer works on threads of its own, which the main
// thread's CPU time would leave out.
BENCHMARK(BM_ShowroomFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

// Written out instead of BENCHMARK_MAIN because the summary and the closing of the window must
// follow the last benchmark.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("showroom: 2000 instanced objects at %dx%d, %u cores, LP_NUM_THREADS=%s (see fps above)\n",
                Engine::Desktop::drawableWidth(), Engine::Desktop::drawableHeight(),
                std::thread::hardware_concurrency(),
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "all");
    Engine::Desktop::Close();
    benchmark::Shutdown();
    return 0;
}
