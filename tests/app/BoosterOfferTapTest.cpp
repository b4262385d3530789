// The booster offers of the built game, taken by taps as a player meets them: a small store whose tutorial is
// done and whose parking is far from full is offered the bus a minute in; its crowd then brings the rush-hour
// offer, whose five minutes run in the HUD's buff grid. Read back from UI dumps and the log.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/SummaryLine.h"
#include "support/TestDir.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;

namespace {

using TestSupport::Centre;
using TestSupport::Find;

TEST(BoosterOfferTapTest, TheBusThenTheRushHourTakenByTapsAndTheBuffsTimerRuns) {
    const fs::path dir = TestSupport::TestDir("booster_taps"), profile = dir / "profile", scenario = dir / "store.json";
    // Twelve parking levels for a single department: the few cars leave the parking mostly empty.
    std::ofstream(scenario) << R"({"world": "world_1", "tutorial_done": true, "quests_done": 5, "wallet": {"coins": 50},
        "buildings": [{"name": "parking", "upgrades": [12, 1]}, {"name": "department_fruits"}, {"name": "cashier_1"}]})";
    const std::string args = "--size 540x960 --dt 0.05 --seed 7 --scenario " + scenario.string();
    std::vector<std::array<int, 3>> taps;
    // The screen at `frame` with the taps so far; a tap on an element of it.
    auto run = [&](int frame, const std::string& lang = "C") {
        fs::remove_all(profile);
        TestSupport::UiDumpRun r = TestSupport::RunToUiDump(dir, profile, frame, taps, args, "LANG=" + lang + " LANGUAGE=");
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
        return r;
    };
    auto tap = [&](const TestSupport::UiDumpRun& r, int frame, const std::string& name, const std::string& parent) {
        const auto e = Find(r.ui, name, parent);
        if (!e) return false;
        const auto [x, y] = Centre(*e);
        taps.push_back({frame, x, y});
        return true;
    };

    // Not before a minute has gone.
    EXPECT_FALSE(Find(run(1000).ui, "CustomersOffer", "BoosterOffers"));
    ASSERT_TRUE(tap(run(1400), 1401, "CustomersOffer", "BoosterOffers")) << "the bus is offered a minute in";
    ASSERT_TRUE(tap(run(1420), 1421, "AcceptButton", "Card")) << "the offer's tap opened its popup";
    const TestSupport::UiDumpRun bus = run(1700);
    EXPECT_NE(bus.output.find("Booster taken: Bus tour"), std::string::npos);
    EXPECT_NE(bus.output.find("World: a bus with"), std::string::npos) << "the advert watched sent the bus";
    EXPECT_FALSE(Find(bus.ui, "CustomersOffer", "BoosterOffers")) << "a taken offer is put away";

    ASSERT_TRUE(tap(run(2200), 2201, "ServiceOffer", "BoosterOffers")) << "the bus's crowd brings the rush hour";
    ASSERT_TRUE(tap(run(2220), 2221, "AcceptButton", "Card"));
    for (const std::string lang : {"C", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(lang);
        const TestSupport::UiDumpRun rush = run(2400, lang);
        EXPECT_NE(rush.output.find("Buff service_buff runs for 300 s more"), std::string::npos) << rush.output;
        EXPECT_EQ(TestSupport::SummaryWord(rush.output, "boosters"), "2");
        const auto timer = Find(rush.ui, "Time", "Timer(Clone)");
        ASSERT_TRUE(timer) << "the buff's timer is in the HUD";
        // Five minutes from frame 2321, four seconds ago.
        EXPECT_EQ(timer->at("text"), "4:56");
        EXPECT_FALSE(Find(rush.ui, "ServiceOffer", "BoosterOffers"));
    }
    fs::remove_all(dir);
}

}  // namespace
