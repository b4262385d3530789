// A player back after hours whose time service answers late: the world opens with the money box already up,
// saying it checks the time, with no amount and no advert offer, and the same box shows what the time away
// paid once the answer is in. The time service runs on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/GameRun.h"
#include "support/TestDir.h"
#include "support/TimeService.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;

namespace {

using TestSupport::Find;
using TestSupport::TimeService;

TEST(MoneyBoxWaitTest, TheBoxSaysItWaitsForTheTimeAndThenShowsWhatCameIn) {
    const fs::path dir = TestSupport::TestDir("money_box_wait");
    // A store last seen three hours ago by the device's clock: its first run took the time of a service that
    // far behind.
    const fs::path away = dir / "away";
    {
        TimeService behind(-3 * 3600);
        const TestSupport::GameRun first =
            TestSupport::RunGame("--headless --scenario starter --frames 100 --dt 0.05 --profile-dir " + away.string(),
                                 "CARTS_TIME_URL='" + behind.Url() + "'");
        ASSERT_EQ(first.status, 0) << first.output;
    }
    struct Case {
        const char* what;
        int frame;
        bool answerAfterDump;  // else the answer comes as soon as the box waits
        const char* lang;
        const char* time;  // the box's time line
    };
    for (const Case& c : {Case{"before the answer", 150, true, "C", "Checking…"},
                          Case{"before the answer, in Russian", 150, true, "ru_RU.UTF-8", "Проверка…"},
                          Case{"after the answer", 400, false, "C", "120 min"}}) {
        SCOPED_TRACE(c.what);
        const fs::path profile = dir / "profile", dump = dir / "ui.json", log = profile / "carts.log";
        fs::remove_all(profile);
        fs::copy(away, profile, fs::copy_options::recursive);
        fs::remove(dump);
        TimeService late(0, [&] {
            if (c.answerAfterDump) return fs::exists(dump);
            std::ifstream in(log);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            return text.find("Money box waits for the time service.") != std::string::npos;
        });
        const TestSupport::GameRun run = TestSupport::RunGame(
            "--headless --dt 0.05 --frames " + std::to_string(c.frame + 60) + " --at-frame " + std::to_string(c.frame) +
                " --ui-dump " + dump.string() + " --profile-dir " + profile.string(),
            std::string("LANG=") + c.lang + " LANGUAGE= CARTS_TIME_TIMEOUT=150 CARTS_TIME_URL='" + late.Url() + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        const nlohmann::json ui = TestSupport::ReadUiDump(dump);
        ASSERT_TRUE(Find(ui, "Card", "MoneyBox")) << run.output;
        const auto remain = Find(ui, "Remain", "TimeBar");
        ASSERT_TRUE(remain);
        EXPECT_EQ(remain->at("text"), c.time);
        EXPECT_FALSE(remain->contains("fits")) << "the line fits its bar";
        EXPECT_EQ(bool(Find(ui, "Coins", "Card")), !c.answerAfterDump) << "no amount before the answer";
        const auto ad = Find(ui, "AdButton", "Card");
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->at("interactable").get<bool>(), !c.answerAfterDump) << "the advert doubles only what came in";
    }
    fs::remove_all(dir);
}

}  // namespace
