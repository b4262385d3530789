#pragma once
#include <string>

#include "engine/core/Transform.h"

namespace Default {

// The one formatter for every amount the player sees, and its companions.
struct Extensions {
    // log10(1000 / 999.5): an amount that would read as 1000 of one tier reads as 1 of the next.
    static constexpr double kiloOrderRoundShift = 0.00021720158931540925;

    // Small amounts in full ("12.3", "1234", "12 345"), large ones as a mantissa and a letter suffix
    // ("1.5a", "2.00c", "1ba").
    static std::string ToPostfixNotation(double self, bool trailingZeros = false);
    // "1.5a per 30 sec" in English.
    static std::string ToPostfixNotationPerNSecond(double self, float seconds);
    // At most `digits` decimals, zero decimals dropped: 2.5 → "2.5", 2.04 → "2".
    static std::string ToSignificantDigits(float self, int digits);
};

struct Utils {
    // Each Euler angle folded once into -180..180.
    static Engine::Vector3 NormolizedAngle(Engine::Vector3 angle);
};

}  // namespace Default
