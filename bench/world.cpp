// The income flow model of a full store: 8 departments, 6 cash desks and the parking.
#include "data/catalog/World.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/persistence/ProgressSections.h"
#include "core/persistence/WorldRow.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "game/world/WorldContracts.h"
#include "game/world/WorldController.h"
#include "game/world/WorldObjectInfo.h"

namespace {

// A building whose flow follows from four plain fields. They are filled in after the component is
// added, so they must be set before the controller's Init sorts buildings by kind.
class BenchBuilding : public Engine::Component, public Game::IFlowBuilding {
    ENGINE_COMPONENT(BenchBuilding)
public:
    int kind = 0;  // 0 department, 1 cash desk, 2 parking
    float interval = 1;
    int workers = 1;
    double income = 0;
    // Workers scale the capacity but not the income: interval 6 with 4 workers gives 40, while an
    // income of 40 still gives an IPS of 40 / 6, about 6.7.
    float CarringCapacity() const override { return 60.f / interval * static_cast<float>(workers); }
    Data::Price Income() const override { return {Data::MoneyType::Coins, income}; }
    Data::Price IPS() const override { return Income() / interval; }
};

class BenchBuildings : public Engine::Component, public Game::IBuildingsController {
    ENGINE_COMPONENT(BenchBuildings)
public:
    std::vector<Game::IFlowBuilding*> departments, cashes;
    Game::IFlowBuilding* parking = nullptr;
    // Finds the buildings below the info object, inactive ones included, so they must already hang
    // there. Each call appends to the lists, so it is meant to run once per world.
    void Init(Game::WorldController& world) override {
        for (auto* b : world.WorldObjectInfo()->gameObject()->GetComponentsInChildren<BenchBuilding>(true)) {
            if (b->kind == 0) departments.push_back(b);
            if (b->kind == 1) cashes.push_back(b);
            if (b->kind == 2) parking = b;
        }
    }
    std::vector<Game::IFlowBuilding*> FlowDepartments() const override { return departments; }
    std::vector<Game::IFlowBuilding*> FlowCashes() const override { return cashes; }
    Game::IFlowBuilding* FlowParking() const override { return parking; }
    // Keeps the computed loading from being optimised away without storing it.
    void SetLoading(Game::IFlowBuilding&, float loading) override { benchmark::DoNotOptimize(loading); }
};

// A constant customer time and empty recalculation leave the buildings as the only varied input to
// the flow.
class BenchCustomers : public Engine::Component, public Game::ICustomersController {
    ENGINE_COMPONENT(BenchCustomers)
public:
    void Init(Game::IBuildingsController*, Game::WorldObjectInfo*,
              std::shared_ptr<Data::Customers>) override {}
    void ReCalcChances(Game::IBuildingsController*) override {}
    float AvgCustomerTime() const override { return 75; }
};

void BM_RefreshIncome(benchmark::State& state) {
    // A folder of its own under the temporary directory keeps the run away from real saved data.
    // It is removed at the end.
    const auto dir = std::filesystem::temp_directory_path() / "carts-bench-world";
    std::filesystem::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    // Keeps lesser log messages out of the benchmark's output and its timing.
    Engine::Debug::SetStderrLevel(Engine::LogLevel::Error);
    Engine::Loop::ResetAll();
    auto worlds = std::make_shared<Data::Worlds>();
    // The row passed to Show below uses this same name.
    worlds->worlds.push_back(std::make_shared<Data::World>("Town"));
    Data::Worlds::SetInstance(worlds);

    auto* root = Engine::GameObject::Create("World");
    auto* world = root->AddComponent<Game::WorldController>();
    Engine::GameObject::Create("Buildings", root)->AddComponent<BenchBuildings>();
    Engine::GameObject::Create("Customers", root)->AddComponent<BenchCustomers>();
    auto* info = Engine::GameObject::Create("Info", root);
    info->AddComponent<Game::WorldObjectInfo>();
    auto add = [&](int kind, float interval, int workers, double income) {
        auto* b = Engine::GameObject::Create("Building", info)->AddComponent<BenchBuilding>();
        b->kind = kind;
        b->interval = interval;
        b->workers = workers;
        b->income = income;
    };
    // The parking: capacity 60 / 4 * 1 = 15.
    add(2, 4, 1, 40);
    // Intervals of 9 to 14 give the desks capacities from about 6.7 down to 4.3. They earn nothing
    // themselves.
    for (int i = 0; i < 6; ++i) add(1, 9.f + static_cast<float>(i), 1, 0);
    // Intervals cycle through 6, 7, 8 and workers through 1 to 4, so the departments differ. The
    // sixth has interval 8, 2 workers and income 60: capacity 15, IPS 7.5.
    for (int i = 0; i < 8; ++i) add(0, 6.f + static_cast<float>(i % 3), 1 + i % 4, 10.0 * (i + 1));

    // Handed over by address, so it has to stay alive for the whole timed loop.
    Data::BonusesInfo bonuses;
    world->Show(std::make_shared<Data::WorldRow>("Town"), &bonuses);
    for (auto _ : state) {
        // The inputs stay the same, so each iteration repeats the same calculation.
        world->RefreshIncome(*world);
        benchmark::DoNotOptimize(world->IncomeCoinsPerSecond());
    }
    // The objects go first, then the catalogue and the folder they were set up with.
    Engine::Loop::ResetAll();
    Data::Worlds::SetInstance(nullptr);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RefreshIncome)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
