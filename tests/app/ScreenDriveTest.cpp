// Driving the built game by replayed input and reading its screen back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <regex>
#include <string>

#include "support/GameRun.h"
#include "support/Picture.h"
#include "support/TestDir.h"

namespace fs = std::filesystem;

namespace {
using TestSupport::GameRun;
// Runs the built game on hand-written input replays and judges it by what it leaves behind: exit
// status, printed output, UI dump, screenshot and recorded input. The fixture gives a test its own
// directory, where the replays, results and profiles go and which is removed afterwards. A test
// writes a replay, names it on the game's command line, then reads the results back. Comparisons
// between runs rest on a fixed seed and fixed frame numbers, so input is the intended difference.
GameRun Game(const std::string& args) { return TestSupport::RunGame(args); }

class ScreenDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestSupport::TestDir("drive");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Starts with a space so it can be appended straight to other arguments. Runs of one test that
    // use it share the same profile directory.
    std::string Profile() const { return " --profile-dir " + (dir / "profile").string(); }
    // The unnamed stream is destroyed at the end of its statement, so the text is flushed and
    // closed before the game opens the file. Writing the same name again replaces the old content.
    fs::path Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    fs::path dir;
};
}  // namespace

TEST_F(ScreenDriveTest, AReplayWithABadLineIsRefusedBeforeTheRunWithTheLineNumber) {
    const std::string good = "{\"frame\": 10, \"type\": \"tap\", \"x\": 270, \"y\": 480}\n";
    struct Case {
        std::string third;
        std::string says;
    };
    // One case per kind of refusal: JSON cut off midway, an unknown type, and frame 9 after the
    // good line's frame 10.
    for (const Case& c : {Case{"{\"frame\": 12, \"type\": \"tap\", \"x\": 2", "line 3: not a JSON object"},
                          Case{"{\"frame\": 12, \"type\": \"shake\"}", "line 3: unknown event type \"shake\""},
                          Case{"{\"frame\": 9, \"type\": \"wheel\", \"dy\": 1}", "line 3: frame 9 comes after frame 10"}}) {
        const fs::path file = Write("r.jsonl", good + "# a comment\n" + c.third + "\n");
        GameRun r = Game("--headless --frames 30 --replay " + file.string() + Profile());
        EXPECT_EQ(r.status, 2) << c.third << "\n" << r.output;
        EXPECT_NE(r.output.find("replay " + file.string() + ": " + c.says), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(dir / "profile")) << "nothing ran: " << c.third;
    }
    GameRun missing = Game("--headless --replay " + (dir / "none.jsonl").string() + Profile());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("cannot open"), std::string::npos) << missing.output;
}

TEST_F(ScreenDriveTest, AHeadlessUiDumpListsTheScreenAtTheGivenSizeAndAFailedDumpIsAnError) {
    const fs::path dump = dir / "ui.json";
    // The dump frame, 20, lies beyond --frames 5, yet the dump is expected, so the run has to last
    // until that frame.
    GameRun r = Game("--headless --size 1080x1920 --frames 5 --at-frame 20 --ui-dump " + dump.string() + Profile());
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(dump);
    // With exceptions off, broken JSON gives a discarded value, which fails the array check below
    // and prints the game's output instead of throwing.
    auto json = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(json.is_array()) << r.output;
    ASSERT_FALSE(json.empty());
    bool fullScreenCanvas = false;
    for (const auto& e : json) {
        EXPECT_TRUE(e["name"].is_string() && e["type"].is_string() && e["interactable"].is_boolean()) << e;
        EXPECT_TRUE(e["text"].is_string() || e["text"].is_null()) << e;
        EXPECT_TRUE(e["parent"].is_string() || e["parent"].is_null()) << e;
        ASSERT_TRUE(e["rect"].is_array() && e["rect"].size() == 4) << e;
        if (e["type"] == "Canvas" && e["rect"] == nlohmann::json({0, 0, 1080, 1920})) fullScreenCanvas = true;
    }
    EXPECT_TRUE(fullScreenCanvas) << json.dump();

    // A dump that cannot be written ends with status 1, while a refused replay ends with 2.
    GameRun bad = Game("--headless --frames 20 --at-frame 10 --ui-dump " + (dir / "no/such/folder/ui.json").string() +
                   Profile());
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_NE(bad.output.find("the UI dump cannot be written to"), std::string::npos) << bad.output;
}

namespace {
// A file that cannot be opened reads as an empty string, so callers have to check for expected
// content themselves.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST_F(ScreenDriveTest, AReplayedDragAndPinchMoveTheViewAndARecordingReplaysTheSame) {
    // The world after the boot, then a finger dragging it and two fingers spreading.
    const std::string drag = "{\"frame\": 160, \"type\": \"drag\", \"x\": 270, \"y\": 500, \"x2\": 400, \"y2\": 700}\n";
    const std::string pinch =
        "{\"frame\": 160, \"type\": \"pinch\", \"x\": 270, \"y\": 480, \"from\": 100, \"to\": 300}\n";
    // The picture is taken at frame 180, 20 frames after the gestures start. The checks inside are
    // EXPECT because ASSERT cannot be used in a lambda that returns a value.
    auto shot = [&](const std::string& name, const std::string& replay, const std::string& extra = "") {
        const fs::path file = Write(name + ".jsonl", replay);
        const fs::path png = dir / (name + ".png");
        GameRun r = Game("--seed 3 --at-frame 180 --screenshot " + png.string() + " --replay " + file.string() +
                         extra + Profile());
        EXPECT_EQ(r.status, 0) << name << "\n" << r.output;
        TestSupport::Picture p;
        EXPECT_TRUE(p.Load(png.string())) << name << "\n" << r.output;
        return p;
    };
    const fs::path recorded = dir / "recorded.jsonl";
    TestSupport::Picture still = shot("still", "");
    TestSupport::Picture dragged = shot("drag", drag, " --record " + recorded.string());
    TestSupport::Picture pinched = shot("pinch", pinch);
    ASSERT_EQ(still.width, 540);
    ASSERT_EQ(still.height, 960);
    const int all = 540 * 960;
    // A fifth of the 518400 pixels is 103680, far more than a small moving detail would change.
    EXPECT_GT(dragged.Differing(still, 0, 0, 540, 960), all / 5);
    EXPECT_GT(pinched.Differing(still, 0, 0, 540, 960), all / 5);
    EXPECT_GT(pinched.Differing(dragged, 0, 0, 540, 960), all / 5);

    // What went through the input queue was written down, and plays back to the same picture.
    const std::string lines = Slurp(recorded);
    // The recording holds the drag as simpler events, beginning with a press at its starting
    // point.
    EXPECT_NE(lines.find("{\"frame\": 160, \"type\": \"press\", \"x\": 270, \"y\": 500"), std::string::npos) << lines;
    TestSupport::Picture again = shot("again", lines);
    EXPECT_EQ(again.Differing(dragged, 0, 0, 540, 960), 0);
}

TEST_F(ScreenDriveTest, TheSameReplayAndSeedShowTheSameScreenHeadlessAndInTheWindow) {
    const fs::path replay =
        Write("r.jsonl", "{\"frame\": 160, \"type\": \"drag\", \"x\": 270, \"y\": 500, \"x2\": 400, \"y2\": 700}\n");
    // Each mode gets its own profile directory, so the second run does not start from the first
    // one's progress.
    auto dump = [&](const std::string& mode, const std::string& name) {
        const fs::path file = dir / (name + ".json");
        GameRun r = Game(mode + " --scenario starter --seed 5 --frames 400 --at-frame 400 --replay " + replay.string() +
                         " --ui-dump " + file.string() + " --profile-dir " + (dir / name).string());
        EXPECT_EQ(r.status, 0) << mode << "\n" << r.output;
        return Slurp(file);
    };
    // The money box pays the real seconds between the profile's creation and the world's show, which the
    // window's boot takes longer over: the coin counter is the one figure that follows the wall clock.
    auto withoutCoins = [](std::string ui) {
        // The pattern relies on the dump's compact spacing and on text, interactable and parent
        // following each other in this order; otherwise nothing is masked.
        static const std::regex coins(R"("text":"[0-9.,a-z]+","interactable":false,"parent":"Coins")");
        return std::regex_replace(ui, coins, R"("text":"#","interactable":false,"parent":"Coins")");
    };
    const std::string headless = withoutCoins(dump("--headless", "headless"));
    const std::string window = withoutCoins(dump("", "window"));
    // Guards the comparison below, since two missing dumps would both be empty and so equal.
    EXPECT_NE(headless.find("\"name\":\"Income\""), std::string::npos) << headless;
    EXPECT_EQ(headless, window);
}
