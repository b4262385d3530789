// ToPostfixNotation per call, across the tiers the HUD shows.
#include <benchmark/benchmark.h>

#include <vector>

#include "data/format/Extensions.h"
#include "data/format/NumberFormat.h"

namespace {

// Cycles through zero, small, large and negative amounts so that no single branch dominates; the
// argument turns trailing zeros off (0) or on (1).
void BM_ToPostfixNotation(benchmark::State& state) {
    const std::vector<double> amounts = {0,     5,        12.34, 1234, 99999, 999499,
                                         1.5e6, 12345678, 2e12,  1e84, -1.5e6};
    const bool trailingZeros = state.range(0) != 0;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Default::Extensions::ToPostfixNotation(amounts[i], trailingZeros));
        // Wrapping by comparison keeps a division out of the timed loop.
        if (++i == amounts.size()) i = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ToPostfixNotation)->Arg(0)->Arg(1);

// One fixed amount, for a figure free of the mix of cases above.
void BM_ToPostfixNotationLarge(benchmark::State& state) {
    double amount = 123456789.0;
    for (auto _ : state) benchmark::DoNotOptimize(Default::Extensions::ToPostfixNotation(amount, true));
}
BENCHMARK(BM_ToPostfixNotationLarge);

// Parses a format with two N1 numbers and two strings on each call.
void BM_CompositeFormat(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Default::Format("{0:N1} {1} -> {2:N1} {3}", 2.5, "h", 12345.67, "h"));
}
BENCHMARK(BM_CompositeFormat);

}  // namespace

BENCHMARK_MAIN();
