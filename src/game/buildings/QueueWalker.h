#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Transform.h"

namespace Game {

// What a queue needs from a customer's walking body. The customer (its walking object) implements it.
class IQueueWalker {
public:
    virtual ~IQueueWalker() = default;
    virtual Engine::Vector3 Position() const = 0;
    // Replaces the current activity: walk to `target`; on arrival turn to face `lookAt` (when given), then
    // call `onArrive` (when set). A walker that never arrives never calls it.
    virtual void MoveTo(const Engine::Vector3& target, std::optional<Engine::Vector3> lookAt,
                        std::function<void()> onArrive) = 0;
    // Replaces the current activity: stay, face `lookAt` and play `animation` for `seconds`.
    virtual void Act(const Engine::Vector3& lookAt, const std::string& animation, float seconds) = 0;
    // True once the walker gave up or got stuck; a queue frees whatever place it still holds.
    virtual bool GaveUp() const = 0;
    // Changes whenever a pooled body starts a new life as another customer: a place taken in an earlier
    // life is freed at the queue's next move. A walker that is never recycled may keep 0.
    virtual std::uint64_t Visit() const { return 0; }
};

}  // namespace Game
