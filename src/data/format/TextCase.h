#pragma once
#include <string>
#include <string_view>

namespace Default {

// Invariant case mapping of UTF-8 text for the scripts the game ships (Latin, Latin-1, Greek, Cyrillic);
// other characters are kept as they are, broken sequences too.
std::string ToUpperInvariant(std::string_view text);
std::string ToLowerInvariant(std::string_view text);
// The first character upper-cased, the rest unchanged.
std::string Capitalize(std::string_view text);
// Each word's first letter upper-cased and the rest lower-cased; words all in capitals stay (acronyms).
std::string ToTitleCase(std::string_view text);

}  // namespace Default
