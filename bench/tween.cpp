// Cost of one tween update step: many value tweens, many sequences, and creating and killing tweens
// the way pop-ups and cars do.
#include "engine/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Engine;

namespace {

// Tweens are reached only through static calls, so any left by one benchmark would still be
// stepped, and paid for, in the next.
void Clear() {
    Tween::KillAll();
    Tween::ManualUpdate(0, 0);
}

void BM_ValueTweens(benchmark::State& state) {
    Clear();
    std::vector<float> values(static_cast<size_t>(state.range(0)));
    // Each setter holds a reference into the vector, so it must not be resized while the tweens
    // live, and the closing call to Clear has to come before it goes out of scope. Looping without
    // end keeps the number of live tweens the same in each timed step.
    for (auto& v : values)
        Tween::Value(0.0f, 1.0f, 2.0f, [&v](float x) { v = x; })
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::InOutSine);
    for (auto _ : state) {
        Tween::ManualUpdate(1.0 / 60, 1.0 / 60);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Clear();
}
BENCHMARK(BM_ValueTweens)->Arg(1000)->Arg(10000);

void BM_Sequences(benchmark::State& state) {
    Clear();
    std::vector<float> values(static_cast<size_t>(state.range(0)) * 3);
    int calls = 0;
    for (size_t i = 0; i < values.size(); i += 3) {
        // One pass lasts a second: the first two tweens start together and the longer ends at 0.3,
        // the pause runs to 0.8, the callback fires there and the last tween fills 0.8 to 1.0.
        Sequence::Create()
            .Append(Tween::Value(0.0f, 1.0f, 0.3f, [&values, i](float x) { values[i] = x; }))
            .Join(Tween::Value(0.0f, 1.0f, 0.2f, [&values, i](float x) { values[i + 1] = x; }))
            .AppendInterval(0.5f)
            .AppendCallback([&calls] { ++calls; })
            .Append(Tween::Value(1.0f, 0.0f, 0.2f, [&values, i](float x) { values[i + 2] = x; }))
            .SetLoops(-1);
    }
    for (auto _ : state) {
        Tween::ManualUpdate(1.0 / 60, 1.0 / 60);
        benchmark::DoNotOptimize(values.data());
    }
    // An item is one sequence, not one of its three tweens.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Clear();
}
BENCHMARK(BM_Sequences)->Arg(1000);

void BM_CreateAndKill(benchmark::State& state) {
    Clear();
    float v = 0;
    for (auto _ : state) {
        // All hundred are killed again before the update, so the population does not grow from one
        // iteration to the next.
        for (int i = 0; i < 100; ++i) Tween::Value(0.0f, 1.0f, 1.0f, [&v](float x) { v = x; }).SetId("popup");
        Tween::KillById("popup");
        Tween::ManualUpdate(1.0 / 60, 1.0 / 60);
    }
    benchmark::DoNotOptimize(v);
    state.SetItemsProcessed(state.iterations() * 100);
    Clear();
}
BENCHMARK(BM_CreateAndKill);

}  // namespace

BENCHMARK_MAIN();
