// The windows of the built game reached the way a player reaches them: replayed taps and holds on what an
// earlier dump showed, read back from the UI dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "support/GameRun.h"
#include "support/TempProfile.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using TestSupport::Find;
using TestSupport::Shows;

// A store with two departments and a cash desk, and gems for the whole money-box talent (5+15+30+60).
constexpr const char* Store = R"({"world": "world_1", "wallet": {"coins": 400, "hard": 110},
  "buildings": [{"name": "parking"}, {"name": "department_fruits", "upgrades": [3, 1, 0]},
                {"name": "department_bakery"}, {"name": "cashier_1"}]})";

class WindowsDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestSupport::MakeTempDir("windows");
        ASSERT_FALSE(dir.empty());
        std::ofstream(dir / "store.json") << Store;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The screen at `frame` of a new run of the store, after these replay lines; English unless told.
    json Dump(int frame, const std::vector<std::string>& lines, const std::string& lang = "C") {
        const fs::path replay = dir / "input.jsonl", dump = dir / "ui.json", profile = dir / ("p" + std::to_string(++runs));
        std::ofstream out(replay);
        for (const std::string& l : lines) out << l << "\n";
        out.close();
        fs::remove(dump);
        const TestSupport::GameRun r = TestSupport::RunGame(
            "--headless --scenario " + (dir / scenario).string() + " --frames " + std::to_string(frame + 2) +
                " --at-frame " + std::to_string(frame) + (lines.empty() ? "" : " --replay " + replay.string()) +
                " --ui-dump " + dump.string() + " --profile-dir " + profile.string(),
            "LANG=" + lang + " LANGUAGE=");
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
        return TestSupport::ReadUiDump(dump);
    }
    // The text of the element named `name` that lies inside `box`.
    static std::string TextIn(const json& ui, const json& box, const std::string& name) {
        const auto& b = box["rect"];
        for (const auto& e : ui) {
            if (e["name"] != name || !e["text"].is_string()) continue;
            const double x = e["rect"][0].get<double>() + e["rect"][2].get<double>() / 2;
            const double y = e["rect"][1].get<double>() + e["rect"][3].get<double>() / 2;
            if (x >= b[0].get<double>() && x <= b[0].get<double>() + b[2].get<double>() && y >= b[1].get<double>() &&
                y <= b[1].get<double>() + b[3].get<double>())
                return e["text"].get<std::string>();
        }
        return {};
    }
    // A replay line at the centre of an element: "tap", "press" or "release".
    static std::string At(int frame, const std::string& type, const json& e) {
        const auto [x, y] = TestSupport::Centre(e);
        return TestSupport::InputLine(frame, type, x, y);
    }
    fs::path dir;
    std::string scenario = "store.json";
    int runs = 0;
};

}  // namespace

// The HUD's buildings button opens the building list, whose upgrades button opens the upgrade window; its
// mode buttons switch between departments, cash desks and the parking, and its lines buy while held.
TEST_F(WindowsDriveTest, TheUpgradeWindowOpensFromTheBuildingListAndSwitchesModes) {
    const std::optional<json> buildings = Find(Dump(90, {}), "BuildingsButton");
    ASSERT_TRUE(buildings);
    std::vector<std::string> input{At(100, "tap", *buildings)};
    const json list = Dump(140, input);
    const std::optional<json> upgrades = Find(list, "UpgradesButton", "Window");
    ASSERT_TRUE(upgrades) << list.dump().substr(0, 3000);
    EXPECT_TRUE((*upgrades)["interactable"].get<bool>());
    EXPECT_EQ(TextIn(list, *upgrades, "Label"), "UPGRADES");

    input.push_back(At(150, "tap", *upgrades));
    const json window = Dump(190, input);
    ASSERT_TRUE(Find(window, "BuildingsUpgradesWindow")) << window.dump().substr(0, 3000);
    EXPECT_FALSE(Find(window, "BuildingsBuyWindow")) << "the list closes behind it";
    EXPECT_TRUE(Shows(window, "FRUIT & VEG"));
    EXPECT_TRUE(Shows(window, "Fruit & Veg 1/2"));
    const std::optional<json> departments = Find(window, "ModeDepartments", "Modes");
    const std::optional<json> cashes = Find(window, "ModeCashes", "Modes");
    ASSERT_TRUE(departments && cashes && Find(window, "ModeParking", "Modes"));
    EXPECT_FALSE((*departments)["interactable"].get<bool>()) << "the mode shown";
    EXPECT_TRUE((*cashes)["interactable"].get<bool>());
    const std::optional<json> products = Find(window, "Buy", "Line0");
    ASSERT_TRUE(products);
    EXPECT_EQ((*products)["type"], "HoldableButton");
    EXPECT_TRUE((*products)["interactable"].get<bool>());
    const std::optional<json> line = Find(window, "Line0", "Lines");
    ASSERT_TRUE(line);
    EXPECT_EQ(TextIn(window, *line, "Level"), "Lvl\u00A04");

    // Held for two seconds (the first tick after half a second, then faster): several levels.
    std::vector<std::string> held = input;
    held.push_back(At(200, "press", *products));
    held.push_back(At(320, "release", *products));
    const json after = Dump(340, held);
    const std::optional<json> boughtLine = Find(after, "Line0", "Lines");
    ASSERT_TRUE(boughtLine);
    const std::string level = TextIn(after, *boughtLine, "Level");
    const std::string lvl = "Lvl\u00A0";
    ASSERT_EQ(level.rfind(lvl, 0), 0u) << level;
    EXPECT_GE(std::stoi(level.substr(lvl.size())), 4 + 4) << "one hold buys level after level";

    input.push_back(At(200, "tap", *cashes));
    for (const auto& [lang, title] : {std::pair{"C", "CASH DESKS"}, std::pair{"ru_RU.UTF-8", "КАССЫ"}}) {
        const json cash = Dump(240, input, lang);
        EXPECT_TRUE(Shows(cash, title)) << lang;
        EXPECT_TRUE(Find(cash, "CashLine", "Lines")) << lang << ": " << cash.dump().substr(0, 3000);
        EXPECT_FALSE(Find(cash, "Departments", "Window")) << lang;
        EXPECT_FALSE((*Find(cash, "ModeCashes", "Modes"))["interactable"].get<bool>()) << lang;
        EXPECT_TRUE((*Find(cash, "ModeDepartments", "Modes"))["interactable"].get<bool>()) << lang;
    }
}

// A store just bought owns only its parking: the upgrade window's department page counts none and its cash
// list offers the first desk without an empty line above it.
TEST_F(WindowsDriveTest, TheUpgradeWindowOfANewStoreWithoutDepartmentsOrDesks) {
    scenario = "new_store.json";
    std::ofstream(dir / scenario) << R"({"world": "world_2", "tutorial_done": true, "wallet": {"coins": 1000}})";
    const std::optional<json> buildings = Find(Dump(90, {}), "BuildingsButton");
    ASSERT_TRUE(buildings);
    std::vector<std::string> input{At(100, "tap", *buildings)};
    const std::optional<json> upgrades = Find(Dump(140, input), "UpgradesButton", "Window");
    ASSERT_TRUE(upgrades);
    input.push_back(At(150, "tap", *upgrades));
    for (const auto& [lang, title, counter] : {std::tuple{"C", "DEPARTMENTS", "Departments 0/0"},
                                               std::tuple{"ru_RU.UTF-8", "ОТДЕЛЫ", "Отделы 0/0"}}) {
        const json page = Dump(190, input, lang);
        ASSERT_TRUE(Find(page, "BuildingsUpgradesWindow")) << lang << ": " << page.dump().substr(0, 3000);
        EXPECT_EQ(TextIn(page, *Find(page, "BuildingsUpgradesWindow"), "Title"), title) << lang;
        EXPECT_EQ(TextIn(page, *Find(page, "Departments", "Window"), "Counter"), counter) << lang;
    }
    const json window = Dump(190, input);
    const std::optional<json> cashes = Find(window, "ModeCashes", "Modes");
    ASSERT_TRUE(cashes);
    input.push_back(At(200, "tap", *cashes));
    const json cash = Dump(240, input);
    EXPECT_TRUE(Shows(cash, "CASH DESKS 0/6")) << cash.dump().substr(0, 3000);
    EXPECT_FALSE(Find(cash, "CashLine", "Lines")) << "no desk, no desk line";
    const std::optional<json> hire = Find(cash, "HireRow", "Lines");
    ASSERT_TRUE(hire);
    EXPECT_EQ(TextIn(cash, *hire, "Title"), "New cash desk");
    EXPECT_TRUE((*Find(cash, "Buy", "HireRow"))["interactable"].get<bool>());
}

// The talent shop after taps on the money-box row: hours with one decimal before each level, and its last
// level turns the button into "Max Level", disabled.
TEST_F(WindowsDriveTest, TheTalentShopShowsHoursAndTurnsToMaxLevelAtTheLastOne) {
    const std::optional<json> talents = Find(Dump(90, {}), "TalentsButton");
    ASSERT_TRUE(talents);
    std::vector<std::string> input{At(100, "tap", *talents)};
    const json shop = Dump(140, input);
    const std::optional<json> row = Find(shop, "Row", "Rows");
    ASSERT_TRUE(row) << shop.dump().substr(0, 3000);
    EXPECT_EQ(TextIn(shop, *row, "Name"), "Money box");
    EXPECT_EQ(TextIn(shop, *row, "Level"), "Lvl\u00A00");
    EXPECT_EQ(TextIn(shop, *row, "Value"), "2.0 h -> 3.0 h");
    const std::optional<json> buy = Find(shop, "Buy", "Row");
    ASSERT_TRUE(buy);
    EXPECT_TRUE((*buy)["interactable"].get<bool>());

    // Three levels: the row before the last reads the step to the last level.
    for (int frame : {150, 170, 190}) input.push_back(At(frame, "tap", *buy));
    const json third = Dump(210, input);
    EXPECT_EQ(TextIn(third, *Find(third, "Row", "Rows"), "Level"), "Lvl\u00A03");
    EXPECT_EQ(TextIn(third, *Find(third, "Row", "Rows"), "Value"), "6.0 h -> 10.0 h");
    EXPECT_TRUE((*Find(third, "Buy", "Row"))["interactable"].get<bool>());

    input.push_back(At(220, "tap", *buy));
    for (const auto& [lang, max] : {std::pair{"C", "Max Level"}, std::pair{"ru_RU.UTF-8", "Макс. уровень"}}) {
        const json last = Dump(250, input, lang);
        const std::optional<json> lastRow = Find(last, "Row", "Rows");
        ASSERT_TRUE(lastRow) << lang;
        EXPECT_EQ(TextIn(last, *lastRow, "Level"), lang == std::string("C") ? "Lvl\u00A04" : "Ур.\u00A04");
        const std::optional<json> button = Find(last, "Buy", "Row");
        ASSERT_TRUE(button);
        EXPECT_FALSE((*button)["interactable"].get<bool>()) << lang;
        EXPECT_EQ(TextIn(last, *button, "Value"), max) << lang;
    }
}

// The talent rows after the first are copies of it: a tap on any row's buy raises that talent alone.
TEST_F(WindowsDriveTest, EachTalentRowBuysItsOwnTalentOnly) {
    const std::optional<json> talents = Find(Dump(90, {}), "TalentsButton");
    ASSERT_TRUE(talents);
    const std::vector<std::string> open{At(100, "tap", *talents)};
    // The rows of a dump, top to bottom, and the level each shows.
    const auto rows = [](const json& ui) {
        std::vector<json> out;
        for (const auto& e : ui)
            if (e["parent"] == "Rows" && e["type"] == "HardUpgradeRow") out.push_back(e);
        return out;
    };
    const json shop = Dump(140, open);
    const std::vector<json> before = rows(shop);
    ASSERT_GE(before.size(), 3u) << shop.dump().substr(0, 3000);
    for (std::size_t tapped = 0; tapped < before.size(); ++tapped) {
        std::optional<json> buy;
        for (const auto& e : shop)
            if (e["name"] == "Buy" && e["parent"] == before[tapped]["name"]) {
                const int y = TestSupport::Centre(e)[1];
                const auto& r = before[tapped]["rect"];
                if (y >= r[1].get<double>() && y <= r[1].get<double>() + r[3].get<double>()) buy = e;
            }
        ASSERT_TRUE(buy) << tapped;
        std::vector<std::string> input = open;
        input.push_back(At(150, "tap", *buy));
        const json after = Dump(180, input);
        const std::vector<json> now = rows(after);
        ASSERT_EQ(now.size(), before.size());
        for (std::size_t i = 0; i < now.size(); ++i)
            EXPECT_EQ(TextIn(after, now[i], "Level"), i == tapped ? "Lvl\u00A01" : "Lvl\u00A00")
                << "tapped row " << tapped << " (" << TextIn(shop, before[tapped], "Name") << "), row " << i << " ("
                << TextIn(after, now[i], "Name") << ")";
    }
}
