/*
 * Keeps one crowd, shared by the agents, in step with the navigation mesh and the scene's
 * transforms. An enabled agent is registered in the shared state and then attached, which gives it
 * a crowd index that later calls use. Once a frame the step picks up agents moved by hand, pushes
 * changed settings, steers, updates the crowd, reads the results back and last writes the
 * transforms. Getters work from that read-back copy, so an attach, a new target or a halt is
 * followed by a fresh read. When the mesh changes or the crowd is too small, it is rebuilt and the
 * agents are put back.
 */
#include "engine/nav/NavMeshAgent.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavLibrary.h"

namespace Engine {

namespace {
// Arrival distance for agents whose stoppingDistance is smaller; with 0, floating point might
// never bring the distance to exactly zero.
constexpr float ArriveEpsilon = 0.01f;
constexpr float MaxStep = 0.1f;  // a long frame is walked in steps no longer than this
constexpr int MinCapacity = 64;

using NavLib::AgentState;

// While crowd is false no agent has a usable slot. states is indexed by an agent's index_, not by
// its place in agents, which also lists agents that have no index.
struct CrowdState {
    bool crowd = false;
    std::vector<AgentState> states;
    int capacity = 0;
    // Kept when the crowd is dropped, so the next crowd starts with at least this radius.
    float maxRadius = 0;
    std::vector<NavMeshAgent*> agents;  // enabled agents, on the mesh or not
    bool systemInstalled = false;
    // Set for the length of Step, so a nested call returns at once instead of updating the crowd
    // twice.
    bool stepping = false;
};

// Never destroyed: agents of scenes torn down at exit still unregister.
CrowdState& C() {
    static auto* s = new CrowdState;
    return *s;
}

Vector3 V(const float* p) {
    return Vector3(p[0], p[1], p[2]);
}

// Called from each OnEnable, but the flag lets only the first call add the system; a second one
// would move the crowd twice a frame.
void InstallSystem() {
    auto& c = C();
    if (c.systemInstalled) return;
    c.systemInstalled = true;
    Loop::AddSystem(Loop::Phase::PostUpdate, "navigation",
                    [] { NavCrowd::Step(static_cast<float>(Time::deltaTime())); });
}
}  // namespace

struct NavCrowdAccess {
    // Turns the public fields into values the crowd can take: negative speeds become 0, and the
    // radius is held between 0.01 and the crowd's maxRadius. A radius of 0.5 gives a query range
    // of 6 and an optimization range of 15.
    static NavLib::AgentParams Params(const NavMeshAgent& a) {
        NavLib::AgentParams p;
        p.radius = std::clamp(a.radius, 0.01f, std::max(C().maxRadius, 0.01f));
        p.height = std::max(a.height, 0.01f);
        p.maxAcceleration = std::max(a.acceleration, 0.f);
        p.maxSpeed = std::max(a.speed, 0.f);
        p.collisionQueryRange = p.radius * 12.f;
        p.pathOptimizationRange = p.radius * 30.f;
        p.separationWeight = 2.f;
        p.updateFlags = NavLib::AnticipateTurns | NavLib::OptimizeVis | NavLib::OptimizeTopo;
        const int type = static_cast<int>(a.obstacleAvoidanceType);
        // No separation: it keeps pushing walkers off spots next to standing ones (queues), so they never
        // arrive.
        if (type > 0) p.updateFlags |= NavLib::ObstacleAvoidance;
        // Shifts the enum to a row of the presets in Recreate: Low (1) uses row 0 and High (4) row
        // 3. None gives -1, clamped to 0, but then the avoidance flag is not set.
        p.obstacleAvoidanceType = std::clamp(type - 1, 0, 3);
        return p;
    }

    // Compares the fields with the last pushed values and calls the crowd only on a change, so it
    // can run for each agent every frame.
    static void PushParams(NavMeshAgent& a) {
        if (a.index_ < 0) return;
        // maxRadius takes part because Params clamps the radius to it, so the result can change
        // while the agent's own fields do not.
        const float now[6] = {
            a.radius,     a.height, a.acceleration, a.speed, static_cast<float>(a.obstacleAvoidanceType),
            C().maxRadius};
        if (std::equal(now, now + 6, a.pushed_)) return;
        std::copy(now, now + 6, a.pushed_);
        NavLib::CrowdUpdateParams(a.index_, Params(a));
    }

    // Null means off the mesh or no crowd, and callers test for it. The pointer goes into
    // c.states, so don't hold it across a Recreate or a Read that grows the vector.
    static const AgentState* Agent(const NavMeshAgent& a) {
        auto& c = C();
        if (a.index_ < 0 || !c.crowd || a.index_ >= static_cast<int>(c.states.size())) return nullptr;
        return &c.states[static_cast<size_t>(a.index_)];
    }

    // Refreshes this agent's copy in place. Call it after changing the agent's target or place, or
    // the getters go on answering from the old state.
    static void Read(const NavMeshAgent& a) {
        auto& c = C();
        if (a.index_ < 0 || !c.crowd) return;
        if (a.index_ >= static_cast<int>(c.states.size())) c.states.resize(static_cast<size_t>(a.index_) + 1);
        NavLib::CrowdRead(a.index_, c.states[static_cast<size_t>(a.index_)]);
    }

    // The mesh point under the object, undoing the baseOffset that WriteTransform adds.
    static Vector3 Feet(const NavMeshAgent& a) {
        return a.gameObject()->transform().position() - Vector3(0, a.baseOffset, 0);
    }

    // Remembers what it wrote, so that Step can tell a move by hand from its own.
    static void WriteTransform(NavMeshAgent& a, const Vector3& pos) {
        if (!a.updatePosition) return;
        a.written_ = pos + Vector3(0, a.baseOffset, 0);
        a.gameObject()->transform().SetPosition(a.written_);
    }

    // Into the crowd at the mesh point nearest `at`. False (and off the mesh) when there is none.
    static bool Attach(NavMeshAgent& a, const Vector3& at) {
        auto& c = C();
        // Frees a slot the agent may still hold, so attaching again never leaves it in the crowd
        // twice.
        Detach(a);
        if (!c.crowd) return false;
        if (a.radius > c.maxRadius || static_cast<int>(c.agents.size()) > c.capacity) {
            // A bigger crowd puts every agent back where it stands; this one then goes to `at`.
            Recreate(std::max(c.capacity, static_cast<int>(c.agents.size()) * 2),
                     std::max(c.maxRadius, a.radius));
            // Recreate has already attached this agent along with the others, so that slot must go
            // before it is added at `at`.
            Detach(a);
            if (!c.crowd) return false;
        }
        const NavMeshSettings& st = NavMesh::settings();
        // The search box is at least as large as the agent itself, so a big agent still finds the
        // mesh when the configured extents are small.
        const float ext[3] = {std::max(st.queryExtents.x, a.radius), std::max(st.queryExtents.y, a.height),
                              std::max(st.queryExtents.z, a.radius)};
        Vector3 near;
        const bool finite = std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
        const unsigned ref = finite ? NavLib::Nearest(at, Vector3(ext[0], ext[1], ext[2]), near) : 0;
        if (!ref) {
            // Warns once, then stays quiet until an attach succeeds.
            if (!a.warnedOffMesh_)
                Debug::LogWarning(
                    fmt::format("NavMeshAgent on '{}' is not close enough to the navigation mesh.",
                                a.gameObject()->name));
            a.warnedOffMesh_ = true;
            return false;
        }
        int idx = NavLib::CrowdAdd(near, Params(a));
        if (idx < 0) {
            // The arguments are copied before Recreate sets c.capacity to 0, so the doubled size
            // survives. near stays usable since the mesh itself is not touched.
            Recreate(c.capacity * 2, c.maxRadius);
            Detach(a);
            if (!c.crowd) return false;
            idx = NavLib::CrowdAdd(near, Params(a));
            if (idx < 0) {
                Debug::LogError(
                    fmt::format("NavMeshAgent on '{}' found no room in the crowd.", a.gameObject()->name));
                return false;
            }
        }
        a.index_ = idx;
        a.warnedOffMesh_ = false;
        // No live crowd has a maxRadius of -1, so the comparison in PushParams fails and the new
        // slot gets its settings.
        std::fill(a.pushed_, a.pushed_ + 6, -1.f);
        PushParams(a);
        Read(a);
        WriteTransform(a, near);
        return true;
    }

    // Works on an agent that is not attached too. index_ is cleared even without a crowd, as an
    // old index could name another agent's slot later.
    static void Detach(NavMeshAgent& a) {
        if (a.index_ >= 0 && C().crowd) NavLib::CrowdRemove(a.index_);
        a.index_ = -1;
        a.approaching_ = false;
    }

    // Asks the crowd for the way to the stored destination.
    static bool Request(NavMeshAgent& a) {
        auto& c = C();
        const AgentState* ag = Agent(a);
        if (!ag) return false;
        const NavMeshSettings& st = NavMesh::settings();
        // The crowd's own query extents: twice the largest radius across, one and a half times it up.
        const Vector3 e(std::max(c.maxRadius * 2.f, st.queryExtents.x), std::max(c.maxRadius * 1.5f, st.queryExtents.y),
                        std::max(c.maxRadius * 2.f, st.queryExtents.z));
        Vector3 pt;
        // Nothing in the agent has been changed up to here, so on false the caller may keep the
        // old path.
        const unsigned ref = NavLib::Nearest(a.destination_, e, pt);
        if (!ref) return false;
        // The crowd plans on its own in the coming frames; this tells now whether the end is reachable.
        NavMeshPathStatus status = NavMeshPathStatus::PathComplete;
        Vector3 goal = pt;
        Vector3 at;
        const unsigned start = NavLib::Nearest(ag->npos, e, at);
        unsigned path[512];
        bool partial = false;
        const int n = start ? NavLib::FindPath(start, ref, ag->npos, pt, path, 512, partial) : -1;
        // No path at all: the goal becomes the agent's own position, and the status is partial
        // rather than invalid because the target is on the mesh.
        if (n <= 0) {
            status = NavMeshPathStatus::PathPartial;
            goal = ag->npos;
        } else if (path[n - 1] != ref || partial) {
            status = NavMeshPathStatus::PathPartial;
            Vector3 g;
            // The last polygon reached is not the target's, so the goal is the point on it closest
            // to the target.
            if (NavLib::ClosestPointOnPoly(path[n - 1], pt, g)) goal = g;
        }
        a.destination_ = pt;
        a.goal_ = goal;
        a.pathStatus_ = status;
        a.approaching_ = false;
        // A stopped agent only stores the plan; SetIsStopped(false) calls Request again, which
        // then sets the target.
        if (!a.stopped_) NavLib::CrowdMoveTarget(a.index_, ref, pt);
        Read(a);
        return true;
    }

    // Drops the crowd's target but leaves hasPath_ to the caller: a stopped agent keeps its path,
    // an arrived one loses it.
    static void Halt(NavMeshAgent& a, bool keepVelocity) {
        if (!Agent(a)) return;
        NavLib::CrowdResetTarget(a.index_, keepVelocity);
        Read(a);
        a.approaching_ = false;
    }

    // The crowd slows agents down over the last two radii as if it never wanted to get there; near the
    // end we brake ourselves, so agents arrive in finite time and stop at stoppingDistance.
    static void Steer(NavMeshAgent& a, float dt) {
        const AgentState* ag = Agent(a);
        if (!ag || !a.hasPath_ || a.stopped_) return;
        // The crowd's own plan ends where Request found the reachable end (goal_).
        const float dist = glm::distance(ag->npos, a.goal_);
        // Distance needed to stop from full speed, v²/2a: with speed 3.5 and acceleration 8 it is
        // 12.25/16, about 0.77.
        const float brake = a.acceleration > 0 ? a.speed * a.speed / (2.f * a.acceleration) : 0.f;
        // With the default fields the approach starts at max(1, 0.77) + 0 + 0.1 = 1.1 from the
        // goal, and is given up beyond 2.2. The gap between the two keeps an agent from flipping
        // back and forth.
        const float near = std::max(2.f * a.radius, brake) + a.stoppingDistance + 0.1f;
        if (!a.approaching_) {
            // Only a valid path whose single remaining corner is its end may be left for a
            // straight line; earlier, that line could cut a corner.
            const bool lastLeg = ag->targetState == NavLib::TargetValid && ag->ncorners == 1 &&
                                 (ag->lastCornerFlags & NavLib::StraightPathEnd);
            if (!lastLeg || dist > near) return;
            a.approaching_ = true;
        } else if (dist > 2.f * near) {
            // Pushed away by the crowd: plan again.
            Request(a);
            return;
        }
        const float left = std::max(dist - a.stoppingDistance, 0.f);
        // The smallest of full speed, the speed from which it can still brake in time, and the
        // speed that covers the rest in this one step. With acceleration 8, left 0.1 and dt 0.1
        // these are 3.5, 1.26 and 1, so it moves at 1 and does not overshoot.
        float v = std::min({a.speed, std::sqrt(2.f * std::max(a.acceleration, 0.f) * left), left / dt});
        Vector3 dir = a.goal_ - ag->npos;
        dir.y = 0;
        const float len = glm::length(dir);
        // Straight above or below the goal there is no direction, and dividing by len would give
        // NaN.
        if (len < 1e-6f) v = 0;
        const Vector3 vel = len < 1e-6f ? Vector3(0) : dir / len * v;
        NavLib::CrowdMoveVelocity(a.index_, vel);
    }

    // Runs after the crowd update on freshly read positions. hasDestination_ stays set, so
    // remainingDistance still measures to the goal.
    static void Arrive(NavMeshAgent& a) {
        const AgentState* ag = Agent(a);
        if (!ag || !a.approaching_) return;
        if (glm::distance(ag->npos, a.goal_) > std::max(a.stoppingDistance, ArriveEpsilon)) return;
        Halt(a, false);
        a.hasPath_ = false;
    }

    static void Follow(NavMeshAgent& a, float dt) {
        const AgentState* ag = Agent(a);
        if (!ag) return;
        const Vector3 pos = ag->npos;
        WriteTransform(a, pos);
        if (!a.updateRotation) return;
        const Vector3 vel = ag->vel;
        // Below a speed of 0.01 the direction is mostly noise, so the agent keeps its facing.
        if (vel.x * vel.x + vel.z * vel.z < 1e-4f) return;
        Transform& t = a.gameObject()->transform();
        const Vector3 fwd = t.forward();
        const float current = std::atan2(fwd.x, fwd.z);
        const float wanted = std::atan2(vel.x, vel.z);
        // Takes the short way round: from 170 to -170 degrees the raw difference is -340, which
        // becomes 20.
        float delta = std::remainder(wanted - current, 2.f * glm::pi<float>());
        // Uses the whole frame's dt because Follow runs once after all the steps: at 120 degrees a
        // second and 0.05 s it may turn 6 degrees.
        const float maxTurn = glm::radians(std::max(a.angularSpeed, 0.f)) * dt;
        delta = std::clamp(delta, -maxTurn, maxTurn);
        // Built from the heading alone, so any pitch or roll of the object is replaced.
        t.SetRotation(glm::angleAxis(current + delta, Axis::Up));
    }

    // A fresh crowd on the current mesh, with every enabled agent put back where it stands.
    static void Recreate(int capacity, float maxRadius) {
        auto& c = C();
        // Old indices mean nothing to the new crowd. Clearing them first also keeps the Detach
        // inside Attach from removing someone else's slot.
        for (NavMeshAgent* a : c.agents) a->index_ = -1;
        c.crowd = false;
        c.capacity = 0;
        c.states.clear();
        // hasPath_ is left alone here, so agents with a destination walk on once a mesh is back.
        if (!NavMesh::IsBuilt()) return;
        for (NavMeshAgent* a : c.agents) maxRadius = std::max(maxRadius, a->radius);
        // Leaves room to grow: 10 agents get the minimum of 64 slots, 40 agents get 80.
        capacity = std::max({capacity, MinCapacity, static_cast<int>(c.agents.size()) * 2});
        maxRadius = std::max(maxRadius, 0.5f);
        // Low, medium, good and high quality avoidance.
        static const unsigned char presets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        if (!NavLib::CrowdInit(capacity, maxRadius, presets)) {
            Debug::LogError("Navigation crowd could not start; agents stay where they are.");
            return;
        }
        c.crowd = true;
        c.states.assign(static_cast<size_t>(capacity), AgentState{});
        c.capacity = capacity;
        c.maxRadius = maxRadius;
        const auto agents = c.agents;
        for (NavMeshAgent* a : agents) {
            if (!Attach(*a, Feet(*a))) {
                a->hasPath_ = false;
                continue;
            }
            // The new crowd knows no targets, so each agent still on its way asks again.
            if (a->hasDestination_ && a->hasPath_) Request(*a);
        }
    }

    static void Register(NavMeshAgent& a) {
        auto& c = C();
        if (a.registered_) return;
        c.agents.push_back(&a);
        a.registered_ = true;
    }
    // The list holds plain pointers, so an agent has to leave it before it is destroyed.
    static void Unregister(NavMeshAgent& a) {
        Detach(a);
        if (!a.registered_) return;
        std::erase(C().agents, &a);
        a.registered_ = false;
    }

    static void Step(float dt) {
        auto& c = C();
        // Written as !(dt > 0) so that NaN is turned away as well as zero and negative times.
        if (!c.crowd || !(dt > 0.f) || c.stepping) return;
        c.stepping = true;
        // A frame of 0.25 s becomes 3 steps of about 0.083 s.
        const int steps = std::max(1, static_cast<int>(std::ceil(dt / MaxStep)));
        const float h = dt / static_cast<float>(steps);
        for (NavMeshAgent* a : c.agents) {
            // Agents off the mesh are not tried again here; SetDestination, Warp, enabling or a
            // Recreate can bring them back.
            if (a->index_ < 0) continue;
            // Moved by hand since we last wrote it: the agent goes there.
            if (a->updatePosition) {
                const Vector3 now = a->gameObject()->transform().position();
                if (glm::distance(now, a->written_) > 1e-3f) {
                    // Attach gives a new slot without a target, so a walking agent has to request
                    // its destination again.
                    const bool walking = a->hasPath_;
                    Attach(*a, now - Vector3(0, a->baseOffset, 0));
                    if (a->index_ >= 0 && walking) Request(*a);
                    if (a->index_ < 0) continue;
                }
            }
            PushParams(*a);
        }
        // The order matters: Steer sets velocities for the update, Read fetches its result, and
        // Arrive judges the new positions.
        for (int i = 0; i < steps; ++i) {
            for (NavMeshAgent* a : c.agents) Steer(*a, h);
            NavLib::CrowdUpdate(h);
            for (NavMeshAgent* a : c.agents) Read(*a);
            for (NavMeshAgent* a : c.agents) Arrive(*a);
        }
        for (NavMeshAgent* a : c.agents) Follow(*a, dt);
        c.stepping = false;
    }
};

// Copies settings only. The copy starts unregistered, with no index and no path, so two agents
// never share a crowd slot.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& o)
    : Component(o),
      speed(o.speed),
      angularSpeed(o.angularSpeed),
      acceleration(o.acceleration),
      stoppingDistance(o.stoppingDistance),
      radius(o.radius),
      height(o.height),
      baseOffset(o.baseOffset),
      avoidancePriority(o.avoidancePriority),
      obstacleAvoidanceType(o.obstacleAvoidanceType),
      updatePosition(o.updatePosition),
      updateRotation(o.updateRotation) {}

NavMeshAgent::~NavMeshAgent() {
    NavCrowdAccess::Unregister(*this);
}

void NavMeshAgent::OnEnable() {
    InstallSystem();
    // Before Attach, so that a Recreate started there counts this agent. It stays registered if
    // Attach fails, and a later mesh picks it up.
    NavCrowdAccess::Register(*this);
    NavCrowdAccess::Attach(*this, NavCrowdAccess::Feet(*this));
}

void NavMeshAgent::OnDisable() {
    NavCrowdAccess::Unregister(*this);
    hasPath_ = false;
    hasDestination_ = false;
    stopped_ = false;
    pathStatus_ = NavMeshPathStatus::PathInvalid;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    const char* name = gameObject() ? gameObject()->name.c_str() : "";
    if (!registered_) {
        Debug::LogWarning(fmt::format("SetDestination on the disabled NavMeshAgent of '{}'.", name));
        return false;
    }
    // The mesh may have come after the agent.
    if (index_ < 0 && !NavCrowdAccess::Attach(*this, NavCrowdAccess::Feet(*this))) return false;
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    NavCrowdAccess::PushParams(*this);
    // Request reads destination_, so the target is stored first and put back on failure; the agent
    // then goes on along its old path.
    const Vector3 previous = destination_;
    destination_ = target;
    if (!NavCrowdAccess::Request(*this)) {
        destination_ = previous;
        Debug::LogWarning(
            fmt::format("NavMeshAgent on '{}': destination ({}, {}, {}) is off the navigation mesh.", name,
                        target.x, target.y, target.z));
        return false;
    }
    hasDestination_ = true;
    hasPath_ = true;
    return true;
}

void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    hasDestination_ = false;
    pathStatus_ = NavMeshPathStatus::PathInvalid;
    NavCrowdAccess::Halt(*this, true);
}

// The early return keeps repeated calls from planning again each time.
void NavMeshAgent::SetIsStopped(bool value) {
    if (stopped_ == value) return;
    stopped_ = value;
    if (value)
        NavCrowdAccess::Halt(*this, true);
    else if (hasPath_)
        NavCrowdAccess::Request(*this);
}

bool NavMeshAgent::pathPending() const {
    const AgentState* ag = NavCrowdAccess::Agent(*this);
    if (!ag || !hasPath_ || stopped_) return false;
    return ag->targetState == NavLib::TargetRequesting || ag->targetState == NavLib::TargetWaitingForQueue ||
           ag->targetState == NavLib::TargetWaitingForPath;
}

// Adds up the straight pieces between path corners. From (0,0,0) over (3,0,0) to (3,0,4) that is 3
// + 4 = 7, not the direct 5.
float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_) return 0.f;
    const AgentState* ag = NavCrowdAccess::Agent(*this);
    if (!ag) return std::numeric_limits<float>::infinity();
    // On the last leg, or after arrival, nothing lies between the agent and its goal, so the
    // direct distance will do.
    if (!hasPath_ || approaching_) return glm::distance(ag->npos, goal_);
    if (pathPending()) return std::numeric_limits<float>::infinity();
    // The crowd's corridor stays in its module: the way along the mesh to the goal, planned here.
    const Vector3 e = NavMesh::settings().queryExtents;
    Vector3 from, to;
    const unsigned a = NavLib::Nearest(ag->npos, e, from);
    const unsigned b = a ? NavLib::Nearest(goal_, e, to) : 0;
    unsigned path[512];
    bool partial = false;
    const int np = b ? NavLib::FindPath(a, b, from, to, path, 512, partial) : -1;
    constexpr int MaxCorners = 128;
    float corners[MaxCorners * 3];
    const int n = np > 0 ? NavLib::StraightPath(ag->npos, goal_, path, np, corners, MaxCorners) : -1;
    if (n <= 0) return glm::distance(ag->npos, goal_);
    float sum = 0;
    Vector3 prev = ag->npos;
    for (int i = 0; i < n; ++i) {
        sum += glm::distance(prev, V(corners + i * 3));
        prev = V(corners + i * 3);
    }
    return sum;
}

Vector3 NavMeshAgent::velocity() const {
    const AgentState* ag = NavCrowdAccess::Agent(*this);
    return ag ? ag->vel : Vector3(0);
}

// The path goes first, so the new place does not start with the old destination. On false the
// agent is off the mesh and its object has not moved.
bool NavMeshAgent::Warp(const Vector3& position) {
    if (!registered_) return false;
    ResetPath();
    return NavCrowdAccess::Attach(*this, position);
}

Vector3 NavMeshAgent::nextPosition() const {
    const AgentState* ag = NavCrowdAccess::Agent(*this);
    if (!ag) return gameObject() ? gameObject()->transform().position() : Vector3(0);
    return ag->npos + Vector3(0, baseOffset, 0);
}

float NavMeshAgent::nearestAgentDistance() const {
    const AgentState* ag = NavCrowdAccess::Agent(*this);
    return ag ? ag->nearestNeighbour : std::numeric_limits<float>::infinity();
}

namespace NavCrowd {
int ActiveAgentCount() {
    int n = 0;
    for (NavMeshAgent* a : C().agents) n += a->isOnNavMesh() ? 1 : 0;
    return n;
}
void Step(float dt) {
    NavCrowdAccess::Step(dt);
}
}  // namespace NavCrowd

namespace NavDetail {
// Rebuilds the crowd on the new mesh at no less than its present size; agents that no longer stand
// near the mesh lose their path.
void OnNavMeshChanged() {
    NavCrowdAccess::Recreate(C().capacity, C().maxRadius);
}
}  // namespace NavDetail

}  // namespace Engine
