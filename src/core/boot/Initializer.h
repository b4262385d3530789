#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace Data {

// Brings every data catalogue to a ready state, once per process.
class Initializer {
public:
    // A catalogue of a layer above the data (the game's quests), loaded by the boot with the data's own.
    struct Catalogue {
        std::function<void()> Init;
        std::function<bool()> IsReady;
    };
    // Set by the game's start-up; loaded after the customer timings, before the creatures.
    static inline std::vector<Catalogue> GameCatalogues;

    static inline bool initialized = false;
    // Balance tables, buildings, customer timings, the game's catalogues, creatures, each waited for in
    // turn; onLoadingStep (may be empty) runs after each of them but the last.
    static Engine::Routine Init(std::function<void()> onLoadingStep);
    // Forgets the flag, as a new process would start (tests and benchmarks).
    static void Reset() { initialized = false; }
};

namespace PlayerInfo {

// Loads the player profile, once per process.
class Initializer {
public:
    // Runs after the profile is loaded (the game's start-up connects the analytics kit here).
    static inline std::function<void()> ProfileLoaded;

    static inline bool initialized = false;
    static void Init(const std::string& userIndex);
    // Forgets the flag, as a new process would start (tests and benchmarks).
    static void Reset() { initialized = false; }
};

}  // namespace PlayerInfo
}  // namespace Data
