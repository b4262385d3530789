#pragma once
#include <map>
#include <string>
#include <vector>

// The store scenes of the worlds, built from the shipped catalogue (worlds, buildings, worker tables).
namespace StoreScenes {

struct CatalogueBuilding {
    std::string name;  // "department_fruits", "cashier_1", "parking"
    int workers = 1;   // service points the building can ever staff
};

struct Catalogue {
    std::vector<std::string> scenes;  // scene name of each world, in catalogue order
    std::vector<CatalogueBuilding> buildings;
};

// Reads Data/World/Worlds.json, the world assets, Data/World/BuildingsInfos.json, its rows file and the
// worker tables below contentDir. False with `error` set when something is missing or malformed.
bool ReadCatalogue(const std::string& contentDir, Catalogue& out, std::string& error);

// The files of the worlds: path below content/ ("scenes/world_1.json", "Prefabs/Buildings/CashDesk.json")
// → text. The scenes place the prefabs of the buildings, the workers and the decor with their overrides.
bool BuildSceneFiles(const Catalogue& catalogue, std::map<std::string, std::string>& files, std::string& error);

// Each world's scene ("world_1") with every prefab instance written out in full: what the files above
// load as.
std::map<std::string, std::string> BuildFullScenes(const Catalogue& catalogue);

}  // namespace StoreScenes
