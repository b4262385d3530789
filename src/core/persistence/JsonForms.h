#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// The stored text forms of the profile sections: date-times in the ISO 8601 round-trip form with the
// local offset, time spans as [-][d.]hh:mm:ss[.fffffff], and the number form "G15" of the bonus lists.
namespace Data {

using OrderedJson = nlohmann::ordered_json;

// A moment, in 100 ns ticks since 1970-01-01 UTC.
struct DateTime {
    std::int64_t Ticks = 0;
    static DateTime Now();
    static DateTime FromUnixSeconds(double seconds);
    double UnixSeconds() const { return static_cast<double>(Ticks) / 1e7; }
    bool operator==(const DateTime&) const = default;
};

// A duration in 100 ns ticks.
struct TimeSpan {
    std::int64_t Ticks = 0;
    static TimeSpan FromSeconds(double seconds) { return TimeSpan{static_cast<std::int64_t>(seconds * 1e7)}; }
    bool operator==(const TimeSpan&) const = default;
};

namespace JsonForms {

// "2026-12-23T10:14:43.1234567+03:00", in the device's time zone at that moment.
std::string FormatDateTime(DateTime t);
// Accepts the round-trip form with an offset, "Z", or none (local time). nullopt when malformed.
std::optional<DateTime> ParseDateTime(std::string_view text);

std::string FormatTimeSpan(TimeSpan t);
std::optional<TimeSpan> ParseTimeSpan(std::string_view text);

// Up to 15 significant digits, as the general number format writes them.
std::string FormatG15(double value);
// The whole text as a finite number; nullopt otherwise.
std::optional<double> ParseDouble(std::string_view text);
std::optional<int> ParseInt(std::string_view text);

// A member of a JSON object, when present and of the right kind (null counts as absent).
const nlohmann::json* Member(const nlohmann::json& j, const char* name);
// A text member; a JSON null gives an empty optional.
std::optional<std::string> Text(const nlohmann::json& j, const char* name);

}  // namespace JsonForms
}  // namespace Data
