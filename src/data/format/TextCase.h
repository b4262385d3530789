#pragma once
#include <string>
#include <string_view>

#include "engine/core/Strings.h"

namespace Default {

// The case of screen texts under the names the interface uses; the one mapping is Engine::Strings'.
inline std::string ToUpperInvariant(std::string_view text) {
    return Engine::Strings::ToUpper(text);
}
inline std::string ToLowerInvariant(std::string_view text) {
    return Engine::Strings::ToLower(text);
}
inline std::string Capitalize(std::string_view text) {
    return Engine::Strings::Capitalize(text);
}
inline std::string ToTitleCase(std::string_view text) {
    return Engine::Strings::ToTitleCase(text);
}

}  // namespace Default
