#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/catalog/Price.h"

namespace Data {
class UserInfo;
}

namespace Game {

// A prepared start for a new profile: the world, its owned buildings with their levels and the wallet.
//
// File (content/scenarios/<name>.json, documented in content/scenarios/README.md):
//   {"world": "world_1",
//    "wallet": {"coins": 500, "hard": 2},
//    "buildings": [{"name": "parking", "upgrades": [3, 1]}, {"name": "cashier_1"}],
//    "buffs": {"service_buff": 240}}
struct Scenario {
    struct Building {
        std::string Name;
        std::vector<int> Upgrades;  // a level per catalogue upgrade; missing ones are 0
    };

    std::string World;
    std::vector<Building> Buildings;  // in purchase order
    std::vector<std::pair<Data::MoneyType, double>> Wallet;
    bool TutorialDone = false;  // the store starts past the first tutorial
    int QuestsDone = 0;         // the quests of order below this count as done, their rewards taken
    // Buffs running when the profile is made, with the seconds each has left.
    std::vector<std::pair<std::string, double>> Buffs;

    // The file a --scenario argument names: a path when it ends in ".json", otherwise a plain name
    // (letters, digits, '_' and '-') under <content>/scenarios. Empty with `error` set when refused.
    static std::filesystem::path Resolve(const std::string& nameOrPath, const std::string& contentPath,
                                         std::string& error);
    // The shape of the text only (no catalogue lookups); nullopt with `error` set when it is unusable.
    static std::optional<Scenario> Parse(const std::string& text, std::string& error);
    // Against the world and building catalogues and the balance tables (which are loaded if needed).
    bool Validate(std::string& error) const;
    // Resolve, read, Parse and Validate; errors name the file.
    static std::optional<Scenario> Load(const std::string& nameOrPath, const std::string& contentPath,
                                        std::string& error);

    // Puts the scenario into a fresh profile's sections (current world, its row, the wallet, the buffs).
    void Apply(Data::UserInfo& info) const;
};

// Saved data in the profile folder that a new profile would overwrite; empty when there is none.
// Looks at the files only, so a refusal leaves everything as it was.
std::string ExistingProfile(const std::string& profileFolder);

// Writes a new profile from the scenario into the store of the current profile folder. False (with
// `error` set) when the folder already holds a profile or the store could not be written.
bool WriteScenarioProfile(const Scenario& scenario, std::string& error);

// True once after WriteScenarioProfile: the new profile has not been away, so the world it opens in
// stamps its money box when shown instead of paying for the seconds the start took.
bool TakeFreshScenarioStart();

}  // namespace Game
