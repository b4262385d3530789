#pragma once
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/resources/FieldReader.h"

namespace Engine {

enum class ObstacleAvoidanceType { None = 0, Low = 1, Medium = 2, Good = 3, High = 4 };
ENGINE_ENUM_NAMES(ObstacleAvoidanceType, {"None", ObstacleAvoidanceType::None},
                  {"Low", ObstacleAvoidanceType::Low}, {"Medium", ObstacleAvoidanceType::Medium},
                  {"Good", ObstacleAvoidanceType::Good}, {"High", ObstacleAvoidanceType::High})

// A walker on the navigation mesh, moved by the crowd once a frame on game time (a time scale of 0
// freezes it). It writes its object's position (and, turning towards where it goes, its rotation);
// moving the object by hand while enabled puts the agent there. Without a mesh under it the agent is
// not on the mesh and stays where it is.
class NavMeshAgent : public Component {
    ENGINE_COMPONENT(NavMeshAgent)
public:
    float speed = 3.5f;
    float angularSpeed = 120.f;  // degrees a second
    float acceleration = 8.f;
    float stoppingDistance = 0.f;
    float radius = 0.5f;
    float height = 2.f;
    float baseOffset = 0.f;  // the object stands this far above the mesh
    // 0 most important .. 99 least; kept for scene authors, the crowd gives every agent equal weight.
    int avoidancePriority = 50;
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::High;
    bool updatePosition = true;
    bool updateRotation = true;

    void Serialize(FieldReader& f) {
        f("speed", speed)("angularSpeed", angularSpeed)("acceleration", acceleration)(
            "stoppingDistance", stoppingDistance)("radius", radius)("height", height)(
            "baseOffset", baseOffset)("avoidancePriority", avoidancePriority)(
            "obstacleAvoidanceType", obstacleAvoidanceType)("updatePosition", updatePosition)(
            "updateRotation", updateRotation);
    }

    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& other);
    ~NavMeshAgent() override;

    // Plans a way to the mesh point nearest `target`. False when the agent or the target is off the mesh
    // (or the agent is disabled). An unreachable target gives a partial path to the closest point.
    bool SetDestination(const Vector3& target);
    // Drops the destination; the agent slows to a halt.
    void ResetPath();
    bool isStopped() const { return stopped_; }
    // A stopped agent keeps its path and brakes; unstopped, it goes on.
    void SetIsStopped(bool value);
    // A destination is set and not reached yet.
    bool hasPath() const { return hasPath_; }
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const { return pathStatus_; }
    // Along the path to the destination; infinity while unknown, 0 without a destination.
    float remainingDistance() const;
    Vector3 velocity() const;
    Vector3 destination() const { return destination_; }
    // Puts the agent on the mesh at `position` (nearest mesh point) and drops its path.
    bool Warp(const Vector3& position);
    bool isOnNavMesh() const { return index_ >= 0; }
    // Where the crowd has the agent (the object follows unless updatePosition is off).
    Vector3 nextPosition() const;
    // Centre to centre, to the closest other agent the crowd saw around this one in its last step;
    // infinity when there was none within its query range (or the agent is off the mesh).
    float nearestAgentDistance() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct NavCrowdAccess;
    int index_ = -1;
    bool stopped_ = false;
    bool hasPath_ = false;
    bool hasDestination_ = false;
    bool approaching_ = false;
    bool registered_ = false;
    bool warnedOffMesh_ = false;
    NavMeshPathStatus pathStatus_ = NavMeshPathStatus::PathInvalid;
    Vector3 destination_{0, 0, 0};
    Vector3 goal_{0, 0, 0};  // where the path really ends (the closest point when partial)
    Vector3 written_{0, 0, 0};
    float pushed_[6] = {-1, -1, -1, -1, -1, -1};
};

namespace NavCrowd {
// Agents the crowd moves now.
int ActiveAgentCount();
// One crowd step of `dt` seconds (the frame loop does this; tests and benchmarks may too).
void Step(float dt);
}  // namespace NavCrowd

}  // namespace Engine
