/*
 * Gives save tests a throw-away profile and a small fixed catalogue, so their results do not hang
 * on the shipped balance. SetUp makes a folder, opens the profile in it and then installs the
 * catalogues; TearDown closes that same profile. Restart sits between a write and a read: it drops
 * what is held in memory, so the next read has to come from disk.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/persistence/Clock.h"
#include "core/persistence/Crypto.h"
#include "core/persistence/SavePrefs.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/World.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"
#include "support/TempProfile.h"

namespace SaveTest {

namespace fs = std::filesystem;

using TestSupport::ContentDir;

using TestSupport::ReadFile;

// Two worlds and three buildings: enough for the progress rows.
inline void InstallCatalogues() {
    auto worlds = std::make_shared<Data::Worlds>();
    worlds->worlds.push_back(std::make_shared<Data::World>("World1"));
    worlds->worlds.push_back(std::make_shared<Data::World>("World2"));
    Data::Worlds::SetInstance(worlds);

    auto table = std::make_shared<Data::BuildingsInfos>();
    auto make = [&](const std::string& name, int upgrades, Data::Price income, float interval) {
        auto b = std::make_shared<Data::BuildingInfo>(name);
        // Upgrades are only counted here, not described: resize fills them with default entries,
        // three for department_bread and two for each of the others.
        b->Upgrades.resize(static_cast<std::size_t>(upgrades));
        b->BaseIncome = income;
        b->BaseIncomeInterval = interval;
        table->buildings.push_back(b);
    };
    make("department_bread", 3, Data::Price(Data::MoneyType::Coins, 10), 2.0f);
    make("cashier_1", 2, Data::Price(Data::MoneyType::Coins, 0), 4.0f);
    make("parking", 2, Data::Price(Data::MoneyType::Coins, 6), 5.0f);
    Data::Buildings::SetInstance(std::make_shared<Data::Buildings>(table));
}

inline std::shared_ptr<Data::BuildingInfo> Building(const std::string& name) {
    return Data::Buildings::Instance().Get(name);
}

// A profile folder of its own, the shipped content and settings, an empty store, small catalogues.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestSupport::MakeTempDir("save");
        // A fatal failure here leaves SetUp at once, so no profile is opened on an empty path, and
        // GoogleTest skips the test body.
        ASSERT_FALSE(dir.empty());
        TestSupport::OpenProfile(dir);
        InstallCatalogues();
    }
    void TearDown() override { TestSupport::CloseProfile(dir); }
    // What a new process would see: the engine storage reopened from disk, the store forgotten.
    void Restart() {
        Engine::Preferences::Close();
        Data::SavePrefs::Reset();
    }
    std::string dir;
};

}  // namespace SaveTest
