#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;

// Assets by path below the content folder, without extension: "Kelvara/SavePreferences" is
// content/Kelvara/SavePreferences.json. Missing or malformed assets log an error naming the file and
// the problem, and return nothing. Paths that would leave the content folder (absolute, "..", backslashes)
// are refused the same way. Only successful loads are cached.
class Resources {
public:
    // A data asset's JSON (cached; Reload drops the cache).
    static std::optional<nlohmann::json> LoadJson(const std::string& path);
    // Every data asset in a folder (not recursive), sorted by file name, with its path.
    static std::vector<std::pair<std::string, nlohmann::json>> LoadAllJson(const std::string& folder);
    // A text file as is (path with its extension, e.g. "tables/buildings.tsv").
    static std::optional<std::string> LoadText(const std::string& pathWithExtension);
    // A data asset (path + ".json") or a file (path with its extension); quiet, logs nothing.
    static bool Exists(const std::string& path);
    // Instantiates a prefab asset (a scene-format object tree) into the active scene, under `parent`.
    // References inside the prefab are set before its objects wake; nothing (with a logged error) when
    // the asset is missing or not a prefab.
    static GameObject* InstantiatePrefab(const std::string& path, GameObject* parent = nullptr);
    static void Reload();
    static std::string FullPath(const std::string& pathWithExtension);

    // Parses JSON text; on a syntax error logs "<label>: malformed JSON at line L, column C: <what>" and
    // returns nothing. For texts that do not come from a file (downloads, tests).
    static std::optional<nlohmann::json> ParseJson(std::string_view text, const std::string& label);
    // Reads and parses a data asset without caching it (big, one-off files such as scenes).
    static std::optional<nlohmann::json> LoadJsonUncached(const std::string& path);
    // Empty when `path` stays inside the content folder, else the problem (absolute, "..", backslashes).
    static std::string CheckPath(const std::string& path);
};

}  // namespace Engine
