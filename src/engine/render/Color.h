#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>

namespace Engine {

// RGBA in 0..1 (.r .g .b .a); the same type the UI toolkit uses.
using Color = glm::vec4;

namespace Colors {
// 0xRRGGBB (alpha 1) or, with `withAlpha`, 0xRRGGBBAA.
inline Color Hex(std::uint32_t v, bool withAlpha = false) {
    if (!withAlpha) v = (v << 8) | 0xFFu;
    return {float((v >> 24) & 0xFF) / 255.f, float((v >> 16) & 0xFF) / 255.f, float((v >> 8) & 0xFF) / 255.f,
            float(v & 0xFF) / 255.f};
}
// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "white", ...).
std::optional<Color> Parse(std::string_view text);
// 8-bit RGBA packed little-endian (R in the lowest byte).
std::uint32_t ToRGBA8(const Color& c);

inline Color White() {
    return {1, 1, 1, 1};
}
inline Color Black() {
    return {0, 0, 0, 1};
}
inline Color Clear() {
    return {0, 0, 0, 0};
}
inline Color Red() {
    return {1, 0, 0, 1};
}
inline Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}
}  // namespace Colors

}  // namespace Engine
