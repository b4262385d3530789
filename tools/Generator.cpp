/*
 * Keeps the list of content generators and runs them in two steps: Build fills a map of paths and
 * bytes in memory and checks the paths, then WriteFiles puts such a map on disk or StaleFiles
 * compares it with existing copies. WriteFiles does not check paths itself, so only maps that
 * passed Build should reach it.
 */
#include "Generator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace Tools {
namespace {

std::vector<Generator>& Registry() {
    // Created on first use, so registrations in other source files work in whatever order their
    // statics are initialised.
    static std::vector<Generator> registry;  // filled before main by the registrations
    return registry;
}

// Refuses any ".." part, even in "a/../b", which would stay inside the folder.
bool SafeRelative(const std::string& path) {
    if (path.empty()) return false;
    const fs::path p(path);
    if (p.is_absolute() || p.has_root_name()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

}  // namespace

Registration::Registration(Generator generator) {
    Registry().push_back(std::move(generator));
}

std::vector<const Generator*> Generators() {
    std::vector<const Generator*> all;
    // The pointers go into the registry's vector, so a later registration could invalidate them.
    for (const auto& g : Registry()) all.push_back(&g);
    std::sort(all.begin(), all.end(), [](const Generator* a, const Generator* b) { return a->name < b->name; });
    return all;
}

const Generator* FindGenerator(const std::string& name) {
    for (const auto& g : Registry())
        if (g.name == name) return &g;
    return nullptr;
}

bool Build(const Generator& generator, const std::string& contentDir, Files& out, std::string& error) {
    out.clear();
    if (!generator.build(contentDir, out, error)) {
        error = generator.name + ": " + error;
        return false;
    }
    // On a refused path `out` stays filled; callers must go by the result.
    for (const auto& [path, bytes] : out) {
        if (!SafeRelative(path)) {
            error = generator.name + ": refusing to write '" + path + "' (not a path below content/)";
            return false;
        }
    }
    return true;
}

bool WriteFiles(const Files& files, const std::string& outDir, std::string& error) {
    for (const auto& [path, bytes] : files) {
        const fs::path file = fs::path(outDir) / path;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) {
            error = "cannot write " + file.string();
            return false;
        }
    }
    return true;
}

std::vector<std::string> StaleFiles(const Files& files, const std::string& dir) {
    std::vector<std::string> stale;
    for (const auto& [path, bytes] : files) {
        std::ifstream in(fs::path(dir) / path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // The open check tells a missing file from an empty one when the expected bytes are empty.
        if (!in.is_open() || text.str() != bytes) stale.push_back(path);
    }
    return stale;
}

}  // namespace Tools
