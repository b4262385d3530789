#pragma once
#include <cstddef>
#include <string_view>

// Text helpers every layer may use.
namespace Engine::Strings {

// Characters (code points) of a UTF-8 text, not bytes: "Юя" is 2. Each byte that does not continue a
// sequence counts once, so a broken sequence counts as many characters as it has lead bytes.
std::size_t Utf8Length(std::string_view text);

}  // namespace Engine::Strings
