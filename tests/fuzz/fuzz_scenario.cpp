// Scenario files from arbitrary text: every shape is either read or refused with a reason, never a crash,
// and what is read is checked against the shipped catalogues without escaping errors.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "game/startup/Scenario.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto scenario = Game::Scenario::Parse(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!scenario) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    if (!scenario->Validate(error) && error.empty()) __builtin_trap();
    return 0;
}
