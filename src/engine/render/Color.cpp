/*
 * Turns colour text into a Color and packs a Color into 32 bits. Parse trims the text, then either
 * reads the digits after # into one integer or looks the lower-cased text up in a table; both
 * routes end in Colors::Hex. Unreadable text gives nullopt, so the caller picks the fallback.
 */
#include "engine/render/Color.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/Strings.h"

namespace Engine {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> Colors::Parse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '"' || text.front() == '\''))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '"' || text.back() == '\''))
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (text.front() == '#') {
        text.remove_prefix(1);
        std::uint32_t v = 0;
        for (char c : text) {
            int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            // A ninth digit pushes the first out of the 32 bits, but the length switch below
            // rejects such text anyway.
            v = (v << 4) | std::uint32_t(d);
        }
        switch (text.size()) {
            case 3: {
                std::uint32_t r = (v >> 8) & 0xF, g = (v >> 4) & 0xF, b = v & 0xF;
                // Times 17 doubles a hex digit: 0x8 becomes 136, which is 0x88, so #f80 equals
                // #ff8800.
                return Hex((r * 17) << 16 | (g * 17) << 8 | (b * 17));
            }
            case 4: {
                std::uint32_t r = (v >> 12) & 0xF, g = (v >> 8) & 0xF, b = (v >> 4) & 0xF, a = v & 0xF;
                return Hex((r * 17) << 24 | (g * 17) << 16 | (b * 17) << 8 | (a * 17), true);
            }
            case 6:
                return Hex(v);
            case 8:
                return Hex(v, true);
            default:
                return std::nullopt;
        }
    }
    const std::string name = Strings::ToLower(text);
    struct Named {
        const char* name;
        std::uint32_t rgb;
    };
    // Names must be lower case here to match the lowered input.
    static constexpr Named names[] = {
        {"black", 0x000000},  {"white", 0xFFFFFF}, {"red", 0xFF0000},    {"green", 0x008000},
        {"lime", 0x00FF00},   {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"orange", 0xFFA500},
        {"purple", 0x800080}, {"cyan", 0x00FFFF},  {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
        {"grey", 0x808080},   {"gray", 0x808080},  {"brown", 0xA52A2A},  {"silver", 0xC0C0C0},
        {"navy", 0x000080},   {"teal", 0x008080},  {"olive", 0x808000},  {"maroon", 0x800000},
    };
    for (const auto& n : names)
        if (name == n.name) return Hex(n.rgb);
    return std::nullopt;
}

std::uint32_t Colors::ToRGBA8(const Color& c) {
    // Clamping keeps a channel from spilling into its neighbour's byte, and adding 0.5 rounds to
    // nearest: 0.5 gives 128.
    auto q = [](float v) { return std::uint32_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    // Opaque red packs to 0xFF0000FF.
    return q(c.r) | q(c.g) << 8 | q(c.b) << 16 | q(c.a) << 24;
}

}  // namespace Engine
