#include <gtest/gtest.h>

#include <vector>

#include "../game_world/Fixtures.h"
#include "core/persistence/ProgressSections.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/UserInfo.h"
#include "game/tutorial/FirstTutorial.h"

using WorldTest::WorldScene;
using Kind = WorldTest::FixtureBuilding::Kind;

namespace {

constexpr const char* Key = "first_tutorial";

// A shown world, a profile with some completed quests and the first tutorial with what the screen was told.
class FirstTutorialTest : public WorldTest::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        Data::User::LoadCurrent("0");
        ASSERT_TRUE(Data::User::Current);
        scene = WorldScene::Make({{Kind::Parking, 6, 1, 10}, {Kind::Cash, 10, 1, 0}});
        scene.controller->Show(Profile().Worlds->CurrentWorldsState(), Profile().Bonuses.get());
        Game::FirstTutorial::screen = {};
        Game::FirstTutorial::screen.tutorialLock = [this](bool on) { locks.push_back(on); };
        Game::FirstTutorial::screen.parkingTab = [this](int tab) { tabs.push_back(tab); };
        Game::FirstTutorial::screen.flyTo = [this](const Engine::Vector3& p) { flights.push_back(p); };
    }
    void TearDown() override {
        Game::FirstTutorial::screen = {};
        WorldFixture::TearDown();
    }
    Data::UserInfo& Profile() { return *Data::User::Current->UserInfo; }

    void CompleteQuests(int n) {
        std::vector<int> ids;
        for (int i = 1; i <= n; ++i) ids.push_back(i);
        Profile().Quests->completedQuests = ids;
    }

    Game::FirstTutorial* MakeTutorial() {
        auto* go = Engine::GameObject::Create("Tutorial", scene.root);
        auto* t = go->AddComponent<Game::FirstTutorial>();
        t->tutorialKey = Key;
        t->billboardLight = Engine::GameObject::Create("BillboardLight", go);
        t->parkingLight = Engine::GameObject::Create("ParkingLight", go);
        t->billboardLight->transform().SetPosition({12, 0, -4});
        auto* cashes = Engine::GameObject::Create("CashesPlatform", go);
        cashes->transform().SetPosition({-3, 0, 7});
        t->cashesPlatform = &cashes->transform();
        auto* department = Engine::GameObject::Create("DepartmentPlatform", go);
        department->transform().SetPosition({5, 0, 9});
        t->firstDepartmentPlatform = &department->transform();
        t->Bind(scene.controller);
        return t;
    }

    WorldScene scene;
    std::vector<bool> locks;
    std::vector<int> tabs;
    std::vector<Engine::Vector3> flights;
};

}  // namespace

TEST_F(FirstTutorialTest, FirstWorldRefreshResumesAfterTheCompletedQuests) {
    struct Case {
        int completed;
        int step;
        Engine::Vector3 flight;
        bool billboardOn;
        int tab;  // last parking tab asked for, 99: none
    };
    for (const Case& c : {Case{0, 1, {12, 0, -4}, true, 1}, Case{3, 4, {-3, 0, 7}, false, Game::FirstTutorial::NoTab}}) {
        SCOPED_TRACE(c.completed);
        locks.clear();
        tabs.clear();
        flights.clear();
        CompleteQuests(c.completed);
        Game::FirstTutorial* t = MakeTutorial();
        t->Init();
        EXPECT_EQ(t->GetStep(), 0);
        EXPECT_TRUE(Game::TutorialController::IsActive());
        EXPECT_EQ(locks, std::vector<bool>{true});
        scene.controller->OnRefresh.Invoke(*scene.controller);
        EXPECT_EQ(t->GetStep(), c.step);
        ASSERT_FALSE(flights.empty());
        EXPECT_EQ(flights.back(), c.flight);
        EXPECT_EQ(t->billboardLight->activeSelf(), c.billboardOn);
        EXPECT_EQ(tabs.empty() ? 99 : tabs.back(), c.tab);
        EXPECT_EQ(Data::SavePrefs::GetInt(std::string(Key) + "_max_step", -1), c.step);
        // A later refresh moves nothing: only the first one resumes.
        scene.controller->OnRefresh.Invoke(*scene.controller);
        EXPECT_EQ(t->GetStep(), c.step);
        t->Kill();
        EXPECT_FALSE(Game::TutorialController::IsActive());
    }
}

TEST_F(FirstTutorialTest, QuestsMoveOneStepAtATimeAndTheFifthCompletesForGood) {
    CompleteQuests(0);
    Game::FirstTutorial* t = MakeTutorial();
    t->Init();
    scene.controller->OnRefresh.Invoke(*scene.controller);
    ASSERT_EQ(t->GetStep(), 1);
    // Two quests in one change still move one step.
    CompleteQuests(2);
    Profile().Quests->OnChanged.Invoke(*Profile().Quests);
    EXPECT_EQ(t->GetStep(), 2);
    EXPECT_EQ(tabs.back(), 0);
    EXPECT_TRUE(t->parkingLight->activeSelf());
    for (int n = 3; n <= 4; ++n) {
        CompleteQuests(n);
        Profile().Quests->OnChanged.Invoke(*Profile().Quests);
    }
    ASSERT_EQ(t->GetStep(), 4);
    Profile().Quests->OnChanged.Invoke(*Profile().Quests);  // four completed: on to 5
    ASSERT_EQ(t->GetStep(), 5);
    EXPECT_TRUE(Game::TutorialController::IsActive());
    CompleteQuests(5);
    Profile().Quests->OnChanged.Invoke(*Profile().Quests);
    EXPECT_FALSE(Game::TutorialController::IsActive());
    EXPECT_EQ(locks.back(), false);
    EXPECT_EQ(Data::SavePrefs::GetInt(Key, 0), 1);
    EXPECT_TRUE(t->gameObject()->IsDestroying());

    // Next boot: the stored flag destroys the tutorial at Init, it never runs.
    locks.clear();
    Game::FirstTutorial* again = MakeTutorial();
    again->Init();
    EXPECT_FALSE(Game::TutorialController::IsActive());
    EXPECT_TRUE(again->gameObject()->IsDestroying());
    EXPECT_TRUE(locks.empty());
}

// Each step keeps the parking popup to what its quest asks for: the billboard, then the parking's size, then
// nothing while the first department and cash desk are still to buy (coins spent on the parking then could
// leave the store unable to afford them, with no income); from the fifth step and at the end every tab is open.
TEST_F(FirstTutorialTest, EachStepHoldsTheParkingPurchasesItsQuestDoesNotNeed) {
    using T = Game::FirstTutorial;
    struct Case {
        int completed;
        int step;
        int tab;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{1, 2, 0}, Case{2, 3, T::NoTab}, Case{3, 4, T::NoTab},
                          Case{4, 5, T::AllTabs}}) {
        SCOPED_TRACE(c.completed);
        tabs.clear();
        CompleteQuests(c.completed);
        T* t = MakeTutorial();
        t->Init();
        scene.controller->OnRefresh.Invoke(*scene.controller);
        ASSERT_EQ(t->GetStep(), c.step);
        ASSERT_FALSE(tabs.empty());
        EXPECT_EQ(tabs.back(), c.tab);
        // The next quest moves on and releases or narrows the hold; the fifth ends with every tab open.
        CompleteQuests(c.completed + 1);
        Profile().Quests->OnChanged.Invoke(*Profile().Quests);
        const int next[] = {0, T::NoTab, T::NoTab, T::AllTabs, T::AllTabs};
        EXPECT_EQ(tabs.back(), next[c.completed]);
        t->Kill();
        Data::SavePrefs::SetInt(Key, 0);
    }
}

TEST_F(FirstTutorialTest, WithoutAKeyItNeverRuns) {
    Game::FirstTutorial* t = MakeTutorial();
    t->tutorialKey.clear();
    t->Init();
    EXPECT_FALSE(Game::TutorialController::IsActive());
    EXPECT_TRUE(t->gameObject()->IsDestroying());
    // A step outside 0..6 does nothing.
    t->SetStep(9);
    EXPECT_EQ(t->GetStep(), 0);
}
