// The browser build's agents: the same steering as NavMeshAgent.cpp on DetourCrowd in the Recast module
// (Recast.web.js); each agent's crowd state is read back after every change.
#include <emscripten/emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWeb.h"

// Gives 0 when the module is not there, which Recreate treats as a failed start. Pointers reach
// JavaScript as addresses in the program's memory, so the module reads the arrays from there.
EM_JS(int, carts_crowd_init, (int capacity, float maxRadius, const unsigned char* presets),
      { return Module['cartsNav'] ? Module['cartsNav'].crowdInit(capacity, maxRadius, presets) : 0; });
// This and the calls below use the module without testing for it. They are reached only while
// CrowdState::crowd is true, which takes a successful crowdInit.
EM_JS(int, carts_crowd_add, (const float* pos, const float* params), { return Module['cartsNav'].addAgent(pos, params); });
EM_JS(void, carts_crowd_update_params, (int idx, const float* params), { Module['cartsNav'].updateAgent(idx, params); });
EM_JS(void, carts_crowd_remove, (int idx), { Module['cartsNav'].removeAgent(idx); });
// pos points to three floats next to one another, as does vel in the velocity call.
EM_JS(int, carts_crowd_move_target, (int idx, unsigned ref, const float* pos),
      { return Module['cartsNav'].moveTarget(idx, ref, pos); });
EM_JS(void, carts_crowd_move_velocity, (int idx, const float* vel), { Module['cartsNav'].moveVelocity(idx, vel); });
EM_JS(void, carts_crowd_reset, (int idx, int keepVelocity), { Module['cartsNav'].resetTarget(idx, keepVelocity); });
EM_JS(void, carts_crowd_update, (float dt), { Module['cartsNav'].update(dt); });
// Fills 13 floats in the order Read unpacks them; 0 means there is nothing to copy.
EM_JS(int, carts_crowd_read, (int idx, float* out), { return Module['cartsNav'].readAgent(idx, out); });

namespace Engine {

namespace {
constexpr float ArriveEpsilon = 0.01f;
constexpr float MaxStep = 0.1f;  // a long frame is walked in steps no longer than this
constexpr int MinCapacity = 64;

// DetourCrowd's constants, as its headers give them.
constexpr int AnticipateTurns = 1, ObstacleAvoidance = 2, OptimizeVis = 8, OptimizeTopo = 16;
// Request states as the crowd reports them: the values 3 to 5 are the ones pathPending counts as
// still planning, and 2 is a path ready to walk.
constexpr int TargetValid = 2, TargetRequesting = 3, TargetWaitingForQueue = 4, TargetWaitingForPath = 5;
constexpr int StraightPathEnd = 2;

// An agent as the crowd last left it.
struct AgentState {
    float npos[3] = {0, 0, 0};
    float vel[3] = {0, 0, 0};
    float targetPos[3] = {0, 0, 0};
    int targetState = 0;
    int ncorners = 0;
    int lastCornerFlags = 0;
    float nearestNeighbour = 0;
};

// Handed to JavaScript as the address of radius, so the order and the four-byte size of the fields
// are part of the contract: seven floats, then two ints. Changing them here means changing the
// module's reader too.
struct CrowdParams {
    float radius, height, maxAcceleration, maxSpeed, collisionQueryRange, pathOptimizationRange, separationWeight;
    int updateFlags, obstacleAvoidanceType;
};

// states is indexed by index_, the crowd's slot number, while agents is in order of registration;
// the two never line up by position.
struct CrowdState {
    bool crowd = false;
    std::vector<AgentState> states;
    // Slots in the running crowd, and 0 while there is none.
    int capacity = 0;
    // The largest radius the crowd was started for. A bigger agent forces a new crowd, and the
    // value outlives the crowd it came from.
    float maxRadius = 0;
    std::vector<NavMeshAgent*> agents;  // enabled agents, on the mesh or not
    bool systemInstalled = false;
    // Guards against a Step called from within a Step.
    bool stepping = false;
};

// Never destroyed: agents of scenes torn down at exit still unregister.
CrowdState& C() {
    static auto* s = new CrowdState;
    return *s;
}

// Joins the plain float triples shared with JavaScript to the engine's vector type; p must point
// to at least three floats.
Vector3 V(const float* p) {
    return Vector3(p[0], p[1], p[2]);
}

// The system stays installed when the last agent goes; Step then has little to do, and without a
// crowd it returns at once.
void InstallSystem() {
    auto& c = C();
    if (c.systemInstalled) return;
    c.systemInstalled = true;
    Loop::AddSystem(Loop::Phase::PostUpdate, "navigation",
                    [] { NavCrowd::Step(static_cast<float>(Time::deltaTime())); });
}
}  // namespace

struct NavCrowdAccess {
    // Reads C().maxRadius, so the result holds only for the present crowd. A radius of 0.25 gives
    // a query range of 3 and an optimization range of 7.5.
    static CrowdParams Params(const NavMeshAgent& a) {
        CrowdParams p{};
        p.radius = std::clamp(a.radius, 0.01f, std::max(C().maxRadius, 0.01f));
        p.height = std::max(a.height, 0.01f);
        p.maxAcceleration = std::max(a.acceleration, 0.f);
        p.maxSpeed = std::max(a.speed, 0.f);
        p.collisionQueryRange = p.radius * 12.f;
        p.pathOptimizationRange = p.radius * 30.f;
        p.separationWeight = 2.f;
        p.updateFlags = AnticipateTurns | OptimizeVis | OptimizeTopo;
        const int type = static_cast<int>(a.obstacleAvoidanceType);
        // No separation: it keeps pushing walkers off spots next to standing ones (queues), so they never
        // arrive.
        if (type > 0) p.updateFlags |= ObstacleAvoidance;
        // Medium (2) becomes preset row 1. For None the row is 0, and the missing avoidance flag
        // is what turns avoidance off.
        p.obstacleAvoidanceType = std::clamp(type - 1, 0, 3);
        return p;
    }

    // Saves a call into JavaScript for each agent whose settings are as they were last pushed.
    static void PushParams(NavMeshAgent& a) {
        if (a.index_ < 0) return;
        const float now[6] = {
            a.radius,     a.height, a.acceleration, a.speed, static_cast<float>(a.obstacleAvoidanceType),
            C().maxRadius};
        // Compares the raw fields rather than the clamped ones, so the clamping in Params is done
        // only after a change.
        if (std::equal(now, now + 6, a.pushed_)) return;
        std::copy(now, now + 6, a.pushed_);
        const CrowdParams p = Params(a);
        carts_crowd_update_params(a.index_, &p.radius);
    }

    // The last read-back state, or null when the agent has no slot. Request, Steer and the getters
    // all start here, which is how an agent off the mesh is left alone.
    static const AgentState* Agent(const NavMeshAgent& a) {
        auto& c = C();
        if (a.index_ < 0 || !c.crowd || a.index_ >= static_cast<int>(c.states.size())) return nullptr;
        return &c.states[static_cast<size_t>(a.index_)];
    }

    // The only place where states takes values from the module. Each call crosses into JavaScript
    // once and brings the whole agent over.
    static void Read(const NavMeshAgent& a) {
        auto& c = C();
        if (a.index_ < 0 || !c.crowd) return;
        if (a.index_ >= static_cast<int>(c.states.size())) c.states.resize(static_cast<size_t>(a.index_) + 1);
        float out[13];
        // On 0 the earlier copy stays as it was, since out has not been filled.
        if (!carts_crowd_read(a.index_, out)) return;
        AgentState& s = c.states[static_cast<size_t>(a.index_)];
        std::copy(out, out + 3, s.npos);
        std::copy(out + 3, out + 6, s.vel);
        std::copy(out + 6, out + 9, s.targetPos);
        // State, corner count and flags travel as floats with the rest; whole numbers this small
        // survive the trip exactly.
        s.targetState = static_cast<int>(out[9]);
        s.ncorners = static_cast<int>(out[10]);
        s.lastCornerFlags = static_cast<int>(out[11]);
        s.nearestNeighbour = out[12];
    }

    // Counterpart of WriteTransform: an object at height 1.5 with a baseOffset of 1 has its feet
    // at 0.5.
    static Vector3 Feet(const NavMeshAgent& a) {
        return a.gameObject()->transform().position() - Vector3(0, a.baseOffset, 0);
    }

    // With updatePosition off neither the object nor written_ changes, and Step does not look for
    // moves by hand either.
    static void WriteTransform(NavMeshAgent& a, const Vector3& pos) {
        if (!a.updatePosition) return;
        a.written_ = pos + Vector3(0, a.baseOffset, 0);
        a.gameObject()->transform().SetPosition(a.written_);
    }

    // Into the crowd at the mesh point nearest `at`. False (and off the mesh) when there is none.
    static bool Attach(NavMeshAgent& a, const Vector3& at) {
        auto& c = C();
        // Makes Attach usable for moving an agent as well: the old slot is freed before a new one
        // is taken.
        Detach(a);
        if (!c.crowd) return false;
        // Counts all enabled agents, on the mesh or not, so there is a slot for each of them
        // should they all get onto the mesh.
        if (a.radius > c.maxRadius || static_cast<int>(c.agents.size()) > c.capacity) {
            // A bigger crowd puts every agent back where it stands; this one then goes to `at`.
            Recreate(std::max(c.capacity, static_cast<int>(c.agents.size()) * 2),
                     std::max(c.maxRadius, a.radius));
            // The agent is in the registered list, so Recreate may have given it a slot at its old
            // place; that one is dropped first.
            Detach(a);
            if (!c.crowd) return false;
        }
        const NavMeshSettings& st = NavMesh::settings();
        const float ext[3] = {std::max(st.queryExtents.x, a.radius), std::max(st.queryExtents.y, a.height),
                              std::max(st.queryExtents.z, a.radius)};
        Vector3 near;
        const unsigned ref = NavWeb::Nearest(at, Vector3(ext[0], ext[1], ext[2]), near);
        const float pt[3] = {near.x, near.y, near.z};
        // A position with NaN or infinity counts as off the mesh, whatever the lookup returned for
        // it.
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) || !ref) {
            if (!a.warnedOffMesh_)
                Debug::LogWarning(
                    fmt::format("NavMeshAgent on '{}' is not close enough to the navigation mesh.",
                                a.gameObject()->name));
            a.warnedOffMesh_ = true;
            return false;
        }
        CrowdParams p = Params(a);
        int idx = carts_crowd_add(pt, &p.radius);
        // The crowd refused the agent, so it is rebuilt at twice the size and the add is tried
        // once more.
        if (idx < 0) {
            Recreate(c.capacity * 2, c.maxRadius);
            Detach(a);
            if (!c.crowd) return false;
            // Worked out again because Recreate may have raised the maxRadius that Params clamps
            // to.
            p = Params(a);
            idx = carts_crowd_add(pt, &p.radius);
            if (idx < 0) {
                Debug::LogError(
                    fmt::format("NavMeshAgent on '{}' found no room in the crowd.", a.gameObject()->name));
                return false;
            }
        }
        a.index_ = idx;
        a.warnedOffMesh_ = false;
        // Forgets what the old slot was given, so the next line pushes the settings whatever they
        // are.
        std::fill(a.pushed_, a.pushed_ + 6, -1.f);
        PushParams(a);
        Read(a);
        // The object snaps to the mesh point, and written_ with it, so the next Step does not take
        // this for a move by hand.
        WriteTransform(a, V(pt));
        return true;
    }

    // The crowd test comes first because the remove call needs a running module. Clearing
    // approaching_ makes the agent earn its final approach anew.
    static void Detach(NavMeshAgent& a) {
        if (a.index_ >= 0 && C().crowd) carts_crowd_remove(a.index_);
        a.index_ = -1;
        a.approaching_ = false;
    }

    // Asks the crowd for the way to the stored destination.
    static bool Request(NavMeshAgent& a) {
        auto& c = C();
        const AgentState* ag = Agent(a);
        if (!ag) return false;
        const NavMeshSettings& st = NavMesh::settings();
        // The crowd's query extents are twice the largest radius across and four times it up.
        const Vector3 e(std::max(c.maxRadius * 2.f, st.queryExtents.x), std::max(c.maxRadius * 1.5f, st.queryExtents.y),
                        std::max(c.maxRadius * 2.f, st.queryExtents.z));
        Vector3 pt;
        const unsigned ref = NavWeb::Nearest(a.destination_, e, pt);
        // The single way to fail once the agent has a slot: no mesh near the destination. The
        // agent's fields are still untouched then.
        if (!ref) return false;
        // The crowd plans on its own in the coming frames; this tells now whether the end is reachable.
        NavMeshPathStatus status = NavMeshPathStatus::PathComplete;
        Vector3 goal = pt;
        Vector3 at;
        const unsigned start = NavWeb::Nearest(V(ag->npos), e, at);
        unsigned path[512];
        bool partial = false;
        // Plans at once, only to learn the end point and the status; the crowd makes its own path
        // and this one is thrown away.
        const int n = start ? NavWeb::FindPath(start, ref, V(ag->npos), pt, path, 512, partial) : -1;
        if (n <= 0) {
            status = NavMeshPathStatus::PathPartial;
            goal = V(ag->npos);
        } else if (path[n - 1] != ref || partial) {
            status = NavMeshPathStatus::PathPartial;
            Vector3 g;
            if (NavWeb::ClosestPointOnPoly(path[n - 1], pt, g)) goal = g;
        }
        // The stored destination becomes the point on the mesh, so destination() may differ from
        // what the caller passed in.
        a.destination_ = pt;
        a.goal_ = goal;
        a.pathStatus_ = status;
        a.approaching_ = false;
        // Passes the address of x, so it relies on x, y and z lying next to one another as floats.
        // While stopped, no target is sent.
        if (!a.stopped_) carts_crowd_move_target(a.index_, ref, &pt.x);
        Read(a);
        return true;
    }

    // With keepVelocity the agent still has its speed and slows down from it, as for a stop or a
    // dropped path; Arrive passes false to end on the spot.
    static void Halt(NavMeshAgent& a, bool keepVelocity) {
        if (!Agent(a)) return;
        carts_crowd_reset(a.index_, keepVelocity ? 1 : 0);
        Read(a);
        a.approaching_ = false;
    }

    // The crowd slows agents down over the last two radii as if it never wanted to get there; near the
    // end we brake ourselves, so agents arrive in finite time and stop at stoppingDistance.
    static void Steer(NavMeshAgent& a, float dt) {
        const AgentState* ag = Agent(a);
        if (!ag || !a.hasPath_ || a.stopped_) return;
        // The crowd's own plan ends where Request found the reachable end (goal_).
        const float dist = glm::distance(V(ag->npos), a.goal_);
        // Without acceleration there is no braking distance to work out, and the test avoids
        // dividing by zero.
        const float brake = a.acceleration > 0 ? a.speed * a.speed / (2.f * a.acceleration) : 0.f;
        // For a speed of 8 and an acceleration of 8, brake is 4 and outweighs a radius of 0.5;
        // with a stoppingDistance of 1 the approach begins at 4 + 1 + 0.1 = 5.1.
        const float near = std::max(2.f * a.radius, brake) + a.stoppingDistance + 0.1f;
        if (!a.approaching_) {
            const bool lastLeg = ag->targetState == TargetValid && ag->ncorners == 1 &&
                                 (ag->lastCornerFlags & StraightPathEnd);
            // Until then the crowd steers by itself along its corridor.
            if (!lastLeg || dist > near) return;
            a.approaching_ = true;
        } else if (dist > 2.f * near) {
            // Pushed away by the crowd: plan again.
            Request(a);
            return;
        }
        const float left = std::max(dist - a.stoppingDistance, 0.f);
        // The square root is the speed that braking brings to zero over left: with acceleration 8
        // and left 0.5 it is about 2.83. Close to the end left / dt is smaller and takes over, so
        // one step cannot run past the goal.
        float v = std::min({a.speed, std::sqrt(2.f * std::max(a.acceleration, 0.f) * left), left / dt});
        Vector3 dir = a.goal_ - V(ag->npos);
        // Steers in the horizontal plane only; the crowd keeps the height on the mesh.
        dir.y = 0;
        const float len = glm::length(dir);
        if (len < 1e-6f) v = 0;
        const Vector3 vel = len < 1e-6f ? Vector3(0) : dir / len * v;
        // Takes the place of the crowd's path target, so Steer has to send a velocity again in
        // each step until Arrive or a new Request.
        carts_crowd_move_velocity(a.index_, &vel.x);
    }

    // Ends the walk only for agents in their final approach; one that merely passes near its goal
    // on a winding path goes on.
    static void Arrive(NavMeshAgent& a) {
        const AgentState* ag = Agent(a);
        if (!ag || !a.approaching_) return;
        if (glm::distance(V(ag->npos), a.goal_) > std::max(a.stoppingDistance, ArriveEpsilon)) return;
        Halt(a, false);
        a.hasPath_ = false;
    }

    // Runs after the last step, so the transform is written once a frame however many steps there
    // were.
    static void Follow(NavMeshAgent& a, float dt) {
        const AgentState* ag = Agent(a);
        if (!ag) return;
        const Vector3 pos = V(ag->npos);
        WriteTransform(a, pos);
        if (!a.updateRotation) return;
        const Vector3 vel = V(ag->vel);
        // Compares squared values, so 1e-4 stands for a horizontal speed of 0.01.
        if (vel.x * vel.x + vel.z * vel.z < 1e-4f) return;
        Transform& t = a.gameObject()->transform();
        const Vector3 fwd = t.forward();
        const float current = std::atan2(fwd.x, fwd.z);
        const float wanted = std::atan2(vel.x, vel.z);
        // Brings the turn into the range from -pi to pi; from -170 to 170 degrees it turns -20
        // rather than 340.
        float delta = std::remainder(wanted - current, 2.f * glm::pi<float>());
        const float maxTurn = glm::radians(std::max(a.angularSpeed, 0.f)) * dt;
        // At 120 degrees a second a 0.1 s frame allows 12 degrees, so a turn of 90 degrees takes 8
        // such frames.
        delta = std::clamp(delta, -maxTurn, maxTurn);
        t.SetRotation(glm::angleAxis(current + delta, Axis::Up));
    }

    // A fresh crowd on the current mesh, with every enabled agent put back where it stands.
    static void Recreate(int capacity, float maxRadius) {
        auto& c = C();
        // Done before anything can return, so without a crowd isOnNavMesh is false for all
        // registered agents.
        for (NavMeshAgent* a : c.agents) a->index_ = -1;
        c.crowd = false;
        c.capacity = 0;
        c.states.clear();
        if (!NavMesh::IsBuilt()) return;
        // Covers the largest enabled agent from the start, so the Attach calls below do not ask
        // for a bigger crowd on account of a radius.
        for (NavMeshAgent* a : c.agents) maxRadius = std::max(maxRadius, a->radius);
        // Twice the number of agents, but no less than the size asked for or 64: 50 agents give
        // 100.
        capacity = std::max({capacity, MinCapacity, static_cast<int>(c.agents.size()) * 2});
        maxRadius = std::max(maxRadius, 0.5f);
        // Low, medium, good and high quality avoidance.
        static const unsigned char presets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        // The four rows lie in memory without gaps, so the module gets them as 12 bytes.
        if (!carts_crowd_init(capacity, maxRadius, &presets[0][0])) {
            Debug::LogError("Navigation crowd could not start; agents stay where they are.");
            return;
        }
        c.crowd = true;
        // Sized for all slots up front, so Read has to grow it only if the module hands out a
        // larger index.
        c.states.assign(static_cast<size_t>(capacity), AgentState{});
        c.capacity = capacity;
        c.maxRadius = maxRadius;
        const auto agents = c.agents;
        for (NavMeshAgent* a : agents) {
            // Standing off the new mesh ends the walk; the agent stays registered and can be
            // attached later.
            if (!Attach(*a, Feet(*a))) {
                a->hasPath_ = false;
                continue;
            }
            if (a->hasDestination_ && a->hasPath_) Request(*a);
        }
    }

    // Safe to repeat: registered_ keeps an agent from being listed, and so steered, twice.
    static void Register(NavMeshAgent& a) {
        auto& c = C();
        if (a.registered_) return;
        c.agents.push_back(&a);
        a.registered_ = true;
    }
    // Detach comes before the registered test, and without an index it does nothing to the crowd.
    static void Unregister(NavMeshAgent& a) {
        Detach(a);
        if (!a.registered_) return;
        std::erase(C().agents, &a);
        a.registered_ = false;
    }

    static void Step(float dt) {
        auto& c = C();
        if (!c.crowd || !(dt > 0.f) || c.stepping) return;
        c.stepping = true;
        // A frame of 0.32 s is walked in 4 steps of 0.08 s, which keeps a slow frame from becoming
        // one large jump.
        const int steps = std::max(1, static_cast<int>(std::ceil(dt / MaxStep)));
        const float h = dt / static_cast<float>(steps);
        for (NavMeshAgent* a : c.agents) {
            if (a->index_ < 0) continue;
            // Moved by hand since we last wrote it: the agent goes there.
            if (a->updatePosition) {
                const Vector3 now = a->gameObject()->transform().position();
                // The tolerance keeps rounding in the transform from passing for a move by hand.
                if (glm::distance(now, a->written_) > 1e-3f) {
                    const bool walking = a->hasPath_;
                    Attach(*a, now - Vector3(0, a->baseOffset, 0));
                    // A new slot has no target; only an agent that was on its way asks for one.
                    if (a->index_ >= 0 && walking) Request(*a);
                    if (a->index_ < 0) continue;
                }
            }
            PushParams(*a);
        }
        // Each stage covers all agents before the next begins, so the crowd moves them together
        // from the same moment in time.
        for (int i = 0; i < steps; ++i) {
            for (NavMeshAgent* a : c.agents) Steer(*a, h);
            carts_crowd_update(h);
            for (NavMeshAgent* a : c.agents) Read(*a);
            for (NavMeshAgent* a : c.agents) Arrive(*a);
        }
        for (NavMeshAgent* a : c.agents) Follow(*a, dt);
        c.stepping = false;
    }
};

// The crowd slot, the path and the registration are left at their defaults, as they belong to the
// original alone.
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

// Takes the agent's pointer out of the shared list, which Step would otherwise follow after the
// agent is gone.
NavMeshAgent::~NavMeshAgent() {
    NavCrowdAccess::Unregister(*this);
}

void NavMeshAgent::OnEnable() {
    // Installed on first use, so a program without agents has no navigation system in its loop.
    InstallSystem();
    NavCrowdAccess::Register(*this);
    NavCrowdAccess::Attach(*this, NavCrowdAccess::Feet(*this));
}

// Leaves the crowd and forgets destination and stop, so an agent enabled again stands still until
// it is given a new destination.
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
    // Turned away before destination_ is touched; the path in progress is not affected.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    NavCrowdAccess::PushParams(*this);
    const Vector3 previous = destination_;
    destination_ = target;
    if (!NavCrowdAccess::Request(*this)) {
        // Request failed before changing anything, so putting this back restores the agent fully.
        destination_ = previous;
        Debug::LogWarning(
            fmt::format("NavMeshAgent on '{}': destination ({}, {}, {}) is off the navigation mesh.", name,
                        target.x, target.y, target.z));
        return false;
    }
    hasDestination_ = true;
    // Set even if the agent is stopped; it then sets off when SetIsStopped(false) requests the
    // path again.
    hasPath_ = true;
    return true;
}

// Differs from stopping in that the destination is forgotten, so remainingDistance gives 0
// afterwards.
void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    hasDestination_ = false;
    pathStatus_ = NavMeshPathStatus::PathInvalid;
    NavCrowdAccess::Halt(*this, true);
}

// Going on plans afresh from where the agent came to rest, since Halt dropped the crowd's target.
void NavMeshAgent::SetIsStopped(bool value) {
    if (stopped_ == value) return;
    stopped_ = value;
    if (value)
        NavCrowdAccess::Halt(*this, true);
    else if (hasPath_)
        NavCrowdAccess::Request(*this);
}

// A stopped agent has no request running, so it is never pending.
bool NavMeshAgent::pathPending() const {
    const AgentState* ag = NavCrowdAccess::Agent(*this);
    if (!ag || !hasPath_ || stopped_) return false;
    return ag->targetState == TargetRequesting || ag->targetState == TargetWaitingForQueue ||
           ag->targetState == TargetWaitingForPath;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_) return 0.f;
    const AgentState* ag = NavCrowdAccess::Agent(*this);
    if (!ag) return std::numeric_limits<float>::infinity();
    if (!hasPath_ || approaching_) return glm::distance(V(ag->npos), goal_);
    // Until the crowd has its path the distance is reported as infinite, so a caller testing for a
    // small value does not take the agent for arrived.
    if (pathPending()) return std::numeric_limits<float>::infinity();
    // The crowd's corridor stays in its module: the way along the mesh to the goal, planned here.
    const Vector3 e = NavMesh::settings().queryExtents;
    Vector3 from, to;
    const unsigned a = NavWeb::Nearest(V(ag->npos), e, from);
    const unsigned b = a ? NavWeb::Nearest(goal_, e, to) : 0;
    unsigned path[512];
    bool partial = false;
    const int np = b ? NavWeb::FindPath(a, b, from, to, path, 512, partial) : -1;
    constexpr int MaxCorners = 128;
    float corners[MaxCorners * 3];
    const int n = np > 0 ? NavWeb::StraightPath(V(ag->npos), goal_, path, np, corners, MaxCorners) : -1;
    // Without a corner path the direct distance is the fallback.
    if (n <= 0) return glm::distance(V(ag->npos), goal_);
    float sum = 0;
    Vector3 prev = V(ag->npos);
    // Corners are packed three floats each, so corner i starts at i * 3. A first corner at the
    // agent's own position adds 0.
    for (int i = 0; i < n; ++i) {
        sum += glm::distance(prev, V(corners + i * 3));
        prev = V(corners + i * 3);
    }
    return sum;
}

Vector3 NavMeshAgent::velocity() const {
    const AgentState* ag = NavCrowdAccess::Agent(*this);
    return ag ? V(ag->vel) : Vector3(0);
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!registered_) return false;
    // Attach takes a new slot in any case, but only this clears the destination and the path
    // status.
    ResetPath();
    return NavCrowdAccess::Attach(*this, position);
}

// Adds baseOffset, so it compares with the object's position and not with the mesh. Off the mesh
// it is the object's own position.
Vector3 NavMeshAgent::nextPosition() const {
    const AgentState* ag = NavCrowdAccess::Agent(*this);
    if (!ag) return gameObject() ? gameObject()->transform().position() : Vector3(0);
    return V(ag->npos) + Vector3(0, baseOffset, 0);
}

float NavMeshAgent::nearestAgentDistance() const {
    const AgentState* ag = NavCrowdAccess::Agent(*this);
    return ag ? ag->nearestNeighbour : std::numeric_limits<float>::infinity();
}

namespace NavCrowd {
// Counts agents holding a slot; those enabled but off the mesh are left out.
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
// Has to run after the mesh has changed: Recreate asks NavMesh whether it is built and looks up
// every agent's place on it.
void OnNavMeshChanged() {
    NavCrowdAccess::Recreate(C().capacity, C().maxRadius);
}
}  // namespace NavDetail

}  // namespace Engine
