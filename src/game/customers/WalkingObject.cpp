/*
 * Runs one activity at a time through four states: Init starts the walk, Move watches distance and
 * progress, Action turns the body and waits out a timer, End drops the activity on the next
 * update. Update hands the current activity to Step, and callbacks fire from inside it on arrival
 * or when the body is stuck. A callback may set the next activity, which puts the state back to
 * Init. Init with a position has to run first, since it looks up the animator and the agent that
 * Update requires.
 */
#include "game/customers/WalkingObject.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Const.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"

namespace Game {

namespace {

// Length of the turn towards RotatePoint. The turn runs beside the Action state and does not delay
// its end; a next activity that starts sooner kills it.
constexpr float TurnSeconds = 1.f;
// Getting closer to the target by less than this is jostling, not progress.
constexpr float CrowdedProgress = 0.05f;

}  // namespace

// The animator and agent references stay empty in the copy, so its Update does nothing until Init
// looks them up on its own object.
WalkingObject::WalkingObject(const WalkingObject& other)
    : Engine::Component(other),
      IActiveObject(other),
      speed(other.speed),
      positionAccuracy(other.positionAccuracy),
      bubblePoint(other.bubblePoint) {}

bool WalkingObject::IsActive() const {
    return gameObject() && gameObject()->activeSelf();
}

// Switching on shows the object and no more: the agent stays disabled until Step starts a walk.
void WalkingObject::SetIsActive(bool value) {
    if (!value) {
        Hide();
    } else if (gameObject()) {
        gameObject()->SetActive(true);
    }
}

// Resets a body for reuse. The agent is stopped and the old turn killed before the body is placed,
// so nothing left from an earlier use moves or rotates it afterwards.
void WalkingObject::Init(const Engine::Vector3& position, const Engine::Vector3& angle,
                         std::function<void(WalkingObject*)> stuckAction) {
    // The body may still be inactive here, as it is switched on further down, so the search
    // includes inactive children.
    animator = gameObject()->GetComponentInChildren<Engine::Animator>(true);
    navMeshAgent = gameObject()->GetComponent<Engine::NavMeshAgent>();
    onStuck = std::move(stuckAction);
    if (Engine::NavMeshAgent* agent = navMeshAgent.get()) {
        if (agent->isActiveAndEnabled() && agent->isOnNavMesh()) agent->SetIsStopped(true);
        agent->SetEnabled(false);
    }
    rotateTween.Kill(false);
    transform().SetPosition(position);
    transform().SetEulerAngles(angle);
    gameObject()->SetActive(true);
    currentActivity.reset();
    activityState = ActivityState::Init;
    Play("Idle");
    // Hidden before the reference is dropped; afterwards nothing here could reach the bubble to
    // hide it.
    if (Bubble* own = bubble.get()) own->Hide();
    bubble.reset();
}

void WalkingObject::Init(const Engine::Transform& point, std::function<void(WalkingObject*)> stuckAction) {
    Init(point.position(), point.eulerAngles(), std::move(stuckAction));
}

// The activity and the stuck action stay stored; Init clears the first and replaces the second.
void WalkingObject::Hide() {
    rotateTween.Kill(false);
    if (Engine::NavMeshAgent* agent = navMeshAgent.get()) {
        if (agent->isActiveAndEnabled() && agent->isOnNavMesh()) agent->SetIsStopped(true);
        agent->SetEnabled(false);
    }
    if (gameObject()) gameObject()->SetActive(false);
}

void WalkingObject::OnDestroy() {
    rotateTween.Kill(false);
}

// Resetting the state matters when this is called from an end or stuck action: the state is End
// then, and the next Update would throw the new activity away. The replaced activity's end action
// is not run.
void WalkingObject::SetActivity(ActivityInfo activity) {
    currentActivity = std::move(activity);
    activityState = ActivityState::Init;
}

void WalkingObject::SetMoveActivity(const Engine::Vector3& point,
                                    std::function<void(WalkingObject*)> onArrive, float distanceError) {
    ActivityInfo activity;
    activity.TargetPosition = point;
    activity.OnActionEnd = std::move(onArrive);
    activity.DistanceError = distanceError;
    SetActivity(std::move(activity));
}

void WalkingObject::SetMoveActivity(const Engine::Vector3& point, const Engine::Vector3& rotatePoint,
                                    std::function<void(WalkingObject*)> onArrive, float distanceError) {
    SetMoveActivity(point, std::move(onArrive), distanceError);
    // The call above has just filled currentActivity, so it can be dereferenced here.
    currentActivity->NeedRotate = true;
    currentActivity->RotatePoint = rotatePoint;
}

void WalkingObject::SetMoveActivity(Engine::Transform& point, std::function<void(WalkingObject*)> onArrive,
                                    float distanceError) {
    SetMoveActivity(point.position(), std::move(onArrive), distanceError);
    // Target prefers this object's current position while it exists; the position stored by the
    // call above is the fallback once it is gone.
    currentActivity->TargetPoint = point.gameObject();
}

// Drops the activity without running its end action. Update then idles until SetActivity supplies
// another one.
void WalkingObject::ClearActivity() {
    currentActivity.reset();
}

// The stuck action runs instead of the activity's end action. Unless it sets a new activity, the
// next Update clears the old one.
void WalkingObject::OnStuck() {
    activityState = ActivityState::End;
    // The action may give this body a new stuck action; run the one it had.
    if (auto action = onStuck) action(this);
}

void WalkingObject::Play(const std::string& state) {
    if (Engine::Animator* a = animator.get()) a->Play(state);
}

Engine::Vector3 WalkingObject::Target(const ActivityInfo& activity) const {
    if (Engine::GameObject* point = activity.TargetPoint.get()) return point->transform().position();
    return activity.TargetPosition;
}

// The larger of the two wins: with an accuracy of 0.05, an error of 0 gives 0.05 and an error of
// 0.5 gives 0.5.
float WalkingObject::Tolerance(const ActivityInfo& activity) const {
    return std::max(positionAccuracy, activity.DistanceError);
}

void WalkingObject::Update() {
    // End takes up one update of its own, so the activity is cleared here and not in the middle of
    // Step.
    if (activityState == ActivityState::End) {
        currentActivity.reset();
        activityState = ActivityState::Init;
        return;
    }
    if (!currentActivity || !animator || !navMeshAgent) return;
    Step(*currentActivity);
}

// End is set before the action runs, so that an activity set by the action can move the state back
// to Init.
void WalkingObject::EndActivity() {
    activityState = ActivityState::End;
    // The end action usually sets the next activity, which replaces the one this callback lives in.
    if (auto action = currentActivity ? currentActivity->OnActionEnd : nullptr) action(this);
}

// The reference points into currentActivity, which EndActivity and OnStuck may replace through
// their callbacks. Both are therefore the last thing done in their branch; do not read activity
// after them.
void WalkingObject::Step(ActivityInfo& activity) {
    Engine::NavMeshAgent& agent = *navMeshAgent;
    const Engine::Vector3 position = transform().position();
    const Engine::Vector3 target = Target(activity);
    const float tolerance = Tolerance(activity);
    switch (activityState) {
        case ActivityState::Init: {
            rotateTween.Kill(false);
            const Engine::Vector3 d = target - position;
            // A body already within tolerance skips the agent and the Move animation, and arrives
            // on the next update. Both sides are squared to avoid a root: a tolerance of 0.05
            // compares with 0.0025.
            if (glm::dot(d, d) > tolerance * tolerance) {
                // Init and Hide leave the agent disabled, so it is enabled before it gets a speed
                // and a destination.
                agent.SetEnabled(true);
                agent.speed = speed;
                // A refused destination is only logged; the state still goes to Move, whose
                // progress checks deal with a body that stays put.
                if (!agent.SetDestination(target))
                    Engine::Debug::LogWarning(gameObject()->name +
                                              ": no way to its target on the navigation mesh");
                agent.SetIsStopped(false);
                Play("Move");
            }
            stuckTimer = 0;
            stuckPosition = position;
            // Measured without height, as in Move, so that the two distances can be compared.
            closestDistance = glm::length(Engine::Vector2(d.x, d.z));
            noProgressTimer = 0;
            crowdWait = 0;
            activityState = ActivityState::Move;
            break;
        }
        case ActivityState::Move: {
            // Height is ignored, so a target point somewhat above or below the body's origin can
            // still be reached.
            const Engine::Vector2 flat(target.x - position.x, target.z - position.z);
            const float distance = glm::length(flat);
            const float dt = static_cast<float>(Engine::Time::deltaTime());
            // The record moves only on a real gain, so small gains add up: from 2.00, a distance
            // of 1.97 changes nothing, while 1.94 becomes the new record and restarts the timer.
            if (distance < closestDistance - CrowdedProgress) {
                closestDistance = distance;
                noProgressTimer = 0;
            } else {
                noProgressTimer += dt;
            }
            // A body 0.8 from its point that gains nothing for a second arrives where it stands;
            // one at 1.2 is left to the stuck check below.
            const bool crowdedOff = distance <= std::max(CrowdedArrivalRadius, tolerance) &&
                                    noProgressTimer >= CrowdedArrivalSeconds;
            if (distance > tolerance && !crowdedOff) {
                stuckTimer += dt;
                if (stuckTimer > StuckCheckSeconds) {
                    // Compares squares: 0.5 is about 0.71 of distance. A free walker at speed 0.8
                    // covers 3.2 in four seconds, 10.24 squared, and passes easily.
                    const Engine::Vector3 moved = position - stuckPosition;
                    const bool held = glm::dot(moved, moved) < StuckSquaredDistance;
                    if (held && crowdWait < CrowdWaitSeconds &&
                        agent.nearestAgentDistance() < CrowdedDistance) {
                        // Queued behind others at a door or a stop: measure the next check from the same
                        // place, so slow shuffling adds up.
                        crowdWait += stuckTimer;
                        stuckTimer = 0;
                    } else if (held) {
                        Engine::Debug::Log(gameObject()->name + " stuck");
                        // Where it stands and where it was heading: what a long run needs to find the cause.
                        Engine::Debug::Log(fmt::format("{}: at ({:.2f}, {:.2f}, {:.2f}), heading for ({:.2f}, "
                                                       "{:.2f}, {:.2f}), {} on the navigation mesh",
                                                       gameObject()->name, position.x, position.y, position.z,
                                                       target.x, target.y, target.z,
                                                       agent.isOnNavMesh() ? "on" : "off"));
                        OnStuck();
                    } else {
                        // It moved far enough: the next check starts from here with a fresh crowd
                        // allowance.
                        stuckTimer = 0;
                        stuckPosition = position;
                        crowdWait = 0;
                    }
                }
                break;
            }
            // Set before EndActivity can run below; set later, it would overwrite the End or Init
            // state left by that call.
            activityState = ActivityState::Action;
            Play(activity.AnimationName.empty() ? "Idle" : activity.AnimationName);
            // The agent may still be disabled here, when the body started within tolerance.
            if (agent.isActiveAndEnabled() && agent.isOnNavMesh()) agent.SetIsStopped(true);
            if (activity.NeedRotate) {
                Engine::Vector3 facing = activity.RotatePoint - position;
                // Without the height difference the body turns about the vertical and stays
                // upright.
                facing.y = 0;
                // Facing a point straight above or below needs no turn.
                if (glm::dot(facing, facing) > Engine::Const::Tiny * Engine::Const::Tiny)
                    rotateTween = Engine::Tween::RotateQuaternion(transform(), Engine::LookRotation(facing),
                                                                  TurnSeconds);
            }
            // An activity without a timer ends within this update. With one, the deadline is in
            // real time: 2 seconds set at 10 end on the first update at or after 12.
            if (activity.ActionTimer > Engine::Const::Tiny) {
                activityTimer = Engine::Time::realtimeSinceStartup() + activity.ActionTimer;
            } else {
                EndActivity();
            }
            break;
        }
        case ActivityState::Action:
            if (Engine::Time::realtimeSinceStartup() >= activityTimer) EndActivity();
            break;
        // Update handles End before it calls Step, so nothing is left to do here.
        case ActivityState::End:
            break;
    }
}

}  // namespace Game
