// One simulated frame of a full store, without drawing: the shipped first world with every building owned
// and upgraded to its last level, the parking full, 100 customers walking, queueing and paying, and the cars
// on the road and the lot.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/boot/Initializer.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/World.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/resources/SceneLoader.h"
#include "engine/storage/Preferences.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Parking.h"
#include "game/customers/CustomersController.h"
#include "game/startup/Autoplay.h"
#include "game/startup/Startup.h"
#include "ui/camera/CameraComponents.h"
#include "game/vehicles/CustomerCar.h"
#include "game/world/ObjectsController.h"

namespace {

namespace fs = std::filesystem;

struct FullStore {
    Game::BuildingsController* buildings = nullptr;
    Game::CustomersController* customers = nullptr;
    std::string dir;
    int stuck = 0;

    bool Open() {
        dir = (fs::temp_directory_path() / ("carts-bench-store-" + std::to_string(::getpid()))).string();
        fs::create_directories(dir);
        Engine::Application::SetContentPath(CARTS_CONTENT_DIR_DEFAULT);
        Engine::Application::SetPersistentDataPath(dir);
        Engine::Debug::SetLogFile(dir + "/bench.log");
        Engine::Random::Seed(3);
        Game::RegisterGameComponents();
        Game::RegisterCameraComponents();
        if (!Engine::SceneLoader::LoadScene("world_1")) return false;
        Engine::GameObject* root = Engine::SceneManager::ActiveScene().Find("World");
        if (!root) return false;
        buildings = root->GetComponent<Game::BuildingsController>();
        customers = root->GetComponent<Game::CustomersController>();
        if (!buildings || !customers) return false;
        // Reported, not asserted: a hundred walkers streaming in at one door jam there now and then.
        customers->OnCustomerStuckEvent.Add([this](Game::Customer*) { ++stuck; });
        Run(1);
        if (!buildings->Parking()) return false;
        auto& wallet = *Data::User::Current->UserInfo->Wallet;
        wallet.Set(Data::MoneyType::Coins, 1e300);
        Game::BuyEverything(*buildings);
        // The flow fills the parking; walkers from the bus stop make up the hundred.
        Run(120);
        // Walkers come from the bus stop one at a time, as passengers would, until a hundred are inside.
        Engine::HeadlessRunner runner(1.0 / 30.0);
        for (int frame = 0; frame < 30 * 120 && customers->Customers().size() < 100; ++frame) {
            if (frame % 6 == 0 && !customers->SpawnCustomer()) return false;
            runner.RunFrames(1);
        }
        Run(5);
        return customers->Customers().size() >= 90;
    }
    static void Run(double seconds) {
        Engine::HeadlessRunner runner(1.0 / 30.0);
        runner.RunFrames(static_cast<std::uint64_t>(seconds * 30));
    }
    // Cars of the pool on the road or at the parking.
    static int CarsInUse() {
        Game::ObjectsController* pool = Game::ObjectsController::Instance();
        const auto* set = Data::Worlds::Instance().First()->Customers.get();
        if (!pool || !set) return 0;
        const auto* copies = pool->CopiesOf(pool->TemplateObject(Engine::AssetPath{set->customerCarBase}));
        int n = 0;
        if (copies)
            for (const auto& c : *copies) n += c.IsActive() ? 1 : 0;
        return n;
    }
};

void BM_FullStoreFrame(benchmark::State& state) {
    static FullStore store;
    static bool opened = store.Open();
    if (!opened) {
        state.SkipWithError("the full store could not be set up (see the log in the temp folder)");
        return;
    }
    Engine::HeadlessRunner runner(1.0 / 30.0);
    double cars = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        runner.RunFrames(1);
        cars += FullStore::CarsInUse();
        ++frames;
        // Keep the crowd at a hundred: whoever leaves is replaced.
        if (store.customers->Customers().size() < 100 && frames % 6 == 0) store.customers->SpawnCustomer();
    }
    state.counters["cars"] = frames ? cars / double(frames) : 0;
    state.counters["customers"] = double(store.customers->Customers().size());
    state.counters["stuck"] = double(store.stuck);
    state.counters["departments"] = double(store.buildings->Departments().size());
    state.counters["cash_desks"] = double(store.buildings->Cashes().size());
    state.counters["parking_places"] = double(store.buildings->Parking()->Capacity());
    state.counters["parking_free"] = double(store.buildings->Parking()->FreePlaces());
}
BENCHMARK(BM_FullStoreFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
