// Every generated file under content/ is what its generator makes of the shipped tables today, and the
// generators keep what they write inside the content folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "Generator.h"
#include "support/Paths.h"

namespace fs = std::filesystem;

namespace {

// Build gets this folder as its input and StaleFiles compares against it, while WriteFiles is only
// ever handed the temporary folder, so running these tests leaves the content tree as it was.
const std::string Content = std::string(TestSupport::SourceDir) + "/content";

}  // namespace

TEST(ContentGenerators, CommittedFilesAreCurrent) {
    std::set<std::string> claimed;  // no file has two generators
    for (const Tools::Generator* g : Tools::Generators()) {
        SCOPED_TRACE(g->name);
        Tools::Files files;
        std::string error;
        // An assertion here ends the whole test, so the generators after the first failing one go
        // unchecked until that one builds.
        ASSERT_TRUE(Tools::Build(*g, Content, files, error)) << error;
        EXPECT_FALSE(files.empty());
        // insert reports false for a path already in the set, which catches two generators that
        // would overwrite each other's file. It comes before the exact check so that paths of
        // inexact generators are claimed too.
        for (const auto& [path, bytes] : files) EXPECT_TRUE(claimed.insert(path).second) << path << " made twice";
        if (!g->exact) continue;  // checked with a tolerance by its own test
        for (const auto& path : Tools::StaleFiles(files, Content))
            ADD_FAILURE() << "content/" << path << " is not current: run `make_content " << g->name
                          << "` from the build's tools/ folder and commit its output";
    }
    // The loop above can only judge generators that are registered: one dropped from the list
    // would pass unnoticed, so these names are asked for directly.
    for (const char* name : {"store_scenes", "store_prefabs", "make_sounds"})
        EXPECT_TRUE(Tools::FindGenerator(name)) << name;
}

TEST(ContentGenerators, WritesStayBelowTheOutputFolder) {
    const fs::path out = fs::temp_directory_path() / ("carts-generators-" + std::to_string(::getpid()));
    fs::remove_all(out);
    struct Case {
        std::string path;
        bool accepted;
    };
    // The third path goes down one folder and up two, ending one level above the output folder, so
    // looking only for a leading ".." would not catch it.
    for (const Case& c : {Case{"Prefabs/UI/Hud.json", true}, Case{"../outside.json", false},
                          Case{"Prefabs/../../outside.json", false}, Case{"/tmp/absolute.json", false},
                          Case{"", false}}) {
        SCOPED_TRACE(c.path);
        // The planted generator itself reports success, so a refusal has to come from Build's look
        // at the paths.
        Tools::Generator g{"planted", "a test's generator",
                           [&](const std::string&, Tools::Files& files, std::string&) {
                               files[c.path] = "{}\n";
                               return true;
                           }};
        Tools::Files files;
        std::string error;
        EXPECT_EQ(Tools::Build(g, Content, files, error), c.accepted) << error;
        if (!c.accepted) {
            EXPECT_NE(error.find("planted"), std::string::npos) << error;
        }
    }
    // Written files come back current; a changed one is stale.
    Tools::Files files{{"Prefabs/UI/Hud.json", "{}\n"}, {"scenes/a.json", "[]\n"}};
    std::string error;
    ASSERT_TRUE(Tools::WriteFiles(files, out.string(), error)) << error;
    EXPECT_TRUE(Tools::StaleFiles(files, out.string()).empty());
    // On disk a.json still holds "[]" and missing.json was never written, so both are stale, while
    // the untouched Hud.json is left out. The comparison is with an ordered list, so the order of
    // the result counts as well.
    files["scenes/a.json"] = "[1]\n";
    files["scenes/missing.json"] = "{}\n";
    EXPECT_EQ(Tools::StaleFiles(files, out.string()), (std::vector<std::string>{"scenes/a.json", "scenes/missing.json"}));
    fs::remove_all(out);
}

TEST(ContentGenerators, AFailingGeneratorSaysWhichOneAndWhy) {
    // The generator gives only the reason; the "broken: " in front of it has to be added by Build.
    Tools::Generator g{"broken", "a test's generator", [](const std::string&, Tools::Files&, std::string& error) {
                           error = "no Data/World/Worlds.json";
                           return false;
                       }};
    Tools::Files files;
    std::string error;
    EXPECT_FALSE(Tools::Build(g, "/nonexistent", files, error));
    EXPECT_EQ(error, "broken: no Data/World/Worlds.json");
}
