#pragma once
// A profile folder of its own and the shipped content, with every process-wide state as a new process of the
// game has it: the base of the suites that boot or start the game in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/boot/Initializer.h"
#include "core/persistence/SavePrefs.h"
#include "engine/core/Application.h"
#include "engine/core/Loop.h"
#include "engine/core/Settings.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"
#include "game/startup/Startup.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/Kelvara.h"
#include "support/TempProfile.h"
#include "ui/camera/CameraComponents.h"

namespace TestSupport {

class GameProcessFixture : public ::testing::Test {
protected:
    // `name` names the profile folder below /tmp.
    explicit GameProcessFixture(std::string name) : folderName(std::move(name)) {}

    void SetUp() override {
        dir = MakeTempDir(folderName);
        ASSERT_FALSE(dir.empty());
        Engine::Application::SetContentPath(ContentDir());
        Engine::Resources::Reload();
        NewProcess();
    }

    void TearDown() override {
        Engine::Loop::ResetAll();
        Engine::Preferences::Close();
        Data::SavePrefs::Reset();
        Kelvara::Analytics::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // What a restart of the game forgets; the profile folder stays.
    virtual void NewProcess() {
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
        Game::RegisterGameComponents();
        Game::RegisterCameraComponents();
    }

    std::filesystem::path dir;
    Engine::HeadlessRunner runner{1.0 / 30.0};

private:
    std::string folderName;
};

}  // namespace TestSupport
