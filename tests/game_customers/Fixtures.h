#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/render/Renderers.h"
#include "engine/resources/Resources.h"
#include "game/customers/CustomersComponents.h"
#include "game/world/WorldComponents.h"

namespace CustomersTest {

namespace fs = std::filesystem;

constexpr double Step = 1.0 / 50.0;

// A fresh loop, the components registered, a temporary profile and content folder for prefab files.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        char tmpl[] = "/tmp/carts-customers-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir + "/content/prefabs");
        Engine::Application::SetPersistentDataPath(dir);
        Engine::Application::SetContentPath(dir + "/content");
        Engine::Resources::Reload();
        Engine::RegisterRenderComponents();
        Game::RegisterWorldComponents();
        Game::RegisterCustomersComponents();
    }
    void TearDown() override {
        Engine::Loop::ResetAll();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void WritePrefab(const std::string& name, const std::string& json) {
        std::ofstream(dir + "/content/prefabs/" + name + ".json") << json;
        Engine::Resources::Reload();
    }
    static void Run(double seconds) {
        Engine::HeadlessRunner(Step).RunFrames(static_cast<std::uint64_t>(seconds / Step + 0.5));
    }
    std::string dir;
};

}  // namespace CustomersTest
