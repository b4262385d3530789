#pragma once
#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace Data {

// Brings every data catalogue to a ready state, once per process.
class Initializer {
public:
    static inline bool initialized = false;
    // Balance tables, buildings, customer timings, quests, creatures, each waited for in turn;
    // onLoadingStep (may be empty) runs after each of them but the last.
    static Engine::Routine Init(std::function<void()> onLoadingStep);
    // Forgets the flag, as a new process would start (tests and benchmarks).
    static void Reset() { initialized = false; }
};

namespace PlayerInfo {

// Loads the player profile, once per process.
class Initializer {
public:
    static inline bool initialized = false;
    static void Init(const std::string& userIndex);
    // Forgets the flag, as a new process would start (tests and benchmarks).
    static void Reset() { initialized = false; }
};

}  // namespace PlayerInfo
}  // namespace Data
