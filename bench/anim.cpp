// Cost of the animators of a full store: 500 figures (workers bobbing, customers idling, departments
// following their worker count) stepped once per frame, directly and through the frame loop.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"

using namespace Engine;

namespace {

GameObject* Worker(int i) {
    GameObject* w = GameObject::Create("Worker " + std::to_string(i));
    GameObject::Create("Body", w)->transform().SetLocalScale({0.5f, 1.1f, 0.42f});
    GameObject::Create("Apron", w);
    GameObject::Create("Head", w)->transform().SetLocalPosition({0, 1.32f, 0});
    GameObject::Create("Cap", w)->transform().SetLocalPosition({0, 1.55f, 0});
    return w;
}

GameObject* Department(int i) {
    GameObject* d = GameObject::Create("department " + std::to_string(i));
    GameObject* q = GameObject::Create("Queue", d);
    for (int k = 0; k < 4; ++k) GameObject::Create("ServicePoint_" + std::to_string(k), q);
    GameObject::Create("Waypoints", q);
    return d;
}

// 500 animators: every tenth a department, the rest workers, half of them working.
std::vector<Animator*> Store() {
    Loop::ResetAll();
    Debug::SetStderrEnabled(false);
    std::vector<Animator*> all;
    for (int i = 0; i < 500; ++i) {
        const bool dep = i % 10 == 0;
        GameObject* go = dep ? Department(i) : Worker(i);
        auto* a = go->AddComponent<Animator>();
        a->LoadController(dep ? "Animators/Department" : "Animators/Worker");
        if (!dep && i % 2 == 0) a->Play("Work", 0, static_cast<float>(i % 7) / 7.f);
        all.push_back(a);
    }
    return all;
}

void BM_Advance500(benchmark::State& state) {
    auto all = Store();
    for (auto _ : state)
        for (Animator* a : all) a->Advance(1.f / 30.f);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
    Loop::ResetAll();
}
BENCHMARK(BM_Advance500);

// The same through the frame loop, with the workers switching between Idle and Work and the
// departments changing their worker count now and then, as the simulation does.
void BM_Frame500(benchmark::State& state) {
    auto all = Store();
    std::uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        const size_t k = frame % all.size();
        if (k % 10 == 0)
            all[k]->SetInteger("Workers", static_cast<int>(frame % 5));
        else
            all[k]->Play(frame % 2 ? "Work" : "Idle");
        Loop::Frame(1.0 / 30.0);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
    Loop::ResetAll();
}
BENCHMARK(BM_Frame500);

}  // namespace

BENCHMARK_MAIN();
