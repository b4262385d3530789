// Writes the generated content (scenes, prefabs, sounds) from code and the shipped tables.
//   make_content [--content DIR] [--out DIR] [--check] [--list] [generator...]
// Without names every generator runs. --out writes below another folder than the content folder (the
// tables are still read from --content); --check writes nothing and lists the files that are not current.
#include <cstdio>
#include <string>
#include <vector>

#include "Generator.h"
#include "engine/core/Log.h"

#ifndef CARTS_TOOL_DEFAULT
#define CARTS_TOOL_DEFAULT ""
#endif

namespace {

int Usage(const char* self) {
    std::fprintf(stderr, "usage: %s [--content DIR] [--out DIR] [--check] [--list] [generator...]\n", self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The game's loaders that read the tables say what they load; only their warnings matter here.
    Engine::Debug::SetStderrLevel(Engine::LogLevel::Warning);
    std::string content = CARTS_CONTENT_DIR_DEFAULT;
    std::string out;
    bool check = false, list = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--content" || arg == "--out") && i + 1 < argc) {
            (arg == "--content" ? content : out) = argv[++i];
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--list") {
            list = true;
        } else if (arg.empty() || arg[0] == '-') {
            return Usage(argv[0]);
        } else {
            names.push_back(arg);
        }
    }
    if (list) {
        for (const auto* g : Tools::Generators()) std::printf("%-16s %s\n", g->name.c_str(), g->what.c_str());
        return 0;
    }
    if (names.empty()) {
        // The tool's own generators, comma separated.
        std::string defaults = CARTS_TOOL_DEFAULT;
        for (size_t start = 0; start < defaults.size();) {
            size_t comma = defaults.find(',', start);
            if (comma == std::string::npos) comma = defaults.size();
            names.push_back(defaults.substr(start, comma - start));
            start = comma + 1;
        }
    }
    std::vector<const Tools::Generator*> run;
    if (names.empty()) run = Tools::Generators();
    for (const auto& name : names) {
        const auto* g = Tools::FindGenerator(name);
        if (!g) {
            std::fprintf(stderr, "%s: no generator '%s' (--list shows them)\n", argv[0], name.c_str());
            return 2;
        }
        run.push_back(g);
    }
    if (out.empty()) out = content;
    int stale = 0;
    for (const auto* g : run) {
        Tools::Files files;
        std::string error;
        if (!Tools::Build(*g, content, files, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
            return 1;
        }
        if (check) {
            if (!g->exact) {
                std::printf("%s: compared by its own test (samples may differ by a rounding step)\n", g->name.c_str());
                continue;
            }
            for (const auto& path : Tools::StaleFiles(files, out)) {
                std::printf("%s: %s is not current\n", g->name.c_str(), path.c_str());
                ++stale;
            }
            continue;
        }
        if (!Tools::WriteFiles(files, out, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
            return 1;
        }
        std::printf("%s: %zu files written below %s\n", g->name.c_str(), files.size(), out.c_str());
    }
    return stale ? 1 : 0;
}
