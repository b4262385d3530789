// The buildings controller of a full store with every building owned: 8 departments, 6 cash desks, the
// parking.
#include "data/catalog/Buildings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/persistence/ProgressSections.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "core/persistence/WorldsInfo.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/World.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/render/Renderers.h"
#include "engine/storage/Preferences.h"
#include "game/buildings/BuildingObject.h"
#include "game/buildings/BuildingPlatform.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/ParkingObject.h"
#include "game/buildings/Queue.h"
#include "game/buildings/Worker.h"
#include "game/world/WorldController.h"
#include "game/world/WorldObjectInfo.h"

namespace {

using Data::ValueTargetEnum;

// Describes an upgrade whose level values come from the named balance table. The key "k" has to
// match the key of the single row that AddTable writes; with any other key the upgrade would point
// at a row that does not exist.
Data::UpgradesInfo Upgrade(const std::string& table, ValueTargetEnum target) {
    Data::UpgradesInfo u;
    u.BalanceTable = table;
    u.BalanceTableKey = "k";
    u.ValueTarget = target;
    u.ValueType = Data::ValueTypeEnum::Value;
    return u;
}

// Puts a table straight into the registry's loadedTables, so the benchmark needs no balance file
// for it. The table has one row, "k", in which each level costs 1 and the values are the ones
// passed in.
void AddTable(const std::string& name, std::vector<double> values) {
    auto& registry = Data::BalanceTables::BalanceTables::Instance();
    registry[name];
    std::shared_ptr<Data::BalanceTables::BalanceTable> table =
        Data::BalanceTables::BalanceTable::Create("BalanceTableBase");
    table->name = name;
    // The costs take their length from values, so they have to be built before values is moved
    // into the row below.
    std::vector<double> costs(values.size(), 1.0);
    table->SetRows({Data::BalanceTables::KeyRow{"k", costs, std::move(values)}});
    registry.loadedTables[name] = table;
}

// A store of every building owned, shown through the world controller.
struct Store {
    // Both benchmarks use this same folder; the destructor removes it, so each Store starts on an
    // empty profile.
    std::filesystem::path dir;
    Game::WorldController* world = nullptr;
    Game::BuildingsController* controller = nullptr;
    // The first department of the catalogue, kept because buying an upgrade takes the shared
    // BuildingInfo rather than the scene object.
    std::shared_ptr<Data::BuildingInfo> department;

    // The order matters: old engine and save state goes first, then paths, catalogues and balance
    // tables are installed, then the scene is built, and only after the purchases is the world
    // shown. Each stage reads what the ones before it set up.
    Store() {
        dir = std::filesystem::temp_directory_path() / "carts-bench-buildings";
        std::filesystem::create_directories(dir);
        Engine::Application::SetContentPath(CARTS_CONTENT_DIR_DEFAULT);
        Engine::Application::SetPersistentDataPath(dir.string());
        Engine::Debug::SetStderrLevel(Engine::LogLevel::Error);
        Engine::Loop::ResetAll();
        Engine::Preferences::Close();
        Data::SavePrefs::Reset();
        Engine::RegisterRenderComponents();
        auto worlds = std::make_shared<Data::Worlds>();
        worlds->worlds.push_back(std::make_shared<Data::World>("Town"));
        Data::Worlds::SetInstance(worlds);
        Data::User::LoadCurrent("0");

        // 200 levels with values from 10 to 209, used both for incomes and for parking places.
        std::vector<double> many(200);
        for (std::size_t i = 0; i < many.size(); ++i) many[i] = 10.0 + static_cast<double>(i);
        AddTable("b_income", many);
        AddTable("b_places", many);
        std::vector<double> times(200);
        // Falls by 0.01 a level, from 5.0 at index 0 to 3.01 at index 199, so a time stays
        // positive over the whole table.
        for (std::size_t i = 0; i < times.size(); ++i) times[i] = 5.0f - 0.01f * static_cast<float>(i);
        AddTable("b_time", times);

        auto table = std::make_shared<Data::BuildingsInfos>();
        // Parking comes first, which puts department_0 at index 1 of the catalogue; the last line
        // of the constructor depends on that.
        std::vector<std::string> names = {"parking"};
        for (int i = 0; i < 8; ++i) names.push_back("department_" + std::to_string(i));
        for (int i = 1; i <= 6; ++i) names.push_back("cashier_" + std::to_string(i));
        for (const std::string& n : names) {
            std::shared_ptr<Data::BuildingInfo> b;
            if (n.starts_with("department")) {
                auto d = std::make_shared<Data::DepartmentInfo>(n);
                d->ProductsSet = std::make_shared<Data::ProductsSet>("p_" + n);
                d->ProductsSet->set = {{0, "a"}, {5, "b"}, {10, "c"}};
                b = d;
                // The income upgrade has to stay at index 0, the index BM_UpgradeAndFullRefresh
                // buys and resets.
                b->Upgrades = {Upgrade("b_income", ValueTargetEnum::Income),
                               Upgrade("b_time", ValueTargetEnum::Time),
                               Upgrade("b_income", ValueTargetEnum::Unknown)};
            } else if (n == "parking") {
                b = std::make_shared<Data::BuildingInfo>(n);
                b->Upgrades = {Upgrade("b_places", ValueTargetEnum::Income),
                               Upgrade("b_time", ValueTargetEnum::Time)};
            } else {
                b = std::make_shared<Data::BuildingInfo>(n);
                b->Upgrades = {Upgrade("b_time", ValueTargetEnum::Time)};
            }
            b->Cost = Data::Price(Data::MoneyType::Coins, 10);
            b->BaseIncome = Data::Price(Data::MoneyType::Coins, 10);
            b->BaseIncomeInterval = 4;
            table->buildings.push_back(b);
        }
        // The catalogue shares its BuildingInfo objects with the local table, so the purchases
        // made further down through table->buildings are of the very objects the catalogue holds.
        Data::Buildings::SetInstance(std::make_shared<Data::Buildings>(table));

        auto* root = Engine::GameObject::Create("World");
        world = root->AddComponent<Game::WorldController>();
        controller = Engine::GameObject::Create("Buildings", root)->AddComponent<Game::BuildingsController>();
        auto* info = Engine::GameObject::Create("WorldObjectInfo", root);
        info->AddComponent<Game::WorldObjectInfo>();
        // The catalogue's names are used again for the scene objects, so every catalogued building
        // gets exactly one object under WorldObjectInfo.
        for (const std::string& n : names) {
            auto* go = Engine::GameObject::Create(n, info);
            Game::BuildingObject* o = nullptr;
            if (n == "parking") {
                // Four lines of eight places give 32 places, and each line has its "exit" as the
                // last child, after the places.
                for (int r = 0; r < 4; ++r) {
                    auto* line = Engine::GameObject::Create("Line_" + std::to_string(r), go);
                    for (int p = 0; p < 8; ++p) Engine::GameObject::Create("Place", line);
                    Engine::GameObject::Create("exit", line);
                }
                o = go->AddComponent<Game::ParkingObject>();
            } else {
                o = go->AddComponent<Game::BuildingObject>();
                auto* q = Engine::GameObject::Create("Queue", go)->AddComponent<Game::Queue>();
                // Each service point goes into two lists: the queue's interactPoints and, paired
                // with its worker, the building's Workers. Both hold the same transform, so
                // customer and worker positions stay in step.
                for (int p = 0; p < 4; ++p) {
                    auto* point =
                        Engine::GameObject::Create("ServicePoint_" + std::to_string(p), q->gameObject());
                    q->interactPoints.push_back(&point->transform());
                    auto* w = Engine::GameObject::Create("Worker", point)->AddComponent<Game::Worker>();
                    o->Workers.push_back({w, &point->transform()});
                }
                o->Queue = q;
            }
            // The key is the same string the BuildingInfo was created with, which ties the scene
            // object to its catalogue entry.
            o->Key = n;
            // The platform is a sibling of the building and not its child, so it is reached
            // through the Platform pointer.
            auto* plate = Engine::GameObject::Create(n + " Platform", info);
            plate->AddComponent<Engine::MeshRenderer>();
            o->Platform = plate->AddComponent<Game::BuildingPlatform>();
        }

        auto& profile = *Data::User::Current->UserInfo;
        auto row = profile.Worlds->CurrentWorldsState();
        // Everything is bought on the row itself before Show, so the world comes up with all
        // buildings owned and no purchase is left for the benchmarks to pay for.
        for (const auto& b : table->buildings) row->BuyBuilding(b.get());
        // Upgrade levels cost 1 each in the tables, so this balance outlasts any number of
        // iterations.
        profile.Wallet->Set(Data::MoneyType::Coins, 1e300);
        world->Show(row, profile.Bonuses.get());
        // Index 1 is department_0, because parking takes index 0.
        department = table->buildings[1];
    }
    // Scene objects go first, while the catalogues they were built on are still installed.
    // Preferences are closed before their folder is removed, and the error code overload keeps a
    // failed removal from throwing out of the destructor.
    ~Store() {
        Engine::Loop::ResetAll();
        Engine::Preferences::Close();
        Data::SavePrefs::Reset();
        Data::Buildings::SetInstance(nullptr);
        Data::Worlds::SetInstance(nullptr);
        Data::BalanceTables::BalanceTables::Unload();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Times the search for the next offer when every catalogued building is already owned. Reading
// OnSale through DoNotOptimize keeps the result in use.
void BM_RefreshNextDepartment(benchmark::State& state) {
    Store store;
    for (auto _ : state) {
        store.controller->RefreshNextDepartment();
        benchmark::DoNotOptimize(store.controller->OnSale());
    }
}
BENCHMARK(BM_RefreshNextDepartment)->Unit(benchmark::kMicrosecond);

// One upgrade bought: the building refreshes, the offer is recomputed, the world recomputes its income.
void BM_UpgradeAndFullRefresh(benchmark::State& state) {
    Store store;
    int n = 0;
    for (auto _ : state) {
        // Past the table's last level the lookups answer 0 with a warning; stay below it.
        if (++n % 150 == 0) {
            // With one level gained per purchase, the 149th call reaches level 149; the 150th
            // resets to 0 and buys level 1, and the 299th reaches 150, still inside the 200
            // levels. The reset writes the saved level directly and is kept out of the timing.
            state.PauseTiming();
            (*store.world->WorldRow()->GetBuildingState(store.department.get())->Upgrades)[0] = 0;
            state.ResumeTiming();
        }
        store.controller->BuyBuildingUpgrade(store.department, 0);
        benchmark::DoNotOptimize(store.world->IncomeCoinsPerSecond());
    }
}
BENCHMARK(BM_UpgradeAndFullRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
