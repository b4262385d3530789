// What a player reads on the world's screen in English and in Russian, read back from the built game's UI
// dump.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/TempProfile.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Language {
    const char* env;
    const char* loadingNote;
    const char* tagline;
    const char* newStore;
    const char* max;
};

class PlayerText : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        dir = TestSupport::MakeTempDir("player-text");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    // The screen at `frame` of a new run of the full store, after these taps (frame, x, y).
    json Dump(int frame, const std::vector<std::array<int, 3>>& taps = {}) {
        const TestSupport::UiDumpRun r =
            TestSupport::RunToUiDump(dir, dir / ("p" + std::to_string(++runs)), frame, taps,
                                     "--scenario full --seed 7", std::string(GetParam().env) + " LANGUAGE=");
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
        return r.ui;
    }
    fs::path dir;
    int runs = 0;
};

}  // namespace

// The sign's tagline and the note under the loading bar are translated, not keys.
TEST_P(PlayerText, TheLoadingScreenSaysInThePlayersLanguageThatTheStoreLoads) {
    const json ui = Dump(40);
    const auto note = TestSupport::Find(ui, "Note", "Screen");
    // The loading screen is drawn over the boot scene's sign: its tagline is the last one listed.
    std::optional<json> tagline;
    for (int i = 0; TestSupport::Find(ui, "Tagline", "Sign", i); ++i)
        tagline = TestSupport::Find(ui, "Tagline", "Sign", i);
    ASSERT_TRUE(note && tagline) << ui.dump();
    EXPECT_EQ((*note)["text"], GetParam().loadingNote);
    EXPECT_EQ((*tagline)["text"], GetParam().tagline);
}

// The labels under the corner buttons stay inside their pills (the longest is the Russian "new store").
TEST_P(PlayerText, TheCornerButtonLabelsFitTheirPills) {
    const json ui = Dump(300);
    EXPECT_TRUE(TestSupport::Shows(ui, GetParam().newStore)) << ui.dump();
    int labels = 0;
    for (const auto& e : ui) {
        if (e["parent"] != "Tag") continue;
        ++labels;
        EXPECT_FALSE(e.contains("fits")) << e;
    }
    EXPECT_GE(labels, 3);
}

// Every talent row lies inside the window's card, its buy button too (the rows once stuck out on both sides).
TEST_P(PlayerText, TheTalentRowsLieInsideTheirCard) {
    const auto button = TestSupport::Find(Dump(290), "TalentsButton");
    ASSERT_TRUE(button);
    const auto [x, y] = TestSupport::Centre(*button);
    const json ui = Dump(330, {{300, x, y}});
    const auto card = TestSupport::Find(ui, "Card", "HardUpgradesWindow");
    ASSERT_TRUE(card) << ui.dump();
    const auto& c = (*card)["rect"];
    int rows = 0;
    for (const auto& e : ui) {
        if (e["type"] != "HardUpgradeRow" && !(e["name"] == "Buy" && e["type"] == "Button")) continue;
        ++rows;
        const auto& r = e["rect"];
        EXPECT_TRUE(r[0] >= c[0] &&
                    r[0].get<double>() + r[2].get<double>() <= c[0].get<double>() + c[2].get<double>())
            << e << " in " << *card;
    }
    EXPECT_GE(rows, 8);
}

// A line at its last level shows the word "max" centred on its button, not left beside a hidden coin.
TEST_P(PlayerText, TheMaxWordOfALastLevelStandsInTheMiddleOfItsButton) {
    const auto buildings = TestSupport::Find(Dump(290), "BuildingsButton");
    ASSERT_TRUE(buildings);
    const auto [bx, by] = TestSupport::Centre(*buildings);
    const auto upgrades = TestSupport::Find(Dump(330, {{300, bx, by}}), "UpgradesButton");
    ASSERT_TRUE(upgrades);
    const auto [ux, uy] = TestSupport::Centre(*upgrades);
    const json ui = Dump(370, {{300, bx, by}, {330, ux, uy}});
    int words = 0;
    for (const auto& e : ui) {
        if (e["name"] != "Value" || e["text"] != GetParam().max) continue;
        ++words;
        std::optional<json> button;
        for (const auto& b : ui)  // the button under the word
            if (b["name"] == "Buy" && std::abs(TestSupport::Centre(b)[1] - TestSupport::Centre(e)[1]) <= 2)
                button = b;
        ASSERT_TRUE(button) << e;
        EXPECT_NEAR(TestSupport::Centre(e)[0], TestSupport::Centre(*button)[0], 2) << e << " on " << *button;
    }
    EXPECT_GE(words, 1) << ui.dump();
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayerText,
                         ::testing::Values(Language{"LANG=C", "Loading the store", "opening the doors",
                                                    "New store", "MAX"},
                                           Language{"LANG=ru_RU.UTF-8", "Загрузка магазина",
                                                    "открываем двери", "Новый магазин", "МАКС"}),
                         [](const auto& info) { return info.index == 0 ? "English" : "Russian"; });
