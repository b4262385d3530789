/*
 * Checks when the profile's in-memory state reaches the store: by the world controller's timer, by
 * application events, and not at all before a world is shown. The tests add coins to the live
 * wallet, cause or withhold a save, and compare the result with StoredCoins. That helper closes
 * the preferences, so it comes last in each check.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "core/persistence/ProgressSections.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"

using Data::MoneyType;
using WorldTest::BuildingRow;
using WorldTest::WorldScene;
using Kind = WorldTest::FixtureBuilding::Kind;

namespace {

class SavingTest : public WorldTest::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // The profile is loaded again for each test, after the base fixture has set up. The ASSERT
        // below returns from SetUp only; gtest skips the body for its own call, but a test that
        // calls SetUp itself would carry on.
        Data::User::LoadCurrent("0");
        ASSERT_TRUE(Data::User::Current);
    }
    Data::UserInfo& Profile() { return *Data::User::Current->UserInfo; }
    // The store as a new process would read it.
    double StoredCoins() {
        // The coins are read into a separate UserInfo after the store is closed and opened anew,
        // so coins added only to Profile()'s wallet can't pass as saved.
        Engine::Preferences::Close();
        Data::SavePrefs::Reset();
        Data::SavePrefs::Init();
        Data::UserInfo stored;
        stored.LoadLocal();
        return stored.Wallet->Get(MoneyType::Coins);
    }
    // Show receives the bonuses as a raw pointer, so the profile keeps owning them and has to stay
    // loaded while the scene is in use.
    WorldScene ShowWorld() {
        auto scene = WorldScene::Make({{Kind::Parking, 6, 1, 10}, {Kind::Cash, 10, 1, 0}});
        scene.controller->Show(Profile().Worlds->CurrentWorldsState(), Profile().Bonuses.get());
        return scene;
    }
};

}  // namespace

TEST_F(SavingTest, AutosaveFiresOnlyAfterMoreThanTheInterval) {
    auto scene = ShowWorld();
    scene.controller->SetSaveInterval(1.f);
    auto* row = scene.controller->WorldRow();
    row->LastMoneyGain = 5.0;
    Data::Clock::SetSyncedTime(1'000'000.0);
    const double coins = Profile().Wallet->Get(MoneyType::Coins) + 123;
    Profile().Wallet->Add(MoneyType::Coins, 123);

    // Quarters add up exactly in binary, so the timer is precisely 1.0 here and tests the strict
    // comparison. The fifth frame brings 1.25, which saves and sets the timer to 0, not to the
    // leftover 0.25.
    for (int i = 0; i < 4; ++i) Engine::Loop::Frame(0.25);  // exactly the interval
    EXPECT_FLOAT_EQ(scene.controller->SaveTimer(), 1.f);
    EXPECT_EQ(row->LastMoneyGain, 5.0) << "no save at exactly saveInterval";

    Engine::Loop::Frame(0.25);
    EXPECT_EQ(scene.controller->SaveTimer(), 0.f);
    EXPECT_NEAR(row->LastMoneyGain, 1'000'000.0, 5.0) << "stamped after the save";
    EXPECT_DOUBLE_EQ(StoredCoins(), coins);
}

TEST_F(SavingTest, ApplicationEventsSaveAndReturningOpensTheMoneyBox) {
    struct Case {
        const char* name;
        void (*raise)();
        int moneyBoxShows;  // after Show's own
    };
    const Case cases[] = {
        {"pause", [] { Engine::Application::RaisePause(true); }, 0},
        {"resume", [] { Engine::Application::RaisePause(false); }, 1},
        {"focus lost", [] { Engine::Application::RaiseFocus(false); }, 0},
        {"focus gained", [] { Engine::Application::RaiseFocus(true); }, 1},
        {"quit", [] { Engine::Application::RaiseQuit(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world and profile for each event. Tearing down first pairs with gtest's own
        // SetUp, and the last SetUp is matched by gtest's final TearDown.
        TearDown();
        SetUp();
        auto scene = ShowWorld();
        // Show opens the money box once by itself, hence the 1 + in the check after the event.
        ASSERT_EQ(scene.moneyBox->shows, 1);
        const double coins = Profile().Wallet->Get(MoneyType::Coins) + 77;
        Profile().Wallet->Add(MoneyType::Coins, 77);
        c.raise();
        EXPECT_EQ(scene.moneyBox->shows, 1 + c.moneyBoxShows);
        EXPECT_DOUBLE_EQ(StoredCoins(), coins) << "the profile was written";
    }
}

TEST_F(SavingTest, NothingIsSavedBeforeAWorldIsShown) {
    auto scene = WorldScene::Make({{Kind::Parking, 6, 1, 10}});
    const double fresh = Profile().Wallet->Get(MoneyType::Coins);
    Profile().Wallet->Add(MoneyType::Coins, 50);
    Engine::Application::RaisePause(true);
    Engine::Application::RaiseFocus(true);
    // 15 seconds of frames, plus the two events above, must leave the added 50 coins out of the
    // store: the expected value was taken before they were added.
    for (int i = 0; i < 60; ++i) Engine::Loop::Frame(0.25);
    EXPECT_EQ(scene.moneyBox->shows, 0);
    EXPECT_DOUBLE_EQ(StoredCoins(), fresh);
}
