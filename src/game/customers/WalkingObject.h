#pragma once
#include <functional>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "game/customers/ActivityInfo.h"
#include "game/customers/Bubbles.h"
#include "game/world/WorldContracts.h"

namespace Engine {
class Animator;
class NavMeshAgent;
}  // namespace Engine

namespace Game {

// The pooled body of a customer: walks on the navigation mesh, turns, plays animations and calls back,
// one activity at a time, and reports when it makes no progress. It knows nothing about shopping.
class WalkingObject : public Engine::Component, public IActiveObject {
    ENGINE_COMPONENT(WalkingObject)
public:
    // Seconds without progress before the body counts as stuck, and the squared distance that counts as
    // progress.
    static constexpr float StuckCheckSeconds = 4.f;
    static constexpr float StuckSquaredDistance = 0.5f;
    // Close to its target but crowded off it (others standing on the point or crossing it), a body that
    // has come no closer for this long counts as arrived where it stands.
    static constexpr float CrowdedArrivalRadius = 1.f;
    static constexpr float CrowdedArrivalSeconds = 1.f;
    // Held up by other walkers (another walker within this distance when the check finds no progress), a
    // body is waiting in a crowd that moves on, not stuck: it gets up to this many more seconds.
    static constexpr float CrowdedDistance = 2.f;
    static constexpr float CrowdWaitSeconds = 12.f;

    float speed = 0.8f;
    float positionAccuracy = 0.05f;
    Engine::Transform* bubblePoint = nullptr;
    // A bubble of the body's own (a worker's sign); hidden and forgotten at Init.
    Engine::Ref<Bubble> bubble;

    void Serialize(Engine::FieldReader& f) {
        f("speed", speed)("positionAccuracy", positionAccuracy)("bubblePoint", bubblePoint);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    WalkingObject() = default;
    // A copy starts idle, without the original's activity, callbacks or turn.
    WalkingObject(const WalkingObject& other);

    bool IsActive() const override;
    // false hides the body (its agent stopped and disabled).
    void SetIsActive(bool value) override;
    // At `position` with Euler angles `angle`, idle, without an activity.
    virtual void Init(const Engine::Vector3& position, const Engine::Vector3& angle,
                      std::function<void(WalkingObject*)> onStuck);
    void Init(const Engine::Transform& point, std::function<void(WalkingObject*)> onStuck);
    void Hide();

    // Replaces the current activity; it starts on the next frame.
    void SetActivity(ActivityInfo activity);
    void SetMoveActivity(const Engine::Vector3& point, std::function<void(WalkingObject*)> onArrive,
                         float distanceError = 0);
    // ... and at the target turns to face `rotatePoint`.
    void SetMoveActivity(const Engine::Vector3& point, const Engine::Vector3& rotatePoint,
                         std::function<void(WalkingObject*)> onArrive, float distanceError = 0);
    // Towards a scene point, wherever it is when the body walks.
    void SetMoveActivity(Engine::Transform& point, std::function<void(WalkingObject*)> onArrive,
                         float distanceError = 0);
    void ClearActivity();
    virtual void OnStuck();

    Engine::Transform& BubblePoint() const { return bubblePoint ? *bubblePoint : transform(); }
    const ActivityInfo* CurrentActivity() const { return currentActivity ? &*currentActivity : nullptr; }
    ActivityState State() const { return activityState; }
    Engine::NavMeshAgent* Agent() const { return navMeshAgent.get(); }
    Engine::Animator* Animator() const { return animator.get(); }

    void Update() override;
    void OnDestroy() override;

private:
    void Step(ActivityInfo& activity);
    void EndActivity();
    void Play(const std::string& state);
    Engine::Vector3 Target(const ActivityInfo& activity) const;
    float Tolerance(const ActivityInfo& activity) const;

    std::optional<ActivityInfo> currentActivity;
    ActivityState activityState = ActivityState::Init;
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Engine::NavMeshAgent> navMeshAgent;
    Engine::Tween rotateTween;
    float stuckTimer = 0;
    Engine::Vector3 stuckPosition{0, 0, 0};
    // The closest the body has come to its target in this walk, and the seconds since it last got closer.
    float closestDistance = 0;
    float noProgressTimer = 0;
    // Seconds this walk has waited in a crowd beyond the stuck check.
    float crowdWait = 0;
    // On the wall clock (real seconds since start-up): unaffected by the time scale.
    double activityTimer = 0;
    std::function<void(WalkingObject*)> onStuck;
};

}  // namespace Game
