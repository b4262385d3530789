// Frames of many vehicles driving chained moves, of the moves themselves, and of many customer bodies
// walking errands on a store floor, without rendering.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/customers/WalkingObject.h"
#include "game/vehicles/Car.h"

using Engine::Vector3;

namespace {

// Simulated time per frame, the same however long the frame takes to compute, so every run steps
// through the same motion.
constexpr double Frame = 1.0 / 60.0;

// Way points of a loop round a block: straight legs and quarter turns.
const std::vector<Vector3> Corners = {{0, 0, 20}, {20, 0, 20}, {20, 0, 0}, {0, 0, 0}};
// Yaw in degrees, with 0 along +z. Drive reads this one place ahead of the corner: on reaching
// corner 0 at (0, 0, 20) the car turns to 90, towards corner 1 at (20, 0, 20).
const std::vector<float> Headings = {0, 90, 180, 270};

// Each move's completion callback starts the next one, so a car never runs out of work. The index
// keeps growing and is wrapped on use. The callback holds a plain pointer, so the car must live as
// long as its moves.
void Drive(Game::Car* car, size_t next) {
    const size_t i = next % Corners.size();
    car->MoveTo(
        Corners[i], {0, Headings[(i + 1) % Headings.size()], 0}, [car, next] { Drive(car, next + 1); },
        car->rotateRadius);
}

void BM_CarsDriving(benchmark::State& state) {
    Engine::Loop::ResetAll();
    for (int i = 0; i < state.range(0); ++i) {
        auto* car = Engine::GameObject::Create("Car")->AddComponent<Game::Car>();
        // Speeds from 4 to 8 and different first corners keep the cars from finishing their legs
        // in the same frame.
        car->speed = 4.f + static_cast<float>(i % 5);
        car->transform().SetPosition({0, 0, static_cast<float>(i % 20)});
        Drive(car, static_cast<size_t>(i));
    }
    for (auto _ : state) Engine::Loop::Frame(Frame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Loop::ResetAll();
}
BENCHMARK(BM_CarsDriving)->Arg(20)->Arg(100);

// No frame runs between the calls, so the car never advances and only the setting up of a move is
// timed.
void BM_MoveToBuild(benchmark::State& state) {
    Engine::Loop::ResetAll();
    auto* car = Engine::GameObject::Create("Car")->AddComponent<Game::Car>();
    size_t i = 0;
    for (auto _ : state) {
        // The offset turns corner 3, the origin, into (3, 0, 1), so the target is never the origin
        // itself.
        car->MoveTo(Corners[i % Corners.size()] + Vector3(3, 0, 1), {0, Headings[i % Headings.size()], 0});
        ++i;
    }
    Engine::Loop::ResetAll();
}
BENCHMARK(BM_MoveToBuild);

void BM_BodiesWalking(benchmark::State& state) {
    Engine::Loop::ResetAll();
    Engine::NavMesh::Clear();
    auto* floor = Engine::GameObject::Create("Floor");
    auto* surface = floor->AddComponent<Engine::NavMeshSurface>();
    surface->shape = Engine::NavMeshShape::Box;
    surface->size = {30, 0.2f, 30};
    // Half the thickness below zero, which puts the floor's top at y = 0, where the bodies are
    // placed.
    surface->center = {0, -0.1f, 0};
    if (!Engine::NavMesh::Build()) {
        state.SkipWithError("no navigation mesh");
        return;
    }
    auto controller = Engine::AnimatorController::FromJson(
        nlohmann::json::parse(R"({"layers": [{"name": "Base", "defaultState": "Idle",
                                  "states": [{"name": "Idle", "length": 1}, {"name": "Move", "length": 1}]}]})"),
        "bench");
    // Every body walks between two corners of the floor and back, for ever.
    std::function<void(Game::WalkingObject*)> errand = [&errand](Game::WalkingObject* w) {
        const Vector3 p = w->transform().position();
        // The target is the current point mirrored through the floor's centre, and errand is its
        // own completion callback: a body at (-12, 0, -12) goes to (12, 0, 12) and then back.
        w->SetMoveActivity(Vector3(-p.x, 0, -p.z), errand, 0.5f);
    };
    for (int i = 0; i < state.range(0); ++i) {
        auto* go = Engine::GameObject::Create("Customer " + std::to_string(i));
        go->AddComponent<Engine::NavMeshAgent>()->radius = 0.25f;
        go->AddComponent<Engine::Animator>()->SetController(controller);
        auto* body = go->AddComponent<Game::WalkingObject>();
        // A 10 by 10 grid, 2.5 apart, from -12 to 10.5: body 37 stands at x = 5.5, z = -4.5. Start
        // points and their mirrored targets both lie within the floor's 15 units either side.
        const float x = -12.f + static_cast<float>(i % 10) * 2.5f;
        const float z = -12.f + static_cast<float>(i / 10 % 10) * 2.5f;
        body->Init({x, 0, z}, {0, 0, 0}, [&errand](Game::WalkingObject* w) { errand(w); });
        errand(body);
    }
    for (auto _ : state) Engine::Loop::Frame(Frame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The bodies' callbacks refer to the local errand, so the scene is cleared before it goes out
    // of scope.
    Engine::Loop::ResetAll();
    Engine::NavMesh::Clear();
}
BENCHMARK(BM_BodiesWalking)->Arg(100);

}  // namespace
BENCHMARK_MAIN();
