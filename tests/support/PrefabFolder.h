#pragma once
// A fresh loop and a temporary content folder that a test fills with prefab files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Loop.h"
#include "engine/resources/Resources.h"
#include "support/TempProfile.h"

namespace TestSupport {

class PrefabFolderFixture : public ::testing::Test {
protected:
    // `name` names the folder below /tmp.
    explicit PrefabFolderFixture(std::string name) : folderName(std::move(name)) {}

    void SetUp() override {
        Engine::Loop::ResetAll();
        dir = MakeTempDir(folderName);
        ASSERT_FALSE(dir.empty());
        std::filesystem::create_directories(dir + "/content/prefabs");
        Engine::Application::SetPersistentDataPath(dir);
        Engine::Application::SetContentPath(dir + "/content");
        Engine::Resources::Reload();
        RegisterComponents();
    }
    void TearDown() override {
        Engine::Loop::ResetAll();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The components the suite's prefabs use.
    virtual void RegisterComponents() {}

    void WritePrefab(const std::string& name, const std::string& json) {
        std::ofstream(dir + "/content/prefabs/" + name + ".json") << json;
        Engine::Resources::Reload();
    }

    std::string dir;

private:
    std::string folderName;
};

}  // namespace TestSupport
