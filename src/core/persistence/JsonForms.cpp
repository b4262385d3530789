/*
 * Converts the profile's moments, durations and numbers to and from text, and reads optional JSON
 * members. Date-times are split into whole seconds and a tick fraction, with FloorDiv keeping the
 * fraction from turning negative, and pass through a pair of day-count functions that are inverses
 * of each other. The parsers check fixed positions with Digits and report malformed text as
 * nullopt instead of throwing. The zone offset is asked from the platform for the moment at hand,
 * so results depend on the device's time zone.
 */
#include "core/persistence/JsonForms.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/persistence/Clock.h"
#include "engine/core/FloatChars.h"

namespace Data {

DateTime DateTime::Now() {
    // The game's clock, as every stored moment: the service's correction and a fixed-step run's time apply.
    return FromUnixSeconds(Clock::SyncedTime());
}

// A double near 1.7e9 has steps of about 2.4e-7 s, some two ticks, so the last digit of a moment
// made here is not exact.
DateTime DateTime::FromUnixSeconds(double seconds) {
    return DateTime{static_cast<std::int64_t>(std::llround(seconds * 1e7))};
}

namespace JsonForms {
namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;

// Rounds toward minus infinity where / rounds toward zero. One second before 1970, FloorDiv(-1,
// 86400) is -1, which leaves 86399 as the second of the day instead of -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the shifted year, so month lengths follow one formula.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days, and 719468 is the day number of 1970-01-01. For that
    // date y is 1969, era 4, doy 306 and doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
// Undoes DaysFromCivil with the same shifted year: day 0 gives yoe 369, doy 306 and mp 10, which
// becomes month 1 of 1970 once the last line moves January and February back.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

// Seconds east of UTC in force at that moment, so summer time is included; 0 when the platform
// cannot convert the time.
long LocalOffsetSeconds(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    return tm.tm_gmtoff;
}

bool Digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Zero padding keeps the place value: 500 ticks become ".0000500", trimmed to ".00005". The zero
// case must leave first, since trimming would strip the digits down to the bare point.
std::string Fraction(std::int64_t ticks) {
    if (ticks == 0) return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(ticks));
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    return s;
}

}  // namespace

std::string FormatDateTime(DateTime t) {
    std::int64_t secs = FloorDiv(t.Ticks, kTicksPerSecond);
    std::int64_t frac = t.Ticks - secs * kTicksPerSecond;
    long offset = LocalOffsetSeconds(secs);
    std::int64_t local = secs + offset;
    std::int64_t days = FloorDiv(local, 86400);
    std::int64_t sod = local - days * 86400;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    long off = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                  static_cast<long long>(sod / 3600), static_cast<long long>(sod / 60 % 60),
                  static_cast<long long>(sod % 60));
    char zone[32];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', off / 3600, off / 60 % 60);
    return std::string(buf) + Fraction(frac) + zone;
}

std::optional<DateTime> ParseDateTime(std::string_view s) {
    int y, mo, d, h, mi, se;
    if (!Digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
        !Digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != ' ') || !Digits(s, 11, 2, h) || s[13] != ':' ||
        !Digits(s, 14, 2, mi) || s[16] != ':' || !Digits(s, 17, 2, se))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59) return std::nullopt;
    std::size_t i = 19;
    std::int64_t frac = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        int n = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            if (n < 7) frac = frac * 10 + (s[i] - '0');
            ++n;
            ++i;
        }
        if (n == 0) return std::nullopt;
        // A short fraction is scaled to ticks: ".5" reads as 5 and becomes 5000000. Digits past
        // the seventh are dropped, not rounded.
        for (; n < 7; ++n) frac *= 10;
    }
    std::int64_t local = (DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400) +
                         h * 3600 + mi * 60 + se;
    std::int64_t utc;
    if (i == s.size()) {
        // No zone: the device's local time.
        utc = local - LocalOffsetSeconds(local);
        // The first offset was looked up as if local time were UTC, which can be wrong near a
        // clock change; the second lookup uses the corrected moment.
        utc = local - LocalOffsetSeconds(utc);
    } else if (s[i] == 'Z' && i + 1 == s.size()) {
        utc = local;
    } else if ((s[i] == '+' || s[i] == '-') && i + 6 == s.size() && s[i + 3] == ':') {
        int oh, om;
        if (!Digits(s, i + 1, 2, oh) || !Digits(s, i + 4, 2, om) || oh > 14 || om > 59) return std::nullopt;
        int off = (oh * 3600 + om * 60) * (s[i] == '-' ? -1 : 1);
        utc = local - off;
    } else {
        return std::nullopt;
    }
    return DateTime{utc * kTicksPerSecond + frac};
}

std::string FormatTimeSpan(TimeSpan t) {
    // Adding 1 before negating avoids overflow for the smallest 64-bit value, whose magnitude does
    // not fit a signed integer.
    std::uint64_t ticks =
        t.Ticks < 0 ? static_cast<std::uint64_t>(-(t.Ticks + 1)) + 1 : static_cast<std::uint64_t>(t.Ticks);
    std::uint64_t secs = ticks / kTicksPerSecond;
    std::uint64_t frac = ticks % kTicksPerSecond;
    std::uint64_t days = secs / 86400;
    char buf[64];
    int n = 0;
    if (t.Ticks < 0) buf[n++] = '-';
    if (days)
        n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "%llu.",
                           static_cast<unsigned long long>(days));
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "%02llu:%02llu:%02llu",
                       static_cast<unsigned long long>(secs / 3600 % 24),
                       static_cast<unsigned long long>(secs / 60 % 60),
                       static_cast<unsigned long long>(secs % 60));
    if (frac)
        std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ".%07llu",
                      static_cast<unsigned long long>(frac));
    return buf;
}

// For "1.02:03:04.5" the dot before the first colon sets days to 1, the rest gives 7384 s and the
// padded fraction 5000000, so 937845000000 ticks. Seconds may be left out: "02:03" is valid.
std::optional<TimeSpan> ParseTimeSpan(std::string_view s) {
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    std::int64_t days = 0;
    auto colon = s.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto dot = s.find('.');
    if (dot != std::string_view::npos && dot < colon) {
        auto r = std::from_chars(s.data(), s.data() + dot, days);
        if (r.ptr != s.data() + dot || days < 0 || days > 10675199) return std::nullopt;
        s.remove_prefix(dot + 1);
    }
    int h, m, sec = 0;
    std::size_t i;
    if (!Digits(s, 0, 2, h) || s.size() < 5 || s[2] != ':' || !Digits(s, 3, 2, m)) return std::nullopt;
    i = 5;
    if (i < s.size() && s[i] == ':') {
        if (!Digits(s, 6, 2, sec)) return std::nullopt;
        i = 8;
    }
    if (h > 23 || m > 59 || sec > 59) return std::nullopt;
    std::int64_t frac = 0;
    if (i < s.size()) {
        if (s[i] != '.') return std::nullopt;
        ++i;
        int n = 0;
        for (; i < s.size(); ++i, ++n) {
            if (s[i] < '0' || s[i] > '9' || n >= 7) return std::nullopt;
            frac = frac * 10 + (s[i] - '0');
        }
        if (n == 0) return std::nullopt;
        for (; n < 7; ++n) frac *= 10;
    }
    std::int64_t ticks = ((days * 86400 + h * 3600 + m * 60 + sec) * kTicksPerSecond) + frac;
    return TimeSpan{negative ? -ticks : ticks};
}

std::string FormatG15(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    // The general format writes at least two exponent digits, as here.
    return s == "-0" ? "-0" : s;
}

std::optional<double> ParseDouble(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    double v{};
    auto r = Engine::FloatFromChars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> ParseInt(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The empty test comes after the sign is removed, so a lone "+" fails too; so does a number
    // outside the range of int.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// The pointer leads into j and is valid as long as j is neither changed nor destroyed. The
// member's kind is not checked.
const nlohmann::json* Member(const nlohmann::json& j, const char* name) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

// A member that is present but is no text makes get throw nlohmann's type_error.
std::optional<std::string> Text(const nlohmann::json& j, const char* name) {
    const nlohmann::json* m = Member(j, name);
    if (!m) return std::nullopt;
    return m->get<std::string>();
}

}  // namespace JsonForms
}  // namespace Data
