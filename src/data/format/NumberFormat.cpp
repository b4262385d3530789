/*
 * Writes numbers as text in the manner of .NET format strings, with separators and symbols taken
 * from a NumberCulture. A number is first split into decimal digits and a power of ten;
 * FormatDecimal then parses the specifier and picks a layout, which rounds those digits and writes
 * them out. FormatComposite fills "{0}" placeholders through the same ToString overloads. The
 * current culture is shared state: read from the settings on first use and kept until it is set or
 * reset.
 */
#include "data/format/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "engine/core/FloatChars.h"
#include "engine/core/Settings.h"
#include "engine/core/Strings.h"

namespace Default {

namespace {

// value = 0.d1d2d3... × 10^scale; no trailing zeros; zero has no digits.
struct Decimal {
    bool negative = false;
    // 1230 is held as "123" with scale 4, and 0.05 as "5" with scale -1.
    std::string digits;
    int scale = 0;
    // Permits the D format and keeps General from using an exponent when no precision is given.
    bool integer = false;  // came from an integer type

    bool IsZero() const { return digits.empty(); }
};

// The characters hold no sign, so it is passed separately. "1.25e+02" gives digits "125" and scale
// 3, that is 0.125 × 10^3.
Decimal FromScientific(const char* begin, const char* end, bool negative) {
    // "d.ddde±x" as to_chars writes it.
    Decimal d;
    d.negative = negative;
    const char* e = begin;
    while (e < end && *e != 'e') ++e;
    for (const char* p = begin; p < e; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
    if (e < end) std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    // The text has one digit before its point and Decimal has none, hence the extra one.
    d.scale = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    // Zero has lost its digits to the trimming above; a fresh Decimal also clears the sign and the
    // scale.
    if (lead == d.digits.size()) return Decimal{};
    return d;
}

Decimal FromDouble(double v) {
    char buf[64];
    auto r = Engine::FloatToChars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    // signbit is also true for -0.0, so the second test keeps zero unsigned.
    return FromScientific(buf, r.ptr, std::signbit(v) && v != 0);
}

// Kept apart from the double path so that the digits are the shortest for single precision:
// widened to double, 0.1f would read as 0.10000000149011612.
Decimal FromFloat(float v) {
    char buf[64];
    auto r = Engine::FloatToChars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    return FromScientific(buf, r.ptr, std::signbit(v) && v != 0);
}

Decimal FromUnsigned(std::uint64_t v, bool negative) {
    Decimal d;
    d.integer = true;
    if (v == 0) return d;
    d.negative = negative;
    d.digits = std::to_string(v);
    // Taken before the zeros are trimmed, because it must count them: 1200 becomes "12" with scale
    // 4.
    d.scale = static_cast<int>(d.digits.size());
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Keeps `pos` leading digits, rounding half away from zero.
void RoundTo(Decimal& d, int pos) {
    // The cut lies at least one whole place above the first digit, so the value is under a tenth
    // of the last kept unit and rounds to zero: 0.0004 to two decimals has scale -3 and pos -1.
    if (pos < 0) {
        d.digits.clear();
    } else if (d.digits.size() > static_cast<std::size_t>(pos)) {
        const bool up = d.digits[static_cast<std::size_t>(pos)] >= '5';
        d.digits.resize(static_cast<std::size_t>(pos));
        if (up) {
            int i = pos - 1;
            while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') --i;
            // All kept digits were nines, or none were kept: 9.99 to one decimal becomes "1" with
            // scale 2, which is 10, and 0.006 to two decimals becomes 0.01.
            if (i < 0) {
                d.digits.assign(1, '1');
                d.scale += 1;
            } else {
                d.digits[static_cast<std::size_t>(i)] += 1;
                // The nines behind the raised digit turn into zeros, which Decimal does not store:
                // "12996" cut to four digits ends as "13".
                d.digits.resize(static_cast<std::size_t>(i) + 1);
            }
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) {
        d.scale = 0;
        d.negative = false;  // nothing reads as "-0"
    }
}

// Any index outside the digits reads as zero. This gives back trimmed zeros and fills the places
// after the point: 0.05 with two decimals reads index -1 as '0', then index 0 as '5'.
char DigitAt(const Decimal& d, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < d.digits.size()
               ? d.digits[static_cast<std::size_t>(index)]
               : '0';
}

std::string IntegerPart(const Decimal& d, const std::string* groupSeparator) {
    std::string out;
    if (d.scale <= 0) return "0";
    for (int i = 0; i < d.scale; ++i) {
        // A separator goes where the digits left, this one included, are a multiple of three:
        // 12345 gets it before the 3. Testing i > 0 keeps it off the front of 123456.
        if (groupSeparator && i > 0 && (d.scale - i) % 3 == 0) out += *groupSeparator;
        out += DigitAt(d, i);
    }
    return out;
}

std::string Fixed(Decimal d, int precision, const NumberCulture& c, bool groups) {
    // The position counts from the first digit, so the digits before the point are added: 12.345
    // with two decimals keeps 2 + 2 digits and becomes 12.35.
    RoundTo(d, d.scale + precision);
    // Read after rounding, which clears the sign of a value that became zero: -0.001 gives "0.00".
    std::string out = d.negative ? c.negativeSign : "";
    out += IntegerPart(d, groups ? &c.groupSeparator : nullptr);
    if (precision > 0) {
        out += c.decimalSeparator;
        for (int k = 0; k < precision; ++k) out += DigitAt(d, d.scale + k);
    }
    return out;
}

std::string Exponent(int exponent, char letter, int minDigits, bool plusSign, const NumberCulture& c) {
    std::string out(1, letter);
    if (exponent < 0)
        out += c.negativeSign;
    else if (plusSign)
        out += '+';
    // The sign is already written, so only the magnitude is padded: -5 with two digits becomes
    // "-05".
    std::string digits = std::to_string(std::abs(exponent));
    while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
    return out + digits;
}

std::string General(Decimal d, int precision, bool isFloat, bool upper, const NumberCulture& c) {
    int maxDigits;
    if (precision > 0) {
        // The precision both rounds and limits plain notation: 1234 with three digits has scale 4,
        // above 3, and gives "1.23E+03".
        RoundTo(d, precision);
        maxDigits = precision;
    } else if (d.integer) {
        // The limit is never below the scale, so an integer without a precision is always written
        // in full.
        maxDigits = std::max<int>(static_cast<int>(d.digits.size()), d.scale);
    } else {
        // Shortest round-trip digits; plain notation up to 15 (7 for single precision) integer digits.
        maxDigits = std::max<int>(static_cast<int>(d.digits.size()), isFloat ? 7 : 15);
    }
    std::string out = d.negative ? c.negativeSign : "";
    if (d.IsZero()) return "0";
    // The lower bound keeps 0.0001 (scale -3) plain, while 0.00001 (scale -4) becomes "1E-05".
    if (d.scale > maxDigits || d.scale < -3) {
        out += d.digits[0];
        if (d.digits.size() > 1) out += c.decimalSeparator + d.digits.substr(1);
        return out + Exponent(d.scale - 1, upper ? 'E' : 'e', 2, true, c);
    }
    out += IntegerPart(d, nullptr);
    // Digits beyond the scale form the fraction; when there are none, the point is left out too.
    if (static_cast<int>(d.digits.size()) > d.scale) {
        out += c.decimalSeparator;
        // Writes the zeros between the point and the first digit: one for 0.05, whose scale is -1.
        for (int i = std::min(d.scale, 0); i < 0; ++i) out += '0';
        out += d.digits.substr(static_cast<std::size_t>(std::max(d.scale, 0)));
    }
    return out;
}

std::string Scientific(Decimal d, int precision, bool upper, const NumberCulture& c) {
    // One digit stands before the point, so one more than the precision is kept.
    RoundTo(d, precision + 1);
    // Zero has scale 0, which would otherwise give an exponent of -1.
    int exponent = d.IsZero() ? 0 : d.scale - 1;
    std::string out = d.negative ? c.negativeSign : "";
    out += DigitAt(d, 0);
    if (precision > 0) {
        out += c.decimalSeparator;
        for (int k = 1; k <= precision; ++k) out += DigitAt(d, k);
    }
    return out + Exponent(exponent, upper ? 'E' : 'e', 3, true, c);
}

struct FormatSpecifier {
    // These defaults are what an empty format string means: general notation with no precision.
    char kind = 'G';
    bool upper = true;
    int precision = -1;  // none given
};

FormatSpecifier ParseFormatSpecifier(std::string_view format) {
    FormatSpecifier s;
    if (format.empty()) return s;
    char k = format[0];
    // A specifier is one letter and at most two digits, so the precision stays within 0 to 99.
    if (!((k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z')) || format.size() > 3)
        throw FormatError("Format specifier was invalid: \"" + std::string(format) + "\"");
    s.upper = k >= 'A' && k <= 'Z';
    // Folded to upper case so the switch needs one case per kind; upper remembers the letter case
    // for the exponent sign E or e.
    s.kind = static_cast<char>(s.upper ? k : k - 'a' + 'A');
    if (format.size() > 1) {
        int p = 0;
        for (char ch : format.substr(1)) {
            if (ch < '0' || ch > '9')
                throw FormatError("Format specifier was invalid: \"" + std::string(format) + "\"");
            p = p * 10 + (ch - '0');
        }
        s.precision = p;
    }
    if (s.kind != 'G' && s.kind != 'F' && s.kind != 'N' && s.kind != 'P' && s.kind != 'E' && s.kind != 'D')
        throw FormatError("Format specifier was invalid: \"" + std::string(format) + "\"");
    return s;
}

std::string FormatDecimal(Decimal d, std::string_view format, bool isFloat, const NumberCulture& c) {
    const FormatSpecifier s = ParseFormatSpecifier(format);
    switch (s.kind) {
        case 'G':
            // No precision and precision 0 mean the same here: General then uses all the digits it
            // has.
            return General(std::move(d), s.precision < 0 ? 0 : s.precision, isFloat, s.upper, c);
        case 'F':
            return Fixed(std::move(d), s.precision < 0 ? 2 : s.precision, c, false);
        case 'N':
            return Fixed(std::move(d), s.precision < 0 ? 2 : s.precision, c, true);
        case 'P': {
            // Moving the point two places multiplies by 100 without binary rounding: 0.125 gives
            // "12.50 %".
            if (!d.IsZero()) d.scale += 2;
            std::string n = Fixed(std::move(d), s.precision < 0 ? 2 : s.precision, c, true);
            return n + " " + c.percentSymbol;
        }
        case 'E':
            return Scientific(std::move(d), s.precision < 0 ? 6 : s.precision, s.upper, c);
        case 'D': {
            // Rejects float and double arguments even when their value is whole.
            if (!d.integer)
                throw FormatError("Format specifier was invalid: \"" + std::string(format) + "\"");
            // Zeros are added before the sign is put in front, so -42 with "D5" gives "-00042".
            std::string digits = IntegerPart(d, nullptr);
            while (static_cast<int>(digits.size()) < s.precision) digits.insert(digits.begin(), '0');
            return (d.negative ? c.negativeSign : "") + digits;
        }
    }
    return {};
}

template <class T>
std::optional<std::string> NonFinite(T value, const NumberCulture& c) {
    if (std::isnan(value)) return c.nanSymbol;
    if (std::isinf(value)) return value > 0 ? c.positiveInfinitySymbol : c.negativeInfinitySymbol;
    return std::nullopt;
}

NumberCulture FromSettings() {
    NumberCulture c = NumberCulture::Invariant();
    // An empty decimal separator is ignored, as it would run the fraction into the integer part.
    // An empty group separator is accepted and means no grouping.
    if (auto s = Engine::Settings::Get("format.decimalSeparator"); s && !s->empty()) c.decimalSeparator = *s;
    if (auto s = Engine::Settings::Get("format.groupSeparator")) c.groupSeparator = *s;
    return c;
}

std::unique_ptr<NumberCulture>& CurrentSlot() {
    // Null means the settings have not been read since the start or the last reset.
    static std::unique_ptr<NumberCulture> current;
    return current;
}

}  // namespace

const NumberCulture& NumberCulture::Invariant() {
    static const NumberCulture invariant;
    return invariant;
}

// A change to the settings shows only after ResetCurrent. The reference returned is valid until
// SetCurrent or ResetCurrent replaces the object, so it should not be stored.
const NumberCulture& NumberCulture::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_unique<NumberCulture>(FromSettings());
    return *slot;
}

void NumberCulture::SetCurrent(const NumberCulture& culture) {
    CurrentSlot() = std::make_unique<NumberCulture>(culture);
}

void NumberCulture::ResetCurrent() {
    CurrentSlot().reset();
}

std::string ToString(double value, std::string_view format, const NumberCulture& culture) {
    if (auto s = NonFinite(value, culture)) {
        // Called only for its exception: a bad specifier fails for NaN and infinities just as it
        // does for ordinary numbers.
        ParseFormatSpecifier(format);
        return *s;
    }
    return FormatDecimal(FromDouble(value), format, false, culture);
}

std::string ToString(float value, std::string_view format, const NumberCulture& culture) {
    if (auto s = NonFinite(value, culture)) {
        ParseFormatSpecifier(format);
        return *s;
    }
    return FormatDecimal(FromFloat(value), format, true, culture);
}

std::string ToString(std::int64_t value, std::string_view format, const NumberCulture& culture) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return FormatDecimal(FromUnsigned(magnitude, negative), format, false, culture);
}

std::string ToString(std::uint64_t value, std::string_view format, const NumberCulture& culture) {
    return FormatDecimal(FromUnsigned(value, false), format, false, culture);
}

// Strings and booleans ignore the specifier, even an invalid one; numbers go on to the overload
// for their type.
std::string ToString(const FormatArg& arg, std::string_view format, const NumberCulture& culture) {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "True" : "False";
            else
                return ToString(v, format, culture);
        },
        arg.value);
}

std::string FormatComposite(std::string_view format, std::span<const FormatArg> args,
                            const NumberCulture& culture) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t i = 0;
    const std::size_t n = format.size();
    // Always throws, so the code after a call to it can rely on the tested condition.
    auto fail = [&](const char* why) {
        throw FormatError(std::string(why) + " in \"" + std::string(format) + "\"");
    };
    while (i < n) {
        char ch = format[i];
        if (ch == '}') {
            // A doubled brace stands for one literal brace; a single closing brace outside a
            // placeholder is an error.
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            fail("Unexpected '}'");
        }
        if (ch != '{') {
            out += ch;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        // {index[,alignment][:format]}
        std::size_t index = 0;
        bool anyDigit = false;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            index = index * 10 + static_cast<std::size_t>(format[i] - '0');
            // Tested after each digit, so a long run of digits is refused before the index can
            // overflow.
            if (index > 1000000) fail("Index too large");
            anyDigit = true;
            ++i;
        }
        if (!anyDigit) fail("Missing index");
        while (i < n && format[i] == ' ') ++i;
        long alignment = 0;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') ++i;
            bool left = false;
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            bool alignDigit = false;
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                alignment = alignment * 10 + (format[i] - '0');
                // Keeps the number from overflowing and also bounds the padding one placeholder
                // can ask for.
                if (alignment > 100000) fail("Alignment too large");
                alignDigit = true;
                ++i;
            }
            if (!alignDigit) fail("Missing alignment");
            if (left) alignment = -alignment;
            while (i < n && format[i] == ' ') ++i;
        }
        std::string_view specifier;
        if (i < n && format[i] == ':') {
            // Stops at either brace, so an opening brace inside a specifier ends up as an unclosed
            // placeholder below. "{0:}" gives an empty specifier, the same as "{0}".
            std::size_t start = ++i;
            while (i < n && format[i] != '}' && format[i] != '{') ++i;
            specifier = format.substr(start, i - start);
        }
        if (i >= n || format[i] != '}') fail("Unclosed placeholder");
        ++i;
        // Only indices that are used get checked; surplus arguments are ignored.
        if (index >= args.size()) fail("Index out of range of the arguments");
        std::string text = ToString(args[index], specifier, culture);
        const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        // Width is compared with the UTF-8 length and not the byte count, so accented or non-Latin
        // text lines up.
        const std::size_t length = Engine::Strings::Utf8Length(text);
        if (length < width) {
            // A positive alignment pads in front and a negative one behind: 42 gets three spaces
            // before it with "{0,5}" and three after it with "{0,-5}". Longer text is never cut.
            if (alignment > 0) out.append(width - length, ' ');
            out += text;
            if (alignment < 0) out.append(width - length, ' ');
        } else {
            out += text;
        }
    }
    return out;
}

std::optional<std::string> TryFormat(std::string_view format, std::span<const FormatArg> args,
                                     const NumberCulture& culture) {
    // Turns a format error into an empty result and drops the partial output; other exceptions,
    // such as a failed allocation, still pass through.
    try {
        return FormatComposite(format, args, culture);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

}  // namespace Default
