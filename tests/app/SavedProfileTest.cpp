// The saved profile through the built game and its inspector, as a player (or support) would meet it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/TestDir.h"

namespace fs = std::filesystem;

namespace {

using TestSupport::GameRun;

// `env` is put before the command as the shell reads it (VAR=value ..., or env -u VAR).
GameRun Shell(const std::string& env, const std::string& exe, const std::string& args) {
    return TestSupport::RunCommand("SDL_VIDEODRIVER=offscreen " + env + " '" + exe + "' " + args);
}

std::vector<std::string> Named(const fs::path& dir, const std::string& part) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(part) != std::string::npos)
            names.push_back(e.path().filename().string());
    return names;
}

class SavedProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestSupport::TestDir("saved");
        profile = (dir / "p").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string profile;
};

// Another valid key than the one the profile was saved with: nothing can be read, so nothing may be saved
// over it; with the right key the store loads whole.
TEST_F(SavedProfileTest, ARunWithAnotherSaveKeyLeavesTheStoreAsItWas) {
    const std::string rightKey = "env -u CARTS_SAVE_B_KEY";
    const std::string otherKey =
        "CARTS_SAVE_B_KEY=00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    GameRun played = Shell(rightKey, CARTS_EXE,
                       "--headless --scenario starter --autoplay --frames 1200 --dt 0.05 --seed 7 --profile-dir " +
                           profile);
    ASSERT_EQ(played.status, 0) << played.output;
    GameRun before = Shell(rightKey, CARTS_SAVE_EXE, "show --profile-dir " + profile);
    ASSERT_EQ(before.status, 0) << before.output;
    ASSERT_NE(before.output.find("department_fruits"), std::string::npos) << before.output;

    GameRun wrong = Shell(otherKey, CARTS_EXE, "--headless --frames 600 --dt 0.05 --seed 7 --profile-dir " + profile);
    EXPECT_EQ(wrong.status, 0) << wrong.output;
    for (const char* section : {"main", "stats", "wallet", "market", "worlds", "bonuses", "quests"}) {
        EXPECT_NE(wrong.output.find("Section \"" + std::string(section) + "\" could not be loaded"),
                  std::string::npos)
            << section << "\n" << wrong.output;
        EXPECT_EQ(Named(dir / "p", "usersave_" + std::string(section) + ".damaged-").size(), 1u) << section;
    }

    GameRun after = Shell(rightKey, CARTS_SAVE_EXE, "show --profile-dir " + profile);
    ASSERT_EQ(after.status, 0) << after.output;
    EXPECT_EQ(after.output, before.output);
    GameRun again = Shell(rightKey, CARTS_EXE, "--headless --frames 60 --dt 0.05 --seed 7 --profile-dir " + profile);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("could not be loaded"), std::string::npos) << again.output;
}

}  // namespace
