// Scenario files: their shape, their names against the catalogues, and the new profile they write, read back
// by the boot a player's next start runs.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "StartupFixture.h"
#include "core/boot/LoadLevel.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "core/persistence/WorldsInfo.h"
#include "data/catalog/Buildings.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Department.h"
#include "game/startup/Autoplay.h"
#include "game/startup/Scenario.h"
#include "game/world/WorldController.h"

using Game::Scenario;
namespace fs = std::filesystem;
using fs::path;

namespace {

// Binary mode keeps the bytes as stored, so two reads can be compared exactly. A file that cannot
// be opened gives an empty string, so check that it exists first or two missing files would look
// equal.
std::string ReadFile(const path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Adds nothing to the startup fixture but a suite name. The tests follow a scenario along its
// path: Parse checks the shape, Validate the names and levels, Resolve and Load find the file, and
// WriteScenarioProfile turns it into a profile that a later boot reads.
class ScenarioTest : public StartupTest::StartupFixture {};

}  // namespace

TEST_F(ScenarioTest, ParseReadsTheFileAndRefusesBrokenOnesWithAReason) {
    std::string error;
    // The input mixes "coins" and "Hard" to show that either spelling of a currency's first letter
    // is taken, and leaves out the second building's upgrades, which must give an empty list and
    // not an error.
    auto s = Scenario::Parse(R"({"world":"world_1","wallet":{"coins":500,"Hard":2.5},
        "buildings":[{"name":"parking","upgrades":[3,1]},{"name":"cashier_1"}]})",
                             error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->World, "world_1");
    // Has to stop the test on a wrong size, since the next lines index both entries.
    ASSERT_EQ(s->Buildings.size(), 2u);
    EXPECT_EQ(s->Buildings[0].Name, "parking");
    EXPECT_EQ(s->Buildings[0].Upgrades, (std::vector<int>{3, 1}));
    EXPECT_TRUE(s->Buildings[1].Upgrades.empty());
    using Balances = std::vector<std::pair<Data::MoneyType, double>>;
    // Sorted as a copy because the order of the wallet entries is not part of what is promised.
    // Pairs sort by currency first, so the expected list must stand in the order of the MoneyType
    // values.
    Balances wallet = s->Wallet;
    std::sort(wallet.begin(), wallet.end());
    EXPECT_EQ(wallet, (Balances{{Data::MoneyType::Coins, 500}, {Data::MoneyType::Hard, 2.5}}));

    struct Case {
        const char* text;
        const char* says;
    };
    // Each row is a text that must be refused and a piece of the reason it must give. Matching a
    // piece leaves the rest of the wording free, but changing one of these phrases in the parser
    // means changing it here.
    for (Case c : {
             // The rows go from broken JSON through the top-level keys to the values inside them.
             // Some sit on an edge: `true` does not count as a number, 1e12 is whole but too large
             // for an int level, "parking" and "PARKING" are the same building listed twice, and a
             // buff of 0 is refused while a wallet balance must merely not be negative.
             Case{"", "not valid JSON"},
             Case{"{\"world\":\"world_1\",", "not valid JSON"},
             Case{"[1,2]", "must be a JSON object"},
             Case{"{}", "\"world\" must name a world"},
             Case{R"({"world":""})", "\"world\" must name a world"},
             Case{R"({"world":3})", "\"world\" must name a world"},
             Case{R"({"world":"world_1","wallt":{}})", "unknown key \"wallt\""},
             Case{R"({"world":"world_1","wallet":{"coins":-1}})", "at or above 0"},
             Case{R"({"world":"world_1","wallet":{"coins":"lots"}})", "at or above 0"},
             Case{R"({"world":"world_1","wallet":{"gold":1}})", "unknown currency \"gold\""},
             Case{R"({"world":"world_1","wallet":[1]})", "\"wallet\" must be an object"},
             Case{R"({"world":"world_1","tutorial_done":1})", "\"tutorial_done\" must be true or false"},
             Case{R"({"world":"world_1","quests_done":-1})", "\"quests_done\" must be a whole number"},
             Case{R"({"world":"world_1","quests_done":2.5})", "\"quests_done\" must be a whole number"},
             Case{R"({"world":"world_1","quests_done":true})", "\"quests_done\" must be a whole number"},
             Case{R"({"world":"world_1","buildings":{}})", "\"buildings\" must be an array"},
             Case{R"({"world":"world_1","buildings":["parking"]})", "building #1 must be an object"},
             Case{R"({"world":"world_1","buildings":[{"upgrades":[1]}]})", "building #1 needs a \"name\""},
             Case{R"({"world":"world_1","buildings":[{"name":"parking","levels":[1]}]})",
                  "unknown key \"levels\""},
             Case{R"({"world":"world_1","buildings":[{"name":"parking","upgrades":[-1]}]})", "whole levels"},
             Case{R"({"world":"world_1","buildings":[{"name":"parking","upgrades":[1.5]}]})", "whole levels"},
             Case{R"({"world":"world_1","buildings":[{"name":"parking","upgrades":[1e12]}]})",
                  "whole levels"},
             Case{R"({"world":"world_1","buildings":[{"name":"parking"},{"name":"PARKING"}]})",
                  "listed twice"},
             Case{R"({"world":"world_1","buffs":["service_buff"]})", "\"buffs\" must be an object"},
             Case{R"({"world":"world_1","buffs":{"service_buff":0}})", "must be a number above 0"},
             Case{R"({"world":"world_1","buffs":{"service_buff":"soon"}})", "must be a number above 0"},
         }) {
        // Fresh for every row, so a reason left by an earlier row cannot satisfy the search below.
        std::string why;
        EXPECT_FALSE(Scenario::Parse(c.text, why)) << c.text;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.text << " -> " << why;
    }
}

TEST_F(ScenarioTest, ValidateChecksNamesAndLevelsAgainstTheCataloguesAndTables) {
    struct Case {
        const char* text;
        const char* says;  // nullptr: valid
    };
    // These texts all have a good shape; what differs is whether the catalogues and tables know
    // the names and reach the levels.
    for (Case c : {
             // Limits are inclusive. Quest orders 0 to 44 make 45 quests, so 45 done is valid and
             // 46 is not; level 100 passes and 101 fails; a buff of 300 s passes and 301 fails.
             // World names match in any case, as "WORLD_2" shows, unlike building names.
             Case{R"({"world":"WORLD_2","buildings":[{"name":"department_fruits","upgrades":[100,25,3]}]})",
                  nullptr},
             Case{R"({"world":"world_9"})", "unknown world \"world_9\""},
             Case{R"({"world":"world_1","quests_done":45})", nullptr},
             Case{R"({"world":"world_1","quests_done":46})", "the quest table has orders 0 to 44"},
             Case{R"({"world":"world_1","buildings":[{"name":"department_toys"}]})", "unknown building"},
             // Catalogue lookups are exact, as the buildings controller's are.
             Case{R"({"world":"world_1","buildings":[{"name":"Department_Fruits"}]})", "unknown building"},
             Case{R"({"world":"world_1","buildings":[{"name":"department_fruits","upgrades":[101]}]})",
                  "level 101 is above its last level 100"},
             Case{R"({"world":"world_1","buildings":[{"name":"parking","upgrades":[1,51]}]})",
                  "level 51 is above its last level 50"},
             Case{R"({"world":"world_1","buildings":[{"name":"cashier_1","upgrades":[1,1]}]})",
                  "has 1 upgrades, the scenario gives 2"},
             Case{R"({"world":"world_1","buffs":{"service_buff":300}})", nullptr},
             Case{R"({"world":"world_1","buffs":{"sleep_buff":10}})", "unknown buff \"sleep_buff\""},
             Case{R"({"world":"world_1","buffs":{"service_buff":301}})", "runs 300 s at most"},
         }) {
        std::string why;
        auto s = Scenario::Parse(c.text, why);
        // A row that fails to parse ends the test here, so the refusals below can be put down to
        // Validate.
        ASSERT_TRUE(s) << c.text << " -> " << why;
        const bool ok = s->Validate(why);
        if (!c.says) {
            EXPECT_TRUE(ok) << c.text << " -> " << why;
        } else {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_NE(why.find(c.says), std::string::npos) << c.text << " -> " << why;
        }
    }
}

TEST_F(ScenarioTest, NamesStayInsideTheScenariosFolderAndFilesAreTakenAsGiven) {
    const std::string content = "/c";
    std::string error;
    // Nothing needs to exist under "/c": Resolve builds the path without asking for the file, and
    // a missing one is reported by Load further down.
    EXPECT_EQ(Scenario::Resolve("starter", content, error), path("/c/scenarios/starter.json"));
    EXPECT_EQ(Scenario::Resolve("my-run_2", content, error), path("/c/scenarios/my-run_2.json"));
    // The .json ending makes this a file path, taken unchanged even with ".." in it. The same ".."
    // without the ending is refused in the loop below.
    EXPECT_EQ(Scenario::Resolve("../runs/x.json", content, error), path("../runs/x.json"));
    for (const char* refused : {"../starter", "a/b", "..", "star ter", "", "/etc/passwd"}) {
        std::string why;
        // A refusal is an empty path together with a reason; callers have to test for the empty
        // path.
        EXPECT_TRUE(Scenario::Resolve(refused, content, why).empty()) << refused;
        EXPECT_FALSE(why.empty()) << refused;
    }

    std::string why;
    EXPECT_FALSE(Scenario::Load("no_such_scenario", TestSupport::ContentDir(), why));
    EXPECT_NE(why.find("no scenario file"), std::string::npos) << why;
    const path broken = dir / "broken.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // opens the file.
    std::ofstream(broken) << "{\"world\":";
    EXPECT_FALSE(Scenario::Load(broken.string(), TestSupport::ContentDir(), why));
    // The message must carry both the file and the parser's reason, so a player can tell which
    // scenario is broken and how.
    EXPECT_NE(why.find(broken.string()), std::string::npos) << why;
    EXPECT_NE(why.find("not valid JSON"), std::string::npos) << why;
}

TEST_F(ScenarioTest, ShippedScenariosAreValidAndFullOwnsEveryBuildingOfTheFirstWorld) {
    for (const char* name : {"starter", "full"}) {
        std::string why;
        EXPECT_TRUE(Scenario::Load(name, TestSupport::ContentDir(), why)) << name << ": " << why;
    }
    std::string why;
    auto full = Scenario::Load("full", TestSupport::ContentDir(), why);
    ASSERT_TRUE(full) << why;
    // Runs over the catalogue and not over the scenario, so a building added to the catalogue
    // fails here until "full" lists it too. Names are compared exactly.
    for (const auto& info : Data::Buildings::Instance().AllBuildings()) {
        const bool owned = std::any_of(full->Buildings.begin(), full->Buildings.end(),
                                       [&](const Scenario::Building& b) { return b.Name == info->Name(); });
        EXPECT_TRUE(owned) << info->Name();
    }
}

TEST_F(ScenarioTest, TheWrittenProfileIsWhatTheNextBootShows) {
    std::string why;
    auto s = Scenario::Load("starter", TestSupport::ContentDir(), why);
    ASSERT_TRUE(s) << why;
    ASSERT_TRUE(Game::WriteScenarioProfile(*s, why)) << why;
    EXPECT_FALSE(Game::ExistingProfile(dir.string()).empty());

    // A new process boots from the loading scene into the profile's world.
    NewProcess();
    // StartBoot begins the boot; the frames run below carry it through to the world. The limit is
    // 900 frames instead of the usual 600.
    ASSERT_TRUE(Game::StartBoot());
    ASSERT_TRUE(RunUntil([] { return Game::ShownWorld() != nullptr; }, 900)) << "the world is shown";
    Game::WorldController* world = Game::ShownWorld();
    auto* buildings = dynamic_cast<Game::BuildingsController*>(world->BuildingsController());
    ASSERT_TRUE(buildings);

    // Taken after the boot, because the user of the new process is the one to look at.
    Data::UserInfo& info = *Data::User::Current->UserInfo;
    EXPECT_EQ(info.Worlds->currentWorld, "world_1");
    EXPECT_EQ(world->WorldRow()->WorldName, "world_1");
    // The scenario owns its parking, so showing the world charged nothing.
    EXPECT_DOUBLE_EQ(info.Wallet->Get(Data::MoneyType::Coins), 400.0);
    EXPECT_DOUBLE_EQ(info.Wallet->Get(Data::MoneyType::Hard), 0.0);

    ASSERT_TRUE(world->WorldRow()->Buildings);
    const auto& states = *world->WorldRow()->Buildings;
    // Equal sizes are required before the loop, which uses one index for both lists and so checks
    // the order as well.
    ASSERT_EQ(states.size(), s->Buildings.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        auto catalogue = Data::Buildings::Instance()[s->Buildings[i].Name];
        ASSERT_TRUE(catalogue);
        std::vector<int> expected = s->Buildings[i].Upgrades;
        // A scenario may give fewer levels than the building has upgrades; the rest are stored as
        // 0. With three upgrades in the catalogue, {3, 1} is expected back as {3, 1, 0}.
        expected.resize(catalogue->Upgrades.size(), 0);
        EXPECT_EQ(states[i].Name, s->Buildings[i].Name);
        ASSERT_TRUE(states[i].Upgrades) << states[i].Name;
        EXPECT_EQ(*states[i].Upgrades, expected) << states[i].Name;
        // A saved row is not enough: the buildings controller must also hold an item for it in the
        // shown world.
        EXPECT_TRUE(buildings->Item(catalogue.get())) << states[i].Name << " is live";
    }
    // Departments stand in the scenario's order: the route of every customer follows it.
    ASSERT_EQ(buildings->Departments().size(), 2u);
    EXPECT_EQ(buildings->Departments()[0]->Name(), "department_fruits");
    EXPECT_EQ(buildings->Departments()[1]->Name(), "department_bakery");
    EXPECT_EQ(buildings->Cashes().size(), 1u);
    EXPECT_GT(world->IncomeCoinsPerSecond(), 0);
}

TEST_F(ScenarioTest, AFolderWithAProfileIsRefusedAndLeftAsItWas) {
    std::string why;
    auto s = Scenario::Load("starter", TestSupport::ContentDir(), why);
    ASSERT_TRUE(s) << why;
    ASSERT_TRUE(Game::WriteScenarioProfile(*s, why)) << why;
    const path store = dir / "prefs.sqlite3";
    ASSERT_TRUE(fs::exists(store));

    NewProcess();
    // Read after the change of process, so anything that change does to the store is not mistaken
    // for a write by the refused call.
    const std::string before = ReadFile(store);
    // A different scenario from the one already written, so that a rewrite would show in the
    // bytes.
    auto full = Scenario::Load("full", TestSupport::ContentDir(), why);
    ASSERT_TRUE(full) << why;
    EXPECT_FALSE(Game::WriteScenarioProfile(*full, why));
    EXPECT_NE(why.find("already holds a profile"), std::string::npos) << why;
    // Compared inside EXPECT_TRUE so that a failure prints the message and not two binary stores.
    EXPECT_TRUE(ReadFile(store) == before) << "the store was rewritten";

    // A damaged store copied aside is a profile too: the player may still want it back.
    fs::remove_all(dir);
    // Starts again from an empty folder, so the damaged copy is the sole thing that can count as a
    // profile.
    fs::create_directories(dir);
    std::ofstream(dir / "SavePrefsData.damaged-20260101T000000Z.txt") << "00ff";
    EXPECT_FALSE(Game::ExistingProfile(dir.string()).empty());
    std::ofstream(dir / "carts.log") << "a log is not a profile";
    // Removed after the log is written: the next check then sees a folder that has a file in it
    // but no profile.
    fs::remove(dir / "SavePrefsData.damaged-20260101T000000Z.txt");
    EXPECT_TRUE(Game::ExistingProfile(dir.string()).empty());
    // A folder that does not exist counts as one without a profile and is not an error.
    EXPECT_TRUE(Game::ExistingProfile((dir / "missing").string()).empty());
}
