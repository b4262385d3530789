/*
 * Tests the loading screen and the progress bar without a full boot, mostly on a small content
 * folder holding the shipped screen and one tiny scene. Show or RestartLevel puts the screen up
 * and stops game time; when the new scene becomes active, a listener can play the part of its
 * start component, and LoadComplete lets the screen go. Frames are stepped by hand, with the bar,
 * time scale and frame rate checked in between. The last tests cover SlicedProgressBar, the boot
 * steps that animate it and the loading of the catalogues.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BootFixture.h"
#include "core/boot/LoadSceneManager.h"
#include "core/boot/SlicedProgressBar.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/resources/SceneLoader.h"
#include "engine/ui/RectTransform.h"

using namespace BootTest;

namespace {

class LoadingScreenTest : public BootFixture {
protected:
    // Runs after the test body, whose locals a listener may hold by reference, so the listeners
    // must go before anything else changes scenes.
    void TearDown() override {
        // The scene events outlive the engine's reset.
        for (auto id : sceneListeners) Engine::SceneManager::activeSceneChanged().Remove(id);
        BootFixture::TearDown();
    }
    void OnSceneActive(std::function<void(const std::string&)> f) {
        sceneListeners.push_back(Engine::SceneManager::activeSceneChanged().Add(
            [f](const std::string&, const std::string& now) { f(now); }));
    }
    // A content folder with the shipped loading screen and a scene `scene` of one object, in use.
    void UseLoadingContent(const std::string& scene) {
        const fs::path content = dir / "content";
        fs::create_directories(content / "scenes");
        fs::copy_file(fs::path(ShippedContent()) / "LoadLevel.json", content / "LoadLevel.json");
        // The temporary stream closes at the end of this statement, so the file is complete when
        // UseContent reloads. The object bears the scene's name, which lets a test look it up with
        // Find.
        std::ofstream(content / "scenes" / (scene + ".json"))
            << R"({ "objects": [ { "name": ")" << scene << R"(" } ] })";
        UseContent(content.string());
    }
    std::vector<Engine::ListenerId> sceneListeners;
};

// The bar's formula, worked out apart from the code under test: half from load progress p, half
// from the seconds s since the start. From 0.9 on, progress is divided by 0.9, so p = 0.9 gives q
// = 1. With p = 0.45 and s = 1.2 the bar is 0.225 + 0.6 = 0.825; p = 1 and s = 1.5 give about
// 1.306, cut to 1.
float Expected(float p, float s) {
    const float q = p < 0.9f ? p : p / 0.9f;
    return std::clamp(0.5f * q + 0.5f * s, 0.0f, 1.0f);
}

TEST_F(LoadingScreenTest, AQuickSceneStillKeepsTheScreenForFakeTimeWithTheBarOnItsFormula) {
    // A content folder with the shipped loading screen and a scene that builds in one frame.
    UseLoadingContent("Tiny");

    // The new scene reports at once that it is ready.
    OnSceneActive([](const std::string& now) {
        // Ready straight away, yet the screen has to stay until fakeTime has passed.
        if (now == "Tiny") Game::LoadLevel::LoadComplete();
    });
    Engine::LogCapture log;
    Game::LoadLevel::Show("Tiny", "Loading game scene");
    Game::LoadLevel* level = Game::LoadLevel::instance();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->loadingBar.get(), nullptr);
    ASSERT_NE(level->noteText.get(), nullptr);
    EXPECT_EQ(level->noteText->text, "Loading game scene");
    EXPECT_TRUE(level->IsShown());
    EXPECT_EQ(Engine::Time::timeScale(), 0.0);
    EXPECT_EQ(Engine::Time::targetFrameRate(), 30);

    bool sawHalf = false;
    float lastShownAt = 0;
    int frames = 0;
    while (level->IsShown() && frames++ < 200) {
        runner.RunFrames(1);
        const float s = static_cast<float>(Engine::Time::realtimeSinceStartup() - level->loadStarted);
        // This frame closed the screen, so lastShownAt keeps the time of the last frame that still
        // showed it.
        if (!level->IsShown()) break;
        lastShownAt = s;
        EXPECT_EQ(Engine::Time::timeScale(), 0.0) << "time stands still while the screen is up";
        const float fill = level->loadingBar->fillAmount();
        if (!level->loading) {
            EXPECT_EQ(fill, 0.0f) << "the first second waits with an empty bar, s=" << s;
        } else {
            EXPECT_NEAR(fill, Expected(level->loading->progress, s), 1e-5) << "s=" << s;
            if (std::fabs(fill - 0.5f) < 0.05f) sawHalf = true;
        }
    }
    EXPECT_FALSE(level->IsShown());
    EXPECT_TRUE(sawHalf) << "the bar starts near one half after the first second";
    // With fakeTime 2 and frames of 1/30 s, the last frame showing the screen must lie between
    // about 1.967 and 2, with 2 itself excluded.
    EXPECT_GE(lastShownAt + 1.0f / 30.0f + 1e-4f, level->fakeTime) << "stayed up until fakeTime";
    EXPECT_LT(lastShownAt, level->fakeTime) << "and closed right after it";
    EXPECT_EQ(level->fakeTime, 2.0f);
    EXPECT_EQ(Engine::SceneManager::ActiveScene().name(), "Tiny");
    EXPECT_EQ(Engine::Time::timeScale(), 1.0);
    EXPECT_FALSE(log.Contains("LoadLevel", Engine::LogLevel::Error));
}

TEST_F(LoadingScreenTest, RestartReloadsTheActiveSceneThroughTheScreenKeepingNoteAndFrameRate) {
    UseLoadingContent("Tiny");
    ASSERT_TRUE(Engine::SceneLoader::LoadScene("Tiny"));
    Engine::GameObject* before = Engine::SceneManager::ActiveScene().Find("Tiny");
    ASSERT_NE(before, nullptr);
    int activations = 0;
    OnSceneActive([&](const std::string& now) {
        // Other scenes becoming active don't count towards the one activation the test waits for.
        if (now != "Tiny") return;
        ++activations;
        Game::LoadLevel::SceneWillComplete();  // as a world scene's start component does
    });

    // Differs from the 30 that is in force after Show, so a change made by the restart would be
    // seen.
    Engine::Time::SetTargetFrameRate(45);
    Game::LoadLevel::Init();
    Game::LoadLevel* level = Game::LoadLevel::instance();
    ASSERT_NE(level, nullptr);
    level->noteText->text = "kept";
    Game::LoadLevel::RestartLevel();
    EXPECT_TRUE(level->IsShown());
    EXPECT_EQ(Engine::Time::timeScale(), 0.0);
    EXPECT_TRUE(runner.RunUntil([&] { return activations == 1; }, 200));
    EXPECT_NE(Engine::SceneManager::ActiveScene().Find("Tiny"), nullptr);
    EXPECT_TRUE(level->IsShown()) << "up until the scene reports it is ready";
    // Sixty frames are two seconds, as long as fakeTime in the quick-scene test, and still the
    // screen waits for LoadComplete.
    runner.RunFrames(60);
    EXPECT_TRUE(level->IsShown());
    Game::LoadLevel::LoadComplete();
    EXPECT_FALSE(level->IsShown());
    EXPECT_EQ(Engine::Time::timeScale(), 1.0);
    EXPECT_EQ(level->noteText->text, "kept");
    EXPECT_EQ(Engine::Time::targetFrameRate(), 45);
}

TEST_F(LoadingScreenTest, AMissingSceneOrOneThatNeverClosesTheScreenIsReportedAndTheGameGoesOn) {
    UseLoadingContent("Silent");
    struct Case {
        std::string scene, error, activeAfter;
    };
    const std::vector<Case> cases = {
        {"NoSuchScene", "LoadLevel: scene \"NoSuchScene\" could not be loaded", "Here"},
        {"Silent", "LoadLevel: scene \"Silent\" has nothing that closes the loading screen", "Silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // A known scene to start from: after a failed load it is still the active one, while
        // Silent replaces it.
        Engine::SceneManager::ReplaceActiveScene(std::make_unique<Engine::Scene>("Here"));
        Engine::LogCapture log;
        Game::LoadLevel::Show(c.scene, "");
        Game::LoadLevel* level = Game::LoadLevel::instance();
        ASSERT_NE(level, nullptr);
        EXPECT_FALSE(level->noteText->gameObject()->activeSelf()) << "an empty note hides the text";
        EXPECT_TRUE(runner.RunUntil([&] { return !level->IsShown(); }, 200));
        EXPECT_TRUE(log.Contains(c.error, Engine::LogLevel::Error));
        EXPECT_EQ(Engine::SceneManager::ActiveScene().name(), c.activeAfter);
        EXPECT_EQ(Engine::Time::timeScale(), 1.0);
        runner.RunFrames(30);  // and keeps running
    }
}

TEST_F(LoadingScreenTest, LoadCompleteWithoutAScreenDoesNothing) {
    // Neither the 0 of a shown screen nor the 1 of a closed one, so a write of either to the time
    // scale would be seen.
    Engine::Time::SetTimeScale(0.25);
    Engine::LogCapture log;
    Game::LoadLevel::LoadComplete();
    EXPECT_EQ(Game::LoadLevel::instance(), nullptr);
    EXPECT_EQ(Engine::Time::timeScale(), 0.25);
    for (Engine::Scene* scene : Engine::SceneManager::LoadedScenes())
        EXPECT_EQ(scene->Find("LoadLevel"), nullptr) << "no screen is made";
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty());
}

TEST_F(LoadingScreenTest, TheSingleScreenSurvivesSceneChangesAndIsReused) {
    Game::LoadLevel::Init();
    Game::LoadLevel* first = Game::LoadLevel::instance();
    ASSERT_NE(first, nullptr);
    Engine::SceneManager::ReplaceActiveScene(std::make_unique<Engine::Scene>("Other"));
    Game::LoadLevel::Init();
    EXPECT_EQ(Game::LoadLevel::instance(), first);
    EXPECT_FALSE(first->IsShown()) << "shown only while a scene loads";
}

TEST_F(LoadingScreenTest, SlicedProgressBarStretchesFromThePivotSide) {
    struct Case {
        float pivotX, value, fill, anchorMinX, anchorMaxX;
    };
    // A pivot up to 0.5 keeps the left anchor at 0.1 and puts the right one at the fill; a pivot
    // beyond it keeps the right anchor at 0.9 and puts the left one at 1 - fill. So pivot 0.51
    // with value 0.3 gives a left anchor of 0.7. Values are held to 0..1, and NaN counts as 0.
    const std::vector<Case> cases = {
        {0.0f, 0.3f, 0.3f, 0.1f, 0.3f}, {0.5f, 0.75f, 0.75f, 0.1f, 0.75f}, {0.0f, -2.0f, 0.0f, 0.1f, 0.0f},
        {0.0f, 1.7f, 1.0f, 0.1f, 1.0f}, {0.51f, 0.3f, 0.3f, 0.7f, 0.9f},   {1.0f, 1.0f, 1.0f, 0.0f, 0.9f},
        {1.0f, 0.0f, 0.0f, 1.0f, 0.9f}, {1.0f, NAN, 0.0f, 1.0f, 0.9f},
    };
    for (const Case& c : cases) {
        auto* go = Engine::GameObject::Create("Bar");
        auto* fillGo = Engine::GameObject::Create("Fill", go);
        auto* rect = fillGo->AddComponent<Engine::UI::RectTransform>();
        rect->anchorMin = {0.1f, 0.2f};
        rect->anchorMax = {0.9f, 0.8f};
        rect->pivot = {c.pivotX, 0.5f};
        rect->SetOffsetMin({4, 5});
        rect->SetOffsetMax({-6, -7});
        auto* bar = go->AddComponent<Default::SlicedProgressBar>();
        bar->FillRect = rect;
        bar->SetFillAmount(c.value);
        SCOPED_TRACE("pivot " + std::to_string(c.pivotX) + ", value " + std::to_string(c.value));
        EXPECT_FLOAT_EQ(bar->fillAmount(), c.fill);
        EXPECT_FLOAT_EQ(rect->anchorMin.x, c.anchorMinX);
        EXPECT_FLOAT_EQ(rect->anchorMax.x, c.anchorMaxX);
        EXPECT_FLOAT_EQ(rect->anchorMin.y, 0.2f);
        EXPECT_FLOAT_EQ(rect->anchorMax.y, 0.8f);
        // Only the right offset changes, from -6 to 0; the other three keep what was set above.
        EXPECT_NEAR(rect->offsetMax().x, 0.0f, 1e-4);
        EXPECT_NEAR(rect->offsetMax().y, -7.0f, 1e-4);
        EXPECT_NEAR(rect->offsetMin().x, 4.0f, 1e-4);
        EXPECT_NEAR(rect->offsetMin().y, 5.0f, 1e-4);
        Engine::GameObject::DestroyImmediate(go);
    }
    Default::SlicedProgressBar alone;
    alone.SetFillAmount(0.4f);  // no fill rectangle: only the value
    EXPECT_FLOAT_EQ(alone.fillAmount(), 0.4f);
}

TEST_F(LoadingScreenTest, BootStepsAnimateTheBarFromWhereItIsAndLogEvenWithoutOne) {
    auto* go = Engine::GameObject::Create("Boot");
    auto* fillGo = Engine::GameObject::Create("Fill", go);
    auto* rect = fillGo->AddComponent<Engine::UI::RectTransform>();
    rect->pivot = {0, 0.5f};
    auto* bar = go->AddComponent<Default::SlicedProgressBar>();
    bar->FillRect = rect;
    auto* manager = go->AddComponent<Game::LoadSceneManager>();
    manager->SetEnabled(false);  // no boot routine: the steps by hand
    manager->loadingBar = bar;

    Engine::LogCapture log;
    manager->SetLoadingSteps(7);
    runner.RunFrames(15);  // half of animationSpeed (1 s)
    EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.02f);
    manager->SetLoadingSteps(0);  // restarts from the current value, without jumping to 1 first
    // One frame of 1/30 s takes a little off 0.5, leaving about 0.483 on a straight run. Starting
    // from 1 would leave about 0.967 and fail the first check.
    runner.RunFrames(1);
    EXPECT_LT(bar->fillAmount(), 0.5f);
    EXPECT_GT(bar->fillAmount(), 0.45f);
    // With the frame before, that makes 41, more than the 30 the animation lasts, so it has
    // reached its end.
    runner.RunFrames(40);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
    EXPECT_EQ(manager->LoadingSteps(), 0);

    manager->loadingBar = nullptr;
    manager->SetLoadingSteps(3);
    EXPECT_EQ(manager->LoadingSteps(), 3);
    // The whole list is compared, so a step without a bar must add no message besides its own
    // line.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"LoadingStep 7", "LoadingStep 0", "LoadingStep 3"}));
}

TEST_F(LoadingScreenTest, CataloguesLoadOncePerProcess) {
    int steps = 0;
    auto& scheduler = Engine::RoutineScheduler::Instance();
    Engine::RoutineHandle first = scheduler.Start(nullptr, Data::Initializer::Init([&] { ++steps; }));
    EXPECT_TRUE(runner.RunUntil([&] { return !first.IsRunning(); }, 300));
    EXPECT_EQ(steps, 4) << "after each catalogue but the last";
    EXPECT_TRUE(Data::Initializer::initialized);

    // Reset, so that any callback from the second run shows; that run must finish inside Start,
    // with no frame stepped.
    steps = 0;
    Engine::RoutineHandle second = scheduler.Start(nullptr, Data::Initializer::Init([&] { ++steps; }));
    EXPECT_FALSE(second.IsRunning()) << "ends at once";
    EXPECT_EQ(steps, 0);
    // A null callback is accepted once the catalogues are loaded.
    Engine::RoutineHandle none = scheduler.Start(nullptr, Data::Initializer::Init(nullptr));
    EXPECT_FALSE(none.IsRunning());
}

}  // namespace
