#include "game/world/WorldController.h"

#include <algorithm>

#include "core/boot/SyncTime.h"
#include "core/persistence/Clock.h"
#include "core/persistence/ProgressSections.h"
#include "core/persistence/User.h"
#include "core/persistence/WorldRow.h"
#include "data/catalog/World.h"
#include "engine/core/Const.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/world/ObjectsController.h"
#include "game/world/WorldObjectInfo.h"
#include "services/analytics/AnalyticsManager.h"
#include "data/format/NumberFormat.h"

namespace Game {

namespace {

// The scenes to search, the given one first.
std::vector<Engine::Scene*> ScenesFrom(Engine::Scene* first) {
    std::vector<Engine::Scene*> scenes;
    if (first) scenes.push_back(first);
    for (Engine::Scene* s : Engine::SceneManager::LoadedScenes())
        if (s && s != first) scenes.push_back(s);
    return scenes;
}

// The first component of the loaded scenes (the given one first) that implements T.
template <class T>
T* FindInScenes(Engine::Scene* first, bool includeInactive) {
    for (Engine::Scene* scene : ScenesFrom(first))
        for (Engine::GameObject* root : scene->GetRootGameObjects()) {
            if (!includeInactive && !root->activeSelf()) continue;
            for (T* t : root->GetComponentsInChildren<T>(includeInactive)) {
                auto* c = dynamic_cast<Engine::Component*>(t);
                if (c && !c->IsDestroying()) return t;
            }
        }
    return nullptr;
}

}  // namespace

template <class I>
void WorldController::Found<I>::Set(I* found) {
    contract = found;
    component = found ? dynamic_cast<Engine::Component*>(found) : nullptr;
}

WorldController::WorldController() = default;

// A copy is a fresh controller with the authored settings; the world, its table and its links stay here.
WorldController::WorldController(const WorldController& other)
    : Engine::Component(other), saveInterval(other.saveInterval) {}

WorldController::~WorldController() = default;

void WorldController::Awake() {
    if (!selfListener) selfListener = OnRefresh.Add([this](WorldController& w) { RefreshIncome(w); });
}

void WorldController::OnDestroy() {
    syncAnswer.Reset();
    syncFailure.Reset();
    if (auto* b = buildings.get(); b && buildingsListener) b->OnRefresh.Remove(buildingsListener);
    buildingsListener = 0;
}

void WorldController::Show(std::shared_ptr<Data::WorldRow> row, Data::BonusesInfo* bonusesInfo) {
    worldRow = std::move(row);
    world = worldRow ? worldRow->World() : nullptr;
    if (!worldRow)
        Engine::Debug::LogError("WorldController: Show without a world row");
    else if (!world)
        Engine::Debug::LogError("WorldController: the catalogue has no world '" + worldRow->WorldName + "'");

    if (!bonusManager) {
        bonusManager = std::make_unique<Game::BonusManager>();
        bonusManager->OnChange.Add([this](Game::BonusManager&) { OnRefresh.Invoke(*this); });
    }
    // The world's term stays in the table through every later recalculation (a talent, a buff).
    bonusManager->SetWorldMultiplier(world ? world->Multiplier : 1.f);
    bonusManager->Init(this, bonusesInfo);

    if (ObjectsController* pool = ObjectsController::Instance()) pool->Clear();

    Engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (!worldObjectInfo) worldObjectInfo = FindInScenes<Game::WorldObjectInfo>(scene, false);

    if (!buildings.get()) {
        buildings.Set(FindInScenes<IBuildingsController>(scene, false));
        if (IBuildingsController* b = buildings.get()) {
            b->Init(*this);
            buildingsListener = b->OnRefresh.Add([this](IBuildingsController& c) { OnBuildingsRefresh(c); });
        }
    }
    // The flow and the cars are bound again on every show: the pool has just taken their walkers and cars.
    if (!customers.get()) customers.Set(FindInScenes<ICustomersController>(scene, false));
    if (ICustomersController* c = customers.get())
        c->Init(buildings.get(), worldObjectInfo.get(), world ? world->Customers : nullptr);
    if (!cars.get()) cars.Set(FindInScenes<ICarsController>(scene, false));
    if (ICarsController* c = cars.get()) c->Init(*this);

    OnRefresh.Invoke(*this);
    RefreshIncome(*this);
    ShowMoneyBoxWhenTimeKnown();
}

void WorldController::ShowMoneyBoxWhenTimeKnown() {
    if (!SyncTime::AwaitingFirstAnswer()) {
        ShowMoneyBox();
        return;
    }
    // The device clock is what the service corrects: paying on it now would pay the wrong time away.
    Engine::Debug::Log("Money box waits for the time service.");
    boxWaitsForTime = true;
    if (IMoneyBox* box = MoneyBox()) box->ShowWaiting(*this);
    syncAnswer = Engine::Subscription(SyncTime::OnSync, [this](double) { TimeKnown(); });
    syncFailure = Engine::Subscription(SyncTime::OnSyncFailed, [this](const std::string&) { TimeKnown(); });
}

void WorldController::TimeKnown() {
    // Only the first answer pays; later syncs of the run leave the box alone.
    syncAnswer.Reset();
    syncFailure.Reset();
    if (!boxWaitsForTime) return;
    boxWaitsForTime = false;
    ShowMoneyBox();
}

void WorldController::RefreshIncome(WorldController&) {
    IBuildingsController* b = buildings.get();
    ICustomersController* c = customers.get();
    if (c) c->ReCalcChances(b);
    baseIPS.clear();

    IFlowBuilding* parking = b ? b->FlowParking() : nullptr;
    const std::vector<IFlowBuilding*> cashes = parking ? b->FlowCashes() : std::vector<IFlowBuilding*>{};
    if (parking && !cashes.empty()) {
        float cashFlow = 0;
        for (IFlowBuilding* cash : cashes)
            if (cash) cashFlow += cash->CarringCapacity();
        float flow = std::min(parking->CarringCapacity(), cashFlow);

        // Without a customer flow (or with no stay at all) the places limit nothing: 0 s would divide by 0.
        const float avgCustomerTime = c ? c->AvgCustomerTime() : 0.f;
        if (avgCustomerTime > Engine::Const::Tiny) {
            const float parkingFlow = static_cast<float>(parking->Income().Value) / avgCustomerTime * 60.f;
            flow = std::min(flow, parkingFlow);
            Engine::Debug::Log(Default::Format("Parking carry capacity: {0}", parkingFlow));
        }

        for (IFlowBuilding* department : b->FlowDepartments()) {
            if (!department) continue;
            const float capacity = department->CarringCapacity();
            float loading;
            if (capacity < flow) {
                loading = 1.f;
                flow = capacity;
            } else {
                // A department of no capacity meeting no flow serves nobody (0 / 0).
                loading = capacity > 0.f ? flow / capacity : 0.f;
            }
            b->SetLoading(*department, loading);
            const Data::Price contribution = department->FlowIPS() * loading;
            baseIPS[contribution.Type] += contribution.Value;
        }
    }

    if (auto coins = baseIPS.find(Data::MoneyType::Coins); coins != baseIPS.end())
        AnalyticsManager::RefreshIncomeGrowth(coins->second * 60.0);
    OnIncomeRecalc.Invoke(*this);
}

double WorldController::IncomeCoinsPerSecond() const {
    auto it = baseIPS.find(Data::MoneyType::Coins);
    return it == baseIPS.end() ? 0.0 : it->second;
}

std::optional<std::vector<Data::Price>> WorldController::IPS() const {
    if (baseIPS.empty()) return std::nullopt;
    std::vector<Data::Price> prices;
    prices.reserve(baseIPS.size());
    // Department incomes already carry the income bonuses: this is what the store really earns.
    for (const auto& [type, value] : baseIPS) prices.emplace_back(type, value);
    return prices;
}

IMoneyBox* WorldController::MoneyBox() const {
    Engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    // The money box is a popup: closed, it sits inactive in the scene.
    IMoneyBox* box = FindInScenes<IMoneyBox>(scene, true);
    if (!box && IMoneyBox::Source) box = IMoneyBox::Source();
    return box;
}

void WorldController::ShowMoneyBox() {
    if (boxWaitsForTime) return;
    if (IMoneyBox* box = MoneyBox()) box->Show(*this);
}

void WorldController::OnBuildingsRefresh(IBuildingsController&) {
    OnRefresh.Invoke(*this);
}

void WorldController::Save() {
    Data::User::Save();
}

void WorldController::Update() {
    if (!world) return;
    saveTimer += static_cast<float>(Engine::Time::deltaTime());
    if (saveTimer > saveInterval) {
        Save();
        saveTimer = 0;
        // Stamped after the save: it reaches storage with the next one, and only real absence is paid.
        // Not while the box waits: the stamp would erase the time away it has yet to pay.
        if (worldRow && !boxWaitsForTime) worldRow->LastMoneyGain = Data::Clock::SyncedTime();
    }
}

void WorldController::OnApplicationPause(bool paused) {
    if (!worldRow) return;
    if (!paused) ShowMoneyBox();
    Save();
}

void WorldController::OnApplicationFocus(bool focused) {
    if (!worldRow) return;
    if (focused) ShowMoneyBox();
    Save();
}

void WorldController::OnApplicationQuit() {
    if (!worldRow) return;
    Save();
}

}  // namespace Game
