#pragma once
// The content generators: each one makes a set of files below content/ from code and the shipped tables.
// A generator registers itself from its own source file:
//
//     CARTS_GENERATOR(ui_hud, "the HUD prefabs", [](const std::string& content, Tools::Files& out,
//                                                   std::string& error) { ...; return true; });
//
// and that file is listed once in tools/CMakeLists.txt. make_content writes every generator's files, and
// the content tests check that the committed copies are what the generators make today.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tools {

// Path below content/ ("Prefabs/Cars/Visual_1.json") → file bytes.
using Files = std::map<std::string, std::string>;

// Fills `out` from the content folder's tables; false with `error` set when they are missing or broken.
using BuildFiles = std::function<bool(const std::string& contentDir, Files& out, std::string& error)>;

// A generator that reads no tables: its files come from code alone.
inline BuildFiles FromCode(std::function<Files()> make) {
    return [make = std::move(make)](const std::string&, Files& out, std::string&) {
        out = make();
        return true;
    };
}

struct Generator {
    std::string name;  // "store_scenes": what make_content is asked for
    std::string what;  // one line for make_content --list
    BuildFiles build;
    // False where the files hold computed floating point samples that may differ by a rounding step between
    // maths libraries; their own test compares them with a tolerance instead of byte for byte.
    bool exact = true;
};

// Every registered generator, sorted by name.
std::vector<const Generator*> Generators();
const Generator* FindGenerator(const std::string& name);

// Runs `generator` on contentDir; the paths it returns are checked to stay below content/.
bool Build(const Generator& generator, const std::string& contentDir, Files& out, std::string& error);

// Writes `files` below outDir (creating folders). False with `error` set on the first file that fails.
bool WriteFiles(const Files& files, const std::string& outDir, std::string& error);

// The paths of `files` whose copy below dir is missing or differs.
std::vector<std::string> StaleFiles(const Files& files, const std::string& dir);

struct Registration {
    explicit Registration(Generator generator);
};

}  // namespace Tools

#define CARTS_GENERATOR_CAT2(a, b) a##b
#define CARTS_GENERATOR_CAT(a, b) CARTS_GENERATOR_CAT2(a, b)
#define CARTS_GENERATOR(name, what, ...) \
    static const ::Tools::Registration CARTS_GENERATOR_CAT(carts_generator_, name){ \
        ::Tools::Generator{#name, what, __VA_ARGS__}}
