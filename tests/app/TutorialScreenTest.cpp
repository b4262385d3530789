// The first tutorial on the screen of the built game: a new player sees the camera at the billboard, a
// hand pointing at it with the step's hint (English and Russian); a tap where the hand points opens the
// parking popup on its billboard page; the pause window covers the hint; a player whose tutorial is done
// sees neither hand nor hint.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/GameRun.h"
#include "support/Sanitized.h"
#include "support/TestDir.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;

namespace {

using TestSupport::Find;

class TutorialScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestSupport::TestDir("tutorial");
    }
    void TearDown() override { fs::remove_all(dir); }

    // A run of `profile` (new when missing) for `frames` frames with these taps (frame, x, y).
    nlohmann::json Dump(const std::string& profile, int frames, const std::vector<std::array<int, 3>>& taps = {},
                        const std::string& lang = "C", const std::string& extra = "") {
        const TestSupport::UiDumpRun r = TestSupport::RunToUiDump(
            dir, dir / profile, frames, taps, "--size 540x960 --dt 0.05 --seed 7 " + extra, "LANG=" + lang + " LANGUAGE=");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.ui;
    }
    fs::path dir;
};

}  // namespace

TEST_F(TutorialScreenTest, ANewPlayerIsPointedAtTheBillboardAndItsTapOpensTheBillboardPage) {
    for (const auto& [lang, hint] : {std::pair{"C", "Tap the billboard and make it bigger"},
                                     std::pair{"ru_RU.UTF-8", "Нажмите на билборд и увеличьте его"}}) {
        fs::remove_all(dir / "new");
        // The camera's flight takes two seconds: by frame 190 it is over.
        const nlohmann::json ui = Dump("new", 190, {}, lang);
        const auto hand = Find(ui, "WaveHand", "TutorialScreen");
        ASSERT_TRUE(hand) << lang << ": " << ui.dump().substr(0, 2000);
        const auto text = Find(ui, "Text", "Note");
        ASSERT_TRUE(text) << lang;
        EXPECT_EQ(text->at("text"), hint);
        if (std::string(lang) != "C") continue;
        // The hand's fingertip is the middle of its top edge.
        const auto& r = hand->at("rect");
        const int x = int(r[0].get<double>() + r[2].get<double>() / 2), y = int(r[1].get<double>() + 2);
        fs::remove_all(dir / "new");
        const nlohmann::json tapped = Dump("new", 230, {{191, x, y}});
        EXPECT_TRUE(Find(tapped, "Window", "ParkingUpgradesPopup")) << "the tap reached the parking";
        EXPECT_TRUE(Find(tapped, "AdvertPage")) << "the popup opens on its billboard page";
        EXPECT_FALSE(Find(tapped, "ParkingPage"));
    }
}

// The pause window opened over the hint draws above the hand and the hint (the dump lists back to front);
// closed again, the hint is back.
TEST_F(TutorialScreenTest, ThePauseWindowCoversTheHint) {
    const nlohmann::json ui = Dump("new", 190);
    const auto pause = Find(ui, "PauseButton");
    ASSERT_TRUE(pause);
    const auto [x, y] = TestSupport::Centre(*pause);
    fs::remove_all(dir / "new");
    const nlohmann::json paused = Dump("new", 220, {{191, x, y}});
    auto at = [&](const std::string& name, const std::string& parent) {
        for (std::size_t i = 0; i < paused.size(); ++i)
            if (paused[i]["name"] == name && paused[i]["parent"] == parent) return int(i);
        return -1;
    };
    const int title = at("Title", "Window"), hand = at("WaveHand", "TutorialScreen"), hint = at("Note", "TutorialScreen");
    ASSERT_GE(title, 0) << "the pause window opened";
    EXPECT_GT(title, hand);
    EXPECT_GT(title, hint);
    EXPECT_TRUE(TestSupport::Shows(paused, "PAUSE"));

    const auto close = Find(paused, "CloseButton", "Window");
    ASSERT_TRUE(close);
    const auto [cx, cy] = TestSupport::Centre(*close);
    fs::remove_all(dir / "new");
    const nlohmann::json closed = Dump("new", 260, {{191, x, y}, {221, cx, cy}});
    EXPECT_FALSE(Find(closed, "Title", "Window"));
    EXPECT_TRUE(Find(closed, "WaveHand", "TutorialScreen"));
    EXPECT_TRUE(Find(closed, "Note", "TutorialScreen"));
}

// A prepared store built past the tutorial starts without it; the early store still gets it.
TEST_F(TutorialScreenTest, AStoreBuiltPastTheTutorialStartsWithoutIt) {
    for (const auto& [scenario, tutorial] : {std::pair{"full", false}, std::pair{"starter", true}}) {
        const nlohmann::json ui = Dump(scenario, 60, {}, "C", std::string("--scenario ") + scenario);
        EXPECT_EQ(bool(Find(ui, "WaveHand", "TutorialScreen")), tutorial) << scenario;
        EXPECT_EQ(bool(Find(ui, "Note", "TutorialScreen")), tutorial) << scenario;
    }
}

TEST_F(TutorialScreenTest, APlayerWhoFinishedTheTutorialSeesNoHand) {
    // The scripted player takes a rich store through its first five quests.
    const nlohmann::json first = Dump("done", 300, {}, "C", "--scenario full --autoplay");
    const nlohmann::json again = Dump("done", 120);
    EXPECT_FALSE(Find(again, "WaveHand"));
    EXPECT_FALSE(Find(again, "Note"));
}

// The tap player starts a new store from its single coin: it taps where the tutorial's hand points, takes
// the VIP offers and the drive-thru gifts it sees, and is through the tutorial within 30 game minutes; the
// next start of that profile has no tutorial.
TEST_F(TutorialScreenTest, ANewPlayerWhoOnlyTapsIsLedThroughTheTutorial) {
    const fs::path profile = dir / "taps";
    // Under the sanitizers ten minutes: the tutorial is done within five, the first VIP taken within eight.
    const TestSupport::GameRun run = TestSupport::RunGame("--headless --autoplay ui --frames " +
                                                          std::to_string(TestSupport::FullOrSanitized(36000, 12000)) +
                                                          " --dt 0.05 --seed 7 --profile-dir " + profile.string());
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
    const std::size_t at = run.output.find("summary: ");
    ASSERT_NE(at, std::string::npos);
    const std::string summary = run.output.substr(at, run.output.find('\n', at) - at);
    EXPECT_NE(summary.find("tutorial_step=done"), std::string::npos) << summary;
    for (const char* hint : {"followed the tutorial's hand (Tap the billboard and make it bigger)",
                             "followed the tutorial's hand (Tap the plate and open your first department)"})
        EXPECT_NE(run.output.find(hint), std::string::npos) << hint;
    EXPECT_EQ(summary.find(" vip=0 "), std::string::npos) << "VIP offers taken through the popup: " << summary;
    EXPECT_EQ(summary.find(" drive_thru=0 "), std::string::npos) << "gifts tapped: " << summary;

    const TestSupport::GameRun again = TestSupport::RunGame("--headless --frames 120 --dt 0.05 --profile-dir " + profile.string());
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(again.output.find("first_tutorial step"), std::string::npos) << "no tutorial the second time";
    EXPECT_NE(again.output.find("tutorial_step=done"), std::string::npos);
}

// The pieces' showroom loads without a warning and shows each of them.
TEST_F(TutorialScreenTest, ThePiecesShowroomShowsEveryPiece) {
    const fs::path dump = dir / "pieces.json";
    const TestSupport::GameRun r = TestSupport::RunGame("--headless --scene tutorial_pieces --frames 32 --at-frame 30 --ui-dump " +
                                                        dump.string());
    ASSERT_EQ(r.status, 0) << r.output;
    for (std::size_t at = r.output.find("[warning]"); at != std::string::npos; at = r.output.find("[warning]", at + 1))
        EXPECT_EQ(r.output.compare(at, 16, "[warning] Audio:"), 0) << r.output.substr(at, 200);
    std::ifstream in(dump);
    const nlohmann::json ui = nlohmann::json::parse(in);
    for (const char* piece : {"WaveHand", "Note", "Chief", "ChiefMessage", "ScreenShadow", "DragHand"})
        EXPECT_TRUE(Find(ui, piece)) << piece;
    const auto bubble = Find(ui, "Text", "ChiefMessage");
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->at("text"), "Welcome to your store! · Добро пожаловать!");
}

// Each hint of a new store's tutorial keeps its label (pill and text) and its hand inside the screen, in
// portrait and landscape, in English and Russian: while the camera is still flying to the place, and after
// the player dragged the view so the place sits at or past an edge. The label covers neither its hand nor
// the quest panel.
TEST_F(TutorialScreenTest, EveryHintStaysInsideTheScreenWhereverItsPlaceIs) {
    // A new store that completed the quests before each step (billboard, parking, first department).
    const std::array<const char*, 4> stores = {
        "[]", R"([{"name": "parking", "upgrades": [0, 1]}])", R"([{"name": "parking", "upgrades": [1, 1]}])",
        R"([{"name": "parking", "upgrades": [1, 1]}, {"name": "department_fruits", "upgrades": [1, 0, 0]}])"};
    struct Moment {
        const char* name;
        int frame;
        float x, y, x2, y2;  // a drag across the view, in fractions of the screen; none when x == x2 == y == y2
    };
    const Moment moments[] = {{"flying there", 50, 0, 0, 0, 0},
                              {"dragged right", 215, 0.1f, 0.5f, 0.95f, 0.5f},
                              {"dragged left", 215, 0.9f, 0.5f, 0.05f, 0.5f},
                              {"dragged up", 215, 0.5f, 0.9f, 0.5f, 0.05f},
                              {"dragged down", 215, 0.5f, 0.1f, 0.5f, 0.95f}};
    struct Case {
        std::string name;
        fs::path dump;
        int width, height;
        std::string args;
    };
    std::vector<Case> cases;
    for (std::size_t step = 0; step < stores.size(); ++step) {
        const fs::path scenario = dir / ("step" + std::to_string(step + 1) + ".json");
        std::ofstream(scenario) << R"({"world": "world_1", "quests_done": )" << step << R"(, "buildings": )" << stores[step] << "}";
        std::size_t screens = 0;
        for (const auto& [w, h] : {std::pair{540, 960}, std::pair{720, 1280}, std::pair{1280, 720}})
            for (const char* lang : {"C", "ru_RU.UTF-8"}) {
                const std::size_t screen = screens++;
                for (const Moment& m : moments) {
                    // The sanitizer build takes one size and language for each step and moment, in turn: every
                    // one of them still comes up, at a sixth of the runs.
                    if (TestSupport::Sanitized && (step + std::size_t(&m - moments)) % 6 != screen) continue;
                    const std::string name = "step " + std::to_string(step + 1) + " " + std::to_string(w) + "x" +
                                             std::to_string(h) + " " + lang + " " + m.name;
                    const fs::path run = dir / ("run" + std::to_string(cases.size()));
                    fs::create_directories(run);
                    std::string args = "--headless --size " + std::to_string(w) + "x" + std::to_string(h) +
                                       " --dt 0.05 --seed 7 --frames " + std::to_string(m.frame + 2) + " --at-frame " +
                                       std::to_string(m.frame) + " --ui-dump " + (run / "ui.json").string() +
                                       " --scenario " + scenario.string() + " --profile-dir " + (run / "profile").string();
                    if (m.x != m.x2 || m.y != m.y2) {
                        std::ofstream(run / "drag.jsonl")
                            << R"({"frame": 195, "type": "drag", "x": )" << int(m.x * w) << R"(, "y": )" << int(m.y * h)
                            << R"(, "x2": )" << int(m.x2 * w) << R"(, "y2": )" << int(m.y2 * h) << R"(, "frames": 10})" << "\n";
                        args += " --replay " + (run / "drag.jsonl").string();
                    }
                    cases.push_back({name, run / "ui.json", w, h, "LANG=" + std::string(lang) + " LANGUAGE= " + args});
                }
            }
    }
    // A few runs at once: each is short, and there are many.
    std::vector<TestSupport::GameRun> runs(cases.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < cases.size();) {
                const std::size_t space = cases[i].args.find(" --headless");
                runs[i] = TestSupport::RunGame(cases[i].args.substr(space + 1), cases[i].args.substr(0, space));
            }
        });
    for (std::thread& w : workers) w.join();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ASSERT_EQ(runs[i].status, 0) << c.name << ": " << runs[i].output.substr(0, 2000);
        const nlohmann::json ui = TestSupport::ReadUiDump(c.dump);
        // The dump cuts a box at the screen's edge and leaves out one wholly past it.
        const float edge = 4;
        for (const auto& [name, parent] : {std::pair{"Note", "TutorialScreen"}, std::pair{"Body", "Note"},
                                           std::pair{"Text", "Note"}, std::pair{"WaveHand", "TutorialScreen"}}) {
            const auto e = Find(ui, name, parent);
            ASSERT_TRUE(e && e->at("rect").is_array()) << c.name << ": " << name << " is not on the screen";
            const auto& r = e->at("rect");
            const float x = r[0], y = r[1], w = r[2], h = r[3];
            EXPECT_TRUE(x >= edge && y >= edge && x + w <= c.width - edge && y + h <= c.height - edge)
                << c.name << ": " << name << " at " << r.dump() << " touches or leaves the screen";
        }
        // The label never covers the hand.
        const nlohmann::json n = Find(ui, "Note", "TutorialScreen")->at("rect");
        const nlohmann::json hand = Find(ui, "WaveHand", "TutorialScreen")->at("rect");
        auto apart = [](const nlohmann::json& a, const nlohmann::json& b) {
            return float(a[1]) + float(a[3]) <= float(b[1]) || float(b[1]) + float(b[3]) <= float(a[1]) ||
                   float(a[0]) + float(a[2]) <= float(b[0]) || float(b[0]) + float(b[2]) <= float(a[0]);
        };
        EXPECT_TRUE(apart(n, hand)) << c.name << ": the label " << n.dump() << " covers the hand " << hand.dump();
        // nor the quest panel, which says what the step asks for
        const auto quest = Find(ui, "QuestPanel");
        ASSERT_TRUE(quest && quest->at("rect").is_array()) << c.name;
        EXPECT_TRUE(apart(n, quest->at("rect"))) << c.name << ": the label " << n.dump() << " covers the quest panel "
                                                 << quest->at("rect").dump();
    }
}

// A new player buys the sign's first level from the billboard's page and taps the billboard again at once:
// the tutorial is now at the parking's step, so the popup opens on the parking's page with the sign's tab
// locked. More sign levels would eat the coins the parking's size needs and leave the store with no income.
TEST_F(TutorialScreenTest, AfterTheFirstSignLevelTheBillboardOpensOnTheParkingPage) {
    const nlohmann::json ui = Dump("new", 190);
    const auto hand = Find(ui, "WaveHand", "TutorialScreen");
    ASSERT_TRUE(hand);
    const auto& r = hand->at("rect");
    const int x = int(r[0].get<double>() + r[2].get<double>() / 2), y = int(r[1].get<double>() + 2);
    fs::remove_all(dir / "new");
    const nlohmann::json page = Dump("new", 230, {{191, x, y}});
    const auto buy = Find(page, "Buy", "AdvertLine");
    ASSERT_TRUE(buy && buy->at("interactable").get<bool>()) << "the first coin buys the sign's first level";
    const auto [bx, by] = TestSupport::Centre(*buy);
    fs::remove_all(dir / "new");
    // Two frames after the purchase the camera has barely started for the parking: the billboard is still there.
    const nlohmann::json again = Dump("new", 280, {{191, x, y}, {231, bx, by}, {233, x, y}});
    ASSERT_TRUE(Find(again, "Window", "ParkingUpgradesPopup")) << "the second tap reached the parking";
    EXPECT_TRUE(Find(again, "ParkingLine", "ParkingPage")) << "the popup opens on the parking's page";
    EXPECT_FALSE(Find(again, "AdvertPage"));
    const auto size = Find(again, "Tab0", "Tabs"), sign = Find(again, "Tab1", "Tabs");
    ASSERT_TRUE(size && sign);
    EXPECT_TRUE(size->at("interactable").get<bool>());
    EXPECT_FALSE(sign->at("interactable").get<bool>()) << "the sign's tab is locked";
}

// The billboard's quest done, a new player has no coin for the parking's size while its 12-coin reward waits
// in the quest panel: the hand shows the reward first, its tap opens the reward, and once collected the hand
// goes back to the parking.
TEST_F(TutorialScreenTest, WithNoCoinForTheParkingTheHandShowsTheWaitingRewardFirst) {
    auto fingertip = [](const nlohmann::json& hand) {
        const auto& r = hand.at("rect");
        return std::array<int, 2>{int(r[0].get<double>() + r[2].get<double>() / 2), int(r[1].get<double>() + 2)};
    };
    auto inside = [](const std::array<int, 2>& p, const nlohmann::json& e) {
        const auto& r = e.at("rect");
        return p[0] >= r[0].get<double>() && p[0] <= r[0].get<double>() + r[2].get<double>() &&
               p[1] >= r[1].get<double>() && p[1] <= r[1].get<double>() + r[3].get<double>();
    };
    const nlohmann::json start = Dump("new", 190);
    const auto billboard = Find(start, "WaveHand", "TutorialScreen");
    ASSERT_TRUE(billboard);
    const auto [x, y] = fingertip(*billboard);
    fs::remove_all(dir / "new");
    const auto buy = Find(Dump("new", 230, {{191, x, y}}), "Buy", "AdvertLine");
    ASSERT_TRUE(buy);
    const auto [bx, by] = TestSupport::Centre(*buy);
    std::vector<std::array<int, 3>> taps{{191, x, y}, {231, bx, by}};
    fs::remove_all(dir / "new");
    const nlohmann::json bought = Dump("new", 300, taps);
    const auto reward = Find(bought, "RewardButton", "QuestPanel"), hand = Find(bought, "WaveHand", "TutorialScreen");
    ASSERT_TRUE(reward && hand) << "the reward waits and the hand is up";
    const std::array<int, 2> tip = fingertip(*hand);
    EXPECT_TRUE(inside(tip, *reward)) << "the hand " << hand->dump() << " points at the reward " << reward->dump();
    EXPECT_TRUE(TestSupport::Shows(bought, "Collect your reward here"));

    taps.push_back({301, tip[0], tip[1]});
    fs::remove_all(dir / "new");
    const auto collect = Find(Dump("new", 330, taps), "CollectButton", "Card");
    ASSERT_TRUE(collect) << "the hand's tap opened the reward";
    const auto [cx, cy] = TestSupport::Centre(*collect);
    taps.push_back({331, cx, cy});
    fs::remove_all(dir / "new");
    const nlohmann::json collected = Dump("new", 400, taps, "ru_RU.UTF-8");
    EXPECT_FALSE(Find(collected, "RewardButton", "QuestPanel"));
    const auto back = Find(collected, "WaveHand", "TutorialScreen");
    ASSERT_TRUE(back);
    EXPECT_TRUE(TestSupport::Shows(collected, "Нажмите на парковку и добавьте места")) << "back to the parking";
    EXPECT_FALSE(inside(fingertip(*back), *Find(bought, "QuestPanel")));
}
