#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// An RGBA colour, channels 0..1. Scene files write it as "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    // "#RRGGBB" or "#RRGGBBAA" (the '#' is optional); nothing when the text is not one of those.
    static std::optional<Color> FromHex(std::string_view text);
    // "#RRGGBBAA".
    std::string ToHex() const;

    bool operator==(const Color&) const = default;
};

}  // namespace Engine
