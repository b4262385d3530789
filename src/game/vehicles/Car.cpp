/*
 * Moves a pooled vehicle with tween sequences. Init puts it at its road's start, activates it and
 * looks up the animator; MoveTo splits a trip into legs, and DriveWay chains MoveTo calls through
 * their completion callbacks. They share one movement sequence, which a new move, hiding,
 * deactivation or destruction drops without calling back, so a drive cut short does not reach its
 * onEnd.
 */
#include "game/vehicles/Car.h"

#include <cmath>
#include <numbers>

#include "engine/anim/Animator.h"
#include "engine/core/Const.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Game {

namespace {

constexpr float SideTolerance = 0.1f;
constexpr float TurnTimeFactor = 1.5f;
constexpr float SecondsPerDegree = 0.003f;

// Into (-180, 180], by one step of 360.
float SignedYaw(float yaw) {
    // 270 becomes -90. A single step is enough only for inputs above -540 and up to 540.
    if (yaw > 180.f) return yaw - 360.f;
    if (yaw <= -180.f) return yaw + 360.f;
    return yaw;
}

}  // namespace

// The movement and the animator are left out; Init looks the animator up again on the copy's own
// object.
Car::Car(const Car& other)
    : Engine::Component(other),
      IActiveObject(other),
      speed(other.speed),
      rotateRadius(other.rotateRadius),
      carsController(other.carsController),
      road(other.road) {}

bool Car::IsActive() const {
    return gameObject() && gameObject()->activeSelf();
}

void Car::SetIsActive(bool value) {
    if (!value) StopMove();
    if (gameObject()) gameObject()->SetActive(value);
}

void Car::Init(IRoadsSource* controller, Road* roadToUse) {
    carsController = controller;
    if (!roadToUse && controller) roadToUse = controller->GetRandomRoad();
    road = roadToUse;
    if (roadToUse && roadToUse->Resp) {
        transform().SetPosition(roadToUse->Resp->position());
        transform().SetRotation(Engine::LookRotation(roadToUse->Resp->forward()));
    } else {
        Engine::Debug::LogWarning("Car " + gameObject()->name +
                                  ": no road to start on; it stays where it is");
    }
    gameObject()->SetActive(true);
    animator = gameObject()->GetComponentInChildren<Engine::Animator>(true);
}

void Car::Hide() {
    StopMove();
    if (gameObject()) gameObject()->SetActive(false);
}

void Car::OnDestroy() {
    StopMove();
}

void Car::StopMove() {
    moveSequence.Kill(false);
    moveSequence = Engine::Sequence();
}

void Car::MoveTo(const Engine::Vector3& position, const Engine::Vector3& angle, std::function<void()> onEnd,
                 float distanceOffset) {
    using Engine::Vector3;
    StopMove();
    moveSequence = Engine::Sequence::Create();
    moveSequence.SetTarget(gameObject());

    Engine::Transform& t = transform();
    const Vector3 p0 = t.position();
    const Vector3 f = t.forward();
    const Vector3 r = t.right();
    Vector3 target = position;
    Vector3 d = target - p0;
    // Without a direction to the target there is nothing to stop short of.
    if (std::fabs(distanceOffset) > Engine::Const::Tiny && glm::length(d) > Engine::Const::Tiny) {
        target = p0 + glm::normalize(d) * (glm::length(d) - distanceOffset);
        d = target - p0;
    }
    // The signed distance along the heading and the unsigned one to the side choose the path. A
    // target 10 ahead and 4 aside gives 6 straight, then a turn with legs of 4; one 3 ahead and 8
    // aside gives a turn with legs of 3, then 5 straight.
    const float a = glm::dot(d, f);
    const float s = std::fabs(glm::dot(d, r));

    // A car that cannot move gets there at once rather than never.
    const bool canDrive = speed > Engine::Const::Tiny;
    if (!canDrive)
        Engine::Debug::LogWarning("Car " + gameObject()->name + ": speed " + std::to_string(speed) +
                                  " cannot drive; it jumps to its target");
    auto timeFor = [&](float distance) { return canDrive ? distance / speed : 0.f; };
    // Signed yaws keep headings on both sides of zero close: 350 and 10 become -10 and 10, a
    // difference of 20 degrees, which adds 0.06 seconds.
    const float yawPenalty = std::fabs(SignedYaw(t.eulerAngles().y) - SignedYaw(angle.y)) * SecondsPerDegree;
    auto turnTime = [&](float legLength) {
        // At speed 3 a leg of 2 takes 1 second, plus 0.27 for a heading change of 90 degrees.
        return canDrive ? legLength * TurnTimeFactor / speed + yawPenalty : 0.f;
    };
    // Along the heading with a sine ease-out, to the side with a sine ease-in: a quarter circle for equal
    // legs.
    auto turn = [&t](Vector3 start, Vector3 u, Vector3 w, float duration) {
        return Engine::Tween::Value(
                   0.f, 1.f, duration,
                   [&t, start, u, w](float k) {
                       // Starts at start and ends at start + u + w; halfway it has covered about
                       // 0.71 of u but only 0.29 of w, so the car leaves along its heading and
                       // arrives sideways.
                       const float phase = k * std::numbers::pi_v<float> / 2.f;
                       t.SetPosition(start + u * std::sin(phase) + w * (1.f - std::cos(phase)));
                   })
            .SetTarget(t.gameObject());
    };
    auto rotate = [&](float duration) { return Engine::Tween::Rotate(t, angle, duration); };

    if (s < SideTolerance) {
        const float duration = timeFor(glm::length(d));
        moveSequence.Append(Engine::Tween::Move(t, target, duration)).Join(rotate(duration));
    } else if (s < std::fabs(a)) {
        const float straight = std::fabs(a) - s;
        // A negative a means the target lies behind, so the car backs up along its heading before
        // turning.
        const Vector3 startOfTurn = p0 + f * (a < 0 ? -1.f : 1.f) * straight;
        const Vector3 corner = p0 + f * a;
        const float duration = turnTime(s);
        moveSequence.Append(Engine::Tween::Move(t, startOfTurn, timeFor(straight)))
            .Append(turn(startOfTurn, corner - startOfTurn, target - corner, duration))
            .Join(rotate(duration));
    } else {
        const Vector3 corner = p0 + f * a;
        const Vector3 side = target - corner;
        const float sideLength = glm::length(side);
        // The side leg is cut to the length of the forward one, so the turn is a quarter circle
        // and the rest is driven straight. The check avoids dividing by zero.
        const Vector3 w = sideLength > 0 ? side / sideLength * std::fabs(a) : Vector3(0);
        const float duration = turnTime(std::fabs(a));
        moveSequence.Append(turn(p0, corner - p0, w, duration))
            .Join(rotate(duration))
            .Append(Engine::Tween::Move(t, target, timeFor(s - std::fabs(a))));
    }
    if (onEnd) moveSequence.OnComplete(std::move(onEnd));
    if (animator) animator->SetBool("Move", true);
}

void Car::DriveWay(const std::vector<WayPoint>& way, std::size_t step, std::function<void()> onEnd) {
    // An empty way, or a step past its end, counts as arrived and calls onEnd at once.
    if (step >= way.size()) {
        if (onEnd) onEnd();
        return;
    }
    const WayPoint point = way[step];
    // The callback holds way by reference, so the vector must outlive the drive. It is mutable so
    // that onEnd can be moved on to the next point, which works because the callback runs once.
    MoveTo(point.first, point.second, [this, &way, step, onEnd = std::move(onEnd)]() mutable {
        DriveWay(way, step + 1, std::move(onEnd));
    });
}

}  // namespace Game
