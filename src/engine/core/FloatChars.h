#pragma once
#include <charconv>

namespace Engine {

// Floating-point to_chars/from_chars for every standard library the game builds with: libc++ before 14
// has only the integer forms, so there the portable versions below stand in (same texts, same results).
// Shortest round-trip text, plain (fixed or scientific, whichever is shorter) or fixed or scientific.
std::to_chars_result FloatToChars(char* first, char* last, float v);
std::to_chars_result FloatToChars(char* first, char* last, double v);
std::to_chars_result FloatToChars(char* first, char* last, float v, std::chars_format format);
std::to_chars_result FloatToChars(char* first, char* last, double v, std::chars_format format);
// The general format (no leading '+' or spaces, no hex), as std::from_chars reads it.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& v);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& v);

// The stand-ins, built everywhere so the native build can check them against its standard library.
namespace PortableChars {
std::to_chars_result ToChars(char* first, char* last, double v, bool isFloat, std::chars_format format);
std::from_chars_result FromChars(const char* first, const char* last, double& v, bool isFloat);
}  // namespace PortableChars

}  // namespace Engine
