#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text helpers every layer may use.
namespace Engine::Strings {

// Characters (code points) of a UTF-8 text, not bytes: "Юя" is 2. Each byte that does not continue a
// sequence counts once, so a broken sequence counts as many characters as it has lead bytes.
std::size_t Utf8Length(std::string_view text);

// Invariant case mapping of UTF-8 text for the scripts the game ships (Latin, Latin-1, Latin Extended-A,
// Greek, Cyrillic); other characters are kept as they are, broken sequences too. The one case helper of
// the game: table keys, names and screen texts alike.
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
// The first character upper-cased, the rest unchanged.
std::string Capitalize(std::string_view text);
// Each word's first letter upper-cased and the rest lower-cased; words all in capitals stay (acronyms).
std::string ToTitleCase(std::string_view text);
// Equal once both are lower-cased.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Empty or only white space (space, tab, line breaks, vertical tab, form feed).
bool IsBlank(std::string_view text);

}  // namespace Engine::Strings
