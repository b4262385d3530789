/*
 * Bakes navigation meshes from small floors and walls and walks agents over them without a window,
 * at a fixed 30 frames a second. The usual order is to place surfaces and obstacles, build the
 * mesh, create agents, run a frame, set destinations and then run until the paths are used up. The
 * loop, the mesh, its settings and the time scale are global, so the fixture clears what it can
 * around each test, and some tests reset the loop between rounds as well. Positions are checked
 * with tolerances, except where an agent must not have moved at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Renderers.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/SceneLoader.h"

using namespace Engine;

namespace {

// Frame counts below can be read as time: 15 frames are half a second, and 30 * 30 is a limit of
// thirty seconds.
constexpr double Step = 1.0 / 30.0;

// Distance on the ground. Height is left out, so a small offset between an agent and the floor
// does not count as a miss.
float Flat(const Vector3& a, const Vector3& b) {
    return glm::length(Vector2(a.x - b.x, a.z - b.z));
}

// Holds the helpers that build the little worlds; they return raw pointers to components that live
// on their game objects, so a pointer is dead once its object is destroyed.
class NavTest : public ::testing::Test {
protected:
    void SetUp() override {
        Loop::ResetAll();
        NavMesh::Clear();
        // The settings are handed out by reference and outlive a test, so they are put back to
        // their defaults here.
        NavMesh::settings() = NavMeshSettings{};
    }
    void TearDown() override {
        Loop::ResetAll();
        NavMesh::Clear();
    }

    // A new runner for each call is enough, because the world it advances is global: successive
    // calls continue the same simulation.
    static void Run(int frames) { HeadlessRunner(Step).RunFrames(static_cast<std::uint64_t>(frames)); }
    // Returns false if the frames run out first. The condition is evaluated as the frames pass, so
    // tests also use it to record the closest distance or the highest speed on the way.
    static bool RunUntil(const std::function<bool()>& done, int frames) {
        return HeadlessRunner(Step).RunUntil(done, static_cast<std::uint64_t>(frames));
    }

    // A square floor centred on the origin: the default size of 20 reaches from -10 to 10 in x and
    // z.
    static NavMeshSurface* Floor(float size = 20.f, NavMeshShape shape = NavMeshShape::Box) {
        auto* go = GameObject::Create("Floor");
        auto* s = go->AddComponent<NavMeshSurface>();
        s->shape = shape;
        // With the Mesh shape the geometry comes from the renderer beside the surface, so the size
        // goes into that mesh instead of the surface's own field.
        if (shape == NavMeshShape::Mesh) {
            go->AddComponent<MeshRenderer>()->mesh = Mesh::Box({size, 0.2f, size});
        } else {
            s->size = {size, 0.2f, size};
        }
        // Half the 0.2 thickness down, which puts the top of the box at y = 0, where the agents
        // stand.
        s->center = {0, -0.1f, 0};
        return s;
    }
    // A wall across the floor along z, at x = `x`, from z = -halfLength to +halfLength.
    static NavMeshObstacle* Wall(const char* name, Vector3 center, Vector3 size) {
        auto* go = GameObject::Create(name);
        go->transform().SetPosition(center);
        auto* o = go->AddComponent<NavMeshObstacle>();
        o->size = size;
        // Lifts the box by half its height so that it stands on the given position: a height of 2
        // spans y from 0 to 2.
        o->center = {0, size.y / 2, 0};
        return o;
    }
    // The object is placed before the component is added, so the agent never finds itself at the
    // origin. At a speed of 2, the walk of about 14 round the wall takes some seven seconds, well
    // inside the thirty the tests allow.
    static NavMeshAgent* Agent(const char* name, Vector3 at, float radius = 0.3f) {
        auto* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        auto* a = go->AddComponent<NavMeshAgent>();
        a->radius = radius;
        a->speed = 2.f;
        return a;
    }
    // The floor with a wall in the middle, 12 long: the way from x = -5 to x = 5 goes round it.
    static void FloorWithWall() {
        Floor();
        Wall("Wall", {0, 0, 0}, {0.4f, 2.f, 12.f});
        // A failed ASSERT leaves just this helper, not the test that called it; it also needs the
        // function to return void.
        ASSERT_TRUE(NavMesh::Build());
    }
    // Half the thickness and half the length of the wall in FloorWithWall, with height ignored. It
    // has to change together with that wall.
    static bool InsideWall(const Vector3& p) { return std::abs(p.x) < 0.2f && std::abs(p.z) < 6.f; }
};

TEST_F(NavTest, APathGoesAroundTheWallForEveryKindOfSurface) {
    for (NavMeshShape shape : {NavMeshShape::Box, NavMeshShape::Plane, NavMeshShape::Mesh}) {
        SCOPED_TRACE(static_cast<int>(shape));
        // Takes away the previous round's floor, so that each shape has to carry the path by
        // itself.
        Loop::ResetAll();
        Floor(20.f, shape);
        Wall("Wall", {0, 0, 0}, {0.4f, 2.f, 12.f});
        ASSERT_TRUE(NavMesh::Build());
        EXPECT_GT(NavMesh::PolygonCount(), 0);

        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 1}, {5, 0, 1}, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
        // The start, at least one turn and the goal: a straight line would have two corners and
        // cross the wall.
        ASSERT_GE(path.corners.size(), 3u);
        EXPECT_NEAR(path.corners.front().x, -5.f, 0.05f);
        EXPECT_NEAR(path.corners.back().x, 5.f, 0.05f);
        bool aroundTheEnd = false;
        for (const auto& c : path.corners) aroundTheEnd |= std::abs(c.z) > 6.f;
        EXPECT_TRUE(aroundTheEnd);
        // Round the end of the wall, 5 beyond the straight line.
        EXPECT_GT(path.Length(), 14.f);
        // Corners clear of the wall are not enough, since the leg between two of them could still
        // cut through it; points are tried along each leg.
        for (size_t i = 1; i < path.corners.size(); ++i)
            for (float t = 0; t <= 1.f; t += 0.05f)
                EXPECT_FALSE(InsideWall(glm::mix(path.corners[i - 1], path.corners[i], t)));

        NavMeshHit hit;
        // Raycast answers true when something blocks the line, the reverse of what a successful
        // path query returns. The hit lies an agent's radius before the wall's face at x = -0.2;
        // the second line stays on the near side and is clear.
        EXPECT_TRUE(NavMesh::Raycast({-5, 0, 1}, {5, 0, 1}, hit));
        EXPECT_NEAR(hit.position.x, -0.2f - NavMesh::settings().agentRadius, 0.15f);
        EXPECT_FALSE(NavMesh::Raycast({-5, 0, 1}, {-1, 0, 8}, hit));
    }
}

TEST_F(NavTest, SamplePositionFindsTheNearestWalkablePointWithinTheDistance) {
    FloorWithWall();
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 2.f));  // inside the wall
    EXPECT_GE(std::abs(hit.position.x), 0.2f + 0.25f);
    // The nearest way out is sideways through the thin wall, not the 6 to its end, so the distance
    // equals the x offset.
    EXPECT_NEAR(hit.distance, std::abs(hit.position.x), 0.05f);
    // A reach of 0.2 ends at the wall's face, and the walkable area begins further out.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.2f));
    // A point floating above the floor is brought down to it.
    ASSERT_TRUE(NavMesh::SamplePosition({3, 1, 3}, hit, 2.f));
    EXPECT_NEAR(hit.position.y, 0.f, 0.1f);
    EXPECT_FALSE(NavMesh::SamplePosition({50, 0, 50}, hit, 2.f));
}

TEST_F(NavTest, AnAgentWalksRoundTheWallAndStopsWithinStoppingDistance) {
    // Zero must end on the target itself, one must end about that far short of it.
    for (float stopping : {0.f, 1.f}) {
        SCOPED_TRACE(stopping);
        Loop::ResetAll();
        FloorWithWall();
        NavMeshAgent* a = Agent("Walker", {-5, 0, 1});
        a->stoppingDistance = stopping;
        Run(1);
        ASSERT_TRUE(a->isOnNavMesh());
        const Vector3 target{5, 0, 1};
        ASSERT_TRUE(a->SetDestination(target));
        EXPECT_TRUE(a->hasPath());
        EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
        Run(2);
        // The remaining distance follows the path, not the straight line of 10. Two frames at a
        // speed of 2 use up no more than 0.14 of it.
        EXPECT_GT(a->remainingDistance(), 14.f);

        bool enteredWall = false;
        float fastest = 0;
        // Losing the path is the sign of arrival. Position and speed are looked at while walking,
        // because a shortcut through the wall would not show in the end position.
        const bool arrived = RunUntil(
            [&] {
                enteredWall |= InsideWall(a->transform().position());
                fastest = std::max(fastest, glm::length(a->velocity()));
                return !a->hasPath();
            },
            30 * 30);
        ASSERT_TRUE(arrived);
        EXPECT_FALSE(enteredWall);
        EXPECT_LE(fastest, a->speed + 0.01f);
        const Vector3 end = a->transform().position();
        EXPECT_LE(Flat(end, target), stopping + 0.02f);
        // Together with the line above this makes a band: for a stopping distance of 1 the agent
        // ends between 0.9 and 1.02 from the target. For 0 the lower bound holds by itself.
        EXPECT_GE(Flat(end, target), stopping - 0.1f);
        EXPECT_NEAR(a->remainingDistance(), Flat(end, target), 0.05f);
        // Faces where it went: the last leg runs from the wall's end towards +x, -z.
        EXPECT_GT(a->transform().forward().x, 0.5f);
        EXPECT_LT(a->transform().forward().z, -0.5f);

        // Another second must not bring drift or leftover speed.
        Run(30);
        EXPECT_LT(glm::distance(a->transform().position(), end), 1e-3f);
        EXPECT_LT(glm::length(a->velocity()), 1e-3f);
    }
}

TEST_F(NavTest, TimeScaleZeroFreezesAgents) {
    FloorWithWall();
    NavMeshAgent* a = Agent("Walker", {-5, 0, 1});
    Run(1);
    ASSERT_TRUE(a->SetDestination({5, 0, 1}));
    Run(15);
    const Vector3 before = a->transform().position();
    EXPECT_GT(glm::distance(before, Vector3(-5, 0, 1)), 0.3f);
    // Frames still run at scale zero, so the exact comparison below shows that no step, however
    // small, reaches the agent.
    Time::SetTimeScale(0);
    Run(60);
    EXPECT_EQ(a->transform().position(), before);
    // The walk resumes without a new destination, so the path has to survive the freeze.
    Time::SetTimeScale(1);
    Run(15);
    EXPECT_GT(glm::distance(a->transform().position(), before), 0.3f);
}

TEST_F(NavTest, AgentsCrossingHeadOnKeepApart) {
    Floor();
    ASSERT_TRUE(NavMesh::Build());
    struct Case {
        Vector3 a, b;
    };
    // Head on, and at right angles.
    for (const Case& c : {Case{{-4, 0, 0}, {4, 0, 0}}, Case{{-4, 0, 0}, {0, 0, -4}}}) {
        NavMeshAgent* a = Agent("A", c.a, 0.4f);
        NavMeshAgent* b = Agent("B", c.b, 0.3f);
        Run(1);
        // Head on, the two swap places. Otherwise each walks through the origin to the opposite
        // side: A from x = -4 to 4, B from z = -4 to 4, meeting in the middle at the same time.
        const Vector3 ta = c.a.z == c.b.z ? c.b : -c.a;
        const Vector3 tb = -c.b;
        ASSERT_TRUE(a->SetDestination(ta));
        ASSERT_TRUE(b->SetDestination(tb));
        float closest = std::numeric_limits<float>::max();
        const bool done = RunUntil(
            [&] {
                closest = std::min(closest, Flat(a->transform().position(), b->transform().position()));
                return !a->hasPath() && !b->hasPath();
            },
            30 * 30);
        EXPECT_TRUE(done);
        // The bodies touch at 0.4 + 0.3 = 0.7; with five percent allowed, the centres may come as
        // near as 0.665.
        EXPECT_GE(closest, (0.4f + 0.3f) * 0.95f);
        EXPECT_LE(Flat(a->transform().position(), ta), 0.05f);
        EXPECT_LE(Flat(b->transform().position(), tb), 0.05f);
        // Removed at once, so the next pair does not have to avoid agents standing at these goals.
        GameObject::DestroyImmediate(a->gameObject());
        GameObject::DestroyImmediate(b->gameObject());
    }
}

TEST_F(NavTest, AnAgentKnowsHowCloseTheNearestOtherOneStands) {
    Floor();
    ASSERT_TRUE(NavMesh::Build());
    NavMeshAgent* a = Agent("A", {0, 0, 0});
    Run(1);
    EXPECT_EQ(a->nearestAgentDistance(), std::numeric_limits<float>::infinity()) << "alone";
    NavMeshAgent* b = Agent("B", {1.5f, 0, 0});
    NavMeshAgent* c = Agent("C", {0, 0, 2.5f});
    Run(1);
    EXPECT_NEAR(a->nearestAgentDistance(), 1.5f, 0.05f);
    // For C the nearest is A at 2.5, not B at sqrt(1.5² + 2.5²), about 2.9.
    EXPECT_NEAR(c->nearestAgentDistance(), Flat(c->transform().position(), a->transform().position()), 1e-3f);
    GameObject::DestroyImmediate(b->gameObject());
    // The distance is read again after a frame, in which the crowd takes account of the destroyed
    // agent.
    Run(1);
    EXPECT_NEAR(a->nearestAgentDistance(), 2.5f, 0.05f) << "the one that went is forgotten";
    b = nullptr;
    // Switching the agent off takes effect without a frame in between.
    a->SetEnabled(false);
    EXPECT_EQ(a->nearestAgentDistance(), std::numeric_limits<float>::infinity()) << "off the mesh";
}

TEST_F(NavTest, WalkersReachQueueSpotsJustBehindStandingOnes) {
    // A queue: spots 0.7 apart, the first one taken.
    Floor();
    ASSERT_TRUE(NavMesh::Build());
    NavMeshAgent* first = Agent("First", {0, 0, 0});
    std::vector<NavMeshAgent*> walkers;
    for (int i = 0; i < 3; ++i) walkers.push_back(Agent("Walker", {-6.f + float(i), 0, 6}));
    Run(1);
    // The spots are at z = -0.7, -1.4 and -2.1. With a radius of 0.3, two standing agents fill 0.6
    // of the 0.7 between them, so walkers must be able to settle with just 0.1 to spare.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(walkers[size_t(i)]->SetDestination({0, 0, -0.7f * float(i + 1)}));
    ASSERT_TRUE(RunUntil(
        [&] { return std::none_of(walkers.begin(), walkers.end(), [](auto* w) { return w->hasPath(); }); },
        30 * 30));
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(Flat(walkers[size_t(i)]->transform().position(), {0, 0, -0.7f * float(i + 1)}), 0.05f);
    // The agent without a destination must not be pushed off its place by those arriving.
    EXPECT_LE(Flat(first->transform().position(), {0, 0, 0}), 0.05f);
}

TEST_F(NavTest, AnUnreachableDestinationGivesAPartialPathAndAnOffMeshOneIsRefused) {
    Floor();
    // A closed room round (6, 0, 6).
    Wall("N", {6, 0, 8}, {4.4f, 2, 0.4f});
    // The walls are 4.4 long while their centre lines are 4 apart, so they overlap at the corners
    // and leave no gap to slip through.
    Wall("S", {6, 0, 4}, {4.4f, 2, 0.4f});
    Wall("E", {8, 0, 6}, {0.4f, 2, 4.4f});
    Wall("W", {4, 0, 6}, {0.4f, 2, 4.4f});
    ASSERT_TRUE(NavMesh::Build());

    NavMeshPath path;
    // The goal is on walkable floor that cannot be reached. The query still succeeds, and the
    // status tells that the path stops short.
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {6, 0, 6}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_GT(Flat(path.corners.back(), {6, 0, 6}), 2.f);

    NavMeshAgent* a = Agent("Walker", {-5, 0, -5});
    Run(1);
    LogCapture log;
    // Unlike the closed room, this point has no floor near it at all, so the request is refused
    // with a warning and no path is set.
    EXPECT_FALSE(a->SetDestination({60, 0, 60}));
    EXPECT_TRUE(log.Contains("is off the navigation mesh", LogLevel::Warning));
    EXPECT_FALSE(a->hasPath());

    ASSERT_TRUE(a->SetDestination({6, 0, 6}));
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
    ASSERT_TRUE(RunUntil([&] { return !a->hasPath(); }, 30 * 30));
    // It waits at the nearest point outside the room.
    const Vector3 end = a->transform().position();
    // The agent plans its own path, but must stop where the direct query from the same start
    // ended.
    EXPECT_LE(Flat(end, path.corners.back()), 0.3f);
    EXPECT_FALSE(std::abs(end.x - 6) < 2 && std::abs(end.z - 6) < 2);
}

TEST_F(NavTest, DestroyingOrDisablingAnAgentMidWalkIsSafe) {
    FloorWithWall();
    NavMeshAgent* a = Agent("A", {-5, 0, 1});
    NavMeshAgent* b = Agent("B", {-5, 0, -1});
    NavMeshAgent* c = Agent("C", {-5, 0, 3});
    Run(1);
    for (auto* x : {a, b, c}) ASSERT_TRUE(x->SetDestination({5, 0, 1}));
    Run(20);
    EXPECT_EQ(NavCrowd::ActiveAgentCount(), 3);
    // After this, a must not be used again; its removal shows in the agent count once frames have
    // run.
    GameObject::Destroy(a->gameObject());
    // Disabled mid-walk: it stays where it is and forgets its path.
    c->SetEnabled(false);
    // Taken after the agent is disabled, so it is the place the object must keep while the others
    // walk on.
    const Vector3 parked = c->transform().position();
    EXPECT_FALSE(c->hasPath());
    EXPECT_FALSE(c->isOnNavMesh());
    Run(20);
    // One destroyed and one disabled leave just B, whose walk must go on undisturbed.
    EXPECT_EQ(NavCrowd::ActiveAgentCount(), 1);
    EXPECT_EQ(c->transform().position(), parked);
    EXPECT_TRUE(RunUntil([&] { return !b->hasPath(); }, 30 * 30));
    EXPECT_LE(Flat(b->transform().position(), {5, 0, 1}), 0.05f);

    // Enabled again it walks from where it stands.
    c->SetEnabled(true);
    // Enabling puts the agent back on the mesh straight away, and the next line can already give
    // it a destination.
    EXPECT_TRUE(c->isOnNavMesh());
    ASSERT_TRUE(c->SetDestination({5, 0, -3}));
    EXPECT_TRUE(RunUntil([&] { return !c->hasPath(); }, 30 * 30));
    // Destroyed objects with their agents, all at once, in the middle of a walk.
    ASSERT_TRUE(b->SetDestination({-5, 0, 1}));
    // Five frames put B in the middle of its walk when it is destroyed, while C has already
    // arrived.
    Run(5);
    GameObject::Destroy(b->gameObject());
    GameObject::Destroy(c->gameObject());
    Run(5);
    EXPECT_EQ(NavCrowd::ActiveAgentCount(), 0);
}

TEST_F(NavTest, ARebuildAndManyAgentsKeepTheCrowdWalking) {
    FloorWithWall();
    std::vector<NavMeshAgent*> agents;
    // Standing all over the floor, 1.9 apart: room to pass between them.
    for (int i = 0; i < 100; ++i)
        agents.push_back(Agent("A", {-9.f + 1.9f * float(i % 10), 0, -9.f + 1.9f * float(i / 10)}));
    // The grid covers -9 to 8.1 in both directions. The columns next to the wall stand at x = -1.4
    // and 0.5, so no agent starts inside it.
    Run(1);
    EXPECT_EQ(NavCrowd::ActiveAgentCount(), 100);
    // Starts in the corner at (-9, -9) and has to cross the whole crowd.
    NavMeshAgent* w = agents[0];
    ASSERT_TRUE(w->SetDestination({5, 0, 8}));
    Run(10);
    // The mesh is replaced under a walking agent: all hundred must still be in the crowd, and the
    // walker must still have a path without being told again.
    ASSERT_TRUE(NavMesh::Build());
    EXPECT_EQ(NavCrowd::ActiveAgentCount(), 100);
    EXPECT_TRUE(w->hasPath());
    // A wider agent than any before restarts the crowd too.
    NavMeshAgent* big = Agent("Big", {8, 0, -9.5f}, 0.8f);
    // Checked before another frame runs, so the larger agent and the earlier ones must already be
    // in place.
    EXPECT_TRUE(big->isOnNavMesh());
    EXPECT_EQ(NavCrowd::ActiveAgentCount(), 101);
    EXPECT_TRUE(w->hasPath());
    // The straight way is about 22, or eleven seconds at full speed; the limit of a minute leaves
    // time for the detour and the crowd.
    EXPECT_TRUE(RunUntil([&] { return !w->hasPath(); }, 60 * 30));
}

TEST_F(NavTest, NoMeshMeansAgentsStayPutAndBuildsOfNothingLogAnError) {
    {
        LogCapture log;
        EXPECT_FALSE(NavMesh::Build());
        EXPECT_TRUE(log.Contains("Navigation mesh not built", LogLevel::Error));
        EXPECT_FALSE(NavMesh::IsBuilt());
    }
    // An agent may be created before there is a mesh. It waits where it stands and is picked up by
    // the build at the end of this test.
    NavMeshAgent* a = Agent("Lost", {1, 0, 1});
    Run(1);
    EXPECT_FALSE(a->isOnNavMesh());
    {
        LogCapture log;
        EXPECT_FALSE(a->SetDestination({3, 0, 3}));
    }
    Run(30);
    EXPECT_EQ(a->transform().position(), Vector3(1, 0, 1));
    NavMeshPath path;
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, path));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 5));
    // Without a mesh the line counts as blocked, so a caller asking for a free way gets a no here
    // as well.
    EXPECT_TRUE(NavMesh::Raycast({0, 0, 0}, {1, 0, 1}, hit));

    // Degenerate input: nothing usable, a clear error each time, no crash.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        // Corner points in threes, one triangle after another.
        std::vector<Vector3> tris;
    };
    const Case cases[] = {
        {"empty", {}},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        {"not a number", {{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}}},
        {"too small for the agent", {{0, 0, 0}, {0, 0, 0.3f}, {0.3f, 0, 0}}},
        {"a wall only", {{0, 0, 0}, {0, 2, 0}, {0, 0, 5}}},
        {"beyond any grid", {{-1e6f, 0, -1e6f}, {-1e6f, 0, 1e6f}, {1e6f, 0, 1e6f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // The captured log is new in each round, so an error from an earlier case cannot satisfy
        // the check.
        EXPECT_FALSE(NavMesh::BuildFromTriangles(c.tris, {}));
        EXPECT_TRUE(log.Contains("Navigation mesh not built", LogLevel::Error));
        EXPECT_FALSE(NavMesh::IsBuilt());
    }
    // A surface that asks for its renderer's mesh but has none.
    GameObject::Create("Bare")->AddComponent<NavMeshSurface>();
    LogCapture log;
    EXPECT_FALSE(NavMesh::Build());
    // A surface without geometry earns a warning of its own; the build fails because nothing else
    // is there.
    EXPECT_TRUE(log.Contains("NavMeshSurface on 'Bare' has no geometry", LogLevel::Warning));
    // Once a mesh is there, the waiting agent can walk.
    Floor();
    // The bare surface is still in the scene, but one usable floor is enough for the build to
    // succeed.
    ASSERT_TRUE(NavMesh::Build());
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->SetDestination({3, 0, 3}));
}

TEST_F(NavTest, MovingAnAgentsObjectByHandPutsTheAgentThere) {
    FloorWithWall();
    NavMeshAgent* a = Agent("Walker", {-5, 0, 1});
    Run(1);
    // Puts the object on the other side of the wall. The agent must take over the new place in the
    // next frame instead of pulling the object back or walking there.
    a->transform().SetPosition({5, 0, -3});
    Run(1);
    EXPECT_LT(Flat(a->nextPosition(), {5, 0, -3}), 0.05f);
    // Warp moves the object at once, without a frame; a place off the mesh gives false and leaves
    // the agent off it.
    EXPECT_TRUE(a->Warp({-5, 0, -3}));
    EXPECT_LT(Flat(a->transform().position(), {-5, 0, -3}), 0.05f);
    EXPECT_FALSE(a->Warp({80, 0, 80}));
    EXPECT_FALSE(a->isOnNavMesh());
}

TEST_F(NavTest, AnAgentWithoutPositionOrRotationUpdatesLeavesThatAlone) {
    Floor();
    ASSERT_TRUE(NavMesh::Build());
    for (bool position : {false, true}) {
        SCOPED_TRACE(position);
        NavMeshAgent* a = Agent("Ghost", {0, 0, 0});
        // The two switches are set opposite to each other, so each round shows one kind of update
        // working while the other is held back.
        a->updatePosition = position;
        a->updateRotation = !position;
        Run(1);
        const Vector3 start = a->transform().position();
        ASSERT_TRUE(a->SetDestination({4, 0, 0}));
        Run(30);
        // The agent's own position advances in both rounds, whether or not the object follows it.
        EXPECT_GT(a->nextPosition().x, 0.5f);
        if (position) {
            EXPECT_NEAR(a->transform().position().x, a->nextPosition().x, 1e-4f);
            EXPECT_NEAR(a->transform().forward().z, 1.f, 1e-4f);  // never turned
        } else {
            EXPECT_EQ(a->transform().position(), start);
            // The object turns from +z towards the goal at +x although it stays where it is.
            EXPECT_GT(a->transform().forward().x, 0.9f);
        }
        GameObject::DestroyImmediate(a->gameObject());
    }
}

TEST_F(NavTest, ABodyDisabledPlacedAndEnabledAgainWalksFromItsNewPlace) {
    // A pooled walker: stopped and disabled, put elsewhere, enabled, sent off.
    FloorWithWall();
    NavMeshAgent* a = Agent("Body", {-5, 0, 1});
    Run(1);
    ASSERT_TRUE(a->SetDestination({5, 0, 1}));
    EXPECT_TRUE(a->pathPending());
    Run(10);
    EXPECT_FALSE(a->pathPending());
    a->SetIsStopped(true);
    // Both the stop and the path are still set at this point; enabling the agent again must clear
    // them, or a reused walker would refuse to move.
    a->SetEnabled(false);
    // Moved while disabled, so enabling has to take the place from the object and not from where
    // the agent last walked.
    a->transform().SetPosition({6, 0, -8});
    a->SetEnabled(true);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->isStopped());
    Run(2);
    EXPECT_LT(Flat(a->transform().position(), {6, 0, -8}), 0.01f);
    ASSERT_TRUE(a->SetDestination({6, 0, -4}));
    ASSERT_TRUE(RunUntil([&] { return !a->hasPath(); }, 10 * 30));
    EXPECT_LE(Flat(a->transform().position(), {6, 0, -4}), 0.05f);

    // Stopped mid-walk it brakes and waits; unstopped it goes on.
    ASSERT_TRUE(a->SetDestination({6, 0, 4}));
    Run(30);
    a->SetIsStopped(true);
    // Gives the agent a second to brake before its resting place is noted.
    Run(30);
    const Vector3 held = a->transform().position();
    Run(30);
    EXPECT_LT(glm::distance(a->transform().position(), held), 1e-3f);
    // A stop keeps the path, which is why clearing it below is enough to finish the walk.
    EXPECT_TRUE(a->hasPath());
    a->SetIsStopped(false);
    ASSERT_TRUE(RunUntil([&] { return !a->hasPath(); }, 10 * 30));
    EXPECT_LE(Flat(a->transform().position(), {6, 0, 4}), 0.05f);
}

TEST_F(NavTest, ASceneWithSurfacesGetsItsMeshWhenItLoads) {
    // The loader finds component types by the names in the text, so they have to be registered
    // before the scene is loaded.
    RegisterNavComponents();
    RegisterRenderComponents();
    LogCapture log;
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("Store", R"({"objects": [
        {"name": "Floor", "components": [
            {"type": "MeshRenderer", "fields": {"primitive": {"type": "Plane", "size": [16, 1, 16]}}},
            {"type": "NavMeshSurface", "fields": {"shape": "Mesh"}}]},
        {"name": "Shelf", "transform": {"position": [0, 0, 0]}, "components": [
            {"type": "NavMeshObstacle", "fields": {"size": [2, 1.5, 6], "center": [0, 0.75, 0]}}]},
        {"name": "Customer", "transform": {"position": [-4, 0, 0]}, "components": [
            {"type": "NavMeshAgent", "fields": {"speed": 1.5, "radius": 0.25, "stoppingDistance": 0.1,
                                                "obstacleAvoidanceType": "Medium"}}]}]})"));
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
    // Nothing here calls Build: loading a scene with a surface must do it, and the agent must
    // already stand on the result.
    ASSERT_TRUE(NavMesh::IsBuilt());
    auto* agent = SceneManager::ActiveScene().Find("Customer")->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->speed, 1.5f);
    EXPECT_EQ(agent->obstacleAvoidanceType, ObstacleAvoidanceType::Medium);
    EXPECT_TRUE(agent->isOnNavMesh());
    NavMeshHit hit;
    // The shelf reaches 1 to either side in x and 3 in z, so a search of 0.5 from its middle stays
    // beneath it.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.5f));  // under the shelf

    // The mesh belongs to the loaded scene: one without surfaces must not leave agents walking on
    // the old floor.
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("Empty", R"({"objects": [{"name": "Nothing"}]})"));
    EXPECT_FALSE(NavMesh::IsBuilt());
    EXPECT_TRUE(log.Contains("Navigation mesh cleared: scene 'Empty' has no surfaces."));
}

}  // namespace
