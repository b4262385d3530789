#pragma once
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Game {

class WalkingObject;

enum class ActivityState { Init = 0, Move = 1, Action = 2, End = 3 };

// One errand of a walking body: go somewhere, maybe turn and play an animation for a while, then call back.
struct ActivityInfo {
    Engine::Vector3 TargetPosition{0, 0, 0};
    // When set, its current position is the target (a point that moves, or one placed after the call).
    Engine::Ref<Engine::GameObject> TargetPoint;
    // Seconds of the action at the target; 0 for none.
    float ActionTimer = 0;
    // "Idle" when empty.
    std::string AnimationName;
    std::function<void(WalkingObject*)> OnActionEnd;
    bool NeedRotate = false;
    Engine::Vector3 RotatePoint{0, 0, 0};
    float DistanceError = 0;
};

}  // namespace Game
