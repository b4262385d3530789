// What a player reads on the world's screen in English and in Russian, read back from the built game's UI dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/GameRun.h"
#include "support/TempProfile.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Language {
    const char* env;
    const char* loadingNote;
    const char* newStore;
};

class PlayerText : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        dir = TestSupport::MakeTempDir("player-text");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    json Dump(int frame) {
        const fs::path dump = dir / "ui.json", profile = dir / ("p" + std::to_string(++runs));
        const TestSupport::GameRun r = TestSupport::RunGame(
            "--headless --scenario full --seed 7 --frames " + std::to_string(frame + 2) + " --at-frame " +
                std::to_string(frame) + " --ui-dump " + dump.string() + " --profile-dir " + profile.string(),
            std::string(GetParam().env) + " LANGUAGE=");
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
        return TestSupport::ReadUiDump(dump);
    }
    fs::path dir;
    int runs = 0;
};

}  // namespace

// The note under the loading bar is the translated one, not its key.
TEST_P(PlayerText, TheLoadingScreenSaysInThePlayersLanguageThatTheStoreLoads) {
    const json ui = Dump(40);
    const auto note = TestSupport::Find(ui, "Note", "Screen");
    ASSERT_TRUE(note) << ui.dump();
    EXPECT_EQ((*note)["text"], GetParam().loadingNote);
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

INSTANTIATE_TEST_SUITE_P(Languages, PlayerText,
                         ::testing::Values(Language{"LANG=C", "Loading the store", "New store"},
                                           Language{"LANG=ru_RU.UTF-8", "Загрузка магазина", "Новый магазин"}),
                         [](const auto& info) { return info.index == 0 ? "English" : "Russian"; });
