/*
 * Converts floating-point numbers to and from text, giving the shortest digits that read back as
 * the same value. Where the standard library has these forms, the FloatToChars and FloatFromChars
 * overloads simply forward to it; elsewhere they go to PortableChars, which builds on printf and
 * strtod. Writing finds the shortest scientific text first and then rearranges its digits into
 * fixed notation when that is asked for or no longer. Reading finds the end of the number by hand
 * and leaves the conversion to strtod or strtof.
 */
#include "engine/core/FloatChars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// libstdc++ and libc++ 14+ announce the floating-point forms with this macro.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define CARTS_STD_FLOAT_CHARS 1
#else
#define CARTS_STD_FLOAT_CHARS 0
#endif

namespace Engine {
namespace PortableChars {
namespace {

// A float is read back with strtof, since its test is coarser than that for a double and allows
// fewer digits.
bool RoundTrips(const char* text, double v, bool isFloat) {
    if (isFloat) return std::strtof(text, nullptr) == static_cast<float>(v);
    return std::strtod(text, nullptr) == v;
}

// Moves the last digit of "d.ddde±x" one step up or down, carrying; false when it cannot.
bool StepLastDigit(std::string& sci, int step) {
    // Works on the bare digits with the point removed. Stepping "9.99e+02" up turns 999 into 000
    // with a carry left over, which becomes 100 with exponent 3, so the result is "1.00e+03".
    std::size_t e = sci.find('e');
    std::string mant = sci.substr(0, e);
    int exponent = std::atoi(sci.c_str() + e + 1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0) {
        int d = digits[static_cast<std::size_t>(i)] - '0' + step;
        if (d >= 0 && d <= 9) {
            digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + d);
            break;
        }
        // The digit wraps, and the loop carries or borrows into the one to its left.
        digits[static_cast<std::size_t>(i)] = step > 0 ? '0' : '9';
        --i;
    }
    if (i < 0) {
        if (step < 0) return false;
        digits.insert(digits.begin(), '1');
        // Drops the last digit so the count of significant digits stays the same after the carry.
        digits.pop_back();
        ++exponent;
    }
    // Stepping "1.00e+00" down gives 099, which has lost its leading digit and is no longer valid
    // scientific form, so it is refused.
    if (digits[0] == '0') return false;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c%s%se%c%02d", digits[0], digits.size() > 1 ? "." : "",
                  digits.c_str() + 1, exponent < 0 ? '-' : '+', std::abs(exponent));
    sci = buf;
    return true;
}

// The fewest significant digits that read back as v (v > 0, finite), as "d.ddde±xx"; of two candidates of
// that length the one nearer to v, which printf's rounding gives except beside a power of two.
std::string ShortestScientific(double v, bool isFloat) {
    // 9 significant digits are enough to identify any float and 17 any double, so the search can
    // stop there.
    const int most = isFloat ? 9 : 17;
    char buf[64];
    // The text has precision + 1 significant digits. For the double 1234.5 the tries from "1e+03"
    // to four digits fail, and precision 4 gives "1.2345e+03".
    for (int precision = 0; precision < most; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, v);
        if (RoundTrips(buf, v, isFloat)) return buf;
        for (int step : {-1, 1}) {
            std::string other = buf;
            if (StepLastDigit(other, step) && RoundTrips(other.c_str(), v, isFloat)) return other;
        }
    }
    std::snprintf(buf, sizeof buf, "%.*e", most - 1, v);
    return buf;
}

// Copies the text without a terminating zero. If it does not fit, nothing is written and the
// result points to last, as std::to_chars reports it.
std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, double v, bool isFloat, std::chars_format format) {
    // Taken from the sign bit and not from a comparison, so negative zero is written as "-0".
    std::string sign = std::signbit(v) ? "-" : "";
    if (std::isnan(v)) return Put(first, last, sign + "nan");
    if (std::isinf(v)) return Put(first, last, sign + "inf");
    double a = std::fabs(v);
    if (a == 0) {
        return Put(first, last, sign + (format == std::chars_format::scientific ? "0e+00" : "0"));
    }
    std::string sci = ShortestScientific(a, isFloat);
    if (format == std::chars_format::scientific) return Put(first, last, sign + sci);

    std::size_t ePos = sci.find('e');
    int exponent = std::atoi(sci.c_str() + ePos + 1);
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.') digits += sci[i];
    const int n = static_cast<int>(digits.size());
    std::string fixed;
    // The exponent reaches the last digit or beyond, so there is no fractional part. The largest
    // double has 309 digits, which fits the buffer.
    if (exponent >= n - 1) {
        // A whole number: its exact digits, as the standard libraries print them.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", a);
        fixed = buf;
    } else if (exponent >= 0) {
        // The point goes after exponent + 1 digits: digits 12345 with exponent 3 become "1234.5".
        fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        // Zeros fill the gap after the point: digit 5 with exponent -2 gets one zero and becomes
        // "0.05".
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    // With no named format the shorter text wins and a tie goes to fixed: 10000 stays "10000"
    // against "1e+04", while 100000 becomes "1e+05".
    if (format == std::chars_format::fixed || fixed.size() <= sci.size()) return Put(first, last, sign + fixed);
    return Put(first, last, sign + sci);
}

// On success the returned pointer is just past the number. With no number it is first, and v is
// untouched. A leading '+' or space is not skipped and so counts as no number.
std::from_chars_result FromChars(const char* first, const char* last, double& v, bool isFloat) {
    const char* p = first;
    bool negative = p < last && *p == '-';
    if (negative) ++p;
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    auto startsWith = [&](const char* at, const char* word) {
        std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(last - at) < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (lower(at[i]) != word[i]) return false;
        return true;
    };
    if (startsWith(p, "inf")) {
        // The longer word is tried first; "infinit" matches only its first three letters.
        const char* end = startsWith(p, "infinity") ? p + 8 : p + 3;
        v = negative ? -HUGE_VAL : HUGE_VAL;
        return {end, std::errc()};
    }
    if (startsWith(p, "nan")) {
        const char* end = p + 3;
        // A bracketed suffix of letters, digits and underscores belongs to the number only if it
        // is closed; otherwise the end stays right after "nan".
        if (end < last && *end == '(') {
            const char* q = end + 1;
            while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q < last && *q == ')') end = q + 1;
        }
        v = negative ? -std::nan("") : std::nan("");
        return {end, std::errc()};
    }
    const char* q = p;
    int mantissaDigits = 0;
    while (q < last && *q >= '0' && *q <= '9') ++q, ++mantissaDigits;
    if (q < last && *q == '.') {
        ++q;
        while (q < last && *q >= '0' && *q <= '9') ++q, ++mantissaDigits;
    }
    // At least one digit is needed on either side of the point, so "5." and ".5" are read but "."
    // is not.
    if (mantissaDigits == 0) return {first, std::errc::invalid_argument};
    if (q < last && (*q == 'e' || *q == 'E')) {
        const char* r = q + 1;
        if (r < last && (*r == '+' || *r == '-')) ++r;
        const char* digitsStart = r;
        while (r < last && *r >= '0' && *r <= '9') ++r;
        if (r > digitsStart) q = r;  // a bare 'e' is not part of the number
    }
    // strtod needs a terminated string, which the input range need not be. The copy also limits it
    // to the scanned characters: "0x10" is read as 0, ending at the 'x'.
    std::string text(first, q);
    errno = 0;
    // A float is parsed directly by strtof, because going through double would round twice and
    // could land on a neighbour.
    double value = isFloat ? static_cast<double>(std::strtof(text.c_str(), nullptr)) : std::strtod(text.c_str(), nullptr);
    // ERANGE may also be set for a subnormal result; such a value is nonzero and finite and is
    // kept.
    if (errno == ERANGE) {
        // Too large, or so small it rounds to zero: the value is left as it was.
        if (std::isinf(value) || value == 0) return {q, std::errc::result_out_of_range};
    }
    v = value;
    return {q, std::errc()};
}

}  // namespace PortableChars

#if CARTS_STD_FLOAT_CHARS
std::to_chars_result FloatToChars(char* first, char* last, float v) { return std::to_chars(first, last, v); }
std::to_chars_result FloatToChars(char* first, char* last, double v) { return std::to_chars(first, last, v); }
std::to_chars_result FloatToChars(char* first, char* last, float v, std::chars_format format) {
    return std::to_chars(first, last, v, format);
}
std::to_chars_result FloatToChars(char* first, char* last, double v, std::chars_format format) {
    return std::to_chars(first, last, v, format);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& v) {
    return std::from_chars(first, last, v);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& v) {
    return std::from_chars(first, last, v);
}
#else
namespace {
// A value that equals neither fixed nor scientific, which makes ToChars choose the shorter text.
std::chars_format Plain() { return std::chars_format{}; }
}  // namespace

std::to_chars_result FloatToChars(char* first, char* last, float v) {
    return PortableChars::ToChars(first, last, v, true, Plain());
}
std::to_chars_result FloatToChars(char* first, char* last, double v) {
    return PortableChars::ToChars(first, last, v, false, Plain());
}
std::to_chars_result FloatToChars(char* first, char* last, float v, std::chars_format format) {
    return PortableChars::ToChars(first, last, v, true, format);
}
std::to_chars_result FloatToChars(char* first, char* last, double v, std::chars_format format) {
    return PortableChars::ToChars(first, last, v, false, format);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& v) {
    double d = v;
    auto r = PortableChars::FromChars(first, last, d, true);
    // Copied back only on success, so a failed read leaves the caller's float alone.
    if (r.ec == std::errc()) v = static_cast<float>(d);
    return r;
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& v) {
    return PortableChars::FromChars(first, last, v, false);
}
#endif

}  // namespace Engine
