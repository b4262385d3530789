#pragma once
#include <string>
#include <string_view>

namespace Engine {

namespace detail {
template <class T>
constexpr std::string_view RawTypeName() {
    // "... [with T = Game::UI::Hud; ...]" (gcc) or "... [T = Game::UI::Hud]" (clang)
    std::string_view s = __PRETTY_FUNCTION__;
    size_t start = s.find("T = ");
    if (start == std::string_view::npos) return {};
    start += 4;
    size_t end = s.find_first_of(";]", start);
    return s.substr(start, end - start);
}
template <class T>
concept HasFullName = requires {
    { T::FullName } -> std::convertible_to<const char*>;
};
template <class T>
concept HasAssetPathFn = requires {
    { T::AssetPath() } -> std::convertible_to<std::string>;
};
template <class T>
concept HasTypeName = requires {
    { T::StaticTypeName() } -> std::convertible_to<const char*>;
};
}  // namespace detail

// The qualified C++ name of T: T::FullName when it has one ("Game.UI.Hud" or "Game::UI::Hud"), else
// what the compiler calls it.
template <class T>
std::string TypeFullName() {
    if constexpr (detail::HasFullName<T>)
        return T::FullName;
    else
        return std::string(detail::RawTypeName<T>());
}

// The short name of T: its ENGINE_COMPONENT name, else the last part of its full name.
template <class T>
std::string TypeShortName() {
    if constexpr (detail::HasTypeName<T>) {
        return T::StaticTypeName();
    } else {
        std::string full = TypeFullName<T>();
        size_t cut = full.find_last_of(":.");
        return cut == std::string::npos ? full : full.substr(cut + 1);
    }
}

// Where a single-instance type's asset lives: T::AssetPath() when it has one, else its full name with
// every "::" or "." turned into "/" (Game::UI::Hud → "Game/UI/Hud").
template <class T>
std::string TypeAssetPath() {
    if constexpr (detail::HasAssetPathFn<T>) {
        return T::AssetPath();
    } else {
        std::string full = TypeFullName<T>();
        std::string out;
        out.reserve(full.size());
        for (size_t i = 0; i < full.size(); ++i) {
            if (full[i] == ':' && i + 1 < full.size() && full[i + 1] == ':') {
                out += '/';
                ++i;
            } else if (full[i] == '.') {
                out += '/';
            } else {
                out += full[i];
            }
        }
        return out;
    }
}

}  // namespace Engine
