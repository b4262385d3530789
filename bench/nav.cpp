// Navigation: building the mesh of a store-sized floor, and crowd steps of walking agents.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"

namespace {

using Engine::Vector3;

// 40 by 30 metres, rows of shelves, a line of cash desks and an outer wall with a door.
void Store() {
    // The surface is centred half its thickness below zero, so its top is at y = 0, the height the
    // blocks stand on.
    auto* floor = Engine::GameObject::Create("Floor");
    auto* s = floor->AddComponent<Engine::NavMeshSurface>();
    s->shape = Engine::NavMeshShape::Box;
    s->size = {40, 0.2f, 30};
    s->center = {0, -0.1f, 0};
    auto block = [](Vector3 at, Vector3 size) {
        auto* go = Engine::GameObject::Create("Block");
        go->transform().SetPosition(at);
        auto* o = go->AddComponent<Engine::NavMeshObstacle>();
        o->size = size;
        // Lifts the box by half its height so that it rests on the floor: a shelf 1.6 high is
        // centred at 0.8 and spans 0 to 1.6.
        o->center = {0, size.y / 2, 0};
    };
    // Shelves 6 wide stand at x = -12, -3 and 6, leaving gaps of 3 between them; the rows are 5
    // apart and 1 deep, leaving aisles of 4.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) block({-12.f + 9.f * col, 0, -8.f + 5.f * row}, {6, 1.6f, 1});
    // Desks from x = -14 to 6, with gaps of 2.5 to walk through.
    for (int i = 0; i < 6; ++i) block({-14.f + 4.f * i, 0, 11}, {1.5f, 1, 2});
}

// Draws points until n of them lie within 1 unit of the mesh, and keeps the position found on the
// mesh rather than the one drawn. The mesh must be built first, since the loop ends only on hits.
// The ranges stay 1 unit inside the floor's edge.
std::vector<Vector3> RandomPoints(std::mt19937& rng, int n) {
    std::uniform_real_distribution<float> x(-19, 19), z(-14, 14);
    std::vector<Vector3> out;
    while (static_cast<int>(out.size()) < n) {
        Engine::NavMeshHit hit;
        if (Engine::NavMesh::SamplePosition({x(rng), 0, z(rng)}, hit, 1.f)) out.push_back(hit.position);
    }
    return out;
}

// The scene stays the same throughout, so each iteration builds the mesh from the same floor and
// blocks.
void BM_NavMeshBuild(benchmark::State& state) {
    Engine::Debug::SetStderrEnabled(false);
    Engine::Loop::ResetAll();
    Store();
    int polys = 0;
    for (auto _ : state) {
        Engine::NavMesh::Build();
        polys = Engine::NavMesh::PolygonCount();
    }
    state.counters["polygons"] = polys;
    Engine::NavMesh::Clear();
    Engine::Loop::ResetAll();
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

// One 1/30 s crowd step; agents that arrive walk on to a new random point, as customers go from
// department to department.
void BM_CrowdStep(benchmark::State& state) {
    Engine::Debug::SetStderrEnabled(false);
    Engine::Loop::ResetAll();
    Store();
    Engine::NavMesh::Build();
    // A fixed seed gives the same starting points and targets on every run, so timings can be
    // compared.
    std::mt19937 rng(7);
    const int n = static_cast<int>(state.range(0));
    std::vector<Engine::NavMeshAgent*> agents;
    for (const Vector3& p : RandomPoints(rng, n)) {
        auto* go = Engine::GameObject::Create("Customer");
        go->transform().SetPosition(p);
        auto* a = go->AddComponent<Engine::NavMeshAgent>();
        a->speed = 0.8f;
        a->radius = 0.3f;
        a->height = 1.8f;
        agents.push_back(a);
    }
    // Targets are drawn in advance, so walking on costs a lookup and no sampling. All agents share
    // the one index, which wraps after 4096.
    auto targets = RandomPoints(rng, 4096);
    size_t next = 0;
    auto walkOn = [&] {
        for (auto* a : agents)
            if (!a->hasPath()) a->SetDestination(targets[next++ % targets.size()]);
    };
    walkOn();
    // Into a steady state first: paths planned, agents spread out.
    for (int i = 0; i < 60; ++i) Engine::NavCrowd::Step(1.f / 30.f);
    int arrivals = 0;
    for (auto _ : state) {
        Engine::NavCrowd::Step(1.f / 30.f);
        state.PauseTiming();
        // Arrivals have to be counted before walkOn, which gives the agents without a path a new
        // destination. Both happen while timing is paused, so only the crowd step is measured.
        for (auto* a : agents)
            if (!a->hasPath()) ++arrivals;
        walkOn();
        state.ResumeTiming();
    }
    // Read before the mesh and scene are cleared, while the agents still exist.
    state.counters["agents"] = Engine::NavCrowd::ActiveAgentCount();
    state.counters["arrivals"] = arrivals;
    Engine::NavMesh::Clear();
    Engine::Loop::ResetAll();
}
BENCHMARK(BM_CrowdStep)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
