/*
 * Gives each progression test a new world and an empty profile on top of reset global state. SetUp
 * first points the engine at the content and at a temporary directory, then reloads what depends
 * on these paths, and ends by showing the world with the fixture's row and bonuses. Tests change
 * those same objects to steer the rules. A derived fixture that overrides SetUp has to call this
 * one first, since row and world are null before it.
 */
#pragma once
// The shipped catalogues, a throw-away profile folder and a shown world "Town" with no scene controllers:
// enough for the progression rules, which read the world's row, its bonus table and the profile sections.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/persistence/Clock.h"
#include "core/persistence/ProfileSections.h"
#include "core/persistence/ProgressSections.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/World.h"
#include "data/localization/Localizator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Settings.h"
#include "engine/render/Renderers.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/UI.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldController.h"
#include "support/ContentDir.h"
#include "support/TestDir.h"

namespace ProgressionTest {

namespace fs = std::filesystem;

using TestSupport::ContentDir;

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        dir = TestSupport::TestDir("progression");
        Engine::Application::SetContentPath(ContentDir());
        Engine::Application::SetPersistentDataPath(dir.string());
        Engine::Settings::ClearOverrides();
        Engine::Settings::Reload();
        Engine::Resources::Reload();
        // A store left open elsewhere is closed first, so that reads and writes go to the file in
        // the new directory.
        Engine::Preferences::Close();
        Engine::Preferences::Open((dir / "prefs.sqlite3").string());
        Data::SavePrefs::Reset();
        Data::Clock::SetDelta(0);
        Data::Localization::Localizator::Reset();
        Data::Localization::Localizator::SetLanguage(Data::Localization::SystemLanguage::English);
        Engine::RegisterRenderComponents();
        Engine::UI::RegisterComponents();
        Game::RegisterWorldComponents();
        auto worlds = std::make_shared<Data::Worlds>();
        worlds->worlds.push_back(std::make_shared<Data::World>("Town"));
        Data::Worlds::SetInstance(worlds);
        row = std::make_shared<Data::WorldRow>("Town");
        world = Engine::GameObject::Create("World")->AddComponent<Game::WorldController>();
        // The world receives a pointer to the fixture's bonuses, so a buff added there by a test
        // is seen by the rules that read the world.
        world->Show(row, &bonuses);
    }
    void TearDown() override {
        // Done while the row and the bonuses given to the world still exist; the members are
        // destroyed only after TearDown.
        Engine::Loop::ResetAll();
        Data::Localization::Localizator::Reset();
        // Closed before the directory that holds its file is removed.
        Engine::Preferences::Close();
        Data::SavePrefs::Reset();
        Engine::Settings::ClearOverrides();
        Data::Worlds::SetInstance(nullptr);
        std::error_code ec;
        // With an error code, a failed removal does not throw out of TearDown.
        fs::remove_all(dir, ec);
    }
    std::shared_ptr<Data::BuildingInfo> Building(const std::string& name) {
        auto b = Data::Buildings::Instance().Get(name);
        // An unknown name is recorded as a failure but does not stop the test: the caller still
        // gets a null pointer.
        EXPECT_TRUE(b) << name;
        return b;
    }

    fs::path dir;
    Data::BonusesInfo bonuses;
    Data::QuestsInfo quests;
    Data::StatisticsInfo statistics;
    Data::WalletInfo wallet;
    std::shared_ptr<Data::WorldRow> row;
    // Not owned here: it is a component of an engine object.
    Game::WorldController* world = nullptr;
};

}  // namespace ProgressionTest
