#pragma once
// A small world scene of real objects. The building, customer, car and money-box components here stand in
// for the controllers that come later: plain values, enough for the world controller to run on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/persistence/Clock.h"
#include "core/persistence/ProgressSections.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/User.h"
#include "core/persistence/WorldRow.h"
#include "data/catalog/World.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Settings.h"
#include "engine/render/Renderers.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/UI.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldContracts.h"
#include "game/world/WorldController.h"
#include "game/world/WorldObjectInfo.h"
#include "support/TempProfile.h"

namespace WorldTest {

namespace fs = std::filesystem;

using TestSupport::ContentDir;

// A building of the fixture store: capacity = 60 / interval × workers, IPS = income / interval.
class FixtureBuilding : public Engine::Component, public Game::IFlowBuilding {
    ENGINE_COMPONENT(FixtureBuilding)
public:
    enum class Kind { Department, Cash, Parking };
    Kind kind = Kind::Department;
    // Seconds per customer. It divides both the capacity and the income rate, so it must not be
    // zero.
    float interval = 1;
    int workers = 1;
    Data::Price income{Data::MoneyType::Coins, 0};
    float loading = -1;  // as the flow model set it; -1 until then

    // Customers per minute: an interval of 10 s with 2 workers gives 60 / 10 × 2 = 12.
    float CarringCapacity() const override { return 60.f / interval * static_cast<float>(workers); }
    Data::Price Income() const override { return income; }
    // Workers do not enter here: an income of 30 every 10 s is 3 per second with one worker or
    // two. They affect earnings through the capacity, and so through the loading.
    Data::Price IPS() const override { return income / interval; }
};

// Finds the fixture buildings below the world's object info, in hierarchy order.
class FixtureBuildings : public Engine::Component, public Game::IBuildingsController {
    ENGINE_COMPONENT(FixtureBuildings)
public:
    // Counters let a test tell a single call from a repeated one, which the resulting state alone
    // would not show.
    int inits = 0;
    int loadingsSet = 0;
    Game::WorldController* world = nullptr;
    // Borrowed pointers; the buildings belong to their game objects and must outlive the use of
    // this list.
    std::vector<FixtureBuilding*> all;

    void Init(Game::WorldController& worldController) override {
        ++inits;
        world = &worldController;
        // Init may run again, so the old list is dropped first; without an object info it stays
        // empty. The argument true also finds inactive buildings.
        all.clear();
        if (auto* info = worldController.WorldObjectInfo())
            all = info->gameObject()->GetComponentsInChildren<FixtureBuilding>(true);
    }
    // Keeps the order of the full list. That order matters for departments, since those further on
    // get the flow that the earlier ones leave.
    std::vector<Game::IFlowBuilding*> Of(FixtureBuilding::Kind kind) const {
        std::vector<Game::IFlowBuilding*> out;
        for (auto* b : all)
            if (b->kind == kind) out.push_back(b);
        return out;
    }
    std::vector<Game::IFlowBuilding*> FlowDepartments() const override {
        return Of(FixtureBuilding::Kind::Department);
    }
    std::vector<Game::IFlowBuilding*> FlowCashes() const override { return Of(FixtureBuilding::Kind::Cash); }
    // The first parking in hierarchy order, or null when the store has none; callers must handle
    // null.
    Game::IFlowBuilding* FlowParking() const override {
        auto p = Of(FixtureBuilding::Kind::Parking);
        return p.empty() ? nullptr : p.front();
    }
    void SetLoading(Game::IFlowBuilding& department, float loading) override {
        ++loadingsSet;
        // The cast is unchecked. It holds as long as the buildings passed in are those this
        // controller handed out, which are all FixtureBuilding.
        static_cast<FixtureBuilding&>(department).loading = loading;
    }
};

class FixtureCustomers : public Engine::Component, public Game::ICustomersController {
    ENGINE_COMPONENT(FixtureCustomers)
public:
    // Average stay in seconds. Tests change it before Show: 10 parking places at 60 s pass 10
    // customers per minute, at 120 s just 5.
    float avgCustomerTime = 60;
    int inits = 0;
    int recalcs = 0;
    Game::IBuildingsController* buildings = nullptr;
    Game::WorldObjectInfo* info = nullptr;

    // Keeps the pointers so that a test can compare them with the scene's own; the customers data
    // is ignored.
    void Init(Game::IBuildingsController* b, Game::WorldObjectInfo* i,
              std::shared_ptr<Data::Customers>) override {
        ++inits;
        buildings = b;
        info = i;
    }
    void ReCalcChances(Game::IBuildingsController*) override { ++recalcs; }
    float AvgCustomerTime() const override { return avgCustomerTime; }
};

class FixtureCars : public Engine::Component, public Game::ICarsController {
    ENGINE_COMPONENT(FixtureCars)
public:
    Game::WorldController* world = nullptr;
    int inits = 0;
    // Counted apart from the buildings' Init because cars are bound again on a repeated Show,
    // while a known buildings controller is not.
    void Init(Game::WorldController& w) override {
        ++inits;
        world = &w;
    }
};

class FixtureMoneyBox : public Engine::Component, public Game::IMoneyBox {
    ENGINE_COMPONENT(FixtureMoneyBox)
public:
    int shows = 0;
    void Show(Game::WorldController&) override { ++shows; }
};

// Filled by position in the tests' braces, as in {Kind::Cash, 10, 1, 0}, so reordering the fields
// would silently change or break those tables.
struct BuildingRow {
    FixtureBuilding::Kind kind;
    float interval;
    int workers;
    double income;
};

// The scene: "World" (controller and the scene controllers), "Info" with the buildings below it.
struct WorldScene {
    // These pointers own nothing and dangle once the loop is reset; make a new scene after a
    // reset.
    Engine::GameObject* root = nullptr;
    Game::WorldController* controller = nullptr;
    FixtureBuildings* buildings = nullptr;
    FixtureCustomers* customers = nullptr;
    FixtureCars* cars = nullptr;
    FixtureMoneyBox* moneyBox = nullptr;
    Game::WorldObjectInfo* info = nullptr;
    std::vector<FixtureBuilding*> parts;

    // With withControllers false, the buildings, customers, cars and money box pointers stay null,
    // while the world controller and the object info are still made.
    static WorldScene Make(const std::vector<BuildingRow>& rows, bool withControllers = true) {
        WorldScene s;
        s.root = Engine::GameObject::Create("World");
        s.controller = s.root->AddComponent<Game::WorldController>();
        if (withControllers) {
            s.buildings = Engine::GameObject::Create("Buildings", s.root)->AddComponent<FixtureBuildings>();
            s.customers = Engine::GameObject::Create("Customers", s.root)->AddComponent<FixtureCustomers>();
            s.cars = Engine::GameObject::Create("Cars", s.root)->AddComponent<FixtureCars>();
            auto* popup = Engine::GameObject::Create("MoneyBox", s.root);
            s.moneyBox = popup->AddComponent<FixtureMoneyBox>();
            // Closed on purpose: the controller has to find the popup although it is inactive.
            popup->SetActive(false);  // a closed popup
        }
        auto* infoObject = Engine::GameObject::Create("Info", s.root);
        s.info = infoObject->AddComponent<Game::WorldObjectInfo>();
        int n = 0;
        // Buildings become siblings in row order, so parts[i] is the building of rows[i] and the
        // flow visits departments in that same order.
        for (const auto& row : rows) {
            auto* b = Engine::GameObject::Create("Building " + std::to_string(n++), infoObject)
                          ->AddComponent<FixtureBuilding>();
            b->kind = row.kind;
            b->interval = row.interval;
            b->workers = row.workers;
            b->income = Data::Price(Data::MoneyType::Coins, row.income);
            s.parts.push_back(b);
        }
        return s;
    }
};

// A temporary profile folder, the shipped content, a catalogue of one world.
class WorldFixture : public ::testing::Test {
protected:
    // The reset comes first so that nothing left by an earlier test is seen. Components are
    // registered before any test builds a scene or loads a prefab, and the multiplier starts at a
    // neutral 1.
    void SetUp() override {
        Engine::Loop::ResetAll();
        dir = TestSupport::MakeTempDir("world");
        ASSERT_FALSE(dir.empty());
        TestSupport::OpenProfile(dir);
        Engine::RegisterRenderComponents();
        Engine::UI::RegisterComponents();
        Game::RegisterWorldComponents();
        SetWorld(1.f);
    }
    void TearDown() override {
        // The scene goes first, while the catalogue and the profile its objects may use are still
        // in place.
        Engine::Loop::ResetAll();
        Data::Worlds::SetInstance(nullptr);
        TestSupport::CloseProfile(dir);
    }
    // Replaces the whole catalogue. Call it before Show, because the multiplier enters the bonus
    // table there. The name "Town" must match the one in Row().
    static void SetWorld(float multiplier) {
        auto worlds = std::make_shared<Data::Worlds>();
        auto world = std::make_shared<Data::World>("Town");
        world->Multiplier = multiplier;
        worlds->worlds.push_back(world);
        Data::Worlds::SetInstance(worlds);
    }
    static std::shared_ptr<Data::WorldRow> Row() {
        auto row = std::make_shared<Data::WorldRow>("Town");
        return row;
    }
    std::string dir;
    // Outlives the world controllers of a test (their bonus tables listen to it).
    Data::BonusesInfo bonuses;
};

}  // namespace WorldTest
