// Frame loop cost with many objects: traversal, Start/Update/LateUpdate dispatch, routines, deferred destroys.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Routine.h"

namespace {
// Writes its rotation in every Update, so each item has a changed transform in each frame.
class Spinner : public Engine::Component {
    ENGINE_COMPONENT(Spinner)
public:
    float angle = 0;
    void Update() override {
        angle += 1.0f;
        transform().SetLocalEulerAngles({0, angle, 0});
    }
};

// Its routine never returns; it sleeps and resumes until the object is destroyed. At 1/60 s a
// frame, a wait of 0.1 s spans about six frames, so most frames only check the timer.
class Blinker : public Engine::Component {
    ENGINE_COMPONENT(Blinker)
public:
    int ticks = 0;
    void Start() override { StartRoutine(Run()); }
    Engine::Routine Run() {
        for (;;) {
            co_await Engine::WaitForSeconds{0.1};
            ++ticks;
        }
    }
};

void BM_FrameLoop(benchmark::State& state) {
    Engine::Loop::ResetAll();
    const int objects = static_cast<int>(state.range(0));
    // Groups of ten under a parent, as a store's shelves and customers are.
    Engine::GameObject* group = nullptr;
    // Item 0 creates the first group, so group is set before its first use. For 1000 items this
    // makes 100 groups and 50 Blinkers.
    for (int i = 0; i < objects; ++i) {
        if (i % 10 == 0) group = Engine::GameObject::Create("group");
        auto* go = Engine::GameObject::Create("item", group);
        go->AddComponent<Spinner>();
        if (i % 20 == 0) go->AddComponent<Blinker>();
    }
    // An untimed frame takes the first-frame work, such as Start, out of the measurement.
    Engine::Loop::Frame(1.0 / 60);
    for (auto _ : state) Engine::Loop::Frame(1.0 / 60);
    // Counts the items only, not their group parents.
    state.counters["objects"] = objects;
    state.SetLabel("time per frame");
    Engine::Loop::ResetAll();
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
