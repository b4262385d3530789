// Every window a player reaches, in English and Russian, walked by replayed taps through the built game: no
// text runs out of its box (the UI dump's "fits"), the windows share one close button and one name for the
// next store, and the money box says what its figures are.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/TestDir.h"
#include "support/TimeService.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using TestSupport::Centre;
using TestSupport::Find;
using TestSupport::Shows;

struct Language {
    const char* env;
    const char* newStore;     // the HUD button's name, upper-cased in a window title
    const char* capacity;     // the money box's caption over its capacity
};
const Language Languages[] = {{"C", "NEW STORE", "Holds, min"}, {"ru_RU.UTF-8", "НОВЫЙ МАГАЗИН", "Вмещает, мин"}};

class TextsFitTest : public ::testing::Test {
protected:
    void SetUp() override { dir = TestSupport::TestDir("textsfit"); }
    void TearDown() override { fs::remove_all(dir); }

    // The screen at `frame` of a new run: a scenario (or the profile already in `profile`), these taps;
    // `env` goes before the program, `args` after it.
    json Dump(const std::string& scenario, int frame, const std::vector<std::array<int, 3>>& taps, const Language& lang,
              const std::string& env = "", fs::path profile = {}, const std::string& args = "") {
        if (profile.empty()) profile = dir / ("p" + std::to_string(++runs));
        const TestSupport::UiDumpRun r = TestSupport::RunToUiDump(
            dir, profile, frame, taps, "--size 540x960 --dt 0.05" + (scenario.empty() ? "" : " --scenario " + scenario) + " " + args,
            std::string("LANG=") + lang.env + " LANGUAGE= " + env);
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
        return r.ui;
    }

    // Every text of the screen stays inside its box; `where` names the screen.
    static void ExpectAllFit(const json& ui, const std::string& where) {
        ASSERT_FALSE(ui.empty()) << where << ": no dump";
        for (const auto& e : ui)
            if (e.contains("fits") && !e["fits"].get<bool>())
                ADD_FAILURE() << where << ": \"" << e["text"].get<std::string>() << "\" (" << e["name"].get<std::string>()
                              << " in " << e["parent"].dump() << ") runs out of its box " << e["rect"].dump();
    }
    // The parts of one row (the children of `parent`: texts, prices, icon, button) keep apart: no box overlaps
    // another, so a text's second line never runs into the row under it.
    static void ExpectApart(const json& ui, const std::string& parent, const std::string& where) {
        std::vector<json> parts;
        for (const auto& e : ui)
            if (e["parent"] == parent && e["rect"].is_array()) parts.push_back(e);
        ASSERT_GE(parts.size(), 2u) << where << ": the parts of " << parent;
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                const json &a = parts[i]["rect"], &b = parts[j]["rect"];
                const bool apart = double(a[0]) + double(a[2]) <= double(b[0]) || double(b[0]) + double(b[2]) <= double(a[0]) ||
                                   double(a[1]) + double(a[3]) <= double(b[1]) || double(b[1]) + double(b[3]) <= double(a[1]);
                EXPECT_TRUE(apart) << where << ": " << parts[i]["name"] << " " << a.dump() << " overlaps " << parts[j]["name"]
                                   << " " << b.dump() << " in " << parent;
            }
    }
    static std::array<int, 3> Tap(int frame, const json& e) {
        const auto [x, y] = Centre(e);
        return {frame, x, y};
    }

    fs::path dir;
    int runs = 0;
};

}  // namespace

// The built store: the HUD, each window its buttons open, the popups of its buildings, the upgrade window in its
// three modes.
TEST_F(TextsFitTest, TheHudAndEveryWindowOfABuiltStoreKeepTheirTextsInside) {
    for (const Language& lang : Languages) {
        const std::string l = lang.env;
        const json hud = Dump("full", 90, {}, lang);
        ExpectAllFit(hud, l + " HUD");
        struct Opens {
            const char* button;
            const char* window;  // the root the tap shows
        };
        for (const Opens& o : {Opens{"BuildingsButton", "BuildingsBuyWindow"}, Opens{"TalentsButton", "HardUpgradesWindow"},
                               Opens{"PauseButton", "MusicButton"}, Opens{"NewWorld", "NewWorldWindow"}}) {
            const std::optional<json> button = Find(hud, o.button);
            ASSERT_TRUE(button) << l << ": " << o.button;
            const json ui = Dump("full", 150, {Tap(100, *button)}, lang);
            ASSERT_TRUE(Find(ui, o.window)) << l << ": " << o.button << " opens " << o.window;
            ExpectAllFit(ui, l + " " + o.window);
            if (std::string(o.window) == "NewWorldWindow") {
                EXPECT_TRUE(Shows(ui, lang.newStore)) << l << ": the window is named as the HUD's button";
            }
            // one close button for every window: the cross of the icon atlas, no letter
            const std::optional<json> close = Find(ui, "CloseButton", "Window");
            if (std::string(o.window) != "HardUpgradesWindow") {
                ASSERT_TRUE(close) << l << " " << o.window;
                EXPECT_TRUE(Find(ui, "Icon", "CloseButton")) << l << " " << o.window;
                EXPECT_FALSE(Shows(ui, "X")) << l << " " << o.window;
            }
        }

        // a tap on a department, a cash desk and the parking of the store as the first frames frame it
        struct Building {
            int x, y;
            const char* popup;
            const char* line;  // its upgrade line with a row of figures under the description
        };
        for (const Building& b : {Building{460, 260, "DepartmentsUpgradesPopup", "ServiceLine"},
                                  Building{220, 440, "CashesUpgradesPopup", ""},
                                  Building{500, 840, "ParkingUpgradesPopup", "ParkingLine"}}) {
            const json ui = Dump("full", 140, {{100, b.x, b.y}}, lang);
            ASSERT_TRUE(Find(ui, "Window", b.popup)) << l << ": the tap at " << b.x << "," << b.y << " opens " << b.popup;
            ExpectAllFit(ui, l + " " + b.popup);
            if (*b.line) ExpectApart(ui, b.line, l + " " + b.popup);
        }

        const json list = Dump("full", 150, {Tap(100, *Find(hud, "BuildingsButton"))}, lang);
        const std::optional<json> upgrades = Find(list, "UpgradesButton", "Window");
        ASSERT_TRUE(upgrades) << l;
        std::vector<std::array<int, 3>> taps{Tap(100, *Find(hud, "BuildingsButton")), Tap(160, *upgrades)};
        const json window = Dump("full", 210, taps, lang);
        ASSERT_TRUE(Find(window, "BuildingsUpgradesWindow")) << l;
        ExpectAllFit(window, l + " upgrades, departments");
        for (const char* mode : {"ModeCashes", "ModeParking"}) {
            const std::optional<json> button = Find(window, mode, "Modes");
            ASSERT_TRUE(button) << l << " " << mode;
            std::vector<std::array<int, 3>> more = taps;
            more.push_back(Tap(220, *button));
            ExpectAllFit(Dump("full", 260, more, lang), l + " upgrades, " + mode);
        }
    }
}

// A new store: the tutorial's hint of two lines and the quest reward popup; and the money box after three
// hours away.
TEST_F(TextsFitTest, TheTutorialsHintTheQuestRewardAndTheMoneyBoxKeepTheirTextsInside) {
    const fs::path played = dir / "played";
    ASSERT_EQ(TestSupport::RunGame("--headless --scenario starter --frames 60 --dt 0.05 --profile-dir " + played.string()).status, 0);
    TestSupport::TimeService threeHours(3 * 3600);
    for (const Language& lang : Languages) {
        const std::string l = lang.env;
        const json hud = Dump("starter", 90, {}, lang);
        const std::optional<json> hint = Find(hud, "Text", "Note");
        ASSERT_TRUE(hint) << l << ": the tutorial's hint is up";
        EXPECT_GT(hint->at("rect")[3].get<double>(), 40) << l << ": room for its two lines";
        ExpectAllFit(hud, l + " tutorial");
        const std::optional<json> reward = Find(hud, "RewardButton");
        ASSERT_TRUE(reward) << l;
        const json popup = Dump("starter", 140, {Tap(95, *reward)}, lang);
        ASSERT_TRUE(Find(popup, "QuestRewardPopup")) << l;
        ExpectAllFit(popup, l + " quest reward");

        const fs::path away = dir / ("away" + std::to_string(++runs));
        fs::copy(played, away, fs::copy_options::recursive);
        const json box = Dump("", 80, {}, lang, "CARTS_TIME_URL='" + threeHours.Url() + "'", away);
        ASSERT_TRUE(Find(box, "MoneyBox")) << l;
        ExpectAllFit(box, l + " money box");
        // the bar's right figure is the box's capacity in minutes, and its caption says so
        const std::optional<json> max = Find(box, "Max", "TimeBar"), caption = Find(box, "MaxTitle", "Card");
        ASSERT_TRUE(max && caption) << l;
        EXPECT_EQ(max->at("text"), "120") << l;
        EXPECT_EQ(caption->at("text"), lang.capacity) << l;
        const auto& m = max->at("rect");
        const auto& c = caption->at("rect");
        EXPECT_NEAR(m[0].get<double>() + m[2].get<double>(), c[0].get<double>() + c[2].get<double>(), 40)
            << l << ": the caption stands over the figure";
    }
}

// The built store starts at the quest a player with that store would be at, with no rewards piled up.
TEST_F(TextsFitTest, TheBuiltStoreStartsPastItsEarlyQuests) {
    for (const auto& [lang, quest] : {std::pair{Languages[0], "Add parking places: level\u00A036"},
                                      std::pair{Languages[1], "Расширьте парковку до уровня\u00A036"}}) {
        const json hud = Dump("full", 90, {}, lang);
        const std::optional<json> description = Find(hud, "Description", "QuestPanel");
        ASSERT_TRUE(description) << lang.env;
        EXPECT_EQ(description->at("text"), quest) << lang.env;
        EXPECT_FALSE(Find(hud, "RewardButton")) << lang.env << ": no reward waits";
    }
}

// A VIP car waits at a played store: its offer and the advert break card that pays it.
TEST_F(TextsFitTest, TheVipOfferAndTheAdvertBreakKeepTheirTextsInside) {
    const fs::path played = dir / "played";
    ASSERT_EQ(TestSupport::RunGame("--headless --scenario full --autoplay --frames 300 --dt 0.05 --seed 3 --profile-dir " +
                                   played.string())
                  .status,
              0);
    // the car comes 20-40 s after the world is shown and waits until it is answered
    constexpr int waiting = 1400;
    auto at = [&](int frame, const std::vector<std::array<int, 3>>& taps, const Language& lang) {
        const fs::path profile = dir / ("vip" + std::to_string(++runs));
        fs::copy(played, profile, fs::copy_options::recursive);
        return Dump("", frame, taps, lang, "", profile, "--seed 3");
    };
    const std::optional<json> vip = Find(at(waiting, {}, Languages[0]), "VipButton");
    ASSERT_TRUE(vip) << "a VIP car waits";
    for (const Language& lang : Languages) {
        const std::string l = lang.env;
        const json offer = at(waiting + 30, {Tap(waiting + 1, *vip)}, lang);
        ASSERT_TRUE(Find(offer, "Card", "DeliveryBoyPopup")) << l;
        ExpectAllFit(offer, l + " VIP offer");
        const std::optional<json> accept = Find(offer, "AcceptButton", "Card");
        ASSERT_TRUE(accept) << l;
        const json card = at(waiting + 60, {Tap(waiting + 1, *vip), Tap(waiting + 31, *accept)}, lang);
        ASSERT_TRUE(Find(card, "Countdown")) << l << ": the advert break card";
        ExpectAllFit(card, l + " advert break");
    }
}
