#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "game/vehicles/Car.h"
#include "game/vehicles/Road.h"
#include "game/vehicles/VehiclesComponents.h"

using Engine::Vector3;

namespace {

constexpr double Step = 1.0 / 100.0;

// Two roads and a uniform draw, as the world's controller hands them out.
class TwoRoads : public Game::IRoadsSource {
public:
    std::vector<Game::Road*> roads;
    int draws = 0;
    Game::Road* GetRandomRoad() override {
        ++draws;
        return roads.empty() ? nullptr : roads[static_cast<size_t>(draws) % roads.size()];
    }
};

class CarMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        Game::RegisterVehiclesComponents();
        auto* go = Engine::GameObject::Create("Car");
        car = go->AddComponent<Game::Car>();
    }
    void TearDown() override { Engine::Loop::ResetAll(); }

    // Runs until `seconds` of game time passed (to the step), returning the car's position.
    Vector3 Run(double seconds) {
        Engine::HeadlessRunner runner(Step);
        runner.RunFrames(static_cast<std::uint64_t>(std::llround(seconds / Step)));
        return car->transform().position();
    }
    // Seconds until the callback ran (or -1 after `limit`).
    double TimeToEnd(const Vector3& target, const Vector3& angle, float offset = 0, double limit = 60) {
        bool ended = false;
        const double start = Engine::Time::time();
        car->MoveTo(
            target, angle, [&] { ended = true; }, offset);
        Engine::HeadlessRunner runner(Step);
        if (!runner.RunUntil([&] { return ended; }, static_cast<std::uint64_t>(limit / Step))) return -1;
        return Engine::Time::time() - start;
    }
    float Yaw() const { return car->transform().eulerAngles().y; }

    Game::Car* car = nullptr;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 0.02f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// Yaw difference the short way round, in degrees.
float YawGap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.f);
    return d > 180.f ? 360.f - d : d;
}

}  // namespace

// The car starts at the origin facing +Z (right is +X) with speed 3. The turn time is
// leg × 1.5 / speed + 0.003 s per degree of heading change.
struct MoveCase {
    const char* name;
    Vector3 target;
    Vector3 angle;
    float offset;
    double duration;      // the whole sequence
    double midTime;       // a moment worth looking at
    Vector3 midPosition;  // where the car is then
    Vector3 endPosition;
};

TEST_F(CarMoveTest, LegsTurnsAndTimesFollowTheGeometry) {
    const float r2 = std::sqrt(0.5f);
    const std::vector<MoveCase> cases = {
        // Straight ahead, however far: one leg of |d| / speed.
        {"straight", {0, 0, 9}, {0, 0, 0}, 0, 3.0, 1.5, {0, 0, 4.5f}, {0, 0, 9}},
        {"straight within the side tolerance",
         {0.05f, 0, 30},
         {0, 0, 0},
         0,
         30.0 / 3.0,
         5,
         {0.025f, 0, 15},
         {0.05f, 0, 30}},
        // 4 ahead straight, then a quarter circle of radius 2 ending at the target facing +X.
        {"straight then turn",
         {2, 0, 6},
         {0, 90, 0},
         0,
         4.0 / 3.0 + 1.0 + 0.27,
         4.0 / 3.0 + 1.27 / 2,
         {2 * (1 - r2), 0, 4 + 2 * r2},
         {2, 0, 6}},
        // Turn of radius 2 first, then 3 more to the side.
        {"turn first", {5, 0, 2}, {0, 90, 0}, 0, 1.0 + 0.27 + 1.0, 1.27, {2, 0, 2}, {5, 0, 2}},
        // As far aside as ahead: the turn-first branch with a straight leg of length 0.
        {"as far aside as ahead",
         {3, 0, 3},
         {0, 90, 0},
         0,
         1.5 + 0.27,
         1.77 / 2,
         {3 * (1 - r2), 0, 3 * r2},
         {3, 0, 3}},
        // Straight to the side: a turn of size zero lasting the heading penalty, then s / speed.
        {"directly aside", {4, 0, 0}, {0, 90, 0}, 0, 0.27 + 4.0 / 3.0, 0.2, {0, 0, 0}, {4, 0, 0}},
        // Behind: backwards along the heading for 5, then the turn of 1 towards the target.
        {"behind", {1, 0, -6}, {0, 180, 0}, 0, 5.0 / 3.0 + 0.5 + 0.54, 5.0 / 3.0, {0, 0, -5}, {1, 0, -6}},
        // Stops 3 short of the target.
        {"offset", {0, 0, 9}, {0, 0, 0}, 3, 2.0, 1.0, {0, 0, 3}, {0, 0, 6}},
        // An offset beyond the target puts the end on the far side of the car, on the line through both.
        {"offset beyond the target", {0, 0, 2}, {0, 0, 0}, 5, 1.0, 0.5, {0, 0, -1.5f}, {0, 0, -3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        car->gameObject()->SetActive(true);
        car->transform().SetPosition({0, 0, 0});
        car->transform().SetEulerAngles({0, 0, 0});
        car->MoveTo(c.target, c.angle, nullptr, c.offset);
        EXPECT_NEAR(car->MoveSequence().Duration(), c.duration, 1e-3);
        ExpectNear(Run(c.midTime), c.midPosition);
        ExpectNear(Run(c.duration - c.midTime + 2 * Step), c.endPosition);
        EXPECT_LT(YawGap(Yaw(), c.angle.y), 0.5f);
        EXPECT_FALSE(car->IsMoving());
    }
}

TEST_F(CarMoveTest, TurnsTheShortWayRoundAndMatchesItsHeadingAlongTheLeg) {
    car->transform().SetEulerAngles({0, 350, 0});
    // Ahead within the side tolerance: 10 degrees to turn, not 350.
    car->MoveTo(car->transform().position() + car->transform().forward() * 6.f, {0, 0, 0});
    EXPECT_NEAR(car->MoveSequence().Duration(), 2.0, 1e-3);
    Run(1.0);
    EXPECT_NEAR(YawGap(Yaw(), 355.f), 0.f, 0.5f);
    Run(1.1);
    EXPECT_LT(YawGap(Yaw(), 0.f), 0.1f);
}

TEST_F(CarMoveTest, TheCallbackRunsOnceAtTheEndAndMayChainTheNextMove) {
    std::vector<int> ends;
    car->MoveTo({0, 0, 3}, {0, 0, 0}, [&] {
        ends.push_back(1);
        car->MoveTo({0, 0, 6}, {0, 0, 0}, [&] { ends.push_back(2); });
    });
    Run(0.9);
    EXPECT_TRUE(ends.empty());
    Run(0.2);
    EXPECT_EQ(ends, std::vector<int>{1});
    EXPECT_TRUE(car->IsMoving());
    Run(1.2);
    EXPECT_EQ(ends, (std::vector<int>{1, 2}));
    ExpectNear(car->transform().position(), {0, 0, 6});
    Run(1.0);
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(CarMoveTest, AMoveToTheSpotWhereTheCarStandsEndsAtOnce) {
    EXPECT_NEAR(TimeToEnd({0, 0, 0}, {0, 0, 0}), Step, 1e-9);
    // An offset without a direction to the target is ignored.
    EXPECT_NEAR(TimeToEnd({0, 0, 0}, {0, 0, 0}, 2.f), Step, 1e-9);
    ExpectNear(car->transform().position(), {0, 0, 0});
}

TEST_F(CarMoveTest, ANewMoveOrHidingDropsTheRunningCallback) {
    int first = 0, second = 0;
    car->MoveTo({0, 0, 9}, {0, 0, 0}, [&] { ++first; });
    Run(1.0);
    car->MoveTo({0, 0, 0}, {0, 0, 0}, [&] { ++second; });
    Run(5.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    ExpectNear(car->transform().position(), {0, 0, 0});

    struct Stop {
        const char* name;
        void (*stop)(Game::Car&);
    };
    for (const Stop& s : {Stop{"Hide", [](Game::Car& c) { c.Hide(); }},
                          Stop{"IsActive false", [](Game::Car& c) { c.SetIsActive(false); }}}) {
        SCOPED_TRACE(s.name);
        car->gameObject()->SetActive(true);
        car->transform().SetPosition({0, 0, 0});
        int ended = 0;
        car->MoveTo({0, 0, 9}, {0, 0, 0}, [&] { ++ended; });
        const Vector3 at = Run(1.0);
        s.stop(*car);
        EXPECT_FALSE(car->IsActive());
        EXPECT_FALSE(car->IsMoving());
        car->gameObject()->SetActive(true);  // back from the pool: it stands where it stopped
        ExpectNear(Run(5.0), at);
        EXPECT_EQ(ended, 0);
    }
}

TEST_F(CarMoveTest, DestroyingTheCarEndsItsMovementQuietly) {
    int ended = 0;
    car->MoveTo({0, 0, 9}, {0, 0, 0}, [&] { ++ended; });
    Run(0.5);
    Engine::GameObject::Destroy(car->gameObject());
    car = nullptr;
    Engine::HeadlessRunner(Step).RunFrames(500);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(Engine::Tween::ActiveCount(), 0);
}

TEST_F(CarMoveTest, InitPlacesTheCarOnTheRoadsStartAndTakesARandomRoadWhenNoneIsGiven) {
    TwoRoads controller;
    for (int i = 0; i < 2; ++i) {
        auto* go = Engine::GameObject::Create("Road " + std::to_string(i));
        auto* road = go->AddComponent<Game::Road>();
        auto* resp = Engine::GameObject::Create("Resp", go);
        resp->transform().SetPosition({10.f * static_cast<float>(i + 1), 0, -20});
        resp->transform().SetEulerAngles({0, 90.f * static_cast<float>(i), 0});
        road->Resp = &resp->transform();
        controller.roads.push_back(road);
    }
    car->gameObject()->SetActive(false);
    car->Init(&controller, controller.roads[0]);
    EXPECT_EQ(controller.draws, 0);
    EXPECT_EQ(car->road.get(), controller.roads[0]);
    EXPECT_EQ(car->carsController, &controller);
    EXPECT_TRUE(car->IsActive());
    ExpectNear(car->transform().position(), {10, 0, -20});
    ExpectNear(car->transform().forward(), {0, 0, 1}, 1e-4f);

    car->Init(&controller, nullptr);
    EXPECT_EQ(controller.draws, 1);
    EXPECT_EQ(car->road.get(), controller.roads[1]);
    ExpectNear(car->transform().position(), {20, 0, -20});
    ExpectNear(car->transform().forward(), {1, 0, 0}, 1e-4f);

    // No roads at all: the car is still usable where it stands.
    TwoRoads none;
    car->Init(&none, nullptr);
    EXPECT_EQ(car->road.get(), nullptr);
    EXPECT_TRUE(car->IsActive());
}

TEST_F(CarMoveTest, TheAnimatorFoundAtInitShowsTheCarMoving) {
    auto json = nlohmann::json::parse(R"({
        "parameters": [{"name": "Move", "type": "Bool"}],
        "layers": [{"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle", "length": 1}]}]
    })");
    auto* wheels = Engine::GameObject::Create("Wheels", car->gameObject());
    auto* animator = wheels->AddComponent<Engine::Animator>();
    animator->SetController(Engine::AnimatorController::FromJson(json, "car"));
    car->Init(nullptr, nullptr);
    ASSERT_EQ(car->Animator(), animator);
    EXPECT_FALSE(animator->GetBool("Move"));
    car->MoveTo({0, 0, 3}, {0, 0, 0});
    EXPECT_TRUE(animator->GetBool("Move"));
}

TEST_F(CarMoveTest, APoolCopyStandsStillAndKeepsTheTemplatesSettings) {
    car->speed = 6;
    car->rotateRadius = 2;
    car->MoveTo({0, 0, 9}, {0, 0, 0});
    auto* copyObject = Engine::GameObject::Instantiate(car->gameObject(), nullptr);
    auto* copy = copyObject->GetComponent<Game::Car>();
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(copy->speed, 6);
    EXPECT_FLOAT_EQ(copy->rotateRadius, 2);
    EXPECT_FALSE(copy->IsMoving());
    copy->Hide();
    EXPECT_TRUE(car->IsMoving()) << "hiding the copy leaves the original's movement alone";
}
