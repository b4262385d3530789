// The HUD and the pause window of the built game, driven by replayed taps and read back from UI dumps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

#include "support/GameRun.h"
#include "support/TestDir.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;

namespace {

using TestSupport::Centre;
using TestSupport::Find;

class HudDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestSupport::TestDir("hud");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The UI after `frames` frames, with these taps (frame, x, y) replayed; English unless told.
    nlohmann::json Dump(int frames, const std::vector<std::array<int, 3>>& taps, const std::string& lang = "C",
                        const std::string& size = "540x960") {
        const TestSupport::UiDumpRun r =
            TestSupport::RunToUiDump(dir, dir / "profile", frames, taps, "--size " + size, "LANG=" + lang + " LANGUAGE=");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.ui;
    }
    fs::path dir;
};

}  // namespace

TEST_F(HudDriveTest, TheWorldShowsTheWalletAndTheIncomeLine) {
    for (const auto& [lang, perMinute] : {std::pair{"C", "/min"}, std::pair{"ru_RU.UTF-8", "/мин"}}) {
        const nlohmann::json ui = Dump(180, {}, lang);
        const auto coins = Find(ui, "Value", "Coins");
        ASSERT_TRUE(coins) << lang << ": the coin counter is on screen";
        EXPECT_TRUE(std::regex_match(coins->at("text").get<std::string>(), std::regex("[0-9][0-9.a-z ]*")))
            << coins->dump();
        const auto income = Find(ui, "Income");
        ASSERT_TRUE(income) << lang;
        const std::string line = income->at("text");
        EXPECT_EQ(line.substr(0, 1), "+") << line;
        EXPECT_NE(line.find(perMinute), std::string::npos) << line;
        const auto pause = Find(ui, "PauseButton");
        ASSERT_TRUE(pause);
        EXPECT_TRUE(pause->at("interactable").get<bool>());
        EXPECT_GE(pause->at("rect")[2].get<double>(), 48) << "a tap target of at least 48 points";
        EXPECT_FALSE(Find(ui, "MusicButton")) << "the pause window starts hidden";
    }
}

TEST_F(HudDriveTest, ThePauseWindowSwitchesMusicOffAndRemembersIt) {
    const nlohmann::json world = Dump(180, {});
    const auto pause = Find(world, "PauseButton");
    ASSERT_TRUE(pause);
    const auto [px, py] = Centre(*pause);

    const nlohmann::json opened = Dump(230, {{185, px, py}});
    const auto sound = Find(opened, "SoundText"), music = Find(opened, "MusicText");
    ASSERT_TRUE(sound && music) << opened.dump();
    EXPECT_EQ(sound->at("text"), "SOUND  ON");
    EXPECT_EQ(music->at("text"), "MUSIC  ON");
    const auto musicButton = Find(opened, "MusicButton");
    ASSERT_TRUE(musicButton);
    EXPECT_TRUE(musicButton->at("interactable").get<bool>());
    const auto [mx, my] = Centre(*musicButton);

    const nlohmann::json switched = Dump(270, {{185, px, py}, {240, mx, my}});
    ASSERT_TRUE(Find(switched, "MusicText"));
    EXPECT_EQ(Find(switched, "MusicText")->at("text"), "MUSIC  OFF");
    EXPECT_EQ(Find(switched, "SoundText")->at("text"), "SOUND  ON") << "only the music";

    // A new run of the same profile finds the music still off.
    const nlohmann::json again = Dump(230, {{185, px, py}});
    ASSERT_TRUE(Find(again, "MusicText"));
    EXPECT_EQ(Find(again, "MusicText")->at("text"), "MUSIC  OFF");
}

// Resizing keeps the HUD on its edges: the pause button in the top right corner, the counters top left.
TEST_F(HudDriveTest, TheHudStaysAnchoredAtOtherSizes) {
    for (const auto& [size, w, h] : {std::tuple{"540x960", 540, 960}, std::tuple{"720x1280", 720, 1280},
                                     std::tuple{"600x800", 600, 800}, std::tuple{"1080x1920", 1080, 1920}}) {
        const nlohmann::json ui = Dump(180, {}, "C", size);
        const auto pause = Find(ui, "PauseButton"), coins = Find(ui, "Coins");
        ASSERT_TRUE(pause && coins) << size;
        const auto& p = pause->at("rect");
        const double right = w - (p[0].get<double>() + p[2].get<double>());
        EXPECT_GT(right, 5) << size;
        EXPECT_LT(right, 0.05 * w) << size << ": on the right edge";
        EXPECT_LT(p[1].get<double>(), 0.05 * h) << size << ": on the top edge";
        EXPECT_GE(p[2].get<double>(), 48) << size;
        EXPECT_LT(coins->at("rect")[0].get<double>(), 0.05 * w) << size;
    }
}

// The HUD's buildings button opens the list of every department the world sells, with its prices.
TEST_F(HudDriveTest, TheBuildingsButtonOpensTheBuildingList) {
    const nlohmann::json hud = Dump(90, {});
    const std::optional<nlohmann::json> button = Find(hud, "BuildingsButton");
    ASSERT_TRUE(button) << hud.dump();
    EXPECT_TRUE((*button)["interactable"].get<bool>());
    const auto [x, y] = Centre(*button);
    for (const auto& [lang, title] : {std::pair{"C", "Departments 0/8"}, std::pair{"ru_RU.UTF-8", "Отделы 0/8"}}) {
        const nlohmann::json ui = Dump(150, {{{100, x, y}}}, lang);
        bool titled = false;
        for (const auto& e : ui)
            if (e["text"].is_string() && e["text"].get<std::string>() == title) titled = true;
        EXPECT_TRUE(titled) << lang << ": " << ui.dump().substr(0, 3000);
    }
}

namespace {

// The pause window's language buttons turn what is already on the screen (the quest panel, the tutorial's
// hint, the window's own switches) into the chosen language, and the next start keeps it.
TEST_F(HudDriveTest, ThePauseWindowSwitchesTheLanguageOfWhatIsAlreadyShown) {
    const nlohmann::json world = Dump(180, {});
    const auto pause = Find(world, "PauseButton");
    ASSERT_TRUE(pause);
    const auto [px, py] = Centre(*pause);
    const nlohmann::json opened = Dump(230, {{185, px, py}});
    const auto russian = Find(opened, "RussianButton"), english = Find(opened, "EnglishButton");
    const auto close = Find(opened, "CloseButton", "Window");
    ASSERT_TRUE(russian && english && close) << opened.dump();
    EXPECT_EQ(Find(opened, "Text", "RussianButton")->at("text"), "Русский") << "each language named in itself";
    const auto [rx, ry] = Centre(*russian);
    const auto [ex, ey] = Centre(*english);
    const auto [cx, cy] = Centre(*close);

    struct Case {
        int x, y;
        std::string sound, quest, hint;
    };
    // the quest's closing number keeps to its word (a no-break space), so a wrap never leaves it alone
    for (const Case& c : {Case{rx, ry, "ЗВУК  ВКЛ", "Поднимите билборд до уровня\u00A01", "Нажмите на билборд"},
                          Case{ex, ey, "SOUND  ON", "Raise the billboard to level\u00A01", "Tap the billboard"}}) {
        const nlohmann::json switched = Dump(250, {{185, px, py}, {235, c.x, c.y}});
        ASSERT_TRUE(Find(switched, "SoundText")) << switched.dump();
        EXPECT_EQ(Find(switched, "SoundText")->at("text"), c.sound);
        const nlohmann::json closed = Dump(290, {{185, px, py}, {235, c.x, c.y}, {260, cx, cy}});
        const auto quest = Find(closed, "Description", "QuestPanel"), hint = Find(closed, "Text", "Note");
        ASSERT_TRUE(quest && hint) << closed.dump();
        EXPECT_EQ(quest->at("text"), c.quest);
        EXPECT_EQ(hint->at("text").get<std::string>().rfind(c.hint, 0), 0u) << hint->dump();
        EXPECT_FALSE(Find(closed, "SoundText")) << "the window is closed";
    }
}

}  // namespace

namespace {

// The HUD's boxes keep clear of each other in portrait and in landscape windows: the quest panel, the corner
// buttons with their name tags, the offers, the VIP and new-world buttons and the buff timers' grid; the timers
// start below the quest panel.
TEST_F(HudDriveTest, TheHudsBoxesDoNotCoverEachOtherInPortraitOrLandscape) {
    struct Box {
        std::string name;
        double x0, y0, x1, y1;
    };
    for (const char* size : {"540x960", "720x1280", "1280x720", "1024x768"}) {
        const nlohmann::json ui = Dump(90, {}, "C", size);
        std::vector<Box> boxes;
        auto add = [&](const std::string& name, const std::string& parent, const std::string& label) {
            const auto e = Find(ui, name, parent);
            ASSERT_TRUE(e) << size << ": " << label;
            const auto& r = e->at("rect");
            boxes.push_back({label, r[0].get<double>(), r[1].get<double>(), r[0].get<double>() + r[2].get<double>(),
                             r[1].get<double>() + r[3].get<double>()});
        };
        add("QuestPanel", "", "quest panel");
        add("BuildingsButton", "", "buildings button");
        add("Tag", "BuildingsButton", "buildings tag");
        add("TalentsButton", "", "talents button");
        add("Tag", "TalentsButton", "talents tag");
        add("NewWorld", "", "new-world button");
        add("VipOffer", "", "VIP button");
        add("BoosterOffers", "", "offers");
        add("PauseButton", "", "pause button");
        add("Coins", "TopBar", "coins");
        add("Gems", "TopBar", "gems");
        add("Timers", "", "buff timers");
        if (HasFatalFailure()) return;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const Box &a = boxes[i], &b = boxes[j];
                const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
                // a button's own tag hangs below it
                if (b.name.find("tag") != std::string::npos && b.name.substr(0, 5) == a.name.substr(0, 5)) continue;
                EXPECT_TRUE(apart) << size << ": " << a.name << " and " << b.name;
            }
        const auto timers = Find(ui, "Timers");
        ASSERT_TRUE(timers) << size;
        EXPECT_GE(timers->at("rect")[1].get<double>(), boxes[0].y1) << size << ": the timers start below the quest panel";
    }
}

}  // namespace
