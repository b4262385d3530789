/*
 * Looks up settings by dotted key across several layers. The first Get reads the JSON files into
 * one flat map, where later files overwrite earlier ones; Get then tries overrides, the
 * environment and that map, in this order. The typed getters parse the text Get returns and use
 * the caller's fallback when it does not fit.
 */
#include "engine/core/Settings.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {
struct SettingsState {
    bool loaded = false;
    std::map<std::string, std::string> values;
    // Kept apart from values, which a reload clears, so overrides outlive Reload.
    std::map<std::string, std::string> overrides;
};
SettingsState& St() {
    static SettingsState* s = new SettingsState();
    return *s;
}

// {"tables": {"url": "x", "retry": 3}} becomes "tables.url" = "x" and "tables.retry" = "3". An
// array is stored whole as JSON text under its key. A null is skipped, so it does not erase a
// value from an earlier file.
void Flatten(const nlohmann::json& j, const std::string& prefix, std::map<std::string, std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            Flatten(it.value(), prefix.empty() ? it.key() : prefix + "." + it.key(), out);
    } else if (j.is_string()) {
        out[prefix] = j.get<std::string>();
    } else if (!j.is_null()) {
        out[prefix] = j.dump();
    }
}

void ReadFile(const std::string& path, bool required) {
    std::ifstream in(path);
    if (!in) {
        if (required) Debug::Log("Settings file " + path + " is missing; built-in defaults apply.");
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The flags turn exceptions off, so bad input comes back as discarded, and let the file
    // contain comments.
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false, true);
    if (j.is_discarded() || !j.is_object()) {
        // The file may hold keys: name it, never quote it.
        Debug::LogError("Settings file " + path + " is not a JSON object; it is ignored.");
        return;
    }
    Flatten(j, "", St().values);
}

void EnsureLoaded() {
    auto& s = St();
    if (s.loaded) return;
    // Set before reading, so a missing or broken file is not tried again on every lookup.
    s.loaded = true;
    s.values.clear();
    ReadFile(Application::contentPath() + "/settings.json", true);
    // This file takes the place of the one in the user's config directory, and its absence is
    // logged.
    if (const char* f = std::getenv("CARTS_SETTINGS_FILE"); f && *f) {
        ReadFile(f, true);
    } else {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        const char* home = std::getenv("HOME");
        // With both variables unset or empty, dir stays empty and no user file is read.
        std::string dir = (xdg && *xdg) ? std::string(xdg) : (home && *home) ? std::string(home) + "/.config" : "";
        if (!dir.empty()) ReadFile(dir + "/carts-and-coins/settings.json", false);
    }
}

std::string EnvName(const std::string& key) {
    std::string n = "CARTS_";
    for (char c : key) {
        // Different keys can share a variable: "a.b" and "a-b" both read CARTS_A_B.
        if (c == '.' || c == '-' || c == ' ') n += '_';
        else n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return n;
}
}  // namespace

std::optional<std::string> Settings::Get(const std::string& key) {
    EnsureLoaded();
    auto& s = St();
    if (auto it = s.overrides.find(key); it != s.overrides.end()) return it->second;
    // Read on each call, so a change needs no Reload. A variable set to nothing still counts and
    // gives an empty string.
    if (const char* env = std::getenv(EnvName(key).c_str())) return std::string(env);
    if (auto it = s.values.find(key); it != s.values.end()) return it->second;
    return std::nullopt;
}
std::string Settings::GetString(const std::string& key, const std::string& fallback) {
    auto v = Get(key);
    return v ? *v : fallback;
}
double Settings::GetNumber(const std::string& key, double fallback) {
    auto v = Get(key);
    if (!v) return fallback;
    // A timeout of "inf" or "nan" would wait for ever or compare false everywhere: only a whole, finite
    // number counts (blanks around it allowed).
    const std::string& text = *v;
    const char* start = text.c_str();
    char* end = nullptr;
    const double d = std::strtod(start, &end);
    while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // strtod stops at the first character it cannot use: "12abc" leaves end at 'a' and fails, " 12
    // " passes. Empty text leaves end at start.
    if (end != start && end && *end == '\0' && std::isfinite(d)) return d;
    // Shared by all calls, so a key is warned about once per process, even after Reload.
    static std::mutex m;
    static std::set<std::string> warned;
    std::lock_guard<std::mutex> lock(m);
    // The value is not quoted: settings may hold keys.
    if (warned.insert(key).second)
        Debug::LogWarning(
            fmt::format("Setting {} is not a finite number; its default {} applies.", key, fallback));
    return fallback;
}
bool Settings::GetBool(const std::string& key, bool fallback) {
    auto v = Get(key);
    if (!v) return fallback;
    // Matches exact lower-case words; "True" gives the fallback, without a warning.
    if (*v == "true" || *v == "1" || *v == "yes" || *v == "on") return true;
    if (*v == "false" || *v == "0" || *v == "no" || *v == "off") return false;
    return fallback;
}
// Does not load the files, so it can be called before the content path is set.
void Settings::Override(const std::string& key, const std::string& value) { St().overrides[key] = value; }
void Settings::ClearOverrides() { St().overrides.clear(); }
// The old values stay until the next Get clears and reads them again.
void Settings::Reload() { St().loaded = false; }

}  // namespace Engine
