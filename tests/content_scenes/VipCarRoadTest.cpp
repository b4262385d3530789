// The VIP car keeps to the paved ground of every world on its way in and out: driven through the shipped
// scene's own points by the car's own moves, its body never reaches the grass (or sand) beside the road, nor
// the lawn over the closed underground ramp, nor the rails, walls and gate post of the open one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderers.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "game/buildings/ParkingObject.h"
#include "game/startup/Startup.h"
#include "game/vehicles/Road.h"
#include "game/vehicles/VipCar.h"
#include "support/Paths.h"
#include "ui/camera/CameraComponents.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

const std::string Content = std::string(TestSupport::SourceDir) + "/content";
// Seconds of simulated time per step. The car's position is checked once a step, so a longer step
// would leave wider gaps between the checks.
constexpr double Step = 1.0 / 60.0;
// The car's body seen from above (its chassis), from its centre.
constexpr float HalfWidth = 0.6f, HalfLength = 1.45f;
// Touching an edge is neither on nor off.
constexpr float Touch = 0.01f;

// The flats the car must stay on and the ones it must keep off. The objects belong to the scene,
// so the lists are valid only while it stays loaded.
struct Ground {
    std::vector<GameObject*> paved, lawns;
    // Whether the point lies on a flat of the list (a unit plane scaled to its size).
    static bool On(const std::vector<GameObject*>& flats, const Vector3& at, float margin = 0) {
        for (GameObject* g : flats) {
            const Vector3 local = g->transform().InverseTransformPoint(at);
            // Multiplying by the scale turns the comparison into world units, so the margin means
            // the same on a flat of any size. On one 8 units wide, a margin of 0.01 accepts points
            // up to 4.01 from the middle, and -0.01 up to 3.99.
            const Vector3 scale = g->transform().lossyScale();
            if (std::abs(local.x) * scale.x <= 0.5f * scale.x + margin &&
                std::abs(local.z) * scale.z <= 0.5f * scale.z + margin)
                return true;
        }
        return false;
    }
};

// Searches all levels below the root for exact names and adds to the list without clearing it. A
// null root adds nothing, so callers check the size afterwards to notice a missing part of the
// scene.
void Collect(GameObject* root, const std::vector<std::string>& names, std::vector<GameObject*>& out) {
    if (!root) return;
    for (GameObject* c : root->children()) {
        for (const std::string& n : names)
            if (c->name == n && c->GetComponent<MeshRenderer>()) out.push_back(c);
        Collect(c, names, out);
    }
}

class VipCarRoad : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        Loop::ResetAll();
        profile = fs::temp_directory_path() / ("carts-vip-road-" + std::to_string(::getpid()));
        fs::create_directories(profile);
        Application::SetPersistentDataPath(profile.string());
        Application::SetContentPath(Content);
        Game::RegisterGameComponents();
        Game::RegisterCameraComponents();
    }
    void TearDown() override {
        Loop::ResetAll();
        fs::remove_all(profile);
    }
    fs::path profile;
};

}  // namespace

TEST_P(VipCarRoad, ItsWayInAndOutStaysOnThePavedGround) {
    ASSERT_TRUE(SceneLoader::LoadScene(GetParam()));
    Scene& scene = SceneManager::ActiveScene();
    Ground ground;
    Collect(scene.Find("Surroundings"), {"Street", "Side Street", "Pavement"}, ground.paved);
    Collect(scene.Find("NavMesh"), {"Parking Lot", "Bus Bay", "Pavement"}, ground.paved);
    ASSERT_GE(ground.paved.size(), 3u);
    GameObject* lawn = scene.Find("WorldObjectInfo/Buildings/parking/Underground/Lawn");
    ASSERT_NE(lawn, nullptr);
    Collect(lawn, {"Grass"}, ground.lawns);
    ASSERT_FALSE(ground.lawns.empty());
    // The open ramp stands where the lawn lies, its rails and walls a little wider.
    const std::size_t grass = ground.lawns.size();
    Collect(scene.Find("WorldObjectInfo/Buildings/parking/Underground/Ramp"), {"Rail", "Tunnel Wall", "Gate Post"},
            ground.lawns);
    ASSERT_EQ(ground.lawns.size(), grass + 5);

    auto* parking = scene.Find("WorldObjectInfo/Buildings/parking")->GetComponent<Game::ParkingObject>();
    ASSERT_NE(parking, nullptr);
    ASSERT_TRUE(parking->enter && parking->Exit() && parking->VipPlace() && parking->EmptyLineEnter() &&
                parking->EmptyLineExit());
    // One car is used for all roads, and its own turning radius shapes the ways built below.
    GameObject* body = Resources::InstantiatePrefab("Prefabs/Cars/VipCar");
    ASSERT_NE(body, nullptr);
    auto* car = body->GetComponent<Game::VipCar>();
    ASSERT_NE(car, nullptr);

    std::vector<GameObject*> roads = scene.Find("WorldObjectInfo/Roads")->children();
    ASSERT_FALSE(roads.empty());
    for (GameObject* roadObject : roads) {
        auto* road = roadObject->GetComponent<Game::Road>();
        ASSERT_NE(road, nullptr);
        ASSERT_TRUE(road->Resp && road->ParkingEnter && road->ParkingExit && road->Exit);
        const std::vector<Game::Car::WayPoint> in =
            Game::VipCar::WayIn(*road->Resp, *road->ParkingEnter, *parking->enter, *parking->VipPlace(), car->rotateRadius);
        const std::vector<Game::Car::WayPoint> out =
            Game::VipCar::WayOut(*parking->VipPlace(), *parking->EmptyLineEnter(), *parking->EmptyLineExit(),
                                 *parking->Exit(), *road->ParkingExit, *road->Exit, car->rotateRadius);
        struct Leg {
            const char* name;
            const std::vector<Game::Car::WayPoint>& way;
        };
        // Only the way in starts from a set position. The way out goes on from wherever the first
        // drive left the car, so an error in parking carries over into it.
        Transform& t = car->transform();
        t.SetPosition(road->Resp->position());
        t.SetRotation(LookRotation(road->Resp->forward()));
        for (const Leg& leg : {Leg{"in", in}, Leg{"out", out}}) {
            SCOPED_TRACE(roadObject->name + " " + leg.name);
            bool ended = false;
            // The callback raises the flag that ends the run, so the flag is declared inside the
            // loop to start lowered for each leg.
            car->DriveWay(leg.way, 0, [&] { ended = true; });
            int offRoad = 0, onLawn = 0;
            HeadlessRunner runner(Step);
            // The limit is 120 simulated seconds, about 7200 steps, so a car that never arrives
            // fails the test instead of hanging it.
            const bool done = runner.RunUntil(
                [&] {
                    const Vector3 c = t.position(), f = t.forward() * HalfLength, r = t.right() * HalfWidth;
                    // Checks the four corners of the body and its centre. For a car at the origin
                    // heading along +z, the front right corner is at x 0.6, z 1.45.
                    for (const Vector3& p : {c + f + r, c + f - r, c - f + r, c - f - r, c}) {
                        // The counter goes up for each bad point, but only the first five are
                        // reported, so a long stray does not flood the output. The margin widens
                        // the paving here and narrows the lawns below, which makes a touched edge
                        // pass both checks.
                        if (!Ground::On(ground.paved, p, Touch) && offRoad++ < 5)
                            ADD_FAILURE() << "off the road at (" << p.x << ", " << p.z << "), the car at ("
                                          << c.x << ", " << c.z << ") heading " << t.eulerAngles().y;
                        if (Ground::On(ground.lawns, p, -Touch) && onLawn++ < 5)
                            ADD_FAILURE() << "on the lawn or the ramp at (" << p.x << ", " << p.z << "), the car at ("
                                          << c.x << ", " << c.z << ")";
                    }
                    return ended;
                },
                static_cast<std::uint64_t>(120 / Step));
            EXPECT_TRUE(done) << "the drive never ended";
            EXPECT_EQ(offRoad, 0);
            EXPECT_EQ(onLawn, 0);
        }
        // Checked after both legs, so it shows that the car really reached this road's end and did
        // not merely report the drive as over.
        EXPECT_LT(glm::length(t.position() - road->Exit->position()), 0.05f);
    }
}

// The worlds are listed by hand here and not read from the catalogue, so a new world has to be
// added to be driven.
INSTANTIATE_TEST_SUITE_P(Worlds, VipCarRoad, ::testing::Values("world_1", "world_2", "world_3"),
                         [](const auto& info) { return info.param; });
