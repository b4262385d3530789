#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/boot/Initializer.h"
#include "core/persistence/SavePrefs.h"
#include "engine/core/Application.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"
#include "game/startup/Startup.h"
#include "ui/camera/CameraComponents.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/Kelvara.h"

namespace StartupTest {

namespace fs = std::filesystem;

inline std::string ShippedContent() {
    const char* env = std::getenv("CARTS_CONTENT_DIR");
    return env && *env ? env : std::string(CARTS_SOURCE_DIR) + "/content";
}

// A profile folder of its own and the shipped content; every process-wide state as a new process has it.
class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/carts-startup-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        Engine::Application::SetContentPath(ShippedContent());
        Engine::Resources::Reload();
        NewProcess();
    }

    void TearDown() override {
        Engine::Loop::ResetAll();
        Engine::Preferences::Close();
        Data::SavePrefs::Reset();
        Kelvara::Analytics::Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // What a restart of the game forgets; the profile folder stays.
    void NewProcess() {
        Engine::Loop::ResetAll();
        Engine::Application::ResetState();
        Engine::Application::SetPersistentDataPath(dir.string());
        Engine::Settings::ClearOverrides();
        Engine::Settings::Reload();
        Engine::Preferences::Close();
        Data::SavePrefs::Reset();
        Data::PlayerInfo::Initializer::Reset();
        Data::Initializer::Reset();
        Kelvara::Analytics::Reset();
        Game::AnalyticsManager::SetUserPropertiesProvider(nullptr);
        Engine::ComponentRegistry::Clear();
        Engine::Random::Seed(7);
        Game::RegisterGameComponents();
        Game::RegisterCameraComponents();
    }

    // Frames until `done` holds; false when `maxFrames` ran first.
    template <class F>
    bool RunUntil(F done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            runner.RunFrames(1);
        }
        return done();
    }

    fs::path dir;
    Engine::HeadlessRunner runner{1.0 / 30.0};
};

}  // namespace StartupTest
