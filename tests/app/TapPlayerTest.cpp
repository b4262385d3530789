// The player who only taps (--autoplay ui) through the built game: a starter store for 30 game minutes
// against the scripted player of the game's offers, and a rich store that buys the next world in its window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/GameRun.h"
#include "support/Sanitized.h"
#include "support/SummaryLine.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, double> Summary(const std::string& output) {
    std::map<std::string, double> values;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (auto figures = TestSupport::SummaryFigures(line))
            for (const auto& [key, value] : *figures) values[key] = value;
    return values;
}

std::string Slurp(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path Folder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("carts-tap-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

}  // namespace

TEST(TapPlayer, PlaysTheStarterStoreByTapsAboutAsMuchAsTheScriptedPlayer) {
    // Under the sanitizers ten minutes: the store has earned its ten times and used every popup by then.
    const std::string run = "--headless --scenario starter --frames " +
                            std::to_string(TestSupport::FullOrSanitized(36000, 12000)) +
                            " --dt 0.05 --seed 7 --profile-dir ";
    const fs::path tapsDir = Folder("ui"), scriptDir = Folder("script");
    TestSupport::GameRun taps = TestSupport::RunGame(run + tapsDir.string() + " --autoplay ui");
    TestSupport::GameRun script = TestSupport::RunGame(run + scriptDir.string() + " --autoplay");
    ASSERT_EQ(taps.status, 0) << taps.output.substr(0, 2000);
    ASSERT_EQ(script.status, 0);
    std::map<std::string, double> byTaps = Summary(taps.output), byScript = Summary(script.output);
    ASSERT_TRUE(byTaps.count("purchases") && byScript.count("purchases")) << taps.output.substr(0, 2000);
    std::printf("purchases by taps %.0f, by the scripted player %.0f; coins booked %.0f and %.0f\n",
                byTaps["purchases"], byScript["purchases"], byTaps["coins"], byScript["coins"]);
    EXPECT_GE(byTaps["purchases"], byScript["purchases"] / 4) << "the same order as the scripted player";
    EXPECT_LE(byTaps["purchases"], byScript["purchases"] * 4);
    EXPECT_GT(byTaps["coins"], 4000) << "the store earns ten times its starting coins";
    // The HUD's booster offers, tapped and accepted in their popup through the advert break.
    EXPECT_GT(byTaps["boosters"], 0) << taps.output.substr(0, 2000);

    // Every purchase came from a tap on a window's button, in each kind of popup.
    const std::string log = Slurp(tapsDir / "carts.log");
    for (const char* popup : {"in the department popup", "in the cash popup", "in the parking popup",
                              "booster in its popup"})
        EXPECT_NE(log.find(popup), std::string::npos) << popup;
    EXPECT_EQ(log.find("Autoplay: bought"), std::string::npos) << "the game's own offers were never used";
    fs::remove_all(tapsDir);
    fs::remove_all(scriptDir);
}

TEST(TapPlayer, BuysTheNextWorldInTheNewWorldWindowAndPlaysOnInIt) {
    const fs::path dir = Folder("world");
    TestSupport::GameRun run = TestSupport::RunGame(
        "--headless --scenario world2_ready --autoplay ui --frames 2400 --dt 0.05 --seed 7 --profile-dir " + dir.string());
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
    const std::string log = Slurp(dir / "carts.log");
    const std::size_t tapped = log.find("UiAutoplay: tapped Window/BuyButton in the world popup");
    const std::size_t bought = log.find("BuyWorld: bought \"world_2\"");
    ASSERT_NE(tapped, std::string::npos) << log.substr(0, 3000);
    ASSERT_NE(bought, std::string::npos);
    // In the second world's own store: the first purchases there, from its popups.
    EXPECT_NE(log.find("UiAutoplay: tapped", tapped + 1), std::string::npos) << "it plays on in the new world";
    EXPECT_GE(Summary(run.output)["purchases"], 2);

    fs::remove_all(dir);
}

// A new player has one coin and nothing else: only the first quests' rewards start the store. Following
// the quest panel and collecting through its popup, the tap player drags the parking's sign into view
// (it is off the first view), raises it, and goes on to the first department, desk and parking places.
TEST(TapPlayer, StartsANewStoreFromItsFirstCoinThroughTheQuests) {
    const fs::path dir = Folder("fresh");
    // Under the sanitizers ten minutes: every step below comes within the first five.
    TestSupport::GameRun run = TestSupport::RunGame("--headless --autoplay ui --frames " +
                                                    std::to_string(TestSupport::FullOrSanitized(36000, 12000)) +
                                                    " --dt 0.05 --seed 3 --profile-dir " + dir.string());
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
    std::map<std::string, double> summary = Summary(run.output);
    EXPECT_GE(summary["quests"], 4) << run.output.substr(0, 2000);
    EXPECT_GT(summary["served"], 0);
    const std::string log = Slurp(dir / "carts.log");
    // The upgrade lines' buttons repeat while held: a player holds them, and so does the tap player.
    for (const char* step : {"UiAutoplay: collected a quest reward", "held AdvertLine/Buy in the parking popup",
                             "held ParkingLine/Buy in the parking popup", "tapped Window/BuyButton in the department popup",
                             "in the cash popup"})
        EXPECT_NE(log.find(step), std::string::npos) << step;
    fs::remove_all(dir);
}

// The quest panel asks for a third cash desk (120000 coins; the two desks it has are at their last level).
// Within reach the tap player saves up and hires it before anything else; ten times its coins away, it
// does not sit and wait but improves the store meanwhile.
TEST(TapPlayer, SavesUpForTheQuestsPurchaseOnlyWhileItIsWithinReach) {
    struct Case {
        int coins;
        bool saves;
    } cases[] = {{119000, true}, {12000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        const fs::path dir = Folder("reach-" + std::to_string(c.coins));
        fs::create_directories(dir);
        const fs::path scenario = dir / "quest.json";
        std::ofstream(scenario) << R"({"world": "world_1", "tutorial_done": true, "quests_done": 20,
            "wallet": {"coins": )" << c.coins << R"(},
            "buildings": [{"name": "parking", "upgrades": [20, 20]}, {"name": "department_fruits", "upgrades": [40, 20, 1]},
                          {"name": "cashier_1", "upgrades": [25]}, {"name": "department_bakery", "upgrades": [20, 10, 0]},
                          {"name": "cashier_2", "upgrades": [25]}]})";
        const fs::path profile = dir / "profile";
        TestSupport::GameRun run = TestSupport::RunGame("--headless --scenario " + scenario.string() +
                                                        " --autoplay ui --frames 2400 --dt 0.05 --seed 7 --profile-dir " +
                                                        profile.string());
        ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
        const std::string log = Slurp(profile / "carts.log");
        const std::size_t first = std::min(log.find("UiAutoplay: held"), log.find("UiAutoplay: tapped"));
        ASSERT_NE(first, std::string::npos) << "it buys within two minutes: " << log.substr(0, 3000);
        const std::string bought = log.substr(first, log.find('\n', first) - first);
        EXPECT_EQ(bought.find("in the cash popup for 120000 coins") != std::string::npos, c.saves) << bought;
        fs::remove_all(dir);
    }
}
