#include "store_scenes_layout.h"

#include "Generator.h"

#include "component_fields.h"
#include "prefab_split.h"
#include "scene_json.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "data/balance/BalanceTables.h"
#include "data/catalog/BuildingKind.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/World.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/anim/Animator.h"
#include "engine/resources/Resources.h"
#include "game/buildings/BuildingObject.h"
#include "game/buildings/BuildingPlatform.h"
#include "game/buildings/DepartmentAdditionalReward.h"
#include "game/buildings/ParkingObject.h"
#include "game/buildings/Queue.h"
#include "game/buildings/Waypoints.h"
#include "game/buildings/Worker.h"
#include "game/world/PartPlace.h"
#include "game/buildings/BuildingsController.h"
#include "game/customers/CustomersController.h"
#include "game/startup/Initializer.h"
#include "game/vehicles/CarsController.h"
#include "game/vehicles/Road.h"
#include "game/world/WorldController.h"
#include "game/world/WorldObjectInfo.h"
#include "ui/camera/ClickRaycaster.h"
#include "ui/camera/GameCamera.h"
#include "ui/camera/InputCanvas.h"

namespace StoreScenes {

namespace {

using namespace SceneJson;
namespace fs = std::filesystem;

}  // namespace

// The game's own loaders read the catalogue: the worlds' assets, the building table and the balance tables.
bool ReadCatalogue(const std::string& contentDir, Catalogue& out, std::string& error) {
    out = {};
    const std::string before = Engine::Application::contentPath();
    // Fresh copies, not the game's cached catalogues: a tool may read another content folder.
    auto reset = [] {
        Engine::Resources::Reload();
        Data::BalanceTables::BalanceTables::Unload();
    };
    Engine::Application::SetContentPath(contentDir);
    reset();
    {
        Engine::LogCapture log;
        if (auto worlds = Engine::Resources::LoadJson(Data::Worlds::AssetPath)) {
            const auto catalogue = Data::Worlds::FromJson(*worlds);
            for (const auto& world : catalogue->AllWorlds())
                if (world) out.scenes.push_back(world->Scene);
        } else {
            error = "cannot read the worlds (" + std::string(Data::Worlds::AssetPath) + ")";
        }
        auto table = std::make_shared<Data::BuildingsInfos>();
        table->LoadFromResources(Data::Buildings::AssetPath);
        Data::Buildings buildings(table);
        for (const auto& info : buildings.AllBuildings()) {
            if (!info) continue;
            CatalogueBuilding b;
            b.name = info->Name();
            // A department's third upgrade hires its workers: its last level + 1 of them at most.
            if (dynamic_cast<const Data::DepartmentInfo*>(info.get()) && info->Upgrades.size() > 2) {
                const Data::UpgradesInfo& up = info->Upgrades[2];
                if (auto* balance = Data::BalanceTables::BalanceTables::Find(up.BalanceTable))
                    b.workers = balance->MaxLevel(up.BalanceTableKey) + 1;
            }
            out.buildings.push_back(b);
        }
        // Every problem the loaders met: a catalogue that loads with one would make a wrong scene.
        for (const auto& problem : log.Texts(Engine::LogLevel::Warning)) error += (error.empty() ? "" : "; ") + problem;
    }
    Engine::Application::SetContentPath(before);
    reset();
    if (!error.empty()) return false;
    for (const auto& scene : out.scenes) {
        if (scene.empty()) {
            error = "a world of Data/World/Worlds has no \"Scene\"";
            return false;
        }
    }
    if (out.scenes.empty() || out.buildings.empty()) {
        error = "the catalogue lists no worlds or no buildings";
        return false;
    }
    return true;
}

namespace {

// ---------------------------------------------------------------- worlds

enum class Setting { Town, Seaside, City };

struct Palette {
    std::string sky, ground, sidewalk, asphalt, lot, marking, floorA, floorB, wall, trim, awningA, awningB,
        glass, platformActive, platformForSale, uniform, counter, sign, signText;
};

struct WorldLayout {
    Setting setting = Setting::Town;
    double storeWidth = 20, storeDepth = 17;
    int rows = 3, placesPerRow = 6;
    bool sideStreet = true;
    Palette colors;
};

WorldLayout LayoutFor(size_t index) {
    WorldLayout w;
    switch (index % 3) {
        case 0:  // a town corner: lawns, little houses, a side street
            w.setting = Setting::Town;
            w.storeWidth = 20;
            w.storeDepth = 20;
            w.rows = 3;
            w.placesPerRow = 6;
            w.sideStreet = true;
            w.colors = {"#A7DBF5", "#8CCB5E", "#E9DDC4", "#5B6270", "#6B7280", "#FFFFFF", "#F3EBDD",
                        "#E4D8C4", "#FFF6E8", "#FF7A59", "#FF5A5F", "#FFFFFF", "#BFE6FF", "#FFD89B",
                        "#FFE45C", "#2EC4B6", "#E63946", "#FF7A59", "#FFFFFF"};
            break;
        case 1:  // seaside: sand, sea, palms
            w.setting = Setting::Seaside;
            w.storeWidth = 22;
            w.storeDepth = 21;
            w.rows = 3;
            w.placesPerRow = 7;
            w.sideStreet = false;
            w.colors = {"#8FDDF7", "#F2DDA4", "#FFF3D6", "#6A6F7A", "#7A808C", "#FFFFFF", "#E8FBF7",
                        "#C9F1EA", "#FFFFFF", "#1FB5A8", "#2EC4B6", "#FFFFFF", "#C8F4FF", "#B9F0E6",
                        "#FFE45C", "#FF7F50", "#1FB5A8", "#1FB5A8", "#FFFFFF"};
            break;
        default:  // the city: tall blocks, grey pavements, a wide avenue
            w.setting = Setting::City;
            w.storeWidth = 24;
            w.storeDepth = 22;
            w.rows = 2;
            w.placesPerRow = 8;
            w.sideStreet = true;
            w.colors = {"#B8C6DB", "#9AA5B1", "#D5D9E0", "#4A4F5A", "#5A606B", "#FFE45C", "#F4F0FF",
                        "#E2DAFA", "#F7F5FF", "#7B2CBF", "#9D4EDD", "#FFD60A", "#C9D8FF", "#D9C8FF",
                        "#FFE45C", "#FFB703", "#7B2CBF", "#9D4EDD", "#FFD60A"};
            break;
    }
    return w;
}

// Street and lot geometry shared by every world (world units; x east, z north, the camera looks north).
constexpr double StreetZ = -14;              // centre line of the main street
constexpr double LaneSouth = StreetZ - 1.5;  // eastbound
constexpr double LaneNorth = StreetZ + 1.5;  // westbound, on the store's side
constexpr double StreetHalf = 3;
constexpr double LotSouth = StreetZ + StreetHalf + 2;  // after the north pavement
constexpr double RowPitch = 5;
constexpr double PlacePitch = 1.8;
constexpr double BackRowInset = 2.5;  // the back row of departments from the back wall
constexpr double PlateBehind = 0.9;   // a department's sale plate behind its centre, towards its back
// Where a later world's start view shows its back row's sale signs: a share of the picture's height from its
// top. The middle keeps them clear of the quest panel and of the corner buttons in portrait and landscape.
constexpr double SalePlateScreenY = 0.5;

struct Frame {
    double lotWest, lotEast, entryX, exitX, laneZ, storeFront, storeBack, storeWest, storeEast;
    std::vector<double> rowZ;
};

Frame FrameOf(const WorldLayout& w) {
    Frame f;
    double placesWidth = PlacePitch * w.placesPerRow;
    f.entryX = -placesWidth / 2 - 1.6;
    f.exitX = placesWidth / 2 + 1.6;
    // Room for the underground ramp: its east rail and tunnel wall stay 0.15 clear of a car on the entry lane.
    f.lotWest = f.entryX - 3.9;
    f.lotEast = f.exitX + 1.4;
    for (int r = 0; r < w.rows; ++r) f.rowZ.push_back(LotSouth + 1.6 + RowPitch * r);
    f.laneZ = f.rowZ.back() + RowPitch;
    f.storeFront = f.laneZ + 1.6;
    f.storeBack = f.storeFront + w.storeDepth;
    f.storeWest = -w.storeWidth / 2;
    f.storeEast = w.storeWidth / 2;
    return f;
}

// ---------------------------------------------------------------- people

// The world positions of `places`, children of the chain of objects `parents` (outermost first), composed by
// the engine's own transforms.
std::vector<V3> WorldPositions(const std::vector<const J*>& parents, const std::vector<const J*>& places) {
    auto place = [](Engine::GameObject* go, const J& o) {
        auto vec = [&](const char* key, Engine::Vector3 v) {
            if (auto t = o.find("transform"); t != o.end())
                if (auto it = t->find(key); it != t->end())
                    v = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
            return v;
        };
        go->transform().SetLocalPosition(vec("position", {0, 0, 0}));
        go->transform().SetLocalEulerAngles(vec("rotation", {0, 0, 0}));
        go->transform().SetLocalScale(vec("scale", {1, 1, 1}));
    };
    Engine::GameObject* root = nullptr;
    Engine::GameObject* parent = nullptr;
    for (const J* p : parents) {
        parent = Engine::GameObject::Create("frame", parent);
        if (!root) root = parent;
        place(parent, *p);
    }
    std::vector<V3> out;
    for (const J* p : places) {
        Engine::GameObject* go = Engine::GameObject::Create("place", parent);
        place(go, *p);
        const Engine::Vector3 w = go->transform().position();
        out.push_back({w.x, w.y, w.z});
    }
    if (root) Engine::GameObject::DestroyImmediate(root);
    return out;
}

const std::string BuildingsPath = "WorldObjectInfo/Buildings/";

// `at`: the figure's path in the scene.
J Figure(const std::string& at, V3 pos, double yaw, const std::string& shirt, const std::string& hat) {
    J o = Obj(at.substr(at.rfind('/') + 1), pos, yaw);
    Add(o, Mesh("Body", Shape::Capsule, {0, 0.55, 0}, {0.5, 1.1, 0.42}, shirt));
    // The apron stands a centimetre out of the body: its shadow is the body's.
    Add(o, Mesh("Apron", Shape::Box, {0, 0.55, 0.18}, {0.36, 0.5, 0.08}, "#FFFFFF", 0, {}, {false}));
    Add(o, Mesh("Head", Shape::Sphere, {0, 1.32, 0}, {0.44, 0.44, 0.44}, "#FFD7B5"));
    Add(o, Mesh("Cap", Shape::Cylinder, {0, 1.55, 0}, {0.42, 0.14, 0.42}, hat));
    Add(o, Point("barPoint", {0, 2.2, 0}));
    Wiring w;
    Engine::Animator animator;
    animator.controllerPath = "Animators/Worker";
    Wiring::Attach(o, animator);
    Game::Worker worker;
    worker.barPoint = w.Point(at + "/barPoint");
    Wiring::Attach(o, worker);
    return MarkPrefab(std::move(o), "Prefabs/People/Worker");
}

// ---------------------------------------------------------------- departments and cash desks

struct Goods {
    Shape shape;
    std::vector<std::string> colors;
    V3 size;
    std::string tint;  // the department's own colour (counter front, sign)
};

Goods GoodsOf(const std::string& name) {
    auto has = [&](const char* s) { return name.find(s) != std::string::npos; };
    if (has("fruit"))
        return {Shape::Sphere, {"#FF3B30", "#FF9500", "#FFCC00", "#8BD346"}, {0.26, 0.26, 0.26}, "#4CAF50"};
    if (has("bakery"))
        return {Shape::Capsule, {"#D9A05B", "#C68642", "#F1C27D"}, {0.22, 0.4, 0.22}, "#C68642"};
    if (has("dairy")) return {Shape::Box, {"#FFFFFF", "#BDE0FE", "#FFFFFF"}, {0.2, 0.34, 0.2}, "#5DA9E9"};
    if (has("drink"))
        return {Shape::Cylinder, {"#7B2CBF", "#EF476F", "#06D6A0", "#FFD166"}, {0.16, 0.42, 0.16}, "#8E44AD"};
    if (has("meat"))
        return {Shape::RoundedBox, {"#E63946", "#FF8FA3", "#C1121F"}, {0.34, 0.16, 0.26}, "#D62828"};
    if (has("fish"))
        return {Shape::Capsule, {"#8ECAE6", "#A8DADC", "#219EBC"}, {0.18, 0.46, 0.18}, "#219EBC"};
    if (has("sweet"))
        return {Shape::Sphere, {"#FF70A6", "#FFD670", "#70D6FF", "#E9FF70"}, {0.22, 0.22, 0.22}, "#FF70A6"};
    if (has("electronic"))
        return {Shape::Box, {"#2B2D42", "#3A86FF", "#8D99AE"}, {0.34, 0.26, 0.08}, "#3A86FF"};
    return {Shape::Box, {"#FFD166", "#06D6A0", "#EF476F"}, {0.25, 0.25, 0.25}, "#FF9F1C"};
}

constexpr int DepartmentWaiting = 3;
constexpr int CashWaiting = 3;
constexpr double WaitPitch = 0.75;

// The queue of `building` (at scene path `at`) in its local frame (local +z points to where the customers
// come from), added to it; its service points and their workers are given to `owner`.
void AddQueue(J& building, const std::string& at, Game::BuildingObject& owner, Wiring& w, int points,
              double pointPitch, double pointZ, double workerBack, int waiting, const std::string& uniform,
              const std::string& hat) {
    const std::string queueAt = at + "/Queue";
    J queue = Obj("Queue");
    Game::Queue line;
    for (int i = 0; i < points; ++i) {
        double x = (i - (points - 1) / 2.0) * pointPitch;
        // Faces the counter; its worker stands behind it, facing the customer. Only the first worker is
        // there from the start: the others come with the workers upgrade.
        const std::string pointAt = queueAt + "/ServicePoint_" + std::to_string(i);
        J point = Point("ServicePoint_" + std::to_string(i), {x, 0, pointZ}, 180);
        Add(point, Figure(pointAt + "/Worker", {0, 0, -workerBack}, 180, uniform, hat));
        Add(queue, i == 0 ? std::move(point) : Inactive(std::move(point)));
        line.interactPoints.push_back(w.Point(pointAt));
        owner.Workers.push_back({w.Component<Game::Worker>(pointAt + "/Worker"), w.Point(pointAt)});
    }
    J waypoints = Obj("Waypoints");
    std::vector<J> places;
    for (int i = 0; i < waiting; ++i)
        places.push_back(Point("Place_" + std::to_string(i), {0, 0, pointZ + 0.65 + WaitPitch * i}, 180));
    // Waiting places as world positions, head of the line first.
    Game::Waypoints way;
    std::vector<const J*> placed;
    for (const J& p : places) placed.push_back(&p);
    for (const V3& p : WorldPositions({&building, &queue, &waypoints}, placed))
        way.Points.push_back({float(R3(p.x)), float(R3(p.y)), float(R3(p.z))});
    way.LookPoint = w.Point(queueAt + "/Waypoints/LookPoint");
    for (J& p : places) Add(waypoints, std::move(p));
    Add(waypoints, Point("LookPoint", {0, 0, pointZ - 1}));
    Wiring::Attach(waypoints, way);
    Add(queue, std::move(waypoints));
    line.queuePlaces = w.Component<Game::Waypoints>(queueAt + "/Waypoints");
    Wiring::Attach(queue, line);
    owner.Queue = w.Component<Game::Queue>(queueAt);
    Add(building, std::move(queue));
}

// The sale plate of a building, laid under it; what it shows is in its state objects.
// `kind`: the prefab of the plate ("department_fruits", "CashDesk").
J PlatformOf(const std::string& building, const std::string& kind, V3 pos, double yaw, double w, double d,
             const Palette& c) {
    const std::string at = BuildingsPath + building + " Platform";
    J p = Obj(building + " Platform", pos + V3{0, 0.04, 0}, yaw);
    {
        J prim;
        prim["type"] = "RoundedBox";
        prim["size"] = Arr({w, 0.08, d});
        prim["radius"] = 0.04;
        prim["segments"] = 4;
        J f;
        f["primitive"] = prim;
        f["color"] = c.platformActive;
        f["castShadows"] = false;
        AddComponent(p, "MeshRenderer", f);
    }
    Collider(p, {0, 0.15, 0}, {w, 0.3, d});

    // For sale: the plate in the sale colour (until the platform swaps its material) under a coin.
    J ready = Obj("ReadyToBuy", {0, 0, 0});
    Add(ready, Mesh("For Sale Plate", Shape::Box, {0, 0.045, 0}, {w - 0.1, 0.02, d - 0.1}, c.platformForSale,
                    0, {}, {false}));
    // Lying flat, so it reads the same from the camera whichever way the building faces.
    Add(ready, Mesh("Coin", Shape::Cylinder, {0, 1.9, 0}, {1.5, 0.2, 1.5}, "#FFC300"));
    Add(ready, Mesh("Coin Face", Shape::Cylinder, {0, 2.0, 0}, {1.0, 0.04, 1.0}, "#FFE066", 0, {}, {false}));
    Add(ready, Mesh("Arrow", Shape::Cone, {0, 1.0, 0}, {0.6, 0.7, 0.6}, "#FFC300", 0, {180, 0, 0}));
    Add(p, Inactive(std::move(ready)));

    J glow = Obj("EnoughMoneyEffect");
    Add(glow, Mesh("Glow", Shape::Box, {0, 0.1, 0}, {w + 0.3, 0.05, d + 0.3}, "#7CFC8A", 0, {},
                   {false, true, 0.55}));
    Add(p, Inactive(std::move(glow)));

    J block = Obj("BlockObstacle");
    for (int i = 0; i < 4; ++i) {
        double sx = (i % 2 ? 1 : -1) * (w / 2 - 0.15), sz = (i / 2 ? 1 : -1) * (d / 2 - 0.15);
        Add(block, Mesh("Post", Shape::Cylinder, {sx, 0.45, sz}, {0.14, 0.9, 0.14}, "#FFB703"));
    }
    Add(block, Mesh("Tape", Shape::Box, {0, 0.75, d / 2 - 0.15}, {w - 0.3, 0.1, 0.03}, "#222222"));
    Add(block, Mesh("Tape", Shape::Box, {0, 0.75, -d / 2 + 0.15}, {w - 0.3, 0.1, 0.03}, "#222222"));
    Add(block, Mesh("Crate", Shape::Box, {0.4, 0.3, 0}, {0.6, 0.6, 0.6}, "#C68642", 20));
    Add(block, Mesh("Crate", Shape::Box, {-0.5, 0.25, 0.3}, {0.5, 0.5, 0.5}, "#D9A05B", -15));
    Add(p, Inactive(std::move(block)));

    J staff = Obj("Staff", {0, 0, -d / 2 + 0.35});
    Add(staff, Mesh("Staff Mat", Shape::Box, {0, 0.03, 0}, {w - 0.6, 0.03, 0.5}, c.uniform, 0, {}, {false}));
    Add(p, std::move(staff));
    Wiring stands;
    Game::BuildingPlatform platform;
    platform.readyToBuy = stands.Object(at + "/ReadyToBuy");
    platform.enoughMoneyEffect = stands.Object(at + "/EnoughMoneyEffect");
    platform.blockObstacle = stands.Object(at + "/BlockObstacle");
    platform.staff = stands.Object(at + "/Staff");
    Wiring::Attach(p, platform);
    return MarkPrefab(std::move(p), "Prefabs/Buildings/Platforms/" + kind);
}

// What a department's customers carry away, on which part of them (the looks hold one effect per part).
Game::PartPlace CustomerEffectPart(const std::string& department) {
    if (department.find("electronics") != std::string::npos) return Game::PartPlace::Head;
    if (department.find("sweets") != std::string::npos) return Game::PartPlace::Hair;
    for (const char* carton : {"drinks", "dairy", "meat"})
        if (department.find(carton) != std::string::npos) return Game::PartPlace::Chest;
    return Game::PartPlace::Arms;
}

// The building's own components: its animator (departments and the parking) and `object`, pointing at
// the points it has and its sale plate.
template <class B>
void AttachBuilding(J& o, const std::string& at, B& object, Wiring& w, const char* animator) {
    object.Key = o.value("name", "");
    object.enter = w.Point(at + "/Entrance");
    object.center = w.Point(at + "/Center");
    if (animator) {
        Engine::Animator a;
        a.controllerPath = animator;
        Wiring::Attach(o, a);
    }
    Wiring::Attach(o, object);
}

J DepartmentObject(const CatalogueBuilding& b, V3 pos, double yaw, const Palette& c) {
    const Goods g = GoodsOf(b.name);
    const std::string at = BuildingsPath + b.name;
    Wiring w;
    Game::BuildingObject object;
    J o = Obj(b.name, pos, yaw);
    const double width = std::max(3.4, b.workers * 0.85 + 0.4);
    Collider(o, {0, 1, -0.9}, {width + 0.4, 2, 3});

    J model = Obj("Model");
    // Back shelf against the wall with rows of goods, a counter in front of the workers.
    Add(model, Mesh("Shelf", Shape::RoundedBox, {0, 0.9, -2.0}, {width, 1.8, 0.6}, "#FFFFFF"));
    Add(model, Mesh("Shelf Back", Shape::Box, {0, 1.0, -2.28}, {width, 2.0, 0.06}, g.tint));
    // The shelf fills up as the department grows: a row of goods a stage, then goods on top.
    for (int row = 0; row < 4; ++row) {
        J stage = Obj("Stage_" + std::to_string(row + 1));
        int n = int(width / (g.size.x + 0.12));
        for (int i = 0; i < n; ++i) {
            double x = (i - (n - 1) / 2.0) * (width - 0.3) / std::max(1, n - 1);
            const std::string& col = g.colors[size_t(i + row) % g.colors.size()];
            double y = row < 3 ? 0.55 + row * 0.55 + g.size.y / 2 : 1.8 + g.size.y / 2;
            // Hundreds of them in a full store: few segments, and the shelf's own shadow is enough.
            Add(stage, Mesh("Goods", g.shape, {x, y, -1.92}, g.size, col, 0, {}, {false, false, 1, 8}));
        }
        Add(model, row == 0 ? std::move(stage) : Inactive(std::move(stage)));
    }
    Add(model, Mesh("Counter", Shape::RoundedBox, {0, 0.45, -0.4}, {width, 0.9, 0.7}, "#FFFFFF"));
    Add(model, Mesh("Counter Front", Shape::Box, {0, 0.45, -0.04}, {width - 0.2, 0.6, 0.04}, g.tint));
    Add(model, Mesh("Counter Top", Shape::Box, {0, 0.92, -0.4}, {width + 0.1, 0.06, 0.8}, c.counter));
    for (int i = 0; i < 3; ++i)
        Add(model, Mesh("Display", g.shape, {(i - 1) * width / 3.2, 0.95 + g.size.y / 2, -0.45}, g.size,
                        g.colors[size_t(i) % g.colors.size()]));
    // A round sign on a pole, in the department's colour, with its goods on it.
    Add(model,
        Mesh("Sign Pole", Shape::Cylinder, {width / 2 - 0.1, 1.3, -2.1}, {0.08, 2.6, 0.08}, "#8D99AE"));
    Add(model,
        Mesh("Sign", Shape::Cylinder, {width / 2 - 0.1, 2.6, -2.1}, {0.9, 0.1, 0.9}, g.tint, 0, {90, 0, 0}));
    Add(model, Mesh("Sign Goods", g.shape, {width / 2 - 0.1, 2.6, -2.0},
                    {g.size.x * 1.5, g.size.y * 1.5, g.size.z * 1.5}, g.colors[0]));
    Add(o, std::move(model));

    AddQueue(o, at, object, w, b.workers, 0.85, 0.5, -1.4, DepartmentWaiting, g.tint, c.uniform);
    Add(o, Point("Entrance", {0, 0, 0.5 + 0.8 + WaitPitch * DepartmentWaiting + 0.2}, 180));
    Add(o, Point("Center", {0, 0, -0.9}));

    // The drive-in bonus: a present that appears now and then.
    J reward = Obj("AdditionalReward", {width / 2 + 0.1, 0, 0.6});
    Add(reward, Mesh("Gift", Shape::RoundedBox, {0, 1.2, 0}, {0.6, 0.5, 0.6}, "#FF006E"));
    Add(reward, Mesh("Ribbon", Shape::Box, {0, 1.2, 0}, {0.64, 0.54, 0.14}, "#FFD60A"));
    Add(reward, Mesh("Bow", Shape::Sphere, {0, 1.5, 0}, {0.22, 0.16, 0.22}, "#FFD60A"));
    Add(reward, Point("MoneyPoint", {0, 2, 0}));
    {
        J f;
        f["center"] = Arr({0, 1.2, 0});
        f["radius"] = 0.6;
        AddComponent(reward, "SphereCollider", f);
    }
    {
        Game::DepartmentAdditionalReward drive;
        drive.moneyPoint = w.Point(at + "/AdditionalReward/MoneyPoint");
        Wiring::Attach(reward, drive);
    }
    Add(o, Inactive(std::move(reward)));
    object.Platform = w.Component<Game::BuildingPlatform>(at + " Platform");
    object.CustomerEffectPart = CustomerEffectPart(b.name);
    AttachBuilding(o, at, object, w, "Animators/Department");
    return MarkPrefab(std::move(o), "Prefabs/Buildings/" + b.name);
}

J CashObject(const CatalogueBuilding& b, V3 pos, const Palette& c) {
    const std::string at = BuildingsPath + b.name;
    Wiring w;
    Game::BuildingObject object;
    J o = Obj(b.name, pos);
    Collider(o, {0, 0.8, -0.5}, {1.6, 1.6, 1.8});
    J model = Obj("Model");
    Add(model, Mesh("Desk", Shape::RoundedBox, {0, 0.45, -0.3}, {1.3, 0.9, 0.7}, "#FFFFFF"));
    Add(model, Mesh("Desk Front", Shape::Box, {0, 0.45, 0.06}, {1.1, 0.6, 0.04}, c.counter));
    Add(model, Mesh("Belt", Shape::Box, {-0.15, 0.92, -0.3}, {0.9, 0.05, 0.5}, "#2B2D42"));
    Add(model, Mesh("Till", Shape::RoundedBox, {0.42, 1.12, -0.42}, {0.36, 0.36, 0.3}, "#2B2D42"));
    Add(model, Mesh("Till Screen", Shape::Box, {0.42, 1.2, -0.26}, {0.26, 0.16, 0.02}, "#7CFC8A", 0, {},
                    {false, true}));
    Add(model, Mesh("Lane Pole", Shape::Cylinder, {-0.62, 1.0, -0.3}, {0.06, 2.0, 0.06}, "#8D99AE"));
    Add(model, Mesh("Lane Lamp", Shape::Cylinder, {-0.62, 2.05, -0.3}, {0.34, 0.18, 0.34}, c.sign));
    Add(model, Mesh("Basket", Shape::Box, {-0.2, 1.05, -0.3}, {0.4, 0.22, 0.3}, "#FF9F1C"));
    Add(o, std::move(model));
    AddQueue(o, at, object, w, b.workers, 0.85, 0.45, -1.4, CashWaiting, c.uniform, c.counter);
    Add(o, Point("Entrance", {0, 0, 0.45 + 0.8 + WaitPitch * CashWaiting + 0.2}, 180));
    Add(o, Point("Center", {0, 0, -0.4}));
    object.Platform = w.Component<Game::BuildingPlatform>(at + " Platform");
    AttachBuilding(o, at, object, w, nullptr);
    return MarkPrefab(std::move(o), "Prefabs/Buildings/CashDesk");
}

// ---------------------------------------------------------------- parking

J ParkingObject(const CatalogueBuilding& b, const Frame& f, const WorldLayout& w) {
    const Palette& c = w.colors;
    J o = Obj(b.name);
    double lotMidX = (f.lotWest + f.lotEast) / 2, lotMidZ = (LotSouth + f.laneZ + 1.2) / 2;
    Collider(o, {f.lotEast + 1.3, 2.2, LotSouth + 1.2}, {2.4, 4.4, 1.0});  // the billboard answers taps

    J model = Obj("Model");
    for (size_t r = 0; r < f.rowZ.size(); ++r) {
        double z = f.rowZ[r];
        for (int i = 0; i <= w.placesPerRow; ++i) {
            double x = -PlacePitch * w.placesPerRow / 2 + PlacePitch * i;
            Add(model, Flat("Bay Line", {x, 0.02, z + 2.1}, 0.1, 2.6, c.marking, 0, 0.02));
        }
        Add(model, Flat("Aisle Arrow", {f.entryX + 1.2, 0.02, z}, 0.9, 0.14, c.marking, 0, 0.02));
    }
    Add(model, Flat("Entry Arrow", {f.entryX, 0.02, LotSouth + 0.8}, 0.14, 0.9, c.marking, 0, 0.02));
    Add(model, Flat("Exit Arrow", {f.exitX, 0.02, LotSouth + 0.8}, 0.14, 0.9, c.marking, 0, 0.02));
    // Entrance sign with the place counter, and the billboard.
    Add(model, Mesh("Sign Pole", Shape::Cylinder, {f.lotWest - 0.7, 1.1, LotSouth + 0.4}, {0.1, 2.2, 0.1},
                    "#8D99AE"));
    Add(model,
        Mesh("Sign", Shape::RoundedBox, {f.lotWest - 0.7, 2.3, LotSouth + 0.4}, {1.1, 0.9, 0.14}, "#1D4ED8"));
    Add(model, Text("Sign P", "P", {f.lotWest - 0.7, 2.3, LotSouth + 0.3}, 0.7, "#FFFFFF"));
    double bx = f.lotEast + 1.3, bz = LotSouth + 1.2;
    // Lamps along both sides of the lot: more of them as the parking grows.
    J lamps = Obj("Lamps");
    const int lampCount = (w.rows * w.placesPerRow) / 4 + 2;
    for (int i = 0; i < lampCount; ++i) {
        const bool west = i % 2 == 0;
        const double x = west ? f.lotWest - 0.3 : f.lotEast + 0.3;
        const double z = LotSouth + 2.0 + (f.laneZ - LotSouth - 2.5) * double(i / 2) / std::max(1, (lampCount - 1) / 2);
        J lamp = Obj("Lamp_" + std::to_string(i + 1), {x, 0, z});
        Add(lamp, Mesh("Post", Shape::Cylinder, {0, 1.1, 0}, {0.1, 2.2, 0.1}, "#8D99AE"));
        Add(lamp, Mesh("Light", Shape::Sphere, {0, 2.3, 0}, {0.32, 0.32, 0.32}, "#FFF3B0", 0, {}, {false, true}));
        lamp = MarkPrefab(std::move(lamp), "Prefabs/Decor/ParkingLamp");
        Add(lamps, i == 0 ? std::move(lamp) : Inactive(std::move(lamp)));
    }
    Add(model, std::move(lamps));
    // An arch over the way in, once the parking is large.
    J gate = Obj("Gate", {f.entryX, 0, LotSouth + 0.2});
    Add(gate, Mesh("Post", Shape::RoundedBox, {-1.3, 1.4, 0}, {0.25, 2.8, 0.25}, c.trim));
    Add(gate, Mesh("Post", Shape::RoundedBox, {1.3, 1.4, 0}, {0.25, 2.8, 0.25}, c.trim));
    Add(gate, Mesh("Beam", Shape::RoundedBox, {0, 2.9, 0}, {2.9, 0.35, 0.3}, c.trim));
    Add(gate, Text("Gate Text", "PARKING", {0, 2.9, -0.18}, 0.3, "#FFFFFF"));
    Add(model, Inactive(std::move(gate)));

    // The billboard: its sign lights up once it is upgraded, and grows a tier of stars every ten levels.
    J billboard = Obj("Billboard", {bx, 0, bz});
    Add(billboard, Mesh("Billboard Pole", Shape::Cylinder, {-0.5, 1.2, 0}, {0.12, 2.4, 0.12}, "#8D99AE"));
    Add(billboard, Mesh("Billboard Pole", Shape::Cylinder, {0.5, 1.2, 0}, {0.12, 2.4, 0.12}, "#8D99AE"));
    Add(billboard, Mesh("Sign", Shape::RoundedBox, {0, 2.9, 0}, {2.2, 1.3, 0.16}, c.trim));
    Add(billboard, Mesh("Billboard Cart", Shape::RoundedBox, {0, 2.9, -0.1}, {0.9, 0.5, 0.04}, "#FFFFFF"));
    Add(billboard, Mesh("Billboard Coin", Shape::Cylinder, {0.7, 3.2, -0.1}, {0.4, 0.04, 0.4}, "#FFC300", 0,
                        {90, 0, 0}));
    for (int t = 0; t < 6; ++t) {
        J tier = Obj("Tier_" + std::to_string(t + 1));
        Add(tier, Mesh("Star", Shape::Sphere, {-1.0 + 0.4 * t, 3.7, 0}, {0.22, 0.22, 0.22}, "#FFD60A", 0, {},
                       {false, true}));
        Add(billboard, t == 0 ? std::move(tier) : Inactive(std::move(tier)));
    }
    Add(o, std::move(billboard));

    Add(o, Point("Entrance", {f.entryX, 0, LotSouth}, 0));
    Add(o, Point("Center", {lotMidX, 0, lotMidZ}));
    Add(o, Point("Exit", {f.exitX, 0, LotSouth}, 180));

    J counter = Text("PlaceCounter", std::to_string(w.rows * w.placesPerRow),
                     {f.lotWest - 0.7, 1.55, LotSouth + 0.3}, 0.4, "#FFFFFF");
    Add(o, std::move(counter));
    J parkingLight = Obj("ParkingLight", {f.lotWest - 0.7, 2.95, LotSouth + 0.4});
    Add(parkingLight, Mesh("Lamp", Shape::Sphere, {}, {0.3, 0.3, 0.3}, "#7CFC8A", 0, {}, {false, true}));
    Add(o, Inactive(std::move(parkingLight)));
    // So does the entrance sign with its place counter: the tutorial points at it for more places.
    J signTap = Obj("SignTap", {f.lotWest - 0.7, 0, LotSouth + 0.4});
    Collider(signTap, {0, 1.65, 0}, {1.4, 3.3, 0.8});
    AddComponent(signTap, "BuildingPart", J::object());
    Add(o, std::move(signTap));
    J billboardLight = Obj("BillboardLight", {bx, 3.75, bz});
    Add(billboardLight, Mesh("Lamp", Shape::Sphere, {}, {0.3, 0.3, 0.3}, "#7CFC8A", 0, {}, {false, true}));
    Add(o, Inactive(std::move(billboardLight)));

    // Rows of places: the row object is the row's entry (facing along the aisle); its children are the
    // places (facing into their bays) and one "Exit".
    std::vector<J> lines;
    for (size_t r = 0; r < f.rowZ.size(); ++r) {
        double z = f.rowZ[r];
        J line = Point("Line_" + std::to_string(r + 1), {f.entryX, 0, z}, 90);
        // Children are in the row's frame: +z along the aisle, +x towards the south side (yaw 90).
        for (int i = 0; i < w.placesPerRow; ++i) {
            double x = -PlacePitch * w.placesPerRow / 2 + PlacePitch * (i + 0.5);
            J place = Point("Place_" + std::to_string(i), {-2.1, 0, x - f.entryX}, -90);
            Add(place, Flat("Bay", {0, 0.03, 0.1}, 1.5, 2.4, "#7D8593", 0, 0.01));
            Add(line, std::move(place));
        }
        // Faces south, the way the car turns to leave.
        Add(line, Point("Exit", {0, 0, f.exitX - f.entryX}, 90));
        lines.push_back(std::move(line));
    }

    // The underground level: a ramp down beside the entry lane, covered by a lawn while it is closed.
    double ux = f.lotWest + 1.6, uz0 = f.rowZ.front() - 0.6, uz1 = f.rowZ.back() + 0.6;
    J under = Obj("Underground");
    Add(under, Point("Enter", {ux, 0, uz0}, 0));
    Add(under, Point("Place", {ux, -3, (uz0 + uz1) / 2}, 0));
    Add(under, Point("Exit", {ux + 0.8, 0, uz0}, 180));
    Add(under, Point("CustomerResp", {ux, 0, uz1 + 0.8}, 90));
    J ramp = Obj("Ramp");
    double len = uz1 - uz0;
    // Drawn above ground (the ground is one plane): a dark ramp road with arrows into a tunnel mouth.
    double mid = (uz0 + uz1) / 2;
    Add(ramp, Flat("Ramp Road", {ux, 0.03, mid}, 2.6, len, "#2F3440", 0, 0.02));
    for (double z = uz0 + 1; z < uz1 - 2.5; z += 1.6)
        Add(ramp, Mesh("Arrow", Shape::Cone, {ux, 0.06, z}, {0.7, 0.02, 0.9}, "#FFD60A", 0, {90, 0, 0},
                       {false, false, 1, 3}));
    Add(ramp, Mesh("Rail", Shape::Box, {ux - 1.4, 0.3, mid}, {0.16, 0.6, len}, "#FFB703"));
    Add(ramp, Mesh("Rail", Shape::Box, {ux + 1.4, 0.3, mid}, {0.16, 0.6, len}, "#FFB703"));
    Add(ramp, Mesh("Tunnel Wall", Shape::Box, {ux - 1.4, 1.0, uz1 - 1}, {0.3, 2.0, 2.0}, "#B0B7C3"));
    Add(ramp, Mesh("Tunnel Wall", Shape::Box, {ux + 1.4, 1.0, uz1 - 1}, {0.3, 2.0, 2.0}, "#B0B7C3"));
    Add(ramp, Mesh("Tunnel Roof", Shape::RoundedBox, {ux, 2.1, uz1 - 1}, {3.2, 0.3, 2.2}, "#B0B7C3"));
    Add(ramp, Mesh("Tunnel Dark", Shape::Box, {ux, 0.95, uz1 - 0.6}, {2.5, 1.9, 1.2}, "#101318", 0, {},
                   {false, true}));
    Add(ramp, Mesh("Level Sign", Shape::RoundedBox, {ux, 2.55, uz1 - 1.9}, {1.2, 0.6, 0.12}, "#1D4ED8"));
    Add(ramp, Text("Level", "P-1", {ux, 2.55, uz1 - 1.97}, 0.4, "#FFFFFF"));
    Add(ramp, Mesh("Gate", Shape::Box, {ux, 1.0, uz0 + 0.3}, {2.6, 0.12, 0.12}, "#E63946"));
    Add(ramp, Mesh("Gate Post", Shape::Box, {ux - 1.4, 0.6, uz0 + 0.3}, {0.25, 1.2, 0.25}, "#2B2D42"));
    Add(under, Inactive(std::move(ramp)));
    J lawn = Obj("Lawn");
    Add(lawn, Mesh("Grass", Shape::RoundedBox, {ux, 0.1, (uz0 + uz1) / 2}, {2.8, 0.2, len}, "#7BC950", 0, {},
                   {false}));
    for (int i = 0; i < int(len / 2.2); ++i) {
        double z = uz0 + 1.1 + i * 2.2;
        Add(lawn,
            Mesh("Bush", Shape::Sphere, {ux + (i % 2 ? 0.5 : -0.5), 0.55, z}, {1.0, 0.8, 1.0}, "#4CAF50"));
        Add(lawn, Mesh("Flower", Shape::Sphere, {ux + (i % 2 ? -0.6 : 0.6), 0.3, z + 0.4}, {0.25, 0.25, 0.25},
                       i % 3 ? "#FF70A6" : "#FFD60A"));
    }
    Add(under, std::move(lawn));
    Wiring stands;
    const std::string at = BuildingsPath + b.name, u = at + "/Underground/";
    Game::UndergroundParking level;
    level.enter = stands.Point(u + "Enter");
    level.place = stands.Point(u + "Place");
    level.exit = stands.Point(u + "Exit");
    level.customerResp = stands.Point(u + "CustomerResp");
    level.parking = stands.Object(u + "Ramp");
    level.grass = stands.Object(u + "Lawn");
    Wiring::Attach(under, level);

    // The VIP place beside the entry lane, and the lane without places along the store front.
    J vip = Point("VipPlace", {f.entryX - 1.1, 0, f.laneZ - 1.8}, 0);
    Add(vip, Flat("VIP Bay", {0, 0.03, 0}, 1.7, 2.8, "#FFC300", 0, 0.02));
    Add(vip, Text("VIP", "VIP", {0, 0.07, 0}, 0.6, "#7B2CBF", 0, {90, 0, 0}));
    Add(o, std::move(vip));
    J empty = Point("Empty", {f.entryX, 0, f.laneZ}, 90);
    Add(empty, Point("Exit", {0, 0, f.exitX - f.entryX}, 90));
    Add(o, std::move(empty));

    // What grows with the world's lot (the markings and lamps, the rows of places, the ramp down) is each
    // world's own; the rest is the one parking prefab.
    Add(o, AddedToInstance(std::move(model)));
    for (J& line : lines) Add(o, AddedToInstance(std::move(line)));
    Add(o, AddedToInstance(std::move(under)));

    Game::ParkingObject parking;
    parking.placeCounter = stands.Component<Engine::TextMesh>(at + "/PlaceCounter");
    parking.availableParkingUpgrade = stands.Object(at + "/ParkingLight");
    parking.availableBillboardUpgrade = stands.Object(at + "/BillboardLight");
    AttachBuilding(o, at, parking, stands, "Animators/Parking");
    return MarkPrefab(std::move(o), "Prefabs/Buildings/Parking");
}

// ---------------------------------------------------------------- roads

// `at`: the road's path from the scene's top, for the references to its points.
J Road(const std::string& at, V3 resp, double respYaw, V3 enter, double enterYaw, V3 leave, double leaveYaw,
       V3 exit, double exitYaw) {
    J r = Obj(at.substr(at.rfind('/') + 1));
    Add(r, Point("Resp", resp, respYaw));
    Add(r, Point("Exit", exit, exitYaw));
    Add(r, Point("ParkingEnter", enter, enterYaw));
    Add(r, Point("ParkingExit", leave, leaveYaw));
    Wiring stands;
    Game::Road road;
    road.Resp = stands.Point(at + "/Resp");
    road.Exit = stands.Point(at + "/Exit");
    road.ParkingEnter = stands.Point(at + "/ParkingEnter");
    road.ParkingExit = stands.Point(at + "/ParkingExit");
    Wiring::Attach(r, road);
    return r;
}

// ---------------------------------------------------------------- surroundings

// Trees and palms are one piece each, grown to their size by their own scale.
J Tree(V3 pos, double s, const std::string& crown) {
    J t = Obj("Tree", pos, 0, {s, s, s});
    Add(t, Mesh("Trunk", Shape::Cylinder, {0, 0.6, 0}, {0.35, 1.2, 0.35}, "#9C6B43"));
    Add(t, Mesh("Crown", Shape::Cone, {0, 2.0, 0}, {1.9, 2.4, 1.9}, crown, 0, {}, {true, false, 1, 7}));
    return MarkPrefab(std::move(t), "Prefabs/Decor/Tree");
}

J Palm(V3 pos, double s) {
    J t = Obj("Palm", pos, 0, {s, s, s});
    Add(t, Mesh("Trunk", Shape::Cylinder, {0, 1.3, 0}, {0.3, 2.6, 0.3}, "#B5835A", 0, {0, 0, 6}));
    for (int i = 0; i < 5; ++i)
        Add(t, Mesh("Leaf", Shape::Sphere, {0, 2.65, 0}, {0.5, 0.16, 2.0}, "#2DBE60", i * 72.0, {0, 0, 0}));
    Add(t, Mesh("Coconut", Shape::Sphere, {0.15, 2.45, 0}, {0.3, 0.3, 0.3}, "#7A4E2D"));
    return MarkPrefab(std::move(t), "Prefabs/Decor/Palm");
}

// A house or tower of one size is one piece; its colours are the instance's.
std::string SizeName(double w, double d, double h) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%gx%gx%g", w, d, h);
    return buf;
}

J House(V3 pos, double yaw, double w, double d, double h, const std::string& wall, const std::string& roof) {
    J o = Obj("House", pos, yaw);
    Add(o, Mesh("Walls", Shape::RoundedBox, {0, h / 2, 0}, {w, h, d}, wall));
    Add(o, Mesh("Roof", Shape::Cone, {0, h + 0.9, 0}, {std::max(w, d) * 1.45, 1.8, std::max(w, d) * 1.45},
                roof, 45, {}, {true, false, 1, 4}));
    Add(o, Mesh("Door", Shape::Box, {0, 0.6, -d / 2 - 0.02}, {0.7, 1.2, 0.05}, "#8D5524"));
    Add(o, Mesh("Window", Shape::Box, {-w / 4 - 0.1, h * 0.62, -d / 2 - 0.02}, {0.6, 0.6, 0.05}, "#BFE6FF"));
    Add(o, Mesh("Window", Shape::Box, {w / 4 + 0.1, h * 0.62, -d / 2 - 0.02}, {0.6, 0.6, 0.05}, "#BFE6FF"));
    return MarkPrefab(std::move(o), "Prefabs/Decor/House_" + SizeName(w, d, h));
}

J Tower(V3 pos, double w, double d, double h, const std::string& wall, const std::string& window) {
    J o = Obj("Tower", pos);
    Add(o, Mesh("Block", Shape::Box, {0, h / 2, 0}, {w, h, d}, wall));
    Add(o, Mesh("Roof", Shape::Box, {0, h + 0.15, 0}, {w + 0.3, 0.3, d + 0.3}, "#6C757D"));
    for (double y = 1.5; y < h - 0.5; y += 1.6)
        Add(o, Mesh("Windows", Shape::Box, {0, y, -d / 2 - 0.03}, {w - 0.8, 0.7, 0.05}, window));
    return MarkPrefab(std::move(o), "Prefabs/Decor/Tower_" + SizeName(w, d, h));
}

J StreetLamp(V3 pos) {
    J o = Obj("Street Lamp", pos);
    Add(o, Mesh("Pole", Shape::Cylinder, {0, 1.6, 0}, {0.12, 3.2, 0.12}, "#5C677D"));
    Add(o, Mesh("Lamp", Shape::Sphere, {0, 3.3, 0}, {0.4, 0.3, 0.4}, "#FFF3B0"));
    return MarkPrefab(std::move(o), "Prefabs/Decor/StreetLamp");
}

J Car(V3 pos, double yaw, const std::string& color) {
    J o = Obj("Parked Car", pos, yaw);
    Add(o, Mesh("Body", Shape::RoundedBox, {0, 0.45, 0}, {1.1, 0.55, 2.1}, color));
    Add(o, Mesh("Cabin", Shape::RoundedBox, {0, 0.9, -0.1}, {0.95, 0.45, 1.1}, "#DDEEFF"));
    for (int i = 0; i < 4; ++i)
        Add(o, Mesh("Wheel", Shape::Cylinder, {(i % 2 ? 0.52 : -0.52), 0.22, (i / 2 ? 0.65 : -0.65)},
                    {0.44, 0.16, 0.44}, "#222222", 0, {0, 0, 90}));
    return MarkPrefab(std::move(o), "Prefabs/Decor/ParkedCar");
}

J Surroundings(const WorldLayout& w, const Frame& f) {
    const Palette& c = w.colors;
    J s = Obj("Surroundings");
    Add(s, Mesh("Ground", Shape::Plane, {0, -0.01, 10}, {200, 1, 200}, c.ground, 0, {}, {false}));
    // The main street with its pavements and lane marks.
    Add(s, Flat("Street", {0, 0, StreetZ}, 200, StreetHalf * 2, c.asphalt, 0, 0.02));
    for (double x = -60; x <= 60; x += 4)
        Add(s, Flat("Lane Mark", {x, 0.02, StreetZ}, 1.8, 0.16, c.marking, 0, 0.02));
    Add(s, Flat("Pavement", {0, 0, StreetZ + StreetHalf + 1}, 200, 2, c.sidewalk, 0, 0.08));
    Add(s, Flat("Pavement", {0, 0, StreetZ - StreetHalf - 1}, 200, 2, c.sidewalk, 0, 0.08));
    for (int i = 0; i < 6; ++i)
        Add(s, Flat("Crossing", {-14 + i * 0.9 - 2.25, 0.02, StreetZ}, 0.5, StreetHalf * 2 - 0.4, "#FFFFFF",
                    0, 0.02));
    double sideX = f.storeEast + 5;
    if (w.sideStreet) {
        Add(s, Flat("Side Street", {sideX, 0, 40}, StreetHalf * 2, 108, c.asphalt, 0, 0.02));
        for (double z = StreetZ + 6; z <= 90; z += 4)
            Add(s, Flat("Lane Mark", {sideX, 0.02, z}, 0.16, 1.8, c.marking, 0, 0.02));
        Add(s, Flat("Pavement", {sideX - StreetHalf - 1, 0, 40}, 2, 100, c.sidewalk, 0, 0.08));
    }
    for (double x = -30; x <= 30; x += 10) Add(s, StreetLamp({x, 0, StreetZ + StreetHalf + 0.6}));

    switch (w.setting) {
        case Setting::Town: {
            const char* walls[] = {"#FFD6A5", "#CAFFBF", "#9BF6FF", "#FFC6FF", "#FDFFB6"};
            const char* roofs[] = {"#E76F51", "#2A9D8F", "#E9C46A", "#F4A261", "#264653"};
            for (int i = 0; i < 5; ++i) {
                Add(s,
                    House({f.storeWest - 8, 0, f.storeFront + 2 + i * 6}, 90, 4, 4, 2.6, walls[i], roofs[i]));
                Add(s, House({-24.0 + i * 10, 0, StreetZ - 9}, 0, 4.5, 4, 2.4, walls[(i + 2) % 5],
                             roofs[(i + 1) % 5]));
                Add(s, House({-13.0 + i * 6.5, 0, f.storeBack + 6 + (i % 2) * 1.5}, 0, 4, 3.6, 2.4,
                             walls[(i + 3) % 5], roofs[(i + 2) % 5]));
            }
            for (int i = 0; i < 6; ++i) {
                Add(s,
                    Tree({f.storeWest - 3.5, 0, f.storeFront + 1 + i * 3.8}, 0.9 + 0.1 * (i % 2), "#4CAF50"));
                Add(s, Tree({sideX + 5, 0, f.storeFront - 6 + i * 5}, 1.0, i % 2 ? "#43AA8B" : "#4CAF50"));
            }
            Add(s, Tree({f.lotWest - 2, 0, LotSouth + 2}, 1.1, "#4CAF50"));
            Add(s, Tree({f.lotEast + 1.5, 0, LotSouth + 7}, 0.9, "#43AA8B"));
            break;
        }
        case Setting::Seaside: {
            // The beach and the sea lie behind the store; a pier runs out to a sailing boat.
            double shore = f.storeBack + 7;
            Add(s,
                Mesh("Sea", Shape::Plane, {0, 0.03, shore + 50}, {200, 1, 100}, "#2BB3E6", 0, {}, {false}));
            Add(s, Mesh("Surf", Shape::Box, {0, 0.04, shore + 0.4}, {200, 0.04, 0.8}, "#E8FBFF", 0, {},
                        {false}));
            Add(s, Mesh("Pier", Shape::Box, {-4, 0.35, shore + 5}, {2, 0.2, 11}, "#B5835A"));
            for (int i = 0; i < 4; ++i)
                for (double side : {-0.8, 0.8})
                    Add(s, Mesh("Pier Post", Shape::Cylinder, {-4 + side, 0.2, shore + 1.5 + i * 3},
                                {0.25, 0.8, 0.25}, "#8D5524"));
            J boat = Obj("Boat", {6, 0, shore + 4.5}, 75);
            Add(boat, Mesh("Hull", Shape::RoundedBox, {0, 0.3, 0}, {1.4, 0.6, 3.6}, "#FFFFFF"));
            Add(boat, Mesh("Stripe", Shape::Box, {0, 0.35, 0}, {1.44, 0.12, 3.2}, "#1D4ED8"));
            Add(boat, Mesh("Mast", Shape::Cylinder, {0, 1.9, 0.2}, {0.1, 2.8, 0.1}, "#8D5524"));
            Add(boat, Mesh("Sail", Shape::Cone, {0, 1.8, -0.4}, {0.08, 2.4, 1.4}, "#FF7F50", 0, {},
                           {true, false, 1, 3}));
            Add(s, std::move(boat));
            const char* umbrellas[] = {"#FF5A5F", "#FFD60A", "#2EC4B6", "#FF70A6"};
            for (int i = 0; i < 6; ++i) {
                V3 p{-11.0 + i * 4.4 + (i > 1 ? 2 : 0), 0, f.storeBack + 3.2 + (i % 2) * 1.2};
                Add(s, Mesh("Umbrella Pole", Shape::Cylinder, p + V3{0, 1, 0}, {0.08, 2, 0.08}, "#FFFFFF"));
                Add(s, Mesh("Umbrella", Shape::Cone, p + V3{0, 2.1, 0}, {1.8, 0.6, 1.8}, umbrellas[i % 4]));
                Add(s, Mesh("Towel", Shape::Box, p + V3{0.8, 0.02, 0.4}, {0.8, 0.03, 1.5},
                            umbrellas[(i + 1) % 4]));
            }
            for (int i = 0; i < 7; ++i) {
                Add(s, Palm({f.storeWest - 2.5, 0, LotSouth + 1 + i * 5.0}, 1.0 + 0.15 * (i % 3)));
                Add(s, Palm({f.storeEast + 2.5, 0, LotSouth + 3 + i * 5.0}, 1.1 - 0.1 * (i % 2)));
            }
            for (int i = 0; i < 4; ++i)
                Add(s, House({-22.0 + i * 12, 0, StreetZ - 9}, 0, 5, 4, 2.4, "#FFFFFF",
                             i % 2 ? "#2EC4B6" : "#1D4ED8"));
            break;
        }
        case Setting::City: {
            const char* blocks[] = {"#8E9AAF", "#CBC0D3", "#EFD3D7", "#A3C4F3", "#90DBF4"};
            for (int i = 0; i < 4; ++i) {
                Add(s, Tower({f.storeWest - 5.5, 0, f.storeFront + 2 + i * 6}, 6, 5, 8 + 3 * (i % 3),
                             blocks[i], "#DDEFFF"));
                Add(s, Tower({-30.0 + i * 13, 0, StreetZ - 10}, 9, 6, 10 + 4 * (i % 2), blocks[(i + 1) % 5],
                             "#FFF3B0"));
                Add(s, Tower({sideX + 8, 0, f.storeFront - 8 + i * 8}, 7, 6, 12 + 4 * (i % 2),
                             blocks[(i + 3) % 5], "#DDEFFF"));
            }
            for (int i = 0; i < 5; ++i)
                Add(s, Tree({sideX - 4.2, 0, LotSouth + 1 + i * 5.5}, 0.8, "#2D6A4F"));
            for (int i = 0; i < 4; ++i)
                Add(s, Tower({-12.0 + i * 8, 0, f.storeBack + 7}, 7, 6, 9 + 5 * (i % 2), blocks[(i + 2) % 5],
                             "#DDEFFF"));
            Add(s, Car({-24, 0, StreetZ + StreetHalf + 0.2}, 90, "#FFB703"));
            break;
        }
    }
    // Cars parked along the kerb opposite the store.
    const char* cars[] = {"#3A86FF", "#FB5607", "#8338EC", "#06D6A0"};
    for (int i = 0; i < 4; ++i) Add(s, Car({-34.0 + i * 20, 0, LaneSouth - 0.5}, 90, cars[i]));
    return s;
}

// ---------------------------------------------------------------- the store shell and floor

J StoreShell(const WorldLayout& w, const Frame& f) {
    const Palette& c = w.colors;
    J s = Obj("Store");
    double midZ = (f.storeFront + f.storeBack) / 2, depth = f.storeBack - f.storeFront;
    const double H = 2.6, T = 0.4;
    Add(s, Mesh("Back Wall", Shape::RoundedBox, {0, H / 2, f.storeBack + T / 2}, {w.storeWidth + 2 * T, H, T},
                c.wall));
    Add(s, Mesh("Left Wall", Shape::RoundedBox, {f.storeWest - T / 2, H / 2, midZ}, {T, H, depth}, c.wall));
    Add(s, Mesh("Right Wall", Shape::RoundedBox, {f.storeEast + T / 2, H / 2, midZ}, {T, H, depth}, c.wall));
    Add(s, Mesh("Back Trim", Shape::Box, {0, H + 0.15, f.storeBack + T / 2},
                {w.storeWidth + 2 * T + 0.1, 0.3, T + 0.1}, c.trim));
    Add(s,
        Mesh("Left Trim", Shape::Box, {f.storeWest - T / 2, H + 0.15, midZ}, {T + 0.1, 0.3, depth}, c.trim));
    Add(s,
        Mesh("Right Trim", Shape::Box, {f.storeEast + T / 2, H + 0.15, midZ}, {T + 0.1, 0.3, depth}, c.trim));
    // The front is a low glass sill so the inside shows; the door is at the west end.
    double doorW = 2.4, doorX = f.storeWest + 1.8;
    double sillW = f.storeEast - (doorX + doorW / 2);
    // The sill keeps the customers to the door: it is cut out of their navigation mesh.
    auto blocking = [](J o) {
        AddComponent(o, "NavMeshObstacle", J::object());
        return o;
    };
    Add(s, blocking(Mesh("Front Sill", Shape::RoundedBox,
                         {doorX + doorW / 2 + sillW / 2, 0.35, f.storeFront - T / 2}, {sillW, 0.7, T}, c.wall)));
    Add(s, Mesh("Front Glass", Shape::Box, {doorX + doorW / 2 + sillW / 2, 0.95, f.storeFront - T / 2},
                {sillW, 0.5, 0.06}, c.glass, 0, {}, {false, false, 0.5}));
    Add(s, blocking(Mesh("Front Sill", Shape::RoundedBox,
                         {(f.storeWest + doorX - doorW / 2) / 2, 0.35, f.storeFront - T / 2},
                         {doorX - doorW / 2 - f.storeWest, 0.7, T}, c.wall)));
    for (double x : {doorX - doorW / 2, doorX + doorW / 2}) {
        Add(s,
            Mesh("Door Post", Shape::RoundedBox, {x, 1.4, f.storeFront - T / 2}, {0.35, 2.8, 0.45}, c.trim));
    }
    Add(s, Mesh("Door Arch", Shape::RoundedBox, {doorX, 2.85, f.storeFront - T / 2}, {doorW + 0.6, 0.5, 0.5},
                c.trim));
    Add(s, Text("Door Sign", "OPEN", {doorX, 2.85, f.storeFront - T / 2 - 0.27}, 0.32, "#FFFFFF"));
    Add(s, Mesh("Door Mat", Shape::Box, {doorX, 0.06, f.storeFront - 0.8}, {doorW, 0.04, 1.2}, c.trim, 0, {},
                {false}));
    // A striped awning over the front sill and a name board on the back wall.
    int stripes = int(sillW / 1.0);
    for (int i = 0; i < stripes; ++i)
        Add(s, Mesh("Awning", Shape::Box,
                    {doorX + doorW / 2 + 0.5 + i * sillW / stripes, 1.3, f.storeFront - 0.7},
                    {sillW / stripes, 0.06, 0.7}, i % 2 ? c.awningB : c.awningA, 0, {-20, 0, 0}));
    // Trolleys lined up by the door and plants in the front corners.
    for (int i = 0; i < 4; ++i) {
        V3 p{f.storeWest + 0.55, 0, f.storeFront + 1.8 + i * 0.38};
        Add(s, Mesh("Trolley", Shape::Box, p + V3{0, 0.7, 0}, {0.7, 0.4, 0.5}, c.awningA));
        Add(s, Mesh("Trolley Base", Shape::Box, p + V3{0, 0.25, 0}, {0.65, 0.06, 0.45}, "#8D99AE"));
    }
    for (double x : {f.storeWest + 0.6, f.storeEast - 0.6}) {
        Add(s, Mesh("Pot", Shape::Cylinder, {x, 0.3, f.storeFront + 0.6}, {0.6, 0.6, 0.6}, c.trim));
        Add(s, Mesh("Plant", Shape::Sphere, {x, 0.95, f.storeFront + 0.6}, {0.9, 0.9, 0.9}, "#43AA8B", 0, {},
                    {true, false, 1, 8}));
    }
    Add(s, Mesh("Name Board", Shape::RoundedBox, {0, H + 1.0, f.storeBack + 0.2}, {9.5, 1.5, 0.3}, c.sign));
    Add(s, Text("Name", "CARTS & COINS", {0, H + 1.0, f.storeBack}, 0.9, c.signText));
    Add(s, Mesh("Cart", Shape::RoundedBox, {4.2, H + 1.95, f.storeBack + 0.1}, {0.9, 0.5, 0.5}, "#FFD60A"));
    return s;
}

J NavMeshFloor(const WorldLayout& w, const Frame& f) {
    const Palette& c = w.colors;
    J nav = Obj("NavMesh");
    // Every flat child below is walkable floor for the customers' navigation mesh.
    AddComponent(nav, "NavMeshSurface", J{{"shape", "Mesh"}, {"includeChildren", true}});
    double depth = f.storeBack - f.storeFront, midZ = (f.storeFront + f.storeBack) / 2;
    J floor = Obj("Store Floor");
    Add(floor, Flat("Surface", {0, 0, midZ}, w.storeWidth, depth, c.floorA, 0, 0.06));
    for (double x = f.storeWest + 1; x < f.storeEast; x += 2)
        for (double z = f.storeFront + 1; z < f.storeBack; z += 2)
            if ((int(std::floor((x - f.storeWest) / 2)) + int(std::floor((z - f.storeFront) / 2))) % 2)
                Add(floor, Flat("Tile", {x, 0.06, z}, 2, 2, c.floorB, 0, 0.01));
    Add(nav, std::move(floor));
    double lotDepth = f.laneZ + 1.6 - LotSouth;
    Add(nav, Flat("Parking Lot", {(f.lotWest + f.lotEast) / 2, 0, LotSouth + lotDepth / 2},
                  f.lotEast - f.lotWest, lotDepth, c.lot, 0, 0.03));
    // The bus bay and the pavement in front of the lot, where bus passengers step out.
    const double bayNorth = StreetZ + StreetHalf, baySouth = LaneNorth + 0.9 - 1.3;
    Add(nav, Flat("Bus Bay", {(f.entryX + f.exitX) / 2, 0, (bayNorth + baySouth) / 2}, 10,
                  bayNorth - baySouth, "#E9C46A", 0, 0.03));
    Add(nav, Flat("Pavement", {(f.lotWest + f.lotEast) / 2, 0, StreetZ + StreetHalf + 1},
                  f.lotEast - f.lotWest + 4, 2, c.sidewalk, 0, 0.09));
    Add(nav, Flat("Store Path", {f.storeWest + 1.8, 0, f.laneZ + 0.6}, 2.4, 2.2, c.sidewalk, 0, 0.05));
    return nav;
}


J BusStop(const Frame& f, const Palette& c) {
    J bus = Obj("Bus");
    double stopX = (f.entryX + f.exitX) / 2;
    // The bus drives west on the store's lane and pulls into the bay at the stop.
    Add(bus, Road("Bus/BusRoad", {60, 0, LaneNorth}, -90, {stopX + 6, 0, LaneNorth}, -90,
                  {stopX - 6, 0, LaneNorth}, -90, {-60, 0, LaneNorth}, -90));
    J stop = Point("BusStop", {stopX, 0, LaneNorth + 0.9}, -90);
    // The shelter stands on the pavement, on the bus's right (local +x, north).
    Add(stop, Mesh("Shelter Roof", Shape::RoundedBox, {2.0, 2.3, 0}, {1.4, 0.12, 3.2}, c.trim));
    Add(stop, Mesh("Shelter Back", Shape::Box, {2.6, 1.2, 0}, {0.08, 2.1, 3.0}, c.glass, 0, {},
                   {false, false, 0.6}));
    for (double z : {-1.5, 1.5})
        Add(stop, Mesh("Shelter Post", Shape::Box, {1.5, 1.15, z}, {0.1, 2.3, 0.1}, c.trim));
    Add(stop, Mesh("Bench", Shape::RoundedBox, {2.3, 0.45, 0}, {0.5, 0.12, 2.2}, "#8D5524"));
    Add(stop, Mesh("Sign Pole", Shape::Cylinder, {1.6, 1.2, -2.4}, {0.08, 2.4, 0.08}, "#8D99AE"));
    Add(stop, Mesh("Sign", Shape::Cylinder, {1.6, 2.5, -2.4}, {0.6, 0.08, 0.6}, "#1D4ED8", 0, {90, 0, 0}));
    Add(stop, Text("Sign Bus", "BUS", {1.6, 2.5, -2.5}, 0.22, "#FFFFFF", 180));
    Add(bus, std::move(stop));
    return bus;
}

// How far north of the camera's aim point a thing `height` above the ground shows at `screenY` (a share of
// the picture's height from its top), for a camera `distance` from the aim point, pitched down by `pitch`.
double NorthOfAimAt(double screenY, double height, double distance, double pitch, double fov) {
    const double p = pitch * M_PI / 180, k = (1 - 2 * screenY) * std::tan(fov / 2 * M_PI / 180);
    return (k * (distance - height * std::sin(p)) - height * std::cos(p)) / (std::sin(p) - k * std::cos(p));
}

// The camera hangs below a pivot on the ground that the player drags about the store and turns a little;
// a pinch zooms between a close look at one department and the whole lot.
J CameraRig(const WorldLayout& w, const Frame& f, V3 focus, J camera, double fov, double halfWidth) {
    J rig = Obj("Camera Rig", focus);
    Wiring stands;
    Game::GameCamera cam;
    cam.rotatePoint = stands.Point("Camera Rig");
    cam.rotateSensitive = 1;
    cam.anglesBorder = {-35, 35};
    cam.zoomSensitive = -60;
    cam.zoomBorder = {float(R3(fov * 0.6)), float(R3(fov * 1.3))};
    // A drag across the screen moves the ground about one picture width.
    cam.dragSensitive = float(R3(2 * halfWidth / fov));
    cam.positionBorderX = {float(R3(-w.storeWidth / 2)), float(R3(w.storeWidth / 2))};
    cam.positionBorderZ = {float(R3(StreetZ)), float(R3(std::max(focus.z, f.storeBack - 4)))};
    Wiring::Attach(rig, cam);
    Add(rig, std::move(camera));
    return rig;
}

// The full-screen surface under every window that turns touches into camera moves and taps on the world.
std::vector<J> InputSurface() {
    J canvas = Obj("Input");
    AddComponent(canvas, "RectTransform", J::object());
    AddComponent(canvas, "Canvas", J{{"sortingOrder", -100}});
    AddComponent(canvas, "CanvasScaler", J{{"referenceResolution", J::array({1080, 1920})}});
    Wiring stands;
    {
        Game::ClickRaycaster raycaster;
        raycaster.maxDistance = 250;
        raycaster.usePriority = true;
        Wiring::Attach(canvas, raycaster);
    }
    J surface = Obj("InputCanvas");
    AddComponent(surface, "RectTransform",
                 J{{"anchorMin", J::array({0, 0})}, {"anchorMax", J::array({1, 1})}, {"sizeDelta", J::array({0, 0})}});
    AddComponent(surface, "Image", J{{"color", J::array({1, 1, 1, 0})}});
    {
        Game::InputCanvas input;
        input.gameCamera = stands.Component<Game::GameCamera>("Camera Rig");
        input.clickRaycaster = stands.Component<Game::ClickRaycaster>("Input");
        Wiring::Attach(surface, input);
    }
    Add(canvas, std::move(surface));
    J events = Obj("EventSystem");
    AddComponent(events, "EventSystem", J::object());
    return {std::move(canvas), std::move(events)};
}

// The scene's root objects in full, prefab instances marked.
std::vector<J> BuildScene(size_t worldIndex, const Catalogue& cat) {
    const WorldLayout w = LayoutFor(worldIndex);
    const Palette& c = w.colors;
    const Frame f = FrameOf(w);

    J scene;
    scene["objects"] = J::array();
    auto& objects = scene["objects"];

    // Camera: high above the street, looking north across the lot into the open store. The portrait
    // picture is narrow, so the store's width (with a margin) sets the distance.
    const double pitch = 56, fov = 40, aspect = 540.0 / 960.0;
    const double halfWidth = w.storeWidth / 2 + 2.5;
    double distance = halfWidth / (std::tan(fov / 2 * M_PI / 180) * aspect);
    V3 focus{0, 0, (StreetZ + f.storeBack) / 2 + 1.5};
    // The first world's new player is flown about the store by the tutorial. A later world opens with only
    // its parking and no tutorial, and its first department is sold in the back row: aim the view so that
    // row's sale plates show in the clear middle of the picture, below the quest panel and above the
    // corner buttons, not under the panel.
    if (worldIndex > 0) {
        const double plateZ = f.storeBack - BackRowInset + PlateBehind, signMiddle = 1;  // plate to coin
        focus.z = R3(plateZ - NorthOfAimAt(SalePlateScreenY, signMiddle, distance, pitch, fov));
    }
    V3 camPos{focus.x, distance * std::sin(pitch * M_PI / 180),
              focus.z - distance * std::cos(pitch * M_PI / 180)};
    J camera = Obj("Main Camera", {camPos.x - focus.x, camPos.y, camPos.z - focus.z}, 0, {1, 1, 1}, {pitch, 0, 0});
    {
        J fields;
        fields["fieldOfView"] = fov;
        fields["nearClipPlane"] = 1;
        fields["farClipPlane"] = 250;
        fields["backgroundColor"] = c.sky;
        AddComponent(camera, "Camera", fields);
    }
    objects.push_back(CameraRig(w, f, focus, std::move(camera), fov, halfWidth));
    for (J& o : InputSurface()) objects.push_back(std::move(o));
    J sun = Obj("Sun", {}, -35, {1, 1, 1}, {50, 0, 0});
    {
        J fields;
        fields["intensity"] = w.setting == Setting::City ? 0.72 : 0.7;
        fields["shadowStrength"] = 0.5;
        AddComponent(sun, "Light", fields);
    }
    objects.push_back(sun);
    objects.push_back(Surroundings(w, f));
    objects.push_back(NavMeshFloor(w, f));
    objects.push_back(StoreShell(w, f));

    // The scene's root: the world controller and the start component that shows the world.
    J world = Obj("World");
    Wiring stands;
    {
        Game::WorldController controller;
        controller.SetSaveInterval(10);
        Wiring::Attach(world, controller);
    }
    // The controllers without fields of their own.
    for (const char* type : {Game::Initializer::StaticTypeName(), Game::BuildingsController::StaticTypeName(),
                             Game::CustomersController::StaticTypeName()})
        AddComponent(world, type, J::object());
    {
        Game::CarsController cars;
        cars.maxCarsInterval = {1, 3};
        cars.busRoad = stands.Component<Game::Road>("Bus/BusRoad");
        cars.busStop = stands.Point("Bus/BusStop");
        Wiring::Attach(world, cars);
    }
    objects.push_back(world);

    J info = Obj("WorldObjectInfo");
    {
        Game::WorldObjectInfo where;
        where.SalonEnter = stands.Point("WorldObjectInfo/SalonEnter");
        where.CustomerExit = stands.Point("WorldObjectInfo/CustomerExit");
        where.CustomerRespawn = stands.Point("WorldObjectInfo/CustomerRespawn");
        Wiring::Attach(info, where);
    }
    double doorX = f.storeWest + 1.8;
    Add(info, Point("SalonEnter", {doorX, 0, f.storeFront + 0.8}, 0));
    // Walkers come and go at the bus stop, in front of the lot.
    const double stopX = (f.entryX + f.exitX) / 2;
    Add(info, Point("CustomerExit", {stopX + 2.5, 0, LotSouth + 0.6}, 180));
    Add(info, Point("CustomerRespawn", {stopX - 2.5, 0, LotSouth + 0.6}, 0));

    J buildings = Obj("Buildings");
    // Department places: along the back wall, then down the side walls, nearest the back first.
    std::vector<const CatalogueBuilding*> departments, cashes;
    const CatalogueBuilding* parking = nullptr;
    for (const auto& b : cat.buildings) {
        const Data::BuildingKind kind = Data::KindOfBuilding(b.name);
        if (kind == Data::BuildingKind::Department)
            departments.push_back(&b);
        else if (kind == Data::BuildingKind::CashDesk)
            cashes.push_back(&b);
        else if (kind == Data::BuildingKind::Parking && !parking)
            parking = &b;
    }
    struct Slot {
        V3 pos;
        double yaw;
    };
    std::vector<Slot> slots;
    size_t back =
        std::min<size_t>(departments.size(), size_t(std::max(1.0, std::floor((w.storeWidth - 2) / 4.4))));
    for (size_t i = 0; i < back; ++i) {
        double x = f.storeWest + 2.5 + (w.storeWidth - 5) * (i + 0.5) / back;
        slots.push_back({{x, 0, f.storeBack - BackRowInset}, 180});
    }
    // The side departments go down the side walls from just below the back line, clear of its queues.
    const double top = f.storeBack - BackRowInset - (0.5 + 0.8 + WaitPitch * DepartmentWaiting + 0.2) - 0.95;
    for (size_t j = 0; slots.size() < departments.size(); ++j) {
        double z = top - 4.4 * double(j / 2);
        if (j % 2 == 0)
            slots.push_back({{f.storeWest + 2.5, 0, z}, 90});
        else
            slots.push_back({{f.storeEast - 2.5, 0, z}, -90});
    }

    if (parking) Add(buildings, ParkingObject(*parking, f, w));
    for (size_t i = 0; i < departments.size(); ++i) {
        Add(buildings, DepartmentObject(*departments[i], slots[i].pos, slots[i].yaw, c));
        double width = std::max(3.4, departments[i]->workers * 0.85 + 0.4);
        V3 local{0, 0, -PlateBehind};
        double yr = slots[i].yaw * M_PI / 180;
        // Local (x, z) rotated by the yaw (left-handed: +90 turns +z into +x).
        V3 off{local.z * std::sin(yr), 0, local.z * std::cos(yr)};
        Add(buildings,
            PlatformOf(departments[i]->name, departments[i]->name, slots[i].pos + off, slots[i].yaw, width + 0.4, 3.4, c));
    }
    // Cash desks in a row behind the front, the line of each towards the inside of the store.
    double cashPitch = 2.0;
    double firstX = doorX + 3.2;
    for (size_t i = 0; i < cashes.size(); ++i) {
        V3 pos{firstX + cashPitch * double(i), 0, f.storeFront + 1.9};
        Add(buildings, CashObject(*cashes[i], pos, c));
        Add(buildings, PlatformOf(cashes[i]->name, "CashDesk", pos + V3{0, 0, -0.5}, 0, 1.7, 2.4, c));
    }
    Add(info, std::move(buildings));


    J roads = Obj("Roads");
    double fromWest = -60, fromEast = 60;
    Add(roads, Road("WorldObjectInfo/Roads/Road_1", {fromWest, 0, LaneSouth}, 90, {f.entryX, 0, LaneSouth}, 90,
                    {f.exitX, 0, LaneSouth}, 90, {fromEast, 0, LaneSouth}, 90));
    // Cars from the east appear as far from the parking entrance as those from the west (out of the picture
    // either way), so they reach it in the order they were launched, on the parking's rhythm.
    const double eastStart = f.entryX + (f.entryX - fromWest);
    Add(roads, Road("WorldObjectInfo/Roads/Road_2", {eastStart, 0, LaneNorth}, -90, {f.entryX, 0, LaneNorth}, -90,
                    {f.exitX, 0, LaneNorth}, -90, {fromWest, 0, LaneNorth}, -90));
    Add(info, std::move(roads));
    objects.push_back(std::move(info));
    objects.push_back(BusStop(f, c));
    return std::vector<J>(objects.begin(), objects.end());
}

}  // namespace

bool BuildSceneFiles(const Catalogue& catalogue, std::map<std::string, std::string>& files, std::string& error) {
    std::vector<std::vector<J>> scenes;
    for (size_t i = 0; i < catalogue.scenes.size(); ++i) scenes.push_back(BuildScene(i, catalogue));
    SplitFiles split;
    if (!SplitPrefabs(scenes, split, error)) return false;
    for (size_t i = 0; i < catalogue.scenes.size(); ++i) {
        const std::string& name = catalogue.scenes[i];
        if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
            error = "refusing scene name '" + name + "'";
            return false;
        }
        files["scenes/" + name + ".json"] = SceneFileText(split.scenes[i]);
    }
    for (const auto& [path, root] : split.prefabs) {
        std::string text;
        WriteObject(root, 0, text);
        files[path + ".json"] = text + "\n";
    }
    return true;
}

std::map<std::string, std::string> BuildFullScenes(const Catalogue& catalogue) {
    std::map<std::string, std::string> scenes;
    for (size_t i = 0; i < catalogue.scenes.size(); ++i) {
        std::vector<J> roots = BuildScene(i, catalogue);
        for (J& r : roots) r = Unmarked(std::move(r));
        scenes[catalogue.scenes[i]] = SceneFileText(roots);
    }
    return scenes;
}

}  // namespace StoreScenes

CARTS_GENERATOR(store_scenes, "the world scenes (scenes/) and the buildings, people and decor they place (Prefabs/)",
                [](const std::string& content, Tools::Files& out, std::string& error) {
                    StoreScenes::Catalogue catalogue;
                    return StoreScenes::ReadCatalogue(content, catalogue, error) &&
                           StoreScenes::BuildSceneFiles(catalogue, out, error);
                });
