/*
 * Prepares the global state that building tests run on and puts together the scenes they act in.
 * BuildingsFixture opens a profile in SetUp; a test then registers balance tables and a catalogue,
 * builds a StoreScene and calls its Show, in that order, because Show already buys from the
 * catalogue. QueueScene is the smaller piece, used alone or inside a store. The scene structs are
 * plain handles with raw pointers into the engine's scene, so they can be copied but are useless
 * once that scene is reset. Names tie catalogue rows, building objects and the maps of a store
 * together.
 */
#pragma once
// Small store scenes of real objects, a catalogue and balance tables made for each test, and walkers that
// stand in for customers: they go where the queue sends them and arrive when the test says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/persistence/Clock.h"
#include "core/persistence/ProgressSections.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "core/persistence/WorldsInfo.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/World.h"
#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/render/Renderers.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "engine/storage/Preferences.h"
#include "game/buildings/BuildingObject.h"
#include "game/buildings/BuildingPlatform.h"
#include "game/buildings/BuildingPopups.h"
#include "game/buildings/BuildingsComponents.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/ParkingObject.h"
#include "game/buildings/Queue.h"
#include "game/buildings/Waypoints.h"
#include "game/buildings/Worker.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldController.h"
#include "game/world/WorldObjectInfo.h"
#include "support/TempProfile.h"

namespace BuildingsTest {

namespace fs = std::filesystem;

using TestSupport::ContentDir;

// A customer's body as far as a queue cares: it remembers where it was sent and arrives on request.
class Walker : public Game::IQueueWalker {
public:
    explicit Walker(std::string n = "walker") : name(std::move(n)) {}
    std::string name;
    Engine::Vector3 position{0, 0, 0};
    // The last place the walker was sent to; the position follows only in Arrive.
    Engine::Vector3 target{0, 0, 0};
    std::optional<Engine::Vector3> lookAt;
    // Holds a single action: a new MoveTo drops the action of a walk that has not ended.
    std::function<void()> onArrive;
    std::string animation;
    float actTime = 0;
    // Counts every order to walk, also one to the place where the walker already stands.
    int moves = 0;
    // Set by the test to play a customer who gives up; GaveUp just passes it on.
    bool gaveUp = false;
    std::uint64_t visit = 0;

    Engine::Vector3 Position() const override { return position; }
    // Records the order and returns. The arrival action is never run from here, so a test can look
    // at the state between sending and arriving.
    void MoveTo(const Engine::Vector3& t, std::optional<Engine::Vector3> look,
                std::function<void()> arrive) override {
        target = t;
        lookAt = look;
        onArrive = std::move(arrive);
        ++moves;
    }
    // Notes what was asked for and lets no time pass; the seconds are kept for the test to
    // compare.
    void Act(const Engine::Vector3& look, const std::string& anim, float seconds) override {
        lookAt = look;
        animation = anim;
        actTime = seconds;
    }
    bool GaveUp() const override { return gaveUp; }
    std::uint64_t Visit() const override { return visit; }
    // Reaches the last target: runs the arrival action once.
    void Arrive() {
        position = target;
        // The action is taken out and the member cleared before the call, because the action may
        // send the walker on through MoveTo. Clearing afterwards would wipe out the new action. It
        // also makes a second Arrive without a new order harmless.
        auto a = std::move(onArrive);
        onArrive = nullptr;
        if (a) a();
    }
};

// A queue object: service points "ServicePoint_<i>" below "Queue", waiting positions along -z.
struct QueueScene {
    Engine::GameObject* root = nullptr;
    Game::Queue* queue = nullptr;
    Game::Waypoints* places = nullptr;
    std::vector<Engine::Transform*> points;

    // Without a parent the queue stands at the top of the scene. The caller keeps the returned
    // pointers but does not own the objects.
    static QueueScene Make(int servicePoints, int waitingPlaces, Engine::GameObject* parent = nullptr) {
        QueueScene s;
        s.root = Engine::GameObject::Create("Queue", parent);
        s.queue = s.root->AddComponent<Game::Queue>();
        s.places = s.root->AddComponent<Game::Waypoints>();
        for (int i = 0; i < servicePoints; ++i) {
            auto* p = Engine::GameObject::Create("ServicePoint_" + std::to_string(i), s.root);
            // Two units apart along x, so points 0, 1 and 2 stand at 0, 2 and 4, and a walker's
            // target tells which point was meant.
            p->transform().SetLocalPosition(Engine::Vector3(static_cast<float>(i) * 2.f, 0, 0));
            s.points.push_back(&p->transform());
        }
        for (int i = 0; i < waitingPlaces; ++i)
            s.places->Points.emplace_back(0.f, 0.f, -1.f - static_cast<float>(i));
        // The queue is wired by hand, in index order: entry i is ServicePoint_i.
        s.queue->interactPoints = s.points;
        s.queue->queuePlaces = s.places;
        return s;
    }
};

// What a building of the test catalogue is made of.
struct BuildingRow {
    // Rows are written as brace lists, so the order of these fields is part of how tests use them:
    // name, cost, income, interval, upgrades, department. Moving one would shift the values in the
    // lists.
    std::string name;
    double cost = 0;
    // Coins for one interval; a parking's row puts its number of places here.
    double income = 1;
    // Seconds. A building with 4 here handles 60 / 4 = 15 customers a minute.
    float interval = 1;
    std::vector<Data::UpgradesInfo> upgrades;
    // Chooses the kind of catalogue entry: true makes a DepartmentInfo with products, false a
    // plain BuildingInfo.
    bool department = false;
};

// The shipped content, a temporary profile, the buildings' components registered.
class BuildingsFixture : public ::testing::Test {
protected:
    // A derived fixture calls this before its own set-up. No building catalogue is made here, so a
    // test that shows a store has to call SetCatalogue first.
    void SetUp() override {
        Engine::Loop::ResetAll();
        dir = TestSupport::MakeTempDir("buildings");
        ASSERT_FALSE(dir.empty());
        TestSupport::OpenProfile(dir);
        Engine::RegisterRenderComponents();
        Game::RegisterWorldComponents();
        Game::RegisterBuildingsComponents();
        Game::BuildingPopups::Reset();
        auto worlds = std::make_shared<Data::Worlds>();
        // The list holds a single world, and it is in place before the user is loaded, so loading
        // meets this list and not one from elsewhere.
        worlds->worlds.push_back(std::make_shared<Data::World>("Town"));
        Data::Worlds::SetInstance(worlds);
        Data::User::LoadCurrent("0");
        ASSERT_TRUE(Data::User::Current);
    }
    void TearDown() override {
        Engine::Loop::ResetAll();
        // Worlds, buildings, balance tables and popups are global to the process. Whatever stayed
        // here would be seen by the next test, such as a popup handler that refers to locals of a
        // finished one.
        Data::Worlds::SetInstance(nullptr);
        Data::Buildings::SetInstance(nullptr);
        Data::BalanceTables::BalanceTables::Unload();
        Game::BuildingPopups::Reset();
        TestSupport::CloseProfile(dir);
    }

    // A shipped world scene as the game loads it, chosen in the profile, with the world and buildings
    // controllers the scene carries itself; the shipped catalogues stand in for the fixture's.
    void LoadShippedWorld(const std::string& name) {
        // Clearing both instances takes the test's own lists out of the way before the scene
        // loads.
        Data::Worlds::SetInstance(nullptr);
        Data::Buildings::SetInstance(nullptr);
        // An ASSERT in a helper leaves only the helper, not the test. The caller has to check for
        // a fatal failure before using shippedWorld and shippedBuildings, which may still be null.
        ASSERT_TRUE(Engine::SceneLoader::LoadScene(name));
        Engine::Scene& scene = Engine::SceneManager::ActiveScene();
        Engine::GameObject* objects = scene.Find("WorldObjectInfo/Buildings");
        // The argument true includes inactive objects, since buildings that are not owned may be
        // hidden.
        ASSERT_TRUE(objects && objects->GetComponentInChildren<Game::BuildingObject>(true));
        Engine::GameObject* root = scene.Find("World");
        ASSERT_TRUE(root);
        shippedWorld = root->GetComponent<Game::WorldController>();
        shippedBuildings = root->GetComponent<Game::BuildingsController>();
        ASSERT_TRUE(shippedWorld && shippedBuildings);
        // Comes last, so the profile is switched only when the scene has proved complete.
        Data::User::Current->UserInfo->Worlds->ChooseWorld(name);
    }
    // Both stay null until LoadShippedWorld has found them, and belong to the loaded scene.
    Game::WorldController* shippedWorld = nullptr;
    Game::BuildingsController* shippedBuildings = nullptr;

    // Reads through the current user on each call, so it follows a change of user and needs the
    // one loaded in SetUp.
    Data::WalletInfo& Wallet() { return *Data::User::Current->UserInfo->Wallet; }
    double Coins() { return Wallet().Get(Data::MoneyType::Coins); }
    // Sets the amount outright instead of adding to it, so a test knows the exact balance whatever
    // the profile started with.
    void SetCoins(double v) { Wallet().Set(Data::MoneyType::Coins, v); }

    // A balance table of cost and value per level, registered under `name`.
    static void AddTable(const std::string& name, const std::string& key, std::vector<double> costs,
                         std::vector<double> values) {
        // The lists run in parallel: entry i of both belongs to the step from level i to i + 1.
        // Costs {20, 40} with values {12, 15} mean 20 coins for 12 and then 40 more for 15.
        auto& registry = Data::BalanceTables::BalanceTables::Instance();
        registry[name];  // collects the shipped tables first
        std::shared_ptr<Data::BalanceTables::BalanceTable> table =
            Data::BalanceTables::BalanceTable::Create("BalanceTableBase");
        table->name = name;
        // The table gets one row, so an upgrade finds its numbers only if its key equals this one.
        table->SetRows({Data::BalanceTables::KeyRow{key, std::move(costs), std::move(values)}});
        // Replaces a table already held under the name, which lets a test register its tables
        // again.
        registry.loadedTables[name] = table;
    }
    // Fills in one entry of a building's upgrade list. Table and key are stored as plain names,
    // and nothing here checks that such a table exists.
    static Data::UpgradesInfo Upgrade(const std::string& table, const std::string& key,
                                      Data::ValueTargetEnum target,
                                      Data::ValueTypeEnum type = Data::ValueTypeEnum::Value) {
        Data::UpgradesInfo u;
        u.BalanceTable = table;
        u.BalanceTableKey = key;
        u.ValueTarget = target;
        u.ValueType = type;
        return u;
    }
    // The catalogue of the test, in the given order.
    static std::vector<std::shared_ptr<Data::BuildingInfo>> SetCatalogue(
        const std::vector<BuildingRow>& rows) {
        // Builds new entries on each call and makes them the current catalogue. The returned list
        // shares them with it, so a change through a returned pointer shows in the catalogue too.
        auto table = std::make_shared<Data::BuildingsInfos>();
        for (const BuildingRow& s : rows) {
            std::shared_ptr<Data::BuildingInfo> b;
            if (s.department) {
                auto d = std::make_shared<Data::DepartmentInfo>(s.name);
                d->ProductsSet = std::make_shared<Data::ProductsSet>("products_" + s.name);
                // The numbers are the levels of the first upgrade from which each product is sold:
                // levels 0 to 4 give the apple, 5 to 9 the pear, and 10 onwards the plum.
                d->ProductsSet->set = {{0, "apple"}, {5, "pear"}, {10, "plum"}};
                b = d;
            } else {
                b = std::make_shared<Data::BuildingInfo>(s.name);
            }
            b->Cost = Data::Price(Data::MoneyType::Coins, s.cost);
            b->BaseIncome = Data::Price(Data::MoneyType::Coins, s.income);
            b->BaseIncomeInterval = s.interval;
            b->Upgrades = s.upgrades;
            table->buildings.push_back(b);
        }
        // Replaces the previous catalogue as a whole; rows of an earlier call are not merged in.
        Data::Buildings::SetInstance(std::make_shared<Data::Buildings>(table));
        return table->buildings;
    }

    std::string dir;
};

// A world scene: "World" with the controllers, "Info" with a building object per name, each with its sale
// platform as a sibling, a queue of one service point with its worker and two waiting places.
struct StoreScene {
    Engine::GameObject* root = nullptr;
    Game::WorldController* world = nullptr;
    Game::BuildingsController* controller = nullptr;
    Game::WorldObjectInfo* info = nullptr;
    // Indexing with a name that is not in the store adds a null entry, so a mistyped name shows up
    // as a null pointer.
    std::map<std::string, Game::BuildingObject*> objects;
    std::map<std::string, Game::BuildingPlatform*> platforms;
    // Null in a store made without a parking; otherwise the same object as the map's parking
    // entry.
    Game::ParkingObject* parking = nullptr;

    // The parking object: rows of the given sizes ("Line_<i>" with places and an "exit").
    static Game::ParkingObject* MakeParking(Engine::GameObject* parent, const std::vector<int>& rows,
                                            bool underground) {
        auto* go = Engine::GameObject::Create("parking", parent);
        Engine::GameObject::Create("Exit", go);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Each row keeps its places and its own lower-case exit as children, so the same place
            // names can occur in every row.
            auto* line = Engine::GameObject::Create("Line_" + std::to_string(r), go);
            for (int i = 0; i < rows[r]; ++i) Engine::GameObject::Create("Place_" + std::to_string(i), line);
            Engine::GameObject::Create("exit", line);
        }
        if (underground) {
            auto* u = Engine::GameObject::Create("Underground", go);
            // The level's points and models are wired here, before the ParkingObject exists,
            // because that component reads them when it is added.
            auto* level = u->AddComponent<Game::UndergroundParking>();
            level->enter = &Engine::GameObject::Create("Enter", u)->transform();
            level->place = &Engine::GameObject::Create("Place", u)->transform();
            level->exit = &Engine::GameObject::Create("Exit", u)->transform();
            level->customerResp = &Engine::GameObject::Create("CustomerResp", u)->transform();
            level->parking = Engine::GameObject::Create("Ramp", u);
            level->grass = Engine::GameObject::Create("Lawn", u);
        }
        Engine::GameObject::Create("VipPlace", go);
        // Holds another Exit one level below the parking. The parking's own Exit is a direct
        // child, so a search by name alone could meet either.
        auto* empty = Engine::GameObject::Create("Empty", go);
        Engine::GameObject::Create("Exit", empty);
        // Added last: it reads its layout when it wakes.
        auto* p = go->AddComponent<Game::ParkingObject>();
        // The key is set by hand and has to equal the name in the catalogue.
        p->Key = "parking";
        auto* counter = Engine::GameObject::Create("Counter", go);
        p->placeCounter = counter->AddComponent<Engine::TextMesh>();
        // The counter and the two lights are handed over after the component has been added, so
        // they are not part of the layout it reads on waking.
        p->availableParkingUpgrade = Engine::GameObject::Create("ParkingLight", go);
        p->availableBillboardUpgrade = Engine::GameObject::Create("BillboardLight", go);
        return p;
    }

    // Puts the scene together without showing it. With the defaults the parking has 4 + 6 = 10
    // places in its rows and an underground level, and each other building has one service point.
    // The names should be distinct: a repeated one would make a second object and leave the maps
    // pointing at the later one.
    static StoreScene Make(const std::vector<std::string>& names,
                           const std::vector<int>& parkingRows = {4, 6}, bool underground = true,
                           int servicePoints = 1) {
        StoreScene s;
        s.root = Engine::GameObject::Create("World");
        s.world = s.root->AddComponent<Game::WorldController>();
        s.controller =
            Engine::GameObject::Create("Buildings", s.root)->AddComponent<Game::BuildingsController>();
        auto* infoObject = Engine::GameObject::Create("WorldObjectInfo", s.root);
        s.info = infoObject->AddComponent<Game::WorldObjectInfo>();
        auto* holder = Engine::GameObject::Create("Buildings", infoObject);
        for (const std::string& name : names) {
            Game::BuildingObject* o = nullptr;
            // The exact name parking selects the special object. It gets no queue and no workers
            // here, while the platform below is added for every name.
            if (name == "parking") {
                s.parking = MakeParking(holder, parkingRows, underground);
                o = s.parking;
            } else {
                auto* go = Engine::GameObject::Create(name, holder);
                o = go->AddComponent<Game::BuildingObject>();
                // The key carries the catalogue name; the object's own name in the scene is the
                // same.
                o->Key = name;
                auto q = QueueScene::Make(servicePoints, 2, go);
                o->Queue = q.queue;
                for (Engine::Transform* point : q.points) {
                    // The worker hangs below the building, not below the point, and is tied to the
                    // point through the pair pushed next.
                    auto* w = Engine::GameObject::Create("Worker", go)->AddComponent<Game::Worker>();
                    o->Workers.push_back(Game::WorkerPoint{w, point});
                }
            }
            // A sibling of the building and not its child: an unowned building is switched off,
            // and a child platform would vanish with it just when it has to show the offer.
            auto* plate = Engine::GameObject::Create(name + " Platform", holder);
            plate->AddComponent<Engine::MeshRenderer>();
            auto* platform = plate->AddComponent<Game::BuildingPlatform>();
            platform->readyToBuy = Engine::GameObject::Create("ReadyToBuy", plate);
            platform->enoughMoneyEffect = Engine::GameObject::Create("EnoughMoney", plate);
            platform->blockObstacle = Engine::GameObject::Create("BlockObstacle", plate);
            platform->staff = Engine::GameObject::Create("Staff", plate);
            // The link goes from building to platform, and the parts set above are what the
            // platform switches as its state changes.
            o->Platform = platform;
            s.objects[name] = o;
            s.platforms[name] = platform;
        }
        return s;
    }

    // Shows the world of the current profile through the real world controller.
    void Show() {
        // Takes the world state and the bonuses from the current user, so a second store shown in
        // the same test continues with what the first one bought. This is the step that buys the
        // parking in a new world.
        auto& profile = *Data::User::Current->UserInfo;
        world->Show(profile.Worlds->CurrentWorldsState(), profile.Bonuses.get());
    }
    // The saved record of the shown world, for checks on what was bought. It is dereferenced
    // without a check, so use it after Show.
    Data::WorldRow& Row() const { return *world->WorldRow(); }
};

}  // namespace BuildingsTest
