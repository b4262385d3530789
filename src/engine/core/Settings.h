#pragma once
#include <optional>
#include <string>

namespace Engine {

// Build settings: content/settings.json, then a user file ($XDG_CONFIG_HOME/carts-and-coins/settings.json
// or $CARTS_SETTINGS_FILE), then the environment (CARTS_ + the key in upper case, dots as underscores:
// "tables.url" → CARTS_TABLES_URL). Values are never logged: they may be keys.
class Settings {
public:
    static std::optional<std::string> Get(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    // One whole finite number; anything else ("inf", "nan", "12abc") gives `fallback`, with one warning
    // naming the key.
    static double GetNumber(const std::string& key, double fallback);
    static bool GetBool(const std::string& key, bool fallback);
    // For tests and the command line; wins over everything else.
    static void Override(const std::string& key, const std::string& value);
    static void ClearOverrides();
    // Reads the files again (after the content path changed).
    static void Reload();
};

}  // namespace Engine
