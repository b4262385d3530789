#pragma once
#include <functional>
#include <optional>

#include "data/catalog/Price.h"
#include "engine/core/Transform.h"

namespace Game {

// Where a coin burst flies on the screen: the HUD's counter of that currency. The HUD sets the finder;
// until it does, the top corners of the screen stand in (coins left, the hard currency right).
struct FlyTargets {
    static inline std::function<std::optional<Engine::Vector3>(Data::MoneyType)> Find;
    static Engine::Vector3 Of(Data::MoneyType type);
    static std::function<Engine::Vector3()> To(Data::MoneyType type) {
        return [type] { return Of(type); };
    }
};

}  // namespace Game
