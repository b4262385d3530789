/*
 * Changes and compares the case of UTF-8 text without using the locale. Decode turns bytes into
 * code points, Upper or Lower maps them one to one, and Encode writes them back; Map joins these
 * steps for the simple conversions. ToTitleCase decodes the whole text first, because it must see
 * a full word before changing it. The mappings cover parts of Latin, Greek and Cyrillic; other
 * characters and broken bytes pass through unchanged.
 */
#include "engine/core/Strings.h"

#include <cstdint>
#include <vector>

namespace Engine::Strings {

// Counts the bytes that do not have the continuation form 10xxxxxx, so the two bytes C3 A9 count
// as one character.
std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

namespace {

// Cannot clash with a decoded value, since four bytes carry at most 21 bits.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one code point at `i`; a broken sequence gives kInvalid and one byte.
char32_t Decode(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes the lead byte announces; -1 for a stray continuation byte
    // or for 0xF8 and above.
    const int extra = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
    // Keeps the loop below from reading past the end: a final 0xC3 announces one more byte that is
    // not there.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return extra == 0 ? b : kInvalid;
    }
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            // Skips just the lead byte, so the byte that broke the sequence is decoded on its own:
            // C3 41 gives kInvalid, then 'A'.
            ++i;
            return kInvalid;
        }
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// The inverse of Decode, so 0x178 becomes C5 B8. Callers must keep kInvalid away from it, as it
// would be written out as four meaningless bytes.
void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t Upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // 0xF7 is the division sign, which sits among the lower-case letters; Lower skips the
    // multiplication sign 0xD7 likewise.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c == 0xFF) return 0x178;
    // The points left out, such as the dotted and dotless i at 0x130 and 0x131, have no case
    // partner beside them.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs: even upper, odd lower, except the runs that start on odd points.
        const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x13A goes to 0x139 here, while outside these runs 0x101 goes to 0x100.
        if (oddRun) return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    // The final sigma shares its capital with 0x3C3; subtracting 32 would give 0x3A2, which is not
    // a letter.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c % 2 == 1) ? c - 1 : c;
    return c;
}

char32_t Lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Must come before the range below, which would pair 0x178 with 0x179.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddRun) return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c % 2 == 0) ? c + 1 : c;
    return c;
}

// A letter is whatever has a case partner in the mappings above, plus 0xDF, which has none there.
// Characters of scripts without case therefore do not count.
bool IsLetter(char32_t c) {
    return Upper(c) != c || Lower(c) != c || c == 0xDF;
}

// f sees valid code points only; a broken byte is copied as it is and does not reach f.
template <class F>
std::string Map(std::string_view text, F f) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        char32_t cp = Decode(text, i);
        if (cp == kInvalid)
            out.append(text.substr(start, i - start));
        else
            Encode(f(cp), out);
    }
    return out;
}

}  // namespace

std::string ToUpper(std::string_view text) {
    return Map(text, Upper);
}

std::string ToLower(std::string_view text) {
    return Map(text, Lower);
}

std::string Capitalize(std::string_view text) {
    bool first = true;
    return Map(text, [&](char32_t c) {
        if (!first) return c;
        // Used up by the first valid character even if it is no letter, so "1abc" stays as it is.
        first = false;
        return Upper(c);
    });
}

std::string ToTitleCase(std::string_view text) {
    std::vector<char32_t> cps;
    std::vector<std::string> raw;  // broken bytes kept as they are
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        char32_t cp = Decode(text, i);
        cps.push_back(cp);
        // Gets an entry for valid characters too, so one index serves both vectors.
        raw.emplace_back(cp == kInvalid ? std::string(text.substr(start, i - start)) : std::string());
    }
    std::string out;
    out.reserve(text.size());
    std::size_t k = 0;
    while (k < cps.size()) {
        if (cps[k] == kInvalid || !IsLetter(cps[k])) {
            if (cps[k] == kInvalid)
                out += raw[k];
            else
                Encode(cps[k], out);
            ++k;
            continue;
        }
        std::size_t end = k;
        bool allUpper = true;
        // The apostrophe belongs to the word, so "don't" becomes "Don't" and not "Don'T".
        while (end < cps.size() && cps[end] != kInvalid && (IsLetter(cps[end]) || cps[end] == '\'')) {
            if (Upper(cps[end]) != cps[end]) allUpper = false;
            ++end;
        }
        for (std::size_t j = k; j < end; ++j) {
            char32_t c = cps[j];
            // A word wholly in capitals is kept, so "NASA" stays while "hELLO" becomes "Hello".
            if (!allUpper) c = j == k ? Upper(c) : Lower(c);
            Encode(c, out);
        }
        // The word holds at least the letter at k, so the outer loop moves forward.
        k = end;
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The mapping is one to one, so 0xDF does not equal "ss".
    return ToLower(a) == ToLower(b);
}

// True for empty text. Only ASCII blanks count, so a no-break space makes the text not blank.
bool IsBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') return false;
    return true;
}

}  // namespace Engine::Strings
