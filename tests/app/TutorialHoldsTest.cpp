// Until the first department and cash desk stand the store earns nothing: while the tutorial leads a new
// player there, the upgrade window holds a purchase that would leave the coins below the price of what the
// step's quest asks for, which nothing could then make up. Once the tutorial is done everything sells.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestDir.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;

namespace {

struct HoldCase {
    const char* what;
    std::string scenario;
    int mode;  // the upgrade window's mode button: 0 departments, 1 cash desks, 2 parking; -1 the building list
    std::vector<std::pair<std::string, bool>> buys;  // each Buy button's row and whether it takes a tap
};

TEST(TutorialHoldsTest, APurchaseThatWouldLeaveTooLittleForTheStepIsHeld) {
    const fs::path dir = TestSupport::TestDir("tutorial_holds");
    // The step's price: step 2 the parking's first place level (3), step 3 the first department (10), step 4
    // the first cash desk (15).
    auto store = [](int quests, int coins, const std::string& extra = "") {
        const std::string parking = quests == 1 ? R"({"name": "parking", "upgrades": [0, 1]})"
                                                : R"({"name": "parking", "upgrades": [1, 1]})";
        return R"({"world": "world_1", "quests_done": )" + std::to_string(quests) + R"(, "wallet": {"coins": )" +
               std::to_string(coins) + R"(}, "buildings": [)" + parking +
               (quests >= 3 ? R"(, {"name": "department_fruits"})" : "") + "]" + extra + "}";
    };
    // The building list's rows: the first department, then seven far above these wallets.
    auto list = [](bool first) {
        std::vector<std::pair<std::string, bool>> rows{{"Department", first}};
        rows.resize(8, {"Department(Clone)", false});
        return rows;
    };
    const HoldCase cases[] = {
        {"step 2, 12 coins as a new player has them: the first department (10) would leave 2", store(1, 12), -1,
         list(false)},
        {"step 3, 12 coins: the first department sells", store(2, 12), -1, list(true)},
        {"step 2, 4 coins: the places sell, a billboard level (1.1) would leave 2.9", store(1, 4), 2,
         {{"Line0", true}, {"Line1", false}}},
        {"step 3, 12 coins: a place level (3.4) would leave 8.6, a billboard level 10.9", store(2, 12), 2,
         {{"Line0", false}, {"Line1", true}}},
        {"step 3, 24 coins as a new player has them: the cash desk (15) would leave 9", store(2, 24), 1,
         {{"HireRow", false}}},
        {"step 4, 18 coins: no department level before the cash desk", store(3, 18), 0,
         {{"Line0", false}, {"Line1", false}, {"Line2", false}}},
        {"step 4, 18 coins: the cash desk sells", store(3, 18), 1, {{"HireRow", true}}},
        {"done: the cash desk sells", store(2, 24, R"(, "tutorial_done": true)"), 1, {{"HireRow", true}}},
        {"done: every parking level sells", store(2, 12, R"(, "tutorial_done": true)"), 2,
         {{"Line0", true}, {"Line1", true}}},
    };
    const std::string names[] = {"ModeDepartments", "ModeCashes", "ModeParking"};
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path profile = dir / "profile", scenario = dir / "scenario.json";
        std::ofstream(scenario) << c.scenario;
        const std::string args = "--size 540x960 --dt 0.05 --seed 7 --scenario " + scenario.string();
        // The HUD's buildings button, then the window's upgrades button, then the mode.
        const TestSupport::UiDumpRun hud = TestSupport::RunToUiDump(dir, profile, 110, {}, args);
        ASSERT_EQ(hud.status, 0) << hud.output;
        const auto buildings = TestSupport::Find(hud.ui, "BuildingsButton");
        ASSERT_TRUE(buildings);
        const auto [bx, by] = TestSupport::Centre(*buildings);
        fs::remove_all(profile);
        const TestSupport::UiDumpRun list = TestSupport::RunToUiDump(dir, profile, 150, {{111, bx, by}}, args);
        std::vector<std::array<int, 3>> taps{{111, bx, by}};
        if (c.mode >= 0) {
            const auto upgrades = TestSupport::Find(list.ui, "UpgradesButton");
            ASSERT_TRUE(upgrades) << list.output;
            const auto [ux, uy] = TestSupport::Centre(*upgrades);
            taps.push_back({151, ux, uy});
            fs::remove_all(profile);
            const TestSupport::UiDumpRun window = TestSupport::RunToUiDump(dir, profile, 190, taps, args);
            const auto mode = TestSupport::Find(window.ui, names[c.mode]);
            ASSERT_TRUE(mode) << window.output;
            const auto [mx, my] = TestSupport::Centre(*mode);
            taps.push_back({191, mx, my});
        }
        fs::remove_all(profile);
        const TestSupport::UiDumpRun run = TestSupport::RunToUiDump(dir, profile, 230, taps, args);
        ASSERT_EQ(run.status, 0) << run.output;
        std::vector<std::pair<std::string, bool>> buys;
        for (const auto& e : run.ui)
            if (e["name"] == "Buy") buys.emplace_back(e["parent"].get<std::string>(), e["interactable"].get<bool>());
        EXPECT_EQ(buys, c.buys);
        fs::remove_all(profile);
    }
    fs::remove_all(dir);
}

}  // namespace
