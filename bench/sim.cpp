// A progression run of the simulator on the shipped tables: four weeks of game time over all three worlds,
// once played without a break and once in sessions of half an hour every two and a half hours.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/sim/Simulator.h"

namespace {

void BM_FourWeeks(benchmark::State& state, const char* pattern) {
    Engine::Application::SetContentPath(CARTS_CONTENT_DIR_DEFAULT);
    Engine::Resources::Reload();
    Engine::Debug::SetStderrLevel(Engine::LogLevel::Error);
    std::string error;
    if (!Game::Sim::LoadCatalogues(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Game::Sim::Options options;
    options.GameSeconds = 28 * 86400.0;
    options.Session = *Game::Sim::SessionPattern::Parse(pattern, error);
    int purchases = 0, world = 0;
    for (auto _ : state) {
        const Game::Sim::Result r = Game::Sim::Run(options);
        purchases = r.Purchases;
        world = r.Samples.empty() ? 0 : r.Samples.back().World + 1;
        benchmark::DoNotOptimize(r.FinalCoins);
    }
    state.counters["purchases"] = purchases;
    state.counters["last_world"] = world;
}
BENCHMARK_CAPTURE(BM_FourWeeks, continuous, "continuous")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FourWeeks, sessions_30m_2h, "30m/2h")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
