/*
 * Checks the shipped store scenes at three levels: the generator's text against the committed
 * files, the loaded object trees against the catalogue and the layout rules, and one rendered
 * picture of a world. The catalogue is the shared source of truth, since scene names, building
 * names and staff counts are read from it and then looked up in each loaded scene. Tests that load
 * a scene first reset the engine, set the profile and content paths and register the component
 * types, and only then call SceneLoader. The parameterised tests get this from their fixture,
 * while the plain ones that load a scene do it in their own body.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Generator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "engine/resources/SceneWriter.h"
#include "game/buildings/ParkingObject.h"
#include "game/startup/Startup.h"
#include "store_scenes_layout.h"
#include "support/Paths.h"
#include "support/Picture.h"
#include "support/TestWindow.h"
#include "ui/camera/CameraComponents.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

const std::string Content = std::string(TestSupport::SourceDir) + "/content";

// Reads the catalogue from disk again on each call. A failed read marks the running test as failed
// but does not stop it, and the caller then gets the catalogue as far as it was filled.
StoreScenes::Catalogue ShippedCatalogue() {
    StoreScenes::Catalogue catalogue;
    std::string error;
    EXPECT_TRUE(StoreScenes::ReadCatalogue(Content, catalogue, error)) << error;
    return catalogue;
}

// Binary mode keeps line ends as they are on disk, which the byte-for-byte comparison with the
// generator's text needs. A file that can't be opened reads as an empty string, so a caller that
// must tell the two apart checks for the file first.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for bytes outside ASCII.
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Case counts here: "Line_2" does not hold "line", so callers that classify by lower-cased name
// pass the name through Lower first.
bool Has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// Looks at direct children only and returns the first match in child order. A null parent gives
// null, so lookups can be nested and checked once at the end.
GameObject* Child(GameObject* parent, const std::string& name) {
    if (!parent) return nullptr;
    for (GameObject* c : parent->children())
        if (c->name == name) return c;
    return nullptr;
}

// The result is a copy, so a caller may add to it without changing the tree. The parent must not
// be null.
std::vector<GameObject*> Children(GameObject* parent) {
    return parent->children();
}

// Adds each child just before its own children and leaves the root itself out. The list is not
// cleared first, so results of several calls can be gathered in one.
void Descendants(GameObject* root, std::vector<GameObject*>& out) {
    for (GameObject* c : Children(root)) {
        out.push_back(c);
        Descendants(c, out);
    }
}

// A directory under the system's temporary path that exists as long as this object does. Declare
// it before whatever uses it, so that it is removed last.
class TempDir {
public:
    // The process id keeps test processes that run side by side apart, and the name keeps
    // directories within one process apart. Clearing the path first drops what an earlier process
    // with the same id may have left behind.
    explicit TempDir(const std::string& name)
        : path_(fs::temp_directory_path() / ("carts-scenes-" + std::to_string(::getpid()) + "-" + name)) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // The overload with an error code is used because an exception leaving a destructor would end
    // the whole test program. Setting CARTS_KEEP_SHOTS to any value leaves the directory in place
    // for a look afterwards.
    ~TempDir() {
        std::error_code ec;
        if (!std::getenv("CARTS_KEEP_SHOTS")) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Loads a store scene through the real loader, with the render and collider types registered.
class StoreScene : public ::testing::TestWithParam<std::string> {
protected:
    // The reset comes first, so the paths and component types set after it belong to this test
    // alone. Wherever these tests reset the loop and then load another scene, they register the
    // components again in between.
    void SetUp() override {
        Loop::ResetAll();
        Application::SetPersistentDataPath(profile_.path().string());
        Application::SetContentPath(Content);
        Game::RegisterGameComponents();
        Game::RegisterCameraComponents();
    }
    // GoogleTest calls this before it destroys the fixture, so the engine is reset while the
    // profile directory still exists.
    void TearDown() override { Loop::ResetAll(); }
    // GoogleTest makes a new fixture object for each test, so each one starts with an empty
    // profile and no saved progress from the test before.
    TempDir profile_{"profile"};
};

// GoogleTest calls this while it registers the parameterised tests, before a test body or SetUp
// has run, so it must not count on anything the fixture prepares.
std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const auto& s : ShippedCatalogue().scenes) names.push_back(s);
    return names;
}

}  // namespace

// The committed scenes and the prefabs they place are what the generator makes of the shipped catalogue.
TEST(StoreScenesFiles, CommittedScenesAreCurrent) {
    // The keys are paths relative to the content directory, such as scenes/world_1.json, and the
    // values are the full text each file should have.
    std::map<std::string, std::string> files;
    std::string error;
    ASSERT_TRUE(StoreScenes::BuildSceneFiles(ShippedCatalogue(), files, error)) << error;
    // Binding to a member of the returned temporary keeps the whole catalogue alive until the loop
    // ends, so no named copy is needed.
    for (const auto& name : ShippedCatalogue().scenes)
        EXPECT_TRUE(files.count("scenes/" + name + ".json")) << name;
    for (const auto& [path, text] : files) {
        const fs::path committed = fs::path(Content) / path;
        ASSERT_TRUE(fs::exists(committed)) << committed << " is missing: run make_content store_scenes";
        // The comparison sits inside EXPECT_TRUE so that a failure prints the path and the
        // message, not the two whole file texts.
        EXPECT_TRUE(ReadFile(committed) == text)
            << committed << " is not current: run make_content store_scenes and commit its output";
    }
    // A department's, a cash desk's and a decor piece's look lives in its prefab, not in the scenes.
    for (const char* prefab : {"Prefabs/Buildings/department_fruits.json", "Prefabs/Buildings/CashDesk.json",
                               "Prefabs/Buildings/Platforms/CashDesk.json", "Prefabs/People/Worker.json",
                               "Prefabs/Decor/Tree.json", "Prefabs/Decor/StreetLamp.json"})
        EXPECT_TRUE(files.count(prefab)) << prefab;
    for (const auto& name : ShippedCatalogue().scenes) {
        // For a scene that was not generated this lookup adds an empty text, and the prefab check
        // below then fails with the scene's name.
        const std::string& text = files["scenes/" + name + ".json"];
        // The search is on raw text, so it holds only while the scene is written without a space
        // after the colon.
        EXPECT_TRUE(Has(text, "\"prefab\":\"Prefabs/Buildings/department_fruits\"")) << name;
        EXPECT_FALSE(Has(text, "\"Counter Front\"")) << name << " holds a department's parts itself";
    }
}

// The catalogue as the generator reads it: every world names a scene, departments get their full staff.
TEST(StoreScenesFiles, CatalogueGivesScenesAndStaff) {
    StoreScenes::Catalogue catalogue = ShippedCatalogue();
    // The vectors are compared in order, so swapping two worlds in the catalogue fails here as
    // well as adding or dropping one.
    EXPECT_EQ(catalogue.scenes, (std::vector<std::string>{"world_1", "world_2", "world_3"}));
    std::set<std::string> names;
    for (const auto& b : catalogue.buildings) {
        names.insert(b.name);
        // Everything whose name lacks "department" is expected to have one worker, and that
        // includes the parking, although it has no queue in the scenes.
        const int expected = Has(b.name, "department") ? 4 : 1;  // three worker levels + the first
        EXPECT_EQ(b.workers, expected) << b.name;
    }
    EXPECT_TRUE(names.count("parking"));
    EXPECT_TRUE(names.count("cashier_1"));
    EXPECT_TRUE(names.count("department_fruits"));
    // A set drops repeated names, so the sizes agree only if no name occurs twice. The scene tests
    // rely on this, because they find a building by its name.
    EXPECT_EQ(names.size(), catalogue.buildings.size()) << "names are unique";
}

// Takes one directory through three failures: no Worlds.json at all, then one that lists a world
// whose file does not exist, and last the same broken content through the whole generator. Each
// message must say what was at fault.
TEST(StoreScenesFiles, BrokenCatalogueIsAnErrorNotAScene) {
    TempDir broken("broken");
    fs::create_directories(broken.path() / "Data/World");
    std::string error;
    StoreScenes::Catalogue catalogue;
    EXPECT_FALSE(StoreScenes::ReadCatalogue(broken.path().string(), catalogue, error));
    EXPECT_TRUE(Has(error, "Worlds")) << error;
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // catalogue is read again.
    std::ofstream(broken.path() / "Data/World/Worlds.json")
        << "{\"worlds\": [\"Data/World/Worlds/nowhere\"]}";
    EXPECT_FALSE(StoreScenes::ReadCatalogue(broken.path().string(), catalogue, error));
    EXPECT_TRUE(Has(error, "nowhere")) << error;
    Tools::Files files;
    // Going through the generator's entry point must put its name before the message and leave the
    // file list empty, so a failed build can't hand over half its output.
    EXPECT_FALSE(Tools::Build(*Tools::FindGenerator("store_scenes"), broken.path().string(), files, error));
    EXPECT_TRUE(Has(error, "store_scenes: ")) << error;
    EXPECT_TRUE(files.empty());
}

TEST_P(StoreScene, LoadsWithoutWarnings) {
    // The capture has to exist before the load, or warnings logged during it would be missed.
    LogCapture log;
    ASSERT_TRUE(SceneLoader::LoadScene(GetParam()));
    // Comparing with an empty list, instead of checking a count, makes a failure print the text of
    // the warnings.
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
}

// The scene with its prefab instances loads into the same objects, components and fields as the layout
// written out in full.
TEST_P(StoreScene, LoadsAsItsFullForm) {
    ASSERT_TRUE(SceneLoader::LoadScene(GetParam()));
    // Written to JSON before the reset, so the comparison at the end needs no object of this first
    // scene.
    const nlohmann::json placed = SceneWriter::WriteScene(SceneManager::ActiveScene());
    Loop::ResetAll();
    Game::RegisterGameComponents();
    Game::RegisterCameraComponents();
    // Starts after the first load, so the check below sees only what loading the full form logs.
    LogCapture log;
    ASSERT_TRUE(SceneLoader::LoadSceneFromText(GetParam(), StoreScenes::BuildFullScenes(ShippedCatalogue())[GetParam()]));
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
    const nlohmann::json full = SceneWriter::WriteScene(SceneManager::ActiveScene());
    // Must stop the test on a mismatch, as the loop uses one index for both lists. Objects are
    // then compared by position, so a different order also counts as a difference, and a failure
    // names the object instead of printing whole scenes.
    ASSERT_EQ(placed["objects"].size(), full["objects"].size());
    for (size_t i = 0; i < full["objects"].size(); ++i)
        EXPECT_TRUE(placed["objects"][i] == full["objects"][i])
            << "object " << full["objects"][i].value("name", "") << " differs from the layout's full form";
}

// Every catalogue building has its object with the parts the buildings, queues and parking read.
TEST_P(StoreScene, HoldsEveryBuildingWithItsParts) {
    ASSERT_TRUE(SceneLoader::LoadScene(GetParam()));
    Scene& scene = SceneManager::ActiveScene();
    GameObject* info = scene.Find("WorldObjectInfo");
    ASSERT_NE(info, nullptr);
    for (const char* point : {"SalonEnter", "CustomerExit", "CustomerRespawn"})
        EXPECT_NE(Child(info, point), nullptr) << point;
    ASSERT_NE(scene.Find("NavMesh"), nullptr);
    EXPECT_NE(scene.Find("NavMesh/Store Floor"), nullptr);

    // Taken once for the whole tree below the info object, so that a second object with a
    // building's name is found even when it lies outside Buildings.
    std::vector<GameObject*> below;
    Descendants(info, below);
    for (const auto& b : ShippedCatalogue().buildings) {
        SCOPED_TRACE(b.name);
        // The count shows that the name is unique in that tree, and the path lookup below shows
        // that the one object sits directly under Buildings.
        size_t named =
            std::count_if(below.begin(), below.end(), [&](GameObject* g) { return g->name == b.name; });
        ASSERT_EQ(named, 1u) << "one object per catalogue building";
        GameObject* o = scene.Find("WorldObjectInfo/Buildings/" + b.name);
        ASSERT_NE(o, nullptr);
        EXPECT_NE(Child(o, "Center"), nullptr);
        EXPECT_NE(Child(o, "Entrance"), nullptr);
        EXPECT_NE(o->GetComponent<BoxCollider>(), nullptr) << "tap target";
        // The parking has no queue, workers or platform to look for, so its checks end with the
        // parts common to all buildings.
        if (b.name == "parking") continue;

        GameObject* queue = Child(o, "Queue");
        ASSERT_NE(queue, nullptr);
        int points = 0;
        for (GameObject* p : Children(queue)) {
            // Queue also holds children that are not service points, such as Waypoints, and these
            // must not be counted.
            if (!Has(p->name, "ServicePoint")) continue;
            ++points;
            GameObject* worker = Child(p, "Worker");
            ASSERT_NE(worker, nullptr) << p->name << " has its worker";
            EXPECT_NE(Child(worker, "barPoint"), nullptr);
            // The point faces the counter; its worker stands behind it, facing the customer.
            Vector3 toWorker = worker->transform().position() - p->transform().position();
            // The dot product with a unit forward is the distance along it, so the worker has to
            // stand more than half a unit ahead of the point, however far to the side it is.
            EXPECT_GT(glm::dot(toWorker, p->transform().forward()), 0.5f) << p->name;
            // For unit vectors, a dot product below -0.9 means they point in opposite directions
            // to within about 26 degrees.
            EXPECT_LT(glm::dot(worker->transform().forward(), p->transform().forward()), -0.9f);
        }
        // With the catalogue's numbers this is four points for a department and one for a cash
        // desk.
        EXPECT_EQ(points, b.workers) << "one service point per possible worker";
        EXPECT_TRUE(Child(queue, "ServicePoint_0")->activeSelf())
            << "the first worker is there from the start";
        GameObject* waypoints = Child(queue, "Waypoints");
        ASSERT_NE(waypoints, nullptr);
        EXPECT_NE(Child(waypoints, "Place_0"), nullptr);
        EXPECT_NE(Child(waypoints, "LookPoint"), nullptr);

        // The platform lies beside the building, so it can be on sale while the building is hidden.
        GameObject* platform = scene.Find("WorldObjectInfo/Buildings/" + b.name + " Platform");
        ASSERT_NE(platform, nullptr);
        EXPECT_NE(platform->GetComponent<MeshRenderer>(), nullptr);
        EXPECT_NE(platform->GetComponent<BoxCollider>(), nullptr);
        for (const char* state : {"ReadyToBuy", "EnoughMoneyEffect", "BlockObstacle", "Staff"})
            EXPECT_NE(Child(platform, state), nullptr) << state;
        if (Has(b.name, "department")) {
            EXPECT_NE(Child(o, "AdditionalReward"), nullptr);
        }
    }
}

// The parking's children classify as the parking reads them: by lower-cased name, in this order.
TEST_P(StoreScene, ParkingChildrenClassifyByName) {
    ASSERT_TRUE(SceneLoader::LoadScene(GetParam()));
    GameObject* parking = SceneManager::ActiveScene().Find("WorldObjectInfo/Buildings/parking");
    ASSERT_NE(parking, nullptr);
    int exits = 0, lines = 0, vip = 0, empty = 0, places = 0;
    GameObject* underground = nullptr;
    for (GameObject* c : Children(parking)) {
        std::string n = Lower(c->name);
        // The order of the branches decides: an exact "exit" is taken first, then whatever
        // contains "line", so Line_2 becomes "line_2" and counts as a row. A new child with "line"
        // anywhere in its name would be taken for a row too.
        if (n == "exit")
            ++exits;
        else if (Has(n, "line")) {
            ++lines;
            int rowExits = 0, rowPlaces = 0;
            // The conditional picks which of the two counters is raised. In a row, whatever is not
            // named exit counts as a place, so a decorative child put there would be taken for a
            // parking place.
            for (GameObject* p : Children(c)) (Lower(p->name) == "exit" ? rowExits : rowPlaces)++;
            EXPECT_EQ(rowExits, 1) << c->name;
            EXPECT_GT(rowPlaces, 0) << c->name;
            places += rowPlaces;
        } else if (n == "underground")
            underground = c;
        else if (n == "vipplace")
            ++vip;
        else if (n == "empty") {
            ++empty;
            EXPECT_NE(Child(c, "Exit"), nullptr);
        }
    }
    EXPECT_EQ(exits, 1);
    // Rows and places get lower limits because each world adds its own rows, while the exit, the
    // VIP place and the empty row must each occur exactly once.
    EXPECT_GE(lines, 2);
    EXPECT_GE(places, 12);
    EXPECT_EQ(vip, 1);
    EXPECT_EQ(empty, 1);
    ASSERT_NE(underground, nullptr);
    for (const char* part : {"Enter", "Place", "Exit", "CustomerResp", "Ramp", "Lawn"})
        EXPECT_NE(Child(underground, part), nullptr) << part;
    // The parking finds its level by the component and takes the cars beyond the rows there.
    auto* level = underground->GetComponent<Game::UndergroundParking>();
    ASSERT_NE(level, nullptr);
    // All six references have to be set, because a field left unbound in the prefab would still
    // pass the lookups by name above.
    EXPECT_TRUE(level->enter && level->place && level->exit && level->customerResp && level->parking && level->grass);
    // Closed at first: the lawn covers the ramp.
    EXPECT_TRUE(Child(underground, "Lawn")->activeSelf());
    EXPECT_FALSE(Child(underground, "Ramp")->activeSelf());
    for (const char* part : {"PlaceCounter", "ParkingLight", "BillboardLight"})
        EXPECT_NE(Child(parking, part), nullptr) << part;
    EXPECT_NE(Child(parking, "PlaceCounter")->GetComponent<TextMesh>(), nullptr);
}

// Roads under the world object info (the customers' cars take them), the bus road and stop outside it.
TEST_P(StoreScene, RoadsBusRoadAndStop) {
    ASSERT_TRUE(SceneLoader::LoadScene(GetParam()));
    Scene& scene = SceneManager::ActiveScene();
    GameObject* roads = scene.Find("WorldObjectInfo/Roads");
    ASSERT_NE(roads, nullptr);
    std::vector<GameObject*> all = Children(roads);
    EXPECT_GE(all.size(), 2u);
    GameObject* busRoad = scene.Find("Bus/BusRoad");
    ASSERT_NE(busRoad, nullptr);
    // The list is a copy, so the bus road can join it and go through the same checks as the
    // customers' roads without being moved in the scene.
    all.push_back(busRoad);
    GameObject* parking = scene.Find("WorldObjectInfo/Buildings/parking");
    ASSERT_NE(parking, nullptr);
    for (GameObject* road : all) {
        SCOPED_TRACE(road->name);
        for (const char* point : {"Resp", "Exit", "ParkingEnter", "ParkingExit"})
            ASSERT_NE(Child(road, point), nullptr) << point;
        // A car leaves Resp heading for the parking entrance and ends at Exit, far from the store.
        Transform& resp = Child(road, "Resp")->transform();
        Transform& enter = Child(road, "ParkingEnter")->transform();
        // This is the distance to the entrance measured along the direction the car faces at Resp,
        // so an entrance behind it gives a negative value and fails.
        EXPECT_GT(glm::dot(enter.position() - resp.position(), resp.forward()), 1.f);
        EXPECT_GT(glm::length(Child(road, "Exit")->transform().position() -
                              Child(parking, "Center")->transform().position()),
                  30.f);
    }
    GameObject* stop = scene.Find("Bus/BusStop");
    ASSERT_NE(stop, nullptr);
    // Passengers step out on the bus's right: that side is the pavement, towards the store.
    EXPECT_GT(stop->transform().right().z, 0.9f);
}

// Where customers stand (service points, waiting places, entrances) lies on the store floor, and no two
// buildings share a spot: a crowded layout would make customers of two queues walk into each other.
TEST_P(StoreScene, CustomerSpotsAreOnTheFloorAndApart) {
    ASSERT_TRUE(SceneLoader::LoadScene(GetParam()));
    Scene& scene = SceneManager::ActiveScene();
    GameObject* floor = scene.Find("NavMesh/Store Floor/Surface");
    ASSERT_NE(floor, nullptr);
    // The building's name travels with each position so that spots of one building can be left out
    // of the distance check and a failure can name both sides.
    struct Spot {
        std::string building, name;
        Vector3 at;
    };
    std::vector<Spot> spots;
    for (const auto& b : ShippedCatalogue().buildings) {
        if (b.name == "parking") continue;
        GameObject* o = scene.Find("WorldObjectInfo/Buildings/" + b.name);
        ASSERT_NE(o, nullptr) << b.name;
        spots.push_back({b.name, "Entrance", Child(o, "Entrance")->transform().position()});
        GameObject* queue = Child(o, "Queue");
        for (GameObject* p : Children(queue))
            if (Has(p->name, "ServicePoint")) spots.push_back({b.name, p->name, p->transform().position()});
        // Only the waiting places are taken. LookPoint is also a child of Waypoints, but its name
        // does not hold "Place".
        for (GameObject* p : Children(Child(queue, "Waypoints")))
            if (Has(p->name, "Place")) spots.push_back({b.name, p->name, p->transform().position()});
    }
    for (const Spot& s : spots) {
        // In the surface's own space its edges lie at -0.5 and 0.5 whatever its scale. On a
        // surface 20 units wide, a spot 9 units from the middle gives 0.45 and passes, while one
        // at 11 gives 0.55 and fails. Height is not looked at.
        Vector3 local = floor->transform().InverseTransformPoint(s.at);
        EXPECT_TRUE(std::abs(local.x) < 0.5f && std::abs(local.z) < 0.5f)
            << s.building << "/" << s.name << " is off the floor";
    }
    for (size_t i = 0; i < spots.size(); ++i)
        for (size_t j = i + 1; j < spots.size(); ++j) {
            // Places of one queue may stand closer together than the limit, so only spots of
            // different buildings are compared. Starting j at i + 1 visits each pair once.
            if (spots[i].building == spots[j].building) continue;
            EXPECT_GT(glm::length(spots[i].at - spots[j].at), 0.6f)
                << spots[i].building << "/" << spots[i].name << " and " << spots[j].building << "/"
                << spots[j].name;
        }
}

// Parking places lie on the lot, inside the store's walkable ground.
TEST_P(StoreScene, ParkingPlacesAreOnTheLot) {
    ASSERT_TRUE(SceneLoader::LoadScene(GetParam()));
    Scene& scene = SceneManager::ActiveScene();
    GameObject* lot = scene.Find("NavMesh/Parking Lot");
    GameObject* parking = scene.Find("WorldObjectInfo/Buildings/parking");
    ASSERT_NE(lot, nullptr);
    ASSERT_NE(parking, nullptr);
    std::vector<Vector3> places;
    for (GameObject* row : Children(parking))
        if (Has(Lower(row->name), "line"))
            for (GameObject* p : Children(row)) {
                Vector3 local = lot->transform().InverseTransformPoint(p->transform().position());
                EXPECT_TRUE(std::abs(local.x) < 0.5f && std::abs(local.z) < 0.5f)
                    << row->name << "/" << p->name;
                // The row's exit has to be on the lot like the places, but it is left out of the
                // spacing check, since no car parks on it.
                if (Lower(p->name) != "exit") places.push_back(p->transform().position());
            }
    // The list holds the places of all rows, so two neighbouring rows that lie too close together
    // fail here as well.
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = i + 1; j < places.size(); ++j)
            EXPECT_GT(glm::length(places[i] - places[j]), 1.5f) << "room for a car";
}

// Every place where a walker appears or is sent lies on a walkable part of the floor (the navigation mesh
// puts agents on it from there): the customer points, bus passengers beside the stop, customers of
// underground cars, and customers stepping out two units in front of a parked car.
TEST_P(StoreScene, WalkersStartOnTheWalkableFloor) {
    ASSERT_TRUE(SceneLoader::LoadScene(GetParam()));
    Scene& scene = SceneManager::ActiveScene();
    std::vector<GameObject*> walkable;
    Descendants(scene.Find("NavMesh"), walkable);
    // One surface that holds the point is enough. The edges count as inside, unlike in the tests
    // above, so a point on the seam between two surfaces passes.
    auto onFloor = [&](const Vector3& at) {
        for (GameObject* g : walkable) {
            // Objects without a renderer only group others and have no area of their own to stand
            // on.
            if (!g->GetComponent<MeshRenderer>()) continue;
            Vector3 local = g->transform().InverseTransformPoint(at);
            if (std::abs(local.x) <= 0.5f && std::abs(local.z) <= 0.5f) return true;
        }
        return false;
    };
    // The key is the description printed on failure and must be unique, because a second spot
    // under the same key would replace the first and leave it unchecked.
    std::map<std::string, Vector3> spots;
    for (const char* p : {"SalonEnter", "CustomerExit", "CustomerRespawn"})
        spots[p] = scene.Find(std::string("WorldObjectInfo/") + p)->transform().position();
    Transform& stop = scene.Find("Bus/BusStop")->transform();
    // Gives four spots to the right of the stop, half a unit and one unit out, each one unit ahead
    // and one unit behind.
    for (float side : {0.5f, 1.f})
        for (float along : {-1.f, 1.f})
            spots["beside the bus stop " + std::to_string(side) + "," + std::to_string(along)] =
                stop.position() + stop.right() * side + stop.forward() * along;
    spots["underground"] =
        scene.Find("WorldObjectInfo/Buildings/parking/Underground/CustomerResp")->transform().position();
    Transform& vip = scene.Find("WorldObjectInfo/Buildings/parking/VipPlace")->transform();
    // One unit to the right of the middle of the VIP place, as right() has unit length.
    spots["beside the VIP car"] = vip.position() + vip.right();
    for (GameObject* row : Children(scene.Find("WorldObjectInfo/Buildings/parking")))
        if (Has(Lower(row->name), "line"))
            for (GameObject* p : Children(row))
                if (Lower(p->name) != "exit")
                    spots[row->name + "/" + p->name] =
                        p->transform().position() + p->transform().forward() * 2.f;
    for (const auto& [name, at] : spots) EXPECT_TRUE(onFloor(at)) << name << " is off the walkable floor";
}

// A department's look changed in its prefab shows in every world that places it.
TEST(StoreScenesFiles, APrefabChangeShowsInEveryWorld) {
    TempDir copy("prefab-change");
    // The edits go to a copy of the content, so the shipped files stay as they are even if the
    // test fails halfway.
    fs::copy(Content, copy.path() / "content", fs::copy_options::recursive);
    const fs::path prefab = copy.path() / "content/Prefabs/Buildings/department_fruits.json";
    // The ordered variant keeps the keys in the order of the file, so the rewritten prefab differs
    // from the shipped one only by the edits and the layout of the text.
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(ReadFile(prefab));
    bool recoloured = false;
    for (auto& model : root["children"]) {
        if (model["name"] != "Model") continue;
        for (auto& part : model["children"])
            if (part["name"] == "Counter Front") {
                // The first component of this part has to be the one with the colour, since the
                // check after loading reads the colour from the MeshRenderer.
                part["components"][0]["fields"]["color"] = "#123456";
                recoloured = true;
            }
        // A new child is added besides the changed field, because a scene could pick up one kind
        // of change and miss the other.
        model["children"].push_back({{"name", "Sale Banner"}});
    }
    // Stops here if the part was renamed or moved, as the edit would then have touched nothing and
    // the later failures would point at the loader.
    ASSERT_TRUE(recoloured);
    std::ofstream(prefab, std::ios::binary | std::ios::trunc) << root.dump(1);
    // The parking is one prefab too; each world adds its own rows of places to it.
    const fs::path parkingPrefab = copy.path() / "content/Prefabs/Buildings/Parking.json";
    nlohmann::ordered_json parking = nlohmann::ordered_json::parse(ReadFile(parkingPrefab));
    bool recart = false;
    for (auto& part : parking["children"])
        if (part["name"] == "Billboard")
            for (auto& piece : part["children"])
                if (piece["name"] == "Billboard Cart") {
                    piece["components"][0]["fields"]["color"] = "#654321";
                    recart = true;
                }
    ASSERT_TRUE(recart);
    std::ofstream(parkingPrefab, std::ios::binary | std::ios::trunc) << parking.dump(1);

    TempDir profile("prefab-change-profile");
    for (const auto& world : ShippedCatalogue().scenes) {
        SCOPED_TRACE(world);
        Loop::ResetAll();
        Application::SetPersistentDataPath(profile.path().string());
        // The content path now leads to the edited copy. The resources are reloaded after this
        // switch, and again when the path is set back after the loop.
        Application::SetContentPath((copy.path() / "content").string());
        Resources::Reload();
        Game::RegisterGameComponents();
        Game::RegisterCameraComponents();
        LogCapture log;
        ASSERT_TRUE(SceneLoader::LoadScene(world));
        EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
        const std::string at = "WorldObjectInfo/Buildings/department_fruits/Model/";
        EXPECT_NE(SceneManager::ActiveScene().Find(at + "Sale Banner"), nullptr);
        GameObject* front = SceneManager::ActiveScene().Find(at + "Counter Front");
        ASSERT_NE(front, nullptr);
        ASSERT_NE(front->GetComponent<MeshRenderer>(), nullptr);
        const Color c = front->GetComponent<MeshRenderer>()->color;
        // Red is 0x12, that is 18 / 255 or about 0.071, and blue 0x56 is 86 / 255 or about 0.337.
        // The tolerance of 0.001 is smaller than one colour step of about 0.004, so even the
        // neighbouring value would fail.
        EXPECT_NEAR(c.r, 0x12 / 255.0f, 1e-3f);
        EXPECT_NEAR(c.b, 0x56 / 255.0f, 1e-3f);
        GameObject* cart = SceneManager::ActiveScene().Find("WorldObjectInfo/Buildings/parking/Billboard/Billboard Cart");
        ASSERT_NE(cart, nullptr);
        ASSERT_NE(cart->GetComponent<MeshRenderer>(), nullptr);
        EXPECT_NEAR(cart->GetComponent<MeshRenderer>()->color.r, 0x65 / 255.0f, 1e-3f);
        // A place from a row the world adds itself, which must survive next to the changed parts
        // of the prefab.
        EXPECT_NE(SceneManager::ActiveScene().Find("WorldObjectInfo/Buildings/parking/Line_2/Place_0"), nullptr);
        // The other departments keep their own look.
        EXPECT_EQ(SceneManager::ActiveScene().Find("WorldObjectInfo/Buildings/department_bakery/Model/Sale Banner"),
                  nullptr);
    }
    // The content path is shared by the whole process, and the copy is deleted when this test
    // returns, so later tests must not be left pointing at it.
    Loop::ResetAll();
    Application::SetContentPath(Content);
    Resources::Reload();
}

// The lambda makes the scene's name the test's suffix. GoogleTest accepts only letters, digits and
// underscores there, so a scene name with a dash would need converting.
INSTANTIATE_TEST_SUITE_P(Worlds, StoreScene, ::testing::ValuesIn(SceneNames()),
                         [](const auto& info) { return info.param; });

// The first world drawn in a real window: the store area is full of the store's colours, not the sky.
TEST(StoreScreenshot, FirstWorldShowsTheStore) {
    TempDir dir("shot");
    Loop::ResetAll();
    Application::SetPersistentDataPath(dir.path().string());
    Application::SetContentPath(Content);
    // Comes before the registering and loading, so a machine without graphics skips the test
    // instead of failing it.
    if (!TestSupport::OpenTestWindow((dir.path() / "cache").string())) GTEST_SKIP() << "No GL context can be created on this machine";
    Game::RegisterGameComponents();
    Game::RegisterCameraComponents();
    // CARTS_SHOT_WORLD picks another world to look at; the checks are made for the first.
    const char* other = std::getenv("CARTS_SHOT_WORLD");
    const std::string world = other ? other : ShippedCatalogue().scenes.front();
    ASSERT_TRUE(SceneLoader::LoadScene(world));
    TestSupport::Picture pic;
    // A fatal failure inside a helper returns only from that helper. The macro stops this test
    // too, so pic is not examined after a failed shot.
    ASSERT_NO_FATAL_FAILURE(TestSupport::Shoot(dir.path().string(), world, pic, 3, "CARTS_SCENE_SHOTS"));

    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    GameObject* floor = SceneManager::ActiveScene().Find("NavMesh/Store Floor/Surface");
    ASSERT_NE(floor, nullptr);
    // The store floor's corners on the screen: the store lies inside the picture.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    // Projects the four corners and keeps the smallest box around them, which the checks and the
    // sampling below use.
    for (float cx : {-0.5f, 0.5f})
        for (float cz : {-0.5f, 0.5f}) {
            Vector3 s = camera->WorldToScreenPoint(floor->transform().TransformPoint({cx, 0.5f, cz}));
            // A corner with no positive depth is not in front of the camera, and its x and y would
            // spoil the box.
            ASSERT_GT(s.z, 0);
            x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
        }
    EXPECT_GT(x1 - x0, pic.width * 0.6f) << "the store fills the width";
    // Only the upper and lower bounds have to lie inside the picture. The box may run past the
    // left and right sides, which is why the sampling limits its range.
    EXPECT_GT(y0, 0.f);
    EXPECT_LT(y1, float(pic.height));

    const Color sky = camera->backgroundColor;
    int samples = 0, notSky = 0;
    std::set<int> hues;
    // Takes every fourth pixel in both directions, so a box of 400 by 300 pixels gives 100 * 75 =
    // 7500 samples.
    for (int y = std::max(0, int(y0)); y < std::min(pic.height, int(y1)); y += 4)
        for (int x = std::max(0, int(x0)); x < std::min(pic.width, int(x1)); x += 4) {
            Color c = pic.At(x, y);
            ++samples;
            if (std::abs(c.r - sky.r) + std::abs(c.g - sky.g) + std::abs(c.b - sky.b) > 0.1f) ++notSky;
            // Cuts each channel into quarters and packs the three into one number, so shades that
            // are close together count once. A colour of 0.5, 0.25, 0.8 gives 2 * 16 + 1 * 4 + 3 =
            // 39.
            hues.insert(int(c.r * 4) * 16 + int(c.g * 4) * 4 + int(c.b * 4));
        }
    // Rules out a box so small that the share below would mean little, and a division by zero with
    // it.
    ASSERT_GT(samples, 1000);
    EXPECT_GT(float(notSky) / float(samples), 0.9f) << "the store area is drawn";
    EXPECT_GE(hues.size(), 12u) << "many colours: departments, goods, workers, floor";
    Desktop::Close();
    Loop::ResetAll();
}
