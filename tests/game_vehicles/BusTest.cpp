#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/vehicles/Bus.h"
#include "game/vehicles/CarsController.h"
#include "game/vehicles/Road.h"
#include "game/vehicles/VehiclesComponents.h"

using Engine::Vector3;
using Game::BusState;

namespace {

constexpr double Step = 1.0 / 60.0;

struct Passenger {
    double at;  // game seconds after the bus reached the stop
    Vector3 position, angle;
    Vector3 busPosition, busRight, busForward;
    float busYaw;
};

// A straight bus road along -x with the stop beside it, as the worlds lay it out.
class BusTest : public testing::Test {
protected:
    void SetUp() override {
        Game::RegisterVehiclesComponents();
        Engine::Random::Seed(17);
        auto* roadObject = Engine::GameObject::Create("BusRoad");
        road = roadObject->AddComponent<Game::Road>();
        road->Resp = Point("Resp", roadObject, {30, 0, 0}, -90);
        road->ParkingEnter = Point("ParkingEnter", roadObject, {6, 0, 0}, -90);
        road->ParkingExit = Point("ParkingExit", roadObject, {-6, 0, 0}, -90);
        road->Exit = Point("Exit", roadObject, {-30, 0, 0}, -90);
        cars = Engine::GameObject::Create("Cars")->AddComponent<Game::CarsController>();
        cars->busRoad = road;
        cars->busStop = Point("BusStop", nullptr, {0, 0, 0.9f}, -90);
        bus = Engine::GameObject::Create("Bus")->AddComponent<Game::Bus>();
        bus->speed = 12;
    }

    void TearDown() override {
        Engine::Transform* stop = cars->busStop;  // read before the controller is gone
        Engine::GameObject::DestroyImmediate(bus->gameObject());
        Engine::GameObject::DestroyImmediate(cars->gameObject());
        Engine::GameObject::DestroyImmediate(stop->gameObject());
        Engine::GameObject::DestroyImmediate(road->gameObject());
    }

    static Engine::Transform* Point(const char* name, Engine::GameObject* parent, Vector3 position, float yaw) {
        auto* go = Engine::GameObject::Create(name, parent);
        go->transform().SetPosition(position);
        go->transform().SetEulerAngles({0, yaw, 0});
        return &go->transform();
    }

    // Launches with `passengers`, runs to the stop; records every passenger.
    void LaunchAndArrive(int passengers) {
        bus->Init(
            cars, passengers,
            [this](const Vector3& p, const Vector3& a) {
                const Engine::Transform& t = bus->transform();
                out.push_back({clock - arrivedAt, p, a, t.position(), t.right(), t.forward(), t.eulerAngles().y});
            },
            road);
        ASSERT_EQ(bus->State(), BusState::ToStop);
        Engine::HeadlessRunner runner(Step);
        ASSERT_TRUE(runner.RunUntil([&] { return bus->State() != BusState::ToStop; }, 2000));
        arrivedAt = clock;
        EXPECT_NEAR(glm::distance(bus->transform().position(), cars->busStop->position()), 0.f, 0.05f);
    }

    // Frames until `condition`, advancing our own clock; the seconds it took.
    double RunUntil(const std::function<bool()>& condition, double seconds) {
        const double start = clock;
        Engine::HeadlessRunner runner(Step);
        runner.RunUntil(
            [&] {
                clock += Step;
                return condition();
            },
            static_cast<std::uint64_t>(seconds / Step));
        return clock - start;
    }

    Game::Road* road = nullptr;
    Game::CarsController* cars = nullptr;
    Game::Bus* bus = nullptr;
    std::vector<Passenger> out;
    double clock = 0, arrivedAt = 0;
};

}  // namespace

TEST_F(BusTest, WaysIntoTheStopAndOutFollowTheRoad) {
    const std::vector<Game::Bus::WayPoint> in =
        Game::Bus::WayTo(*road->Resp, road->Resp->position(), *cars->busStop, 1);
    ASSERT_EQ(in.size(), 3u);
    // Short of the stop on the lane, then half way across, then at the stop.
    const float k = glm::distance(cars->busStop->position(), road->Resp->position());
    EXPECT_NEAR(glm::distance(in[0].first, road->Resp->position() + road->Resp->forward() * (k - 1.5f)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(in[1].first, (in[0].first + cars->busStop->position()) * 0.5f), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(in[2].first, cars->busStop->position()), 0, 1e-4f);
    // The stop lies to the right of the westbound lane: the middle point turns right.
    EXPECT_NEAR(in[1].second.y, road->Resp->eulerAngles().y + 90.f, 1e-3f);

    const std::vector<Game::Bus::WayPoint> away = Game::Bus::WayOut(*cars->busStop, *road->Exit, 1);
    ASSERT_EQ(away.size(), 3u);
    EXPECT_NEAR(glm::distance(away[2].first, road->Exit->position()), 0, 1e-4f);
    // Back onto the lane, on the stop's left.
    EXPECT_NEAR(away[0].second.y, cars->busStop->eulerAngles().y - 90.f, 1e-3f);
    EXPECT_NEAR(away[1].first.z, road->Exit->position().z, 1e-4f);
}

TEST_F(BusTest, PassengersStepOutOnTheRightWithinTheBand) {
    LaunchAndArrive(40);
    RunUntil([&] { return bus->State() == BusState::Leaving; }, 35);
    ASSERT_EQ(out.size(), 40u);
    float forwardMin = 1, forwardMax = -1;
    for (const Passenger& p : out) {
        const Vector3 d = p.position - p.busPosition;
        const float side = glm::dot(d, p.busRight), along = glm::dot(d, p.busForward);
        EXPECT_GE(side, 0.5f - 1e-4f);
        EXPECT_LE(side, 1.f + 1e-4f);
        EXPECT_GE(along, -1.f - 1e-4f);
        EXPECT_LE(along, 1.f + 1e-4f);
        forwardMin = std::min(forwardMin, along);
        forwardMax = std::max(forwardMax, along);
        // Facing the bus's right-hand direction.
        EXPECT_NEAR(p.angle.y, p.busYaw + 90.f, 1e-3f);
    }
    // The band is really used, both ahead and behind the centre.
    EXPECT_LT(forwardMin, -0.5f);
    EXPECT_GT(forwardMax, 0.5f);
}

// One after another, each with time to walk clear of the door before the next steps out (a quarter to
// half a second), and the bus leaves without waiting for anyone.
TEST_F(BusTest, PassengersOutOneByOneAndTheBusLeavesWithoutWaiting) {
    struct Case {
        int passengers;
        double lastOutBy;  // seconds after arrival
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0.5 + Step}, Case{10, 5 + Step}, Case{50, 25 + Step}}) {
        SCOPED_TRACE(c.passengers);
        out.clear();
        LaunchAndArrive(c.passengers);
        const double pause = RunUntil([&] { return bus->State() == BusState::Leaving; }, 35);
        ASSERT_EQ(bus->State(), BusState::Leaving);
        ASSERT_EQ(static_cast<int>(out.size()), c.passengers);
        const double lastOut = out.empty() ? 0 : out.back().at;
        EXPECT_LE(lastOut, c.lastOutBy);
        // After the last one a pause of one to two seconds, then it drives on.
        const double waited = pause - lastOut;
        EXPECT_GE(waited, 1.0 - 2 * Step);
        EXPECT_LE(waited, 2.0 + 2 * Step);
        for (std::size_t i = 1; i < out.size(); ++i)
            EXPECT_GE(out[i].at - out[i - 1].at, Game::Bus::MinStepOut - Step) << "passenger " << i;
        if (c.passengers > 1) {
            EXPECT_GE(lastOut, Game::Bus::MinStepOut * c.passengers - Step);
        }
        ASSERT_LT(RunUntil([&] { return !bus->IsActive(); }, 20), 20);
        EXPECT_NEAR(glm::distance(bus->transform().position(), road->Exit->position()), 0.f, 0.05f);
        EXPECT_EQ(bus->State(), BusState::Idle);
    }
}
