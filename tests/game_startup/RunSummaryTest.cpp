// The run's figures, counted from the moment a world is shown, across a change of scene; and the overlay of
// the customers' states.
#include <charconv>
#include <optional>
#include <sstream>

#include "../support/SummaryLine.h"
#include "StartupFixture.h"
#include "core/persistence/User.h"
#include "engine/core/Time.h"
#include "engine/resources/SceneLoader.h"
#include "engine/ui/Text.h"
#include "game/customers/CustomersController.h"
#include "game/startup/Autoplay.h"
#include "game/startup/RunSummary.h"
#include "game/startup/Scenario.h"
#include "game/world/WorldController.h"

namespace {
using TestSupport::SummaryFigures;
using TestSupport::SummaryKeys;

// Fixture for tests that start a RunSummary or DebugOverlay before any world exists and then load
// world_1 for it to pick up. Game time moves through the fixture's runner, so figures can be
// compared across a known number of frames or events.
class RunSummaryTest : public StartupTest::StartupFixture {
protected:
    // The starter store, so income flows from the first frame.
    void WriteStarter() {
        // The ASSERT lines below return from this helper alone: after a failure the calling test
        // still runs on. Call it before the first LoadScene, so the world finds the written
        // profile.
        std::string why;
        auto s = Game::Scenario::Load("starter", TestSupport::ContentDir(), why);
        ASSERT_TRUE(s) << why;
        ASSERT_TRUE(Game::WriteScenarioProfile(*s, why)) << why;
    }
    // Gives null when the world's controller is of another type; `world` itself must not be null.
    // The pointer belongs to the loaded scene, so fetch it again after a reload.
    static Game::CustomersController* Customers(Game::WorldController* world) {
        return dynamic_cast<Game::CustomersController*>(world->CustomersController());
    }
};

}  // namespace

TEST_F(RunSummaryTest, TimeAndTheIncomeModelAreIntegratedFromTheShownWorld) {
    WriteStarter();
    Game::RunSummary summary;
    summary.Start();
    runner.RunFrames(20);  // no world yet: nothing counts
    EXPECT_EQ(summary.GameSeconds, 0);

    ASSERT_TRUE(Engine::SceneLoader::LoadScene("world_1"));
    ASSERT_TRUE(RunUntil([] { return Game::ShownWorld() != nullptr; }));
    Game::WorldController* world = Game::ShownWorld();
    // Read once and used as a constant rate for the whole run, which holds as long as the test
    // buys nothing.
    const double ips = world->IncomeCoinsPerSecond();
    ASSERT_GT(ips, 0);
    const double shownAt = Engine::Time::time();
    runner.RunFrames(300);
    const double elapsed = Engine::Time::time() - shownAt;
    // The frame that showed the world counts too: at most one step more than measured here.
    EXPECT_GE(summary.GameSeconds, elapsed - 1e-9);
    // With a step of 1/60 s, 300 frames make 5 s, and GameSeconds may lie between 5 and about
    // 5.017.
    EXPECT_LE(summary.GameSeconds, elapsed + runner.step() + 1e-9);
    // Nothing was bought, so the model's income stayed where it was.
    EXPECT_NEAR(summary.ModelCoins, summary.GameSeconds * ips, 1e-6 * summary.ModelCoins);
    // The right side is the crowd at this moment and the left side the peak so far, hence at least
    // and not equal.
    EXPECT_GE(summary.MaxCustomers, Customers(world)->Customers().size());
}

TEST_F(RunSummaryTest, CustomerEventsAreCountedAndTheCountsGoOnInTheNextScene) {
    WriteStarter();
    Game::RunSummary summary;
    summary.Start();
    ASSERT_TRUE(Engine::SceneLoader::LoadScene("world_1"));
    ASSERT_TRUE(RunUntil([] { return Game::ShownWorld() != nullptr; }));

    // Looks the controller up on each call, so the second use fires the events of the reloaded
    // scene. The first argument is null, so handlers must manage without it.
    auto raise = [&] {
        Game::CustomersController* c = Customers(Game::ShownWorld());
        ASSERT_TRUE(c);
        c->OnCashierServiced.Invoke(nullptr, 12.5);
        c->OnCashierServiced.Invoke(nullptr, 7.5);
        c->OnCustomerAngry.Invoke(nullptr, Game::CustomerState::Cash);
        c->OnCustomerStuckEvent.Invoke(nullptr);
    };
    // Real customers may already have been counted while the world came up, so the checks use
    // differences. No frame may run between these reads and raise().
    int served = summary.Served, angry = summary.Angry, stuck = summary.Stuck;
    double coins = summary.Coins;
    raise();
    EXPECT_EQ(summary.Served, served + 2);
    EXPECT_DOUBLE_EQ(summary.Coins, coins + 20);
    EXPECT_EQ(summary.Angry, angry + 1);
    EXPECT_EQ(summary.Stuck, stuck + 1);

    // The world scene is loaded again: the old controller is gone with its events, the new one is hooked.
    const double seconds = summary.GameSeconds;
    ASSERT_TRUE(Engine::SceneLoader::LoadScene("world_1"));
    ASSERT_TRUE(RunUntil([] { return Game::ShownWorld() != nullptr; }));
    runner.RunFrames(3);
    EXPECT_GT(summary.GameSeconds, seconds);
    // Baselines are taken anew because the world has run since. A missing hook would add 0 to
    // Served, a doubled one 4 instead of 2.
    served = summary.Served, angry = summary.Angry, stuck = summary.Stuck;
    raise();
    EXPECT_EQ(summary.Served, served + 2);
    EXPECT_EQ(summary.Angry, angry + 1);
    EXPECT_EQ(summary.Stuck, stuck + 1);

    auto figures = SummaryFigures(summary.Line());
    ASSERT_TRUE(figures) << summary.Line();
    std::vector<std::string> keys;
    for (const auto& [key, value] : *figures) keys.push_back(key);
    // Compares whole lists, so a missing, extra or reordered key fails.
    EXPECT_EQ(keys, SummaryKeys) << summary.Line();
    EXPECT_EQ(figures->at(1).second, summary.Served);
    summary.Stop();
    // Taken after Stop(), so any later growth means the summary still follows the frames.
    const double stopped = summary.GameSeconds;
    runner.RunFrames(3);
    EXPECT_EQ(summary.GameSeconds, stopped);
}

TEST_F(RunSummaryTest, TheOverlayMakesItsOwnTextWhenTheSceneHasNone) {
    Game::DebugOverlay overlay;
    overlay.Start();
    ASSERT_TRUE(Engine::SceneLoader::LoadScene("world_1"));
    ASSERT_TRUE(RunUntil([] { return Game::ShownWorld() != nullptr; }));
    runner.RunFrames(2);
    Game::CustomersController* customers = Customers(Game::ShownWorld());
    ASSERT_TRUE(customers);
    EXPECT_TRUE(customers->TestTextActive());
    Engine::UI::Text* text = customers->testText.get();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->gameObject()->activeInHierarchy());
    customers->SpawnCustomers(3, 0.1f);
    runner.RunFrames(30);
    runner.RunFrames(1);
    // No frame runs between the overlay's last update and this call, so both strings describe the
    // same customers.
    EXPECT_EQ(text->text, customers->TestText());
}
