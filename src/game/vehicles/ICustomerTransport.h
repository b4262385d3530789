#pragma once
#include "engine/core/Transform.h"

namespace Game {

// A vehicle that brought a customer: where it gets out and back in, and the call when it is back.
class ICustomerTransport {
public:
    virtual ~ICustomerTransport() = default;
    virtual Engine::Vector3 CustomerPoint() const = 0;
    // Euler angles, degrees.
    virtual Engine::Vector3 CustomerAngle() const = 0;
    virtual void OnCustomerReturn() = 0;
};

}  // namespace Game
