/*
 * Turns asset paths below the content folder into parsed JSON or text and keeps what loads in a
 * process-wide cache. A load checks its path, joins it to the content folder, looks that full path
 * up in the cache, and only then reads and parses the file. Problems are logged where they are
 * found and reach the caller as an empty result, so callers need not log again. Prefab
 * instantiation is passed on to the scene builder, which takes its documents from the same cache.
 */
#include "engine/resources/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/SceneBuilder.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {
struct Cache {
    // Keyed by full path, so a changed content folder never serves stale assets.
    std::map<std::string, nlohmann::json> json;
    std::map<std::string, std::string> text;
};
// Allocated on first use and never deleted, so the cache can still be used while static objects
// are destroyed at exit.
Cache& C() {
    static Cache* c = new Cache();
    return *c;
}

// The parser quotes the bytes it stopped at; broken UTF-8 and control bytes become '?' in the log.
std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 0x6, so 2 bytes. A
        // stray continuation byte such as 0x80 matches nothing and gets 0.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past it.
        bool ok = len > 0 && i + len <= text.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(text[i + k]) >> 6) == 0x2;
        if (!ok || (len == 1 && c < 0x20)) {
            out += '?';
            // Only one byte is skipped, so decoding picks up again at the next one: 0xC3 followed
            // by 'A' becomes "?A".
            ++i;
        } else {
            out.append(text, i, len);
            i += len;
        }
    }
    return out;
}

// "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." → "syntax error ..."
std::string ParseProblem(const std::string& what) {
    size_t at = what.find("parse error");
    if (at != std::string::npos) {
        // Searching from "parse error" onwards finds the colon that ends the position, which
        // ParseJson reports in its own form.
        size_t colon = what.find(": ", at);
        if (colon != std::string::npos) return Printable(what.substr(colon + 2));
    }
    size_t bracket = what.find("] ");
    return Printable(bracket == std::string::npos ? what : what.substr(bracket + 2));
}

std::optional<std::string> ReadFile(const std::string& full) {
    std::error_code ec;
    // The error_code form returns false instead of throwing, and folders are turned away before a
    // stream is opened on them.
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file sets the fail bit on ss, not on in, so it still comes back as an empty text
    // and not as a failure.
    if (in.bad()) return std::nullopt;
    return std::move(ss).str();
}

bool Refuse(const std::string& path) {
    std::string problem = Resources::CheckPath(path);
    if (problem.empty()) return false;
    Debug::LogError("Resources: refusing '" + path + "': " + problem);
    return true;
}

// Expects a path that Refuse has let through.
std::optional<nlohmann::json> LoadJsonFile(const std::string& path) {
    const std::string rel = path + ".json";
    std::optional<std::string> text = ReadFile(Resources::FullPath(rel));
    if (!text) {
        Debug::LogError("Resources: cannot load '" + rel + "': the file does not exist in " +
                        Application::contentPath());
        return std::nullopt;
    }
    return Resources::ParseJson(*text, rel);
}
}  // namespace

std::string Resources::CheckPath(const std::string& path) {
    if (path.empty()) return "the path is empty";
    std::string problem = detail::CheckAssetPath(path);
    return problem;
}

std::string Resources::FullPath(const std::string& pathWithExtension) {
    std::string base = Application::contentPath();
    if (!base.empty() && base.back() != '/') base += '/';
    return base + pathWithExtension;
}

std::optional<nlohmann::json> Resources::ParseJson(std::string_view text, const std::string& label) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // Line and column of the byte where parsing stopped (e.byte counts from 1).
        size_t end = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        size_t line = 1, column = 1;
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                ++column;  // characters, not bytes: UTF-8 continuation bytes do not count
            }
        }
        Debug::LogError(label + ": malformed JSON at line " + std::to_string(line) + ", column " +
                        std::to_string(column) + ": " + ParseProblem(e.what()));
    } catch (const nlohmann::json::exception& e) {
        Debug::LogError(label + ": malformed JSON: " + ParseProblem(e.what()));
    }
    return std::nullopt;
}

// The pointer leads into a std::map node, which does not move when other assets are added. It
// stays valid until Reload, so a prefab can be walked while the prefabs inside it load.
const nlohmann::json* detail::CachedJson(const std::string& path) {
    if (Refuse(path)) return nullptr;
    auto& cache = C().json;
    const std::string key = Resources::FullPath(path + ".json");
    auto it = cache.find(key);
    if (it != cache.end()) return &it->second;
    auto loaded = LoadJsonFile(path);
    if (!loaded) return nullptr;  // failures are not kept: the next call reports them again
    return &cache.emplace(key, std::move(*loaded)).first->second;
}

// Hands out a copy, so the caller may change it without touching the cache.
std::optional<nlohmann::json> Resources::LoadJson(const std::string& path) {
    if (const nlohmann::json* j = detail::CachedJson(path)) return *j;
    return std::nullopt;
}

std::optional<nlohmann::json> Resources::LoadJsonUncached(const std::string& path) {
    if (Refuse(path)) return std::nullopt;
    return LoadJsonFile(path);
}

std::vector<std::pair<std::string, nlohmann::json>> Resources::LoadAllJson(const std::string& folder) {
    std::vector<std::pair<std::string, nlohmann::json>> out;
    if (Refuse(folder)) return out;
    std::error_code ec;
    const fs::path dir = FullPath(folder);
    if (!fs::is_directory(dir, ec)) {
        Debug::LogError("Resources: cannot list '" + folder + "': the folder does not exist in " +
                        Application::contentPath());
        return out;
    }
    std::vector<std::string> stems;
    // A listing error ends the loop without throwing; the files found so far are still loaded.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        stems.push_back(it->path().stem().string());
    }
    // Directory order is unspecified; sorting makes the result the same on each run.
    std::sort(stems.begin(), stems.end());
    std::string prefix = folder;
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    for (const std::string& stem : stems) {
        std::string path = prefix.empty() ? stem : prefix + "/" + stem;
        // A file that fails to load is logged by LoadJson and left out; the others still follow.
        if (auto j = LoadJson(path)) out.emplace_back(std::move(path), std::move(*j));
    }
    return out;
}

std::optional<std::string> Resources::LoadText(const std::string& pathWithExtension) {
    if (Refuse(pathWithExtension)) return std::nullopt;
    auto& cache = C().text;
    const std::string key = FullPath(pathWithExtension);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::optional<std::string> text = ReadFile(key);
    if (!text) {
        Debug::LogError("Resources: cannot load '" + pathWithExtension + "': the file does not exist in " +
                        Application::contentPath());
        return std::nullopt;
    }
    cache.emplace(key, *text);
    return text;
}

bool Resources::Exists(const std::string& path) {
    // Refuse would log here, so the check is called directly.
    if (!CheckPath(path).empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(FullPath(path + ".json"), ec) || fs::is_regular_file(FullPath(path), ec);
}

GameObject* Resources::InstantiatePrefab(const std::string& path, GameObject* parent) {
    return detail::InstantiatePrefabAsset(path, parent);
}

// Destroys the documents that CachedJson pointers lead to, so it must not run while a prefab is
// being built.
void Resources::Reload() {
    C().json.clear();
    C().text.clear();
}

}  // namespace Engine
