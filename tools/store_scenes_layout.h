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

// File name ("world_1.json") → file text, one scene per world.
std::map<std::string, std::string> BuildScenes(const Catalogue& catalogue);

// ReadCatalogue + BuildScenes, written into outDir.
bool WriteScenes(const std::string& contentDir, const std::string& outDir, std::string& error);

}  // namespace StoreScenes
