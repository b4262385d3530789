#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The one checked reader of numbers that come from outside (stored profiles, caches, content): a value
// converts only when it is a number of the right kind that fits, so an outside 9e9 never reaches an int.
namespace Engine::Json {

// `j` as a T: integers must be whole and in T's range (a float like 5.0 counts as whole), floating
// types must be finite and in range. nullopt for anything else, other kinds included.
template <class T>
std::optional<T> ToNumber(const nlohmann::json& j) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_integral_v<T>) {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (std::in_range<T>(v)) return static_cast<T>(v);
            return std::nullopt;
        }
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (std::in_range<T>(v)) return static_cast<T>(v);
            return std::nullopt;
        }
        if (j.is_number_float()) {
            const double v = j.get<double>();
            // max + 1 as a double without rounding: (max / 2 + 1) * 2
            const double limit = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
            if (std::isfinite(v) && std::floor(v) == v && v >= static_cast<double>(std::numeric_limits<T>::min()) &&
                v < limit)
                return static_cast<T>(v);
        }
        return std::nullopt;
    } else {
        if (!j.is_number()) return std::nullopt;
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(v);
    }
}

// The same for readers whose errors are JSON errors: a value that does not convert throws
// nlohmann::json::type_error (another kind) or out_of_range (a number that does not fit), naming `what`.
template <class T>
T Number(const nlohmann::json& j, std::string_view what) {
    if (auto v = ToNumber<T>(j)) return *v;
    if (!j.is_number())
        throw nlohmann::json::type_error::create(
            302, std::string(what) + " is not a number but " + j.type_name(), nullptr);
    throw nlohmann::json::out_of_range::create(
        406, std::string(what) + ": " + j.dump() + " is not a " +
                 (std::is_integral_v<T> ? "whole number in range" : "number in range"),
        nullptr);
}

// An array of numbers, each read as above.
template <class T>
std::vector<T> Numbers(const nlohmann::json& j, std::string_view what) {
    if (!j.is_array())
        throw nlohmann::json::type_error::create(302, std::string(what) + " is not an array but " + j.type_name(),
                                                 nullptr);
    std::vector<T> out;
    out.reserve(j.size());
    for (const auto& item : j) out.push_back(Number<T>(item, what));
    return out;
}

}  // namespace Engine::Json
