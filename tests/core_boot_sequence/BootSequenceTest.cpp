/*
 * Boots the whole game through StartBoot and checks what a player and the analytics log would see:
 * the notes in order, each loading step, the world scene and the session counts. RunBoot drives
 * the frames and gathers the notes; the other fixture helpers read the state afterwards. Some
 * tests use the overlay with completed world scenes and others the shipped content, and the last
 * one runs the built program as a separate process.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "BootFixture.h"
#include "core/boot/LoadSceneManager.h"
#include "core/persistence/User.h"
#include "data/catalog/World.h"
#include "engine/resources/SceneLoader.h"
#include "game/world/WorldController.h"
#include "support/Paths.h"

using namespace BootTest;

namespace {

class BootSequenceTest : public BootFixture {
protected:
    struct Boot {
        std::vector<std::string> notes;  // the boot scene's notes, then the loading screen's
        bool screenSeen = false;
    };

    // Boots from the loading scene until the world is shown and the screen is gone.
    Boot RunBoot() {
        // StartBoot has to leave the loading scene active with its manager in it. The listener is
        // added before the runner steps a frame, so that no note from those frames is missed.
        Boot boot;
        EXPECT_TRUE(Game::StartBoot());
        Game::LoadSceneManager* manager = nullptr;
        for (auto* root : Engine::SceneManager::ActiveScene().GetRootGameObjects())
            if ((manager = root->GetComponentInChildren<Game::LoadSceneManager>(true))) break;
        EXPECT_NE(manager, nullptr);
        if (!manager) return boot;
        manager->NoteShown.Add([&boot](const std::string& note) { boot.notes.push_back(note); });
        const bool shown = runner.RunUntil(
            [&] {
                // The screen may not exist yet, so it is looked up again at each check.
                Game::LoadLevel* level = Game::LoadLevel::instance();
                if (level && level->IsShown() && !boot.screenSeen) {
                    boot.screenSeen = true;
                    if (auto* text = level->noteText.get()) boot.notes.push_back(text->text);
                }
                // Hidden counts as finished only after the screen was seen, as it may also be
                // hidden before it is first shown.
                return boot.screenSeen && !level->IsShown();
            },
            600);
        EXPECT_TRUE(shown) << "the loading screen never closed";
        return boot;
    }

    Game::WorldController* SceneWorld() {
        for (auto* root : Engine::SceneManager::ActiveScene().GetRootGameObjects())
            if (auto* w = root->GetComponentInChildren<Game::WorldController>(true)) return w;
        return nullptr;
    }

    std::vector<nlohmann::json> StartEvents() {
        std::vector<nlohmann::json> starts;
        // Reads the file afresh on each call; an entry without a name counts as having an empty
        // one and is dropped.
        for (auto& e : ReadJsonLines(dir / "analytics.jsonl"))
            if (e.value("name", "") == "app_start") starts.push_back(e);
        return starts;
    }

    // Needs a loaded user; the tests check User::Current before calling it.
    static int Sessions() { return Data::User::Current->UserInfo->Statistics->Get(Data::ParamType::Session); }
};

TEST_F(BootSequenceTest, FirstBootRunsEveryStepOnceShowsTheNotesInOrderAndEntersTheWorld) {
    UseContent(ContentWithStartingWorlds());
    Engine::LogCapture log;
    Boot boot = RunBoot();

    EXPECT_EQ(boot.notes, (std::vector<std::string>{"Loading save data", "Loading balance data",
                                                    "Loading localization", "Loading the store"}));
    std::vector<std::string> steps;
    // Other log lines are left out but repeats are kept, so a step run twice makes the lists
    // differ.
    for (const auto& line : log.Texts())
        if (line.rfind("LoadingStep ", 0) == 0) steps.push_back(line);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"LoadingStep 0", "LoadingStep 1", "LoadingStep 2", "LoadingStep 3",
                                        "LoadingStep 4", "LoadingStep 5", "LoadingStep 6", "LoadingStep 7"}));

    // The world scene of the current world, shown by its initializer, with time running again.
    ASSERT_NE(Data::User::Current, nullptr);
    auto world = Data::User::Current->UserInfo->Worlds->CurrentWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(Engine::SceneManager::ActiveScene().name(), world->Scene);
    Game::WorldController* controller = SceneWorld();
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(controller->WorldRow(), nullptr) << "Show was called with the current world's row";
    EXPECT_EQ(Engine::Time::timeScale(), 1.0);
    EXPECT_EQ(Engine::Time::targetFrameRate(), 30);
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty()) << log.Texts(Engine::LogLevel::Error).front();

    EXPECT_EQ(Sessions(), 1);
    auto starts = StartEvents();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["values"]["session"], 1);
    // The default of -1 can't pass for a count, so an absent property fails the check.
    EXPECT_EQ(starts[0]["user_properties"].value("player_ sessions_count", -1), 1)
        << "user properties are refreshed before the event";
}

TEST_F(BootSequenceTest, EachBootInTheSameProfileCountsOneSessionAndSendsOneStartEvent) {
    UseContent(ContentWithStartingWorlds());
    for (int boot = 1; boot <= 3; ++boot) {
        // The first round uses the process the fixture made. Each later one is a new process on
        // the same profile, so both the saved session count and the event log grow: the third boot
        // expects session 3 and three events.
        if (boot > 1) NewProcess();
        RunBoot();
        ASSERT_NE(Data::User::Current, nullptr);
        EXPECT_EQ(Sessions(), boot);
        auto starts = StartEvents();
        ASSERT_EQ(starts.size(), static_cast<size_t>(boot));
        EXPECT_EQ(starts.back()["values"]["session"], boot);
        // Leaving the game saves the profile (the world controller on quit).
        Engine::Application::RaiseQuit();
    }
}

TEST_F(BootSequenceTest, AWorldSceneStartedOnItsOwnLoadsTheProfileAndShowsTheWorld) {
    UseContent(ContentWithStartingWorlds());
    auto first = Data::Worlds::Instance().First();
    ASSERT_NE(first, nullptr);
    Engine::LogCapture log;
    ASSERT_TRUE(Engine::SceneLoader::LoadScene(first->Scene));
    // No boot and no loading screen here: the scene's own start has these few frames to load a
    // profile and show the world.
    runner.RunFrames(5);
    ASSERT_NE(Data::User::Current, nullptr);
    EXPECT_EQ(Data::User::Current->UserIndex, "123");
    Game::WorldController* controller = SceneWorld();
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(controller->WorldRow(), nullptr);
    EXPECT_EQ(Game::LoadLevel::instance(), nullptr) << "LoadComplete found no screen and made none";
    EXPECT_EQ(Engine::Time::targetFrameRate(), 30);
    EXPECT_FALSE(log.Contains("LoadingStep"));
}

TEST_F(BootSequenceTest, TheShippedContentBootsIntoTheCurrentWorldsScene) {
    Engine::LogCapture log;
    Boot boot = RunBoot();
    ASSERT_EQ(boot.notes.size(), 4u);
    EXPECT_EQ(boot.notes.back(), "Loading the store");  // the shown note, translated
    auto world = Data::User::Current->UserInfo->Worlds->CurrentWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(Engine::SceneManager::ActiveScene().name(), world->Scene);
    EXPECT_FALSE(log.Contains("could not be loaded", Engine::LogLevel::Error));
    EXPECT_EQ(Engine::Time::timeScale(), 1.0);
}

TEST_F(BootSequenceTest, TheGameRunsHeadlessForSixHundredFramesAndExitsCleanly) {
    const fs::path carts = fs::path(TestSupport::BinaryDir) / "app" / "carts";
    // The built program has to be there; otherwise the test stops here and names the path instead
    // of reporting a failed command.
    ASSERT_TRUE(fs::exists(carts)) << carts;
    const fs::path profile = dir / "game";
    // The child process can't see this process's content path, so it gets the folder through its
    // environment. Quotes keep paths with spaces whole, and the output is dropped because the log
    // file is read instead.
    const std::string command = "CARTS_CONTENT_DIR='" + ShippedContent() + "' '" + carts.string() +
                                "' --headless --frames 600 --profile-dir '" + profile.string() +
                                "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string gameLog = ReadFile(profile / "carts.log");
    EXPECT_NE(gameLog.find("LoadingStep 7"), std::string::npos);
    EXPECT_EQ(gameLog.find("could not be loaded"), std::string::npos) << gameLog;
    // Counts every event, not only app_start, so a further event of any kind during the 600 frames
    // would fail.
    EXPECT_EQ(ReadJsonLines(profile / "analytics.jsonl").size(), 1u);
}

}  // namespace
