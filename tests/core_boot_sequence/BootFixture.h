/*
 * Gives the boot tests a fixture that acts as a fresh process of the game, plus helpers to choose
 * its content and read its JSON logs. Tests run on the shipped content as it is, or on an overlay
 * that links to it and rewrites only world scenes. Whatever content is chosen has to be in place
 * before a boot starts.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/boot/LoadLevel.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "support/GameProcess.h"
#include "support/TempProfile.h"

namespace BootTest {

namespace fs = std::filesystem;

inline std::string ShippedContent() {
    return TestSupport::ContentDir();
}

using TestSupport::ReadFile;

// Blank lines are skipped; a malformed line makes parse throw, which fails the calling test.
inline std::vector<nlohmann::json> ReadJsonLines(const fs::path& p) {
    std::vector<nlohmann::json> out;
    std::istringstream in(ReadFile(p));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

// A new process of the game with the shipped content.
class BootFixture : public TestSupport::GameProcessFixture {
protected:
    BootFixture() : GameProcessFixture("boot") {}

    void UseContent(const std::string& content) {
        // The path comes first, so that Reload reads from the new folder.
        Engine::Application::SetContentPath(content);
        Engine::Resources::Reload();
    }

    // The shipped content, with every world scene given the start it needs (its WorldController and
    // Initializer) when it lacks one: the boot's own contract is tested even while a scene is unfinished.
    std::string ContentWithStartingWorlds() {
        const fs::path shipped = ShippedContent();
        const fs::path overlay = dir / "content";
        // Built once per test directory: create_symlink throws if the link already exists.
        fs::create_directories(overlay / "scenes");
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "scenes")
                fs::create_symlink(entry.path(), overlay / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(shipped / "scenes")) {
            const fs::path target = overlay / "scenes" / entry.path().filename();
            if (entry.path().extension() != ".json") {
                fs::create_symlink(entry.path(), target);
                continue;
            }
            // With exceptions off, a broken file comes back as discarded and is linked unchanged,
            // so the game itself meets it.
            nlohmann::json scene = nlohmann::json::parse(ReadFile(entry.path()), nullptr, false);
            const bool world = entry.path().stem().string().rfind("world_", 0) == 0;
            if (!world || scene.is_discarded() || !scene.contains("objects")) {
                fs::create_symlink(entry.path(), target);
                continue;
            }
            const bool hasController = Declares(scene, "WorldController");
            const bool hasStart = Declares(scene, "Initializer");
            // Only the missing parts are added: a scene with a WorldController but no Initializer
            // gets a Start object holding just the Initializer, and one with both gets no object,
            // though it is still written out as a copy.
            nlohmann::json start = {{"name", "Start"}, {"components", nlohmann::json::array()}};
            if (!hasController) start["components"].push_back({{"type", "WorldController"}});
            if (!hasStart) start["components"].push_back({{"type", "Initializer"}});
            if (!start["components"].empty()) scene["objects"].push_back(start);
            std::ofstream(target) << scene.dump();
        }
        return overlay.string();
    }

    // Searches depth first at every level, so a component on a nested child object counts too.
    static bool Declares(const nlohmann::json& node, const std::string& type) {
        if (node.is_object()) {
            if (auto it = node.find("type"); it != node.end() && it->is_string() && *it == type) return true;
            for (const auto& [key, value] : node.items())
                if (Declares(value, type)) return true;
        } else if (node.is_array()) {
            for (const auto& value : node)
                if (Declares(value, type)) return true;
        }
        return false;
    }
};

}  // namespace BootTest
