#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Default {

// The parts of a number culture the game's formats use.
struct NumberCulture {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    std::string negativeSign = "-";
    std::string percentSymbol = "%";
    std::string nanSymbol = "NaN";
    std::string positiveInfinitySymbol = "Infinity";
    std::string negativeInfinitySymbol = "-Infinity";

    static const NumberCulture& Invariant();
    // The culture amounts are shown in: the invariant one, with the separators of the settings
    // "format.decimalSeparator" and "format.groupSeparator" when they are given.
    static const NumberCulture& Current();
    static void SetCurrent(const NumberCulture& culture);
    // Back to the settings (read again at the next Current()).
    static void ResetCurrent();
};

// A format string that cannot be applied (unknown specifier, bad placeholder, missing argument).
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One argument of a composite format.
class FormatArg {
public:
    using Value = std::variant<std::string, double, float, std::int64_t, std::uint64_t, bool>;
    FormatArg(const char* s) : value(std::string(s ? s : "")) {}
    FormatArg(std::string s) : value(std::move(s)) {}
    FormatArg(std::string_view s) : value(std::string(s)) {}
    FormatArg(double v) : value(v) {}
    FormatArg(float v) : value(v) {}
    FormatArg(bool v) : value(v) {}
    FormatArg(int v) : value(static_cast<std::int64_t>(v)) {}
    FormatArg(long v) : value(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v) : value(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v) : value(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned long v) : value(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned long long v) : value(static_cast<std::uint64_t>(v)) {}
    bool operator==(const FormatArg&) const = default;
    Value value;
};

// Standard numeric formats of .NET: G[n], F[n], N[n], P[n], E[n], D[n] (integers), upper or lower case;
// empty means G. Rounds half away from zero on the shortest decimal form of the value.
// Throws FormatError for anything else.
std::string ToString(double value, std::string_view format = {},
                     const NumberCulture& culture = NumberCulture::Current());
std::string ToString(float value, std::string_view format = {},
                     const NumberCulture& culture = NumberCulture::Current());
std::string ToString(std::int64_t value, std::string_view format = {},
                     const NumberCulture& culture = NumberCulture::Current());
std::string ToString(std::uint64_t value, std::string_view format = {},
                     const NumberCulture& culture = NumberCulture::Current());
inline std::string ToString(int value, std::string_view format = {},
                            const NumberCulture& culture = NumberCulture::Current()) {
    return ToString(static_cast<std::int64_t>(value), format, culture);
}
std::string ToString(const FormatArg& value, std::string_view format = {},
                     const NumberCulture& culture = NumberCulture::Current());

// Composite formats: "{0}", "{1:F0}", "{2,-6:N1}", "{{" and "}}" for braces. Throws FormatError.
std::string FormatComposite(std::string_view format, std::span<const FormatArg> args,
                            const NumberCulture& culture = NumberCulture::Current());

template <class... A>
std::string Format(std::string_view format, const A&... args) {
    const std::vector<FormatArg> list{FormatArg(args)...};
    return FormatComposite(format, list);
}

// Like FormatComposite, but none instead of an exception.
std::optional<std::string> TryFormat(std::string_view format, std::span<const FormatArg> args,
                                     const NumberCulture& culture = NumberCulture::Current());

}  // namespace Default
