/*
 * Checks the walking body that carries a customer: it takes one activity at a time, walks to the
 * target with its mesh agent, plays a timed action or turns if asked, then calls back. Init has to
 * come first, since it places the body, clears the old errand and sets the stuck callback; an
 * activity then advances with the frames. The later tests put many bodies on one mesh and separate
 * those that merely wait in a crowd from those that are stuck for good. The mesh is global, so the
 * fixture builds it before each test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "Fixtures.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/customers/Bubbles.h"
#include "game/customers/WalkingObject.h"
#include "game/vehicles/Bus.h"

using CustomersTest::Step;
using Engine::Vector3;
using Game::ActivityState;
using Game::WalkingObject;

namespace {

// Distance on the ground. Height is left out because a body's height on the mesh need not match
// that of its target.
float Flat(const Vector3& a, const Vector3& b) {
    return glm::length(Engine::Vector2(a.x - b.x, a.z - b.z));
}

// A 10 × 10 floor and a body as the customer template has it: agent, animator below, walking object.
class WalkingTest : public CustomersTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        Engine::NavMesh::Clear();
        Engine::NavMesh::settings() = Engine::NavMeshSettings{};
        auto* floor = Engine::GameObject::Create("Floor");
        auto* surface = floor->AddComponent<Engine::NavMeshSurface>();
        surface->shape = Engine::NavMeshShape::Box;
        surface->size = {10, 0.2f, 10};
        surface->center = {0, -0.1f, 0};
        // The mesh must stand before a body walks. The floor reaches from -5 to 5, so the targets
        // below stay inside that range.
        ASSERT_TRUE(Engine::NavMesh::Build());
        body = MakeBody("Customer 1");
    }
    void TearDown() override {
        Fixture::TearDown();
        Engine::NavMesh::Clear();
    }
    static WalkingObject* MakeBody(const std::string& name, bool withAnimator = true) {
        auto* go = Engine::GameObject::Create(name);
        auto* agent = go->AddComponent<Engine::NavMeshAgent>();
        agent->radius = 0.25f;
        agent->SetEnabled(false);
        // The look is optional so that one test can show what a body does without an animator.
        if (withAnimator) {
            auto* look = Engine::GameObject::Create("Look", go);
            auto* animator = look->AddComponent<Engine::Animator>();
            animator->SetController(Engine::AnimatorController::FromJson(nlohmann::json::parse(R"({
                "layers": [{"name": "Base", "defaultState": "Idle", "states": [
                    {"name": "Idle", "length": 1}, {"name": "Move", "length": 1}, {"name": "Pay", "length": 1}]}]
            })"),
                                                                         "customer"));
        }
        auto* point = Engine::GameObject::Create("BubblePoint", go);
        point->transform().SetLocalPosition({0, 2, 0});
        auto* walking = go->AddComponent<WalkingObject>();
        walking->bubblePoint = &point->transform();
        return walking;
    }
    std::string StateName() const { return body->Animator()->GetCurrentStateInfo().name; }
    static bool RunUntil(const std::function<bool()>& done, double seconds) {
        return Engine::HeadlessRunner(Step).RunUntil(done, static_cast<std::uint64_t>(seconds / Step));
    }

    WalkingObject* body = nullptr;
};

}  // namespace

TEST_F(WalkingTest, WalksToItsTargetOnTheMeshAndCallsBackOnce) {
    body->Init({-3, 0, -3}, {0, 0, 0}, nullptr);
    EXPECT_TRUE(body->IsActive());
    EXPECT_FALSE(body->Agent()->enabled());
    EXPECT_EQ(StateName(), "Idle");
    std::vector<WalkingObject*> arrived;
    body->SetMoveActivity(
        Vector3(3, 0, 2), [&](WalkingObject* w) { arrived.push_back(w); }, 0.2f);
    Run(2 * Step);
    EXPECT_TRUE(body->Agent()->enabled());
    // The agent gets its speed from the walking object, and 0.8 is the speed of a body nobody has
    // changed. The way is about 7.8 units, some 10 seconds, so the limit of 20 leaves room.
    EXPECT_FLOAT_EQ(body->Agent()->speed, 0.8f);
    EXPECT_EQ(StateName(), "Move");
    ASSERT_TRUE(RunUntil([&] { return !arrived.empty(); }, 20));
    EXPECT_EQ(arrived, std::vector<WalkingObject*>{body});
    EXPECT_LE(Flat(body->transform().position(), {3, 0, 2}), 0.2f + 1e-3f);
    EXPECT_EQ(StateName(), "Idle");
    EXPECT_TRUE(body->Agent()->isStopped());
    Run(5 * Step);
    // Five more frames at the target must not raise the callback a second time.
    EXPECT_EQ(arrived.size(), 1u);
    EXPECT_EQ(body->CurrentActivity(), nullptr) << "a finished activity is dropped";
    EXPECT_EQ(&body->BubblePoint(), body->bubblePoint);
}

TEST_F(WalkingTest, ATargetInsideTheToleranceNeedsNoAgent) {
    body->Init({1, 0, 1}, {0, 0, 0}, nullptr);
    int arrived = 0;
    body->SetMoveActivity(Vector3(1.03f, 0, 1), [&](WalkingObject*) { ++arrived; });
    Run(Step);
    // Even a target 0.03 units away takes two frames: the first starts the move, the second finds
    // the distance within the default tolerance and ends it. The agent stays off throughout.
    EXPECT_EQ(body->State(), ActivityState::Move);
    Run(Step);
    EXPECT_EQ(arrived, 1);
    EXPECT_FALSE(body->Agent()->enabled());
    EXPECT_EQ(StateName(), "Idle");
}

TEST_F(WalkingTest, ATimedActionPlaysItsAnimationForWallClockSeconds) {
    Engine::Time::SetTimeScale(0.5);  // the action ignores the game's time scale
    body->Init({0, 0, 0}, {0, 0, 0}, nullptr);
    Game::ActivityInfo pay;
    pay.TargetPosition = {0, 0, 0};
    pay.ActionTimer = 3;
    pay.AnimationName = "Pay";
    int ended = 0;
    pay.OnActionEnd = [&](WalkingObject*) { ++ended; };
    body->SetActivity(pay);
    // The body already stands on its target, so two frames are enough to pass through the move and
    // enter the action.
    Run(2 * Step);
    EXPECT_EQ(body->State(), ActivityState::Action);
    EXPECT_EQ(StateName(), "Pay");
    const double start = Engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(RunUntil([&] { return ended > 0; }, 10));
    // At half speed a timer on game time would need 6 real seconds, far outside this tolerance of
    // two frames.
    EXPECT_NEAR(Engine::Time::realtimeSinceStartup() - start, 3.0, 2 * Step);
}

TEST_F(WalkingTest, AnEndActionMayHandTheBodyItsNextActivity) {
    body->Init({-2, 0, 0}, {0, 0, 0}, nullptr);
    std::vector<int> legs;
    // The first leg ends where it starts, so its callback comes almost at once and sets the second
    // leg from inside. The finished activity must therefore be dropped before the callback, or the
    // new one would be lost with it.
    body->SetMoveActivity(Vector3(-2, 0, 0), [&](WalkingObject* w) {
        legs.push_back(1);
        w->SetMoveActivity(
            Vector3(2, 0, 0), [&](WalkingObject*) { legs.push_back(2); }, 0.2f);
    });
    ASSERT_TRUE(RunUntil([&] { return legs.size() == 2; }, 15));
    EXPECT_EQ(legs, (std::vector<int>{1, 2}));
    EXPECT_LE(Flat(body->transform().position(), {2, 0, 0}), 0.21f);
}

TEST_F(WalkingTest, TurnsToFaceItsRotatePointOverOneSecond) {
    body->Init({0, 0, 0}, {0, 0, 0}, nullptr);
    bool arrived = false;
    body->SetMoveActivity(Vector3(0, 0, 0), Vector3(5, 3, 0), [&](WalkingObject*) { arrived = true; });
    Run(2 * Step);
    // The callback comes on arrival and does not wait for the turn, which goes on afterwards.
    ASSERT_TRUE(arrived);
    Run(0.5);
    const float halfway = body->transform().eulerAngles().y;
    // The range is wide because the test fixes how long the turn takes, not how evenly it runs.
    EXPECT_GT(halfway, 20.f);
    EXPECT_LT(halfway, 70.f);
    Run(0.6);
    // The point at x = 5 lies at a yaw of 90 degrees. Its height of 3 must not tilt the body.
    EXPECT_NEAR(body->transform().eulerAngles().y, 90.f, 0.5f);
    EXPECT_NEAR(body->transform().forward().y, 0.f, 1e-4f) << "it stays upright";
}

// The check every 4 seconds: less than √0.5 of progress is stuck.
TEST_F(WalkingTest, TheStuckCheckTellsSlowProgressFromNone) {
    // The limit √0.5 is about 0.707 units: 4 * 0.15 = 0.6 falls short of it, and 4 * 0.2 = 0.8
    // clears it.
    struct Case {
        const char* name;
        float speed;  // the way made in the first 4 seconds is about 4 × speed
        bool stuck;
    };
    for (const Case& c : {Case{"0.6 units", 0.15f, true}, Case{"0.8 units", 0.2f, false}}) {
        SCOPED_TRACE(c.name);
        Engine::LogCapture log;
        std::vector<WalkingObject*> reports;
        body->speed = c.speed;
        // The same body serves both cases, so Init has to reset its position and the stuck check
        // along with the callback.
        body->Init({-4, 0, 0}, {0, 90, 0}, [&](WalkingObject* w) { reports.push_back(w); });
        body->SetMoveActivity(Vector3(4, 0, 0), nullptr);
        Run(4.0);
        EXPECT_TRUE(reports.empty()) << "not before the 4 seconds are over";
        Run(0.2);
        const float moved = Flat(body->transform().position(), {-4, 0, 0});
        EXPECT_NEAR(moved, 4.f * c.speed + c.speed * 0.2f, 0.06f);
        if (c.stuck) {
            EXPECT_EQ(reports, std::vector<WalkingObject*>{body});
            EXPECT_EQ(log.Count("Customer 1 stuck"), 1u);
        } else {
            EXPECT_TRUE(reports.empty());
            // The next check measures from where the body was at the last one.
            Run(4.0);
            EXPECT_TRUE(reports.empty());
            EXPECT_EQ(log.Count(" stuck"), 0u);
        }
    }
}

TEST_F(WalkingTest, ABodyStuckAgainIsReportedAgainAfterTheNextFourSeconds) {
    body->speed = 0.05f;
    std::vector<double> reports;
    std::function<void(WalkingObject*)> retry = [&](WalkingObject* w) {
        // At 0.05 units a second the body makes 0.2 units between checks, so each check fails.
        // Giving it a new activity from inside the callback starts another full period: reports
        // come near 4 and 8 seconds, and a third would fall after the 8.5 run here.
        reports.push_back(Engine::Time::time());
        w->SetMoveActivity(Vector3(4, 0, 0), nullptr);
    };
    body->Init({-4, 0, 0}, {0, 90, 0}, retry);
    body->SetMoveActivity(Vector3(4, 0, 0), nullptr);
    Run(8.5);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NEAR(reports[1] - reports[0], 4.0, 3 * Step);
}

TEST_F(WalkingTest, InitAndHideResetAPooledBody) {
    auto* bubbleObject = Engine::GameObject::Create("Sign");
    auto* sign = bubbleObject->AddComponent<Game::WorldBubble>();
    sign->hideTime = 0;
    sign->Show(&body->BubblePoint(), 100.f, nullptr, nullptr, nullptr);
    body->bubble = sign;

    body->Init({-3, 0, 0}, {0, 0, 0}, nullptr);
    // Init has to let go of the bubble and also close it, or the sign of the previous customer
    // would hang over the next one.
    EXPECT_FALSE(body->bubble) << "the body forgets its bubble";
    Run(2 * Step);
    EXPECT_FALSE(sign->IsActive());

    int arrived = 0;
    body->SetMoveActivity(Vector3(3, 0, 0), [&](WalkingObject*) { ++arrived; });
    Run(1.0);
    // After one second the body has gone less than one of its 6 units, so Hide interrupts a walk
    // that is really under way.
    ASSERT_TRUE(body->Agent()->enabled());
    body->Hide();
    EXPECT_FALSE(body->IsActive());
    EXPECT_FALSE(body->Agent()->enabled());

    // Back from the pool somewhere else: it stands there, idle, with no errand of the old customer.
    body->Init({2, 0, 3}, {0, 180, 0}, nullptr);
    // Were the old errand still alive, three seconds at 0.8 would carry the body up to 2.4 units
    // away, so the position check would notice it even before an arrival.
    Run(3.0);
    EXPECT_EQ(arrived, 0);
    EXPECT_LE(Flat(body->transform().position(), {2, 0, 3}), 1e-3f);
    EXPECT_EQ(body->CurrentActivity(), nullptr);
    EXPECT_EQ(StateName(), "Idle");

    body->SetIsActive(false);
    EXPECT_FALSE(body->IsActive());
}

TEST_F(WalkingTest, ABodyWithoutAnAnimatorDoesNothing) {
    auto* plain = MakeBody("Plain", false);
    plain->Init({0, 0, 0}, {0, 0, 0}, nullptr);
    int arrived = 0;
    plain->SetMoveActivity(Vector3(3, 0, 0), [&](WalkingObject*) { ++arrived; });
    Run(2.0);
    EXPECT_EQ(arrived, 0);
    // The activity is accepted but never begins: the state stays at Init and the agent is never
    // switched on.
    EXPECT_EQ(plain->State(), ActivityState::Init);
    EXPECT_FALSE(plain->Agent()->enabled());
}

// Customers bound for a department's entrance while others stand on it or cross it: at full speed a body
// pushed about near its point never gets within its tolerance, and must still arrive rather than be stuck.
TEST_F(WalkingTest, ABodyCrowdedOffItsPointArrivesNearItInsteadOfGettingStuck) {
    // With a radius of 0.28 two bodies keep about 0.56 apart, more than the tolerance of 0.3.
    // While someone stands on the point, arrival within the tolerance is therefore out of reach.
    const Vector3 entrance(0, 0, 0);
    struct Case {
        const char* name;
        bool standing;  // someone stands on the point; otherwise one walks to it and on through it
    };
    for (const Case& c :
         {Case{"one stands on the point", true}, Case{"one walks through the point", false}}) {
        SCOPED_TRACE(c.name);
        auto fast = [](WalkingObject* w) {
            w->speed = 3.5f;
            auto* agent = w->gameObject()->GetComponent<Engine::NavMeshAgent>();
            agent->acceleration = 20.f;
            agent->radius = 0.28f;
            agent->obstacleAvoidanceType = Engine::ObstacleAvoidanceType::Low;
        };
        std::vector<std::string> stuck;
        auto onStuck = [&](WalkingObject* w) { stuck.push_back(w->gameObject()->name); };
        WalkingObject* other = MakeBody(std::string("Other ") + c.name);
        WalkingObject* crosser = MakeBody(std::string("Crosser ") + c.name);
        for (WalkingObject* w : {body, other, crosser}) fast(w);
        // A third walker goes back and forth across the point all the time.
        std::function<void(WalkingObject*)> across = [&](WalkingObject* w) {
            // The target is always on the far side, so each arrival sends the walker back over the
            // point. The callback passes itself on and refers to the local `across`, which must
            // outlive the walk.
            const float z = w->transform().position().z > 0 ? -3.f : 3.f;
            w->SetMoveActivity(Vector3(0, 0, z), across, 0.3f);
        };
        crosser->Init({0, 0, 3}, {0, 180, 0}, onStuck);
        across(crosser);
        if (c.standing) {
            other->Init({-3, 0, 0}, {0, 90, 0}, onStuck);
            // On arrival the other body starts a 60 second action where it stands, which keeps the
            // point occupied for the rest of this case.
            other->SetMoveActivity(entrance, [](WalkingObject* w) {
                Game::ActivityInfo wait;
                wait.TargetPosition = w->transform().position();
                wait.ActionTimer = 60;
                w->SetActivity(wait);
            });
            // The body is sent off only once the point is really taken; otherwise it might get
            // there first.
            ASSERT_TRUE(RunUntil([&] { return other->State() == ActivityState::Action; }, 10));
        } else {
            // This one starts 0.8 units beside the body with the same speed and target, so both
            // reach the point at about the same time.
            other->Init({-3, 0, 0.4f}, {0, 90, 0}, onStuck);
            other->SetMoveActivity(
                entrance, [](WalkingObject* w) { w->SetMoveActivity(Vector3(4, 0, 0), nullptr); }, 0.3f);
        }
        bool arrived = false;
        body->Init({-3, 0, -0.4f}, {0, 90, 0}, onStuck);
        body->SetMoveActivity(
            entrance, [&](WalkingObject*) { arrived = true; }, 0.3f);
        Engine::HeadlessRunner runner(0.05);
        // The time limit is one stuck check, while the free way of about 3 units takes roughly a
        // second. The body has to settle for a place near the point before the check could report
        // it.
        EXPECT_TRUE(runner.RunUntil([&] { return arrived; },
                                    static_cast<std::uint64_t>(WalkingObject::StuckCheckSeconds / 0.05)));
        EXPECT_EQ(stuck, std::vector<std::string>{});
        EXPECT_LE(Flat(body->transform().position(), entrance), WalkingObject::CrowdedArrivalRadius + 0.05f);
        // Both must stop here: they would crowd the point in the next case, and their callbacks
        // refer to locals of this pass.
        other->Hide();
        crosser->Hide();
    }
}

// A door in a wall, as in front of the store: a busload walks in while served customers walk out. Those
// queued at the door for a gap wait longer than one stuck check, and must not be taken for stuck.
TEST_F(WalkingTest, WalkersQueuedAtADoorWaitForTheirTurnInsteadOfGettingStuck) {
    // The mesh is built again because the walls have to be part of it.
    Engine::NavMesh::Clear();
    for (float x : {-5.6f, 5.6f}) {
        auto* wall = Engine::GameObject::Create("Wall");
        wall->transform().SetPosition({x, 0.5f, 0});
        auto* obstacle = wall->AddComponent<Engine::NavMeshObstacle>();
        // Centred at 5.6 and 8.8 wide, a wall starts at 1.2 and ends at 10, past the edge of the
        // floor. The door is therefore the sole way through, with room for about four bodies of
        // 0.56 side by side.
        obstacle->size = {8.8f, 1, 0.4f};  // a door 2.4 wide between the walls
    }
    ASSERT_TRUE(Engine::NavMesh::Build());
    // The fixture's own body is taken away so that it neither blocks the door nor counts among the
    // walkers.
    body->Hide();
    auto walker = [](const std::string& name) {
        WalkingObject* w = MakeBody(name);
        w->speed = 3.5f;
        auto* agent = w->gameObject()->GetComponent<Engine::NavMeshAgent>();
        agent->acceleration = 20.f;
        agent->radius = 0.28f;
        agent->angularSpeed = 540.f;
        agent->obstacleAvoidanceType = Engine::ObstacleAvoidanceType::Low;
        return w;
    };
    for (std::uint64_t seed : {12u, 13u, 14u}) {
        SCOPED_TRACE(seed);
        // The seed varies the gaps between passengers and their starting places. Three of them
        // make it less likely that a lucky arrangement hides a jam.
        Engine::Random::Seed(seed);
        std::vector<std::string> stuck;
        int done = 0;
        auto onStuck = [&](WalkingObject* w) {
            stuck.push_back(w->gameObject()->name);
            // A stuck walker is removed as well as recorded, so that it does not block the others
            // and the wait for everyone can still end.
            w->Hide();
        };
        auto finish = [&](WalkingObject* w) {
            ++done;
            w->Hide();
        };
        constexpr int Passengers = 40, Leaving = 20;
        // Those leaving start inside, spread over the shop floor.
        for (int i = 0; i < Leaving; ++i) {
            WalkingObject* w = walker("Leaving " + std::to_string(i));
            // They stand in a loose grid, x from -4 to 3.6 and z from 3 to 4. Their goal at (4, 0,
            // -4) lies where the passengers start, so the two streams meet at the door.
            w->Init({-4.f + 0.4f * static_cast<float>(i), 0, 3.f + 0.5f * static_cast<float>(i % 3)},
                    {0, 180, 0}, onStuck);
            w->SetMoveActivity(Vector3(4, 0, -4), finish, 0.3f);
        }
        Engine::HeadlessRunner runner(0.05);
        double wait = 0;
        for (int i = 0; i < Passengers; ++i) {
            wait += Engine::Random::Range(Game::Bus::MinStepOut, Game::Bus::MaxStepOut);
            // What is left over is carried on, so rounding to frames does not add up. A gap of
            // 0.12 takes 3 frames and leaves -0.03; the next 0.12 then takes just 2.
            for (; wait > 0; wait -= 0.05) runner.RunFrames(1);
            WalkingObject* w = walker("Passenger " + std::to_string(i));
            w->Init({Engine::Random::Range(3.f, 4.f), 0, Engine::Random::Range(-4.5f, -3.5f)}, {0, 0, 0},
                    onStuck);
            // Through the door to the point just inside it, then on into the shop.
            w->SetMoveActivity(
                Vector3(0, 0, 1),
                [&](WalkingObject* x) { x->SetMoveActivity(Vector3(-3, 0, 4), finish, 0.3f); }, 0.3f);
        }
        EXPECT_TRUE(
            runner.RunUntil([&] { return done + static_cast<int>(stuck.size()) == Passengers + Leaving; },
                            static_cast<std::uint64_t>(60 / 0.05)));
        // Checked apart from the count: a walker reported stuck would end the run too, but not as
        // one who arrived.
        EXPECT_EQ(stuck, std::vector<std::string>{});
        EXPECT_EQ(done, Passengers + Leaving);
    }
}

// Waiting in a crowd has an end: two that block each other for good are reported, later than a lone one.
TEST_F(WalkingTest, ACrowdThatNeverMovesOnIsReportedStuckInTheEnd) {
    // Two bodies 0.6 apart walk towards each other at 0.01 units a second. That is 0.04 units in a
    // check period, so neither makes enough way, and each has a neighbour that counts as a crowd.
    std::vector<double> reports;
    WalkingObject* other = MakeBody("Customer 2");
    body->speed = 0.01f;
    other->speed = 0.01f;
    body->Init({-0.3f, 0, 0}, {0, 90, 0}, [&](WalkingObject*) { reports.push_back(Engine::Time::time()); });
    // The other body's own report goes to an empty callback, so `reports` holds nothing but those
    // of the first body.
    other->Init({0.3f, 0, 0}, {0, -90, 0}, [](WalkingObject*) {});
    body->SetMoveActivity(Vector3(4, 0, 0), nullptr);
    other->SetMoveActivity(Vector3(-4, 0, 0), nullptr);
    const double start = Engine::Time::time();
    // One second more than both periods together is enough for the first report but too short for
    // another check to follow.
    Run(WalkingObject::StuckCheckSeconds + WalkingObject::CrowdWaitSeconds + 1.0);
    ASSERT_EQ(reports.size(), 1u);
    // The lower bound shows that the crowd wait is added to the normal check; a lone body would be
    // reported after StuckCheckSeconds already.
    EXPECT_GT(reports[0] - start, WalkingObject::StuckCheckSeconds + WalkingObject::CrowdWaitSeconds - 0.1);
}
