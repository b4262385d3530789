// The scripted player of a bought-out store buys the next world as soon as it can pay it and plays on in the
// new store: it used to stand still there, with nothing left to buy but the world.
#include <gtest/gtest.h>

#include <string>

#include "support/GameRun.h"
#include "support/TestDir.h"

namespace fs = std::filesystem;

TEST(ScriptedNextWorld, ABoughtOutStoreMovesOnToTheNextWorldAndBuysThere) {
    const fs::path dir = TestSupport::TestDir("scripted_world");
    for (const auto& [scenario, world] : {std::pair{"world2_ready", "world_2"}, std::pair{"world3_ready", "world_3"}}) {
        SCOPED_TRACE(scenario);
        const fs::path profile = dir / scenario;
        const TestSupport::GameRun run = TestSupport::RunGame(
            std::string("--headless --scenario ") + scenario + " --autoplay --frames 1200 --dt 0.05 --seed 7 " +
            "--profile-dir " + profile.string());
        ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
        const std::size_t bought = run.output.find(std::string("Autoplay: bought ") + world + " for ");
        ASSERT_NE(bought, std::string::npos) << run.output.substr(0, 3000);
        const std::size_t loaded = run.output.find(std::string("loading scene \"") + world + "\"");
        EXPECT_NE(loaded, std::string::npos);
        // In the new store: its first purchases, with what the world left of the coins.
        EXPECT_NE(run.output.find("Autoplay: bought parking", bought), std::string::npos) << run.output.substr(bought, 2000);
        EXPECT_EQ(run.output.find("purchases=0 "), std::string::npos);
        fs::remove_all(profile);
    }
    fs::remove_all(dir);
}
