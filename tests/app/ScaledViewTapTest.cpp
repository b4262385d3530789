// The 3D view drawn at 60% of the window in the built game: a tap where the tutorial's hand points still
// lands on the parking's billboard and opens its popup, as taps on the full-size view do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/GameRun.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;

using TestSupport::Find;

TEST(ScaledViewTap, ATapOnABuildingReachesItWithTheViewDrawnSmaller) {
    const fs::path dir = fs::temp_directory_path() / ("carts-scaled-tap-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string common = "--size 540x960 --dt 0.05 --seed 7 ";
    // Where the hand points, from a run without a window (the camera's flight is over by frame 190).
    const TestSupport::UiDumpRun first = TestSupport::RunToUiDump(dir, dir / "a", 190, {}, common);
    ASSERT_EQ(first.status, 0) << first.output;
    const nlohmann::json& ui = first.ui;
    const auto hand = Find(ui, "WaveHand", "TutorialScreen");
    ASSERT_TRUE(hand) << ui.dump().substr(0, 2000);
    const auto& rect = hand->at("rect");
    const int x = int(rect[0].get<double>() + rect[2].get<double>() / 2), y = int(rect[1].get<double>() + 2);

    // The same start in a window whose 3D view is drawn at 60%, with the tap.
    const fs::path replay = dir / "tap.jsonl", dump = dir / "tapped.json";
    TestSupport::WriteTaps(replay, {{191, x, y}});
    const TestSupport::GameRun r =
        TestSupport::RunGame(common + "--frames 232 --at-frame 230 --replay " + replay.string() + " --ui-dump " +
                                 dump.string() + " --profile-dir " + (dir / "b").string(),
                             "CARTS_RENDER_SCALE=0.6");
    ASSERT_EQ(r.status, 0) << r.output;
    if (r.output.find("No window could be opened") != std::string::npos) GTEST_SKIP() << "no GL window here";
    EXPECT_NE(r.output.find("3D view drawn at 60% of the window: 324x576"), std::string::npos) << r.output;
    std::ifstream tappedIn(dump);
    const nlohmann::json tapped = nlohmann::json::parse(tappedIn);
    EXPECT_TRUE(Find(tapped, "Window", "ParkingUpgradesPopup")) << "the tap reached the parking";
    fs::remove_all(dir);
}
