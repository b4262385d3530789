#pragma once
#include <string>

namespace Data {
class Customers;
}

namespace Game {

class Bus;
class VipCar;
class WalkingObject;

// Pooled copies of a world's special visitors, drawn from its customer set.
namespace Creatures {

// None when the set names no bus / VIP car or its prefab cannot be loaded (said once in the log).
Bus* GetBus(const Data::Customers& set);
VipCar* GetVipCar(const Data::Customers& set);
// A customer body of the set wearing `visual` instead of a random look; none without a body.
WalkingObject* GetVipCustomer(const Data::Customers& set, const std::string& visual);

}  // namespace Creatures

}  // namespace Game
