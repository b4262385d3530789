/*
 * Starts a new profile from a JSON description of a store. Load finds the file, Parse checks its
 * form and fills a Scenario, and Validate compares the names and levels with the catalogues; only
 * then should WriteScenarioProfile apply it to new user data and save that. Failures come back as
 * a text in the error parameter, and the first one ends the work. A flag shared within the file
 * tells the game once that the profile has just been made.
 */
#include "game/startup/Scenario.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/persistence/SavePrefs.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "core/persistence/WorldsInfo.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/MoneyTypeNames.h"
#include "data/catalog/World.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "game/progression/quests/Quests.h"
#include "game/progression/bonuses/Buffs.h"
#include "game/tutorial/TutorialController.h"

namespace fs = std::filesystem;

namespace Game {

namespace {

// Raised at the end of WriteScenarioProfile and lowered by the first TakeFreshScenarioStart that
// reads it.
bool freshScenarioStart = false;

// Scenario files are small; anything bigger is not one.
constexpr std::uintmax_t MaxScenarioBytes = 1 << 20;
// More buildings than any catalogue holds is a broken file.
constexpr std::size_t MaxBuildings = 256;
// Keeps the count well within an int, so Parse can convert it without loss.
constexpr int MaxQuests = 100000;

std::optional<Data::MoneyType> Currency(const std::string& name) {
    return Data::MoneyTypeFromName(name);
}

std::string CurrencyName(Data::MoneyType type) {
    std::string key = Data::MoneyTypeKey(type);
    return key.empty() ? "?" : key;
}

// Refusing unknown keys turns a misspelt one into an error; otherwise "walet" would be ignored and
// the store would start without its money.
bool OnlyKeys(const nlohmann::json& object, std::initializer_list<const char*> keys, const std::string& where,
              std::string& error) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) {
            error = "unknown key \"" + key + "\" in " + where;
            return false;
        }
    }
    return true;
}

}  // namespace

// An empty path means failure, with the reason in error. The file itself is not looked at here, so
// a path that is returned may not exist.
fs::path Scenario::Resolve(const std::string& nameOrPath, const std::string& contentPath,
                           std::string& error) {
    if (nameOrPath.empty()) {
        error = "--scenario needs a name or a .json file";
        return {};
    }
    // The length test keeps a bare ".json" from counting as a file; it falls through and is
    // refused as a name because of its dot.
    if (nameOrPath.size() > 5 && nameOrPath.ends_with(".json")) return fs::path(nameOrPath);
    // isalnum needs a value in the unsigned char range, hence the parameter type. Dots and slashes
    // are refused, so a plain name cannot lead out of the scenarios folder: "shop_1" becomes
    // scenarios/shop_1.json under the content path.
    const bool plain = std::all_of(nameOrPath.begin(), nameOrPath.end(),
                                   [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
    if (!plain) {
        error = "scenario name '" + nameOrPath +
                "' is not a plain name (letters, digits, '_', '-'); give a path ending in .json for a file "
                "elsewhere";
        return {};
    }
    return fs::path(contentPath) / "scenarios" / (nameOrPath + ".json");
}

// Checks form only: whether the world, buffs and buildings exist is left to Validate. Currencies
// are the exception, since they are turned into their type here. Only "world" is required; the
// other keys keep the Scenario's defaults when absent.
std::optional<Scenario> Scenario::Parse(const std::string& text, std::string& error) {
    nlohmann::json j;
    try {
        // The parser reports bad text by throwing; it is caught here so that callers deal only
        // with the error text.
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "the scenario must be a JSON object";
        return std::nullopt;
    }
    if (!OnlyKeys(j, {"world", "wallet", "buildings", "tutorial_done", "quests_done", "buffs", "description"},
                  "the scenario", error))
        return std::nullopt;

    Scenario s;
    auto world = j.find("world");
    if (world == j.end() || !world->is_string() || world->get<std::string>().empty()) {
        error = "\"world\" must name a world (a text)";
        return std::nullopt;
    }
    s.World = world->get<std::string>();

    if (auto done = j.find("tutorial_done"); done != j.end()) {
        if (!done->is_boolean()) {
            error = "\"tutorial_done\" must be true or false";
            return std::nullopt;
        }
        s.TutorialDone = done->get<bool>();
    }

    if (auto quests = j.find("quests_done"); quests != j.end()) {
        // The value is read as a long long before the range test, so a number too big for an int
        // is refused and not cut down to one that passes. A fraction such as 2.5 is refused by the
        // type test.
        if (!quests->is_number_integer() || quests->get<long long>() < 0 || quests->get<long long>() > MaxQuests) {
            error = "\"quests_done\" must be a whole number from 0 to " + std::to_string(MaxQuests);
            return std::nullopt;
        }
        s.QuestsDone = quests->get<int>();
    }

    if (auto wallet = j.find("wallet"); wallet != j.end()) {
        if (!wallet->is_object()) {
            error = "\"wallet\" must be an object of currency names to amounts";
            return std::nullopt;
        }
        for (const auto& [name, amount] : wallet->items()) {
            auto type = Currency(name);
            if (!type) {
                error = "unknown currency \"" + name + "\" in \"wallet\" (coins, hearts, energy, hard)";
                return std::nullopt;
            }
            // Zero is allowed and sets the currency to nothing, which is different from leaving it
            // out.
            if (!amount.is_number() || !std::isfinite(amount.get<double>()) || amount.get<double>() < 0) {
                error = "\"wallet\" amount of " + name + " must be a number at or above 0";
                return std::nullopt;
            }
            s.Wallet.emplace_back(*type, amount.get<double>());
        }
    }

    if (auto buffs = j.find("buffs"); buffs != j.end()) {
        if (!buffs->is_object()) {
            error = "\"buffs\" must be an object of buff names to the seconds they have left";
            return std::nullopt;
        }
        for (const auto& [name, seconds] : buffs->items()) {
            // Unlike a wallet amount, zero is refused here: a buff with no time left would have no
            // effect. The upper limit depends on the buff and is tested in Validate.
            if (!seconds.is_number() || !std::isfinite(seconds.get<double>()) || seconds.get<double>() <= 0) {
                error = "\"buffs\" seconds of " + name + " must be a number above 0";
                return std::nullopt;
            }
            s.Buffs.emplace_back(name, seconds.get<double>());
        }
    }

    if (auto buildings = j.find("buildings"); buildings != j.end()) {
        if (!buildings->is_array() || buildings->size() > MaxBuildings) {
            error =
                "\"buildings\" must be an array of at most " + std::to_string(MaxBuildings) + " buildings";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < buildings->size(); ++i) {
            const auto& b = (*buildings)[i];
            // Counted from 1 for the reader, so the first entry of the array is "building #1". It
            // serves until the name is known.
            const std::string where = "building #" + std::to_string(i + 1);
            if (!b.is_object()) {
                error = where + " must be an object {\"name\": ..., \"upgrades\": [...]}";
                return std::nullopt;
            }
            if (!OnlyKeys(b, {"name", "upgrades"}, where, error)) return std::nullopt;
            auto name = b.find("name");
            if (name == b.end() || !name->is_string() || name->get<std::string>().empty()) {
                error = where + " needs a \"name\"";
                return std::nullopt;
            }
            // A building without "upgrades" keeps an empty list, which Apply turns into level 0
            // for every upgrade.
            Building building{name->get<std::string>(), {}};
            if (auto ups = b.find("upgrades"); ups != b.end()) {
                if (!ups->is_array() || ups->size() > 64) {
                    error = "\"upgrades\" of " + building.Name + " must be an array of levels";
                    return std::nullopt;
                }
                for (const auto& level : *ups) {
                    // Tested as a 64-bit number before the conversion to int below, so an
                    // oversized level is refused and cannot wrap round.
                    if (!level.is_number_integer() || level.get<std::int64_t>() < 0 ||
                        level.get<std::int64_t>() > std::numeric_limits<int>::max()) {
                        error = "\"upgrades\" of " + building.Name +
                                " must hold whole levels at or above 0, not " + level.dump();
                        return std::nullopt;
                    }
                    // The position in the array is the upgrade's index: [2, 0, 1] means upgrade 0
                    // at level 2, upgrade 1 not bought and upgrade 2 at level 1.
                    building.Upgrades.push_back(level.get<int>());
                }
            }
            // The comparison is the catalogue's own and not plain equality, so two spellings it
            // treats as one building are caught as well.
            for (const Building& other : s.Buildings) {
                if (Data::SameBuildingName(other.Name, building.Name)) {
                    error = "building \"" + building.Name + "\" is listed twice";
                    return std::nullopt;
                }
            }
            s.Buildings.push_back(std::move(building));
        }
    }
    return s;
}

// Compares a well-formed scenario with the game's data. The building catalogue and the balance
// tables are loaded on demand, so this can run before the game has done so.
bool Scenario::Validate(std::string& error) const {
    if (QuestsDone > 0) {
        int orders = 0;  // one past the last order of the quest table
        // With orders 0, 1 and 2 this ends at 3: a "quests_done" of 3 means all of them and
        // passes, while 4 is refused.
        for (const auto& q : Data::Quests::Instance().AllQuests())
            if (q) orders = std::max(orders, q->Order + 1);
        if (QuestsDone > orders) {
            error = "\"quests_done\" is " + std::to_string(QuestsDone) + ", the quest table has orders 0 to " +
                    std::to_string(orders - 1);
            return false;
        }
    }
    if (!Data::Worlds::Instance().Get(World)) {
        std::string known;
        for (const auto& w : Data::Worlds::Instance().AllWorlds())
            known += (known.empty() ? "" : ", ") + w->Name;
        error = "unknown world \"" + World + "\" (known: " + known + ")";
        return false;
    }
    // A buff may have its full running time left but not more, as a player could not have reached
    // such a state.
    for (const auto& [name, seconds] : Buffs) {
        const Data::BaseBuff* buff = Data::Buffs::Instance().Get(name);
        if (!buff) {
            error = "unknown buff \"" + name + "\" (not in the buff catalogue)";
            return false;
        }
        if (seconds > buff->TimeSeconds) {
            error = "buff \"" + name + "\" runs " + fmt::format("{:g}", buff->TimeSeconds) +
                    " s at most, the scenario gives it " + fmt::format("{:g}", seconds);
            return false;
        }
    }
    auto& catalogue = Data::Buildings::Instance();
    if (!catalogue.IsReady()) catalogue.Init();
    auto& tables = Data::BalanceTables::BalanceTables::Instance();
    if (!tables.IsReady()) tables.Init();
    for (const Building& b : Buildings) {
        std::shared_ptr<Data::BuildingInfo> info = catalogue.Get(b.Name);
        if (!info) {
            error = "unknown building \"" + b.Name + "\" (not in the building catalogue)";
            return false;
        }
        // Fewer levels than upgrades are fine, the rest stay at 0; more would have no upgrade to
        // belong to.
        if (b.Upgrades.size() > info->Upgrades.size()) {
            error = "building \"" + b.Name + "\" has " + std::to_string(info->Upgrades.size()) +
                    " upgrades, the scenario gives " + std::to_string(b.Upgrades.size()) + " levels";
            return false;
        }
        for (std::size_t u = 0; u < b.Upgrades.size(); ++u) {
            // Level 0 means not bought and needs no table, so it passes even when the table is
            // missing.
            if (b.Upgrades[u] == 0) continue;
            const Data::UpgradesInfo& up = info->Upgrades[u];
            Data::BalanceTables::BalanceTable* table =
                Data::BalanceTables::BalanceTables::Find(up.BalanceTable);
            // A missing table counts as a last level of 0, so any level above 0 is refused.
            const int max = table ? table->MaxLevel(up.BalanceTableKey) : 0;
            if (b.Upgrades[u] > max) {
                error = "building \"" + b.Name + "\" upgrade " + std::to_string(u) + " (" + up.BalanceTable +
                        ") level " + std::to_string(b.Upgrades[u]) + " is above its last level " +
                        std::to_string(max);
                return false;
            }
        }
    }
    return true;
}

std::optional<Scenario> Scenario::Load(const std::string& nameOrPath, const std::string& contentPath,
                                       std::string& error) {
    const fs::path file = Resolve(nameOrPath, contentPath, error);
    // Resolve has already put the reason into error.
    if (file.empty()) return std::nullopt;
    std::error_code ec;
    // The error_code form keeps file system trouble from throwing; whatever cannot be confirmed as
    // a regular file is reported as missing.
    if (!fs::is_regular_file(file, ec)) {
        error = "no scenario file " + file.string();
        return std::nullopt;
    }
    // When the size cannot be read, file_size returns the largest value of its type, so that case
    // is refused here too. A file of exactly 1048576 bytes still passes.
    if (fs::file_size(file, ec) > MaxScenarioBytes) {
        error = "scenario " + file.string() + " is too large to be a scenario";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        error = "cannot read scenario " + file.string();
        return std::nullopt;
    }
    // Collected apart from error so that the file's name can be put in front. Validate runs only
    // if Parse gave a scenario, and both share the message below.
    std::string why;
    std::optional<Scenario> s = Parse(text.str(), why);
    if (!s || !s->Validate(why)) {
        error = "scenario " + file.string() + ": " + why;
        return std::nullopt;
    }
    return s;
}

// Expects a scenario that passed Validate, and user data whose worlds, wallet, quests and bonuses
// all exist, since they are used without a test.
void Scenario::Apply(Data::UserInfo& info) const {
    auto world = Data::Worlds::Instance().Get(World);
    // The world is chosen first because the row fetched next is the current world's; the other way
    // round the buildings would land in another world.
    if (world) info.Worlds->ChooseWorld(*world);
    std::shared_ptr<Data::WorldRow> row = info.Worlds->CurrentWorldsState();
    if (row) {
        auto& catalogue = Data::Buildings::Instance();
        std::vector<Data::BuildingState> states;
        for (const Building& b : Buildings) {
            std::shared_ptr<Data::BuildingInfo> building = catalogue.Get(b.Name);
            // Starts with a zero for each upgrade in the catalogue and lays the given levels over
            // the front: three upgrades and [2] give {2, 0, 0}. The smaller of the two sizes
            // bounds the copy.
            std::vector<int> levels(building ? building->Upgrades.size() : b.Upgrades.size(), 0);
            std::copy_n(b.Upgrades.begin(), std::min(levels.size(), b.Upgrades.size()), levels.begin());
            // The catalogue's spelling of the name is stored, not the one in the scenario file.
            states.emplace_back(building ? building->Name() : b.Name, std::move(levels));
        }
        // With no buildings the row is left without a list instead of with an empty one.
        if (states.empty())
            row->Buildings.reset();
        else
            row->Buildings = std::move(states);
    }
    // Amounts are set, not added. Currencies the scenario does not name keep what new user data
    // starts with.
    for (const auto& [type, amount] : Wallet) info.Wallet->Set(type, amount);
    if (QuestsDone > 0) {
        // In the order a player meets them, so the next quest drawn is the one after.
        std::vector<std::shared_ptr<Data::QuestInfo>> done;
        // With QuestsDone at 3 this takes the orders 0, 1 and 2. It goes by order and not by
        // count, so quests that share an order are taken together.
        for (const auto& q : Data::Quests::Instance().AllQuests())
            if (q && q->Order < QuestsDone) done.push_back(q);
        // The stable sort keeps quests of equal order in the sequence of the table.
        std::stable_sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a->Order < b->Order; });
        std::vector<int> ids;
        for (const auto& q : done) ids.push_back(q->ID);
        info.Quests->completedQuests = std::move(ids);
        // A quest in progress or a waiting reward could belong to a quest now marked as done, so
        // both are cleared.
        info.Quests->currentQuest.reset();
        info.Quests->rewardQueue.reset();
    }
    for (const auto& [name, seconds] : Buffs) info.Bonuses->AddBuff(name, seconds);
}

// Returns the path of the first matching entry, or an empty text when there is none. A missing
// folder also counts as holding no profile.
std::string ExistingProfile(const std::string& profileFolder) {
    std::error_code ec;
    if (!fs::is_directory(profileFolder, ec)) return {};
    for (const auto& entry : fs::directory_iterator(profileFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // The store, its journal and copies of a damaged one all belong to a profile.
        if (name.starts_with("prefs.sqlite3") || name.find(".damaged") != std::string::npos)
            return entry.path().string();
    }
    return {};
}

bool WriteScenarioProfile(const Scenario& scenario, std::string& error) {
    const std::string folder = Engine::Application::persistentDataPath();
    // Tested before anything here touches the save store, so a profile that already exists is left
    // as it was.
    if (std::string existing = ExistingProfile(folder); !existing.empty()) {
        error = "the profile folder " + folder + " already holds a profile (" + existing +
                "); a scenario starts a new profile only in an empty folder";
        return false;
    }
    Data::SavePrefs::Init();
    Data::UserInfo info;
    scenario.Apply(info);
    if (!info.SaveLocal()) {
        error = "the new profile could not be written to " + folder + " (see the log)";
        return false;
    }
    // The tutorial's flag lives in SavePrefs under its own key and not in the user data, so it
    // needs a save of its own.
    if (scenario.TutorialDone) {
        // A store built past the first quests has nothing left for the tutorial to show.
        Data::SavePrefs::SetInt(FirstTutorialKey, 1);
        if (!Data::SavePrefs::Save()) {
            error = "the new profile's tutorial flag could not be written to " + folder + " (see the log)";
            return false;
        }
    }
    // Set only after every write has succeeded, so a failed attempt is not taken for a fresh
    // start.
    freshScenarioStart = true;
    // Each amount begins with a space, so the list can follow " and" directly; it stays empty when
    // the scenario names no currency.
    std::string wallet;
    for (const auto& [type, amount] : scenario.Wallet)
        wallet += fmt::format(" {:.1f} {}", amount, CurrencyName(type));
    Engine::Debug::Log("Scenario: a new profile in world " + info.Worlds->currentWorld + " with " +
                       std::to_string(scenario.Buildings.size()) + " buildings" +
                       (wallet.empty() ? std::string() : " and" + wallet) + ".");
    return true;
}

// Reads and clears in one step: the first call after a profile was written returns true, later
// ones false.
bool TakeFreshScenarioStart() { return std::exchange(freshScenarioStart, false); }

}  // namespace Game
