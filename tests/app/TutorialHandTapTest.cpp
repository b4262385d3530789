// A tap where the tutorial's hand points opens what the step is about, at every step with a place, for a
// store that starts at that step (as a profile saved there and opened again does).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestDir.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;

namespace {

struct HandCase {
    const char* step;
    const char* scenario;  // none: a new profile
    const char* window;
    const char* page;  // the parking's page the step is about; none: the popup has one
};

TEST(TutorialHandTapTest, TheHandsPlaceAnswersTheTap) {
    const fs::path dir = TestSupport::TestDir("tutorial_hand");
    const HandCase cases[] = {
        {"the billboard", nullptr, "ParkingUpgradesPopup", "AdvertLine"},
        {"the parking's size sign",
         R"({"world": "world_1", "quests_done": 1, "buildings": [{"name": "parking", "upgrades": [0, 1]}]})",
         "ParkingUpgradesPopup", "ParkingLine"},
        {"the first department's plate",
         R"({"world": "world_1", "quests_done": 2, "wallet": {"coins": 30},
             "buildings": [{"name": "parking", "upgrades": [1, 1]}]})",
         "DepartmentsUpgradesPopup", nullptr},
        {"the cash desks' plate",
         R"({"world": "world_1", "quests_done": 3, "wallet": {"coins": 30},
             "buildings": [{"name": "parking", "upgrades": [1, 1]}, {"name": "department_fruits"}]})",
         "CashesUpgradesPopup", nullptr},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.step);
        const fs::path profile = dir / "profile", scenario = dir / "scenario.json";
        std::string args = "--size 540x960 --dt 0.05 --seed 7";
        if (c.scenario) {
            std::ofstream(scenario) << c.scenario;
            args += " --scenario " + scenario.string();
        }
        // The camera's flight to the step's place is over by then.
        const TestSupport::UiDumpRun before = TestSupport::RunToUiDump(dir, profile, 190, {}, args);
        ASSERT_EQ(before.status, 0) << before.output;
        const auto hand = TestSupport::Find(before.ui, "WaveHand", "TutorialScreen");
        ASSERT_TRUE(hand) << before.output;
        const auto& r = hand->at("rect");
        // The fingertip is the middle of the hand's top edge.
        const int x = int(r[0].get<double>() + r[2].get<double>() / 2), y = int(r[1].get<double>() + 2);
        fs::remove_all(profile);
        const TestSupport::UiDumpRun after = TestSupport::RunToUiDump(dir, profile, 230, {{191, x, y}}, args);
        ASSERT_EQ(after.status, 0) << after.output;
        EXPECT_TRUE(TestSupport::Find(after.ui, "Window", c.window))
            << "a tap at (" << x << ", " << y << ") opened no " << c.window;
        if (c.page) EXPECT_TRUE(TestSupport::Find(after.ui, c.page)) << c.page;
        fs::remove_all(profile);
    }
    fs::remove_all(dir);
}

}  // namespace
