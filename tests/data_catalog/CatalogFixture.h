#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/balance/BalanceTables.h"
#include "engine/core/Application.h"
#include "engine/core/Loop.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"
#include "support/ContentDir.h"
#include "support/TestDir.h"

// The shipped content, a throw-away profile folder (the forced language lives in the preferences).
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        profile = TestSupport::TestDir("catalog");
        Engine::Application::SetContentPath(TestSupport::ContentDir());
        Engine::Application::SetPersistentDataPath(profile.string());
        Engine::Preferences::Close();
        Engine::Preferences::Open((profile / "prefs.sqlite3").string());
    }
    void TearDown() override {
        Engine::Preferences::Close();
        std::filesystem::remove_all(profile);
    }

    // A balance table of a layout from its tab-separated rows, registered under `name`.
    static Data::BalanceTables::BalanceTable* AddTable(const std::string& name, const std::string& type,
                                                       const std::string& rows) {
        auto& registry = Data::BalanceTables::BalanceTables::Instance();
        auto table = Data::BalanceTables::BalanceTables::LoadTable(name, {{"type", type}, {"rows", rows}});
        registry[name];  // collects the shipped tables first
        registry.loadedTables[name] = table;
        table->Init();
        return table.get();
    }

    std::filesystem::path profile;
};
