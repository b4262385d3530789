#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Data::Bonuses {
// Ordinal comparison ignoring ASCII case, as catalogue names are compared.
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
}  // namespace Data::Bonuses

namespace Data {
// Catalogue entries name their class in "type"; the field readers only see the fields.
inline nlohmann::json WithoutType(const nlohmann::json& j, const char* alsoRead = nullptr) {
    nlohmann::json copy = j;
    if (copy.is_object()) {
        copy.erase("type");
        if (alsoRead) copy.erase(alsoRead);  // read by hand
    }
    return copy;
}
}  // namespace Data
