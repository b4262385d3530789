#pragma once
#include "engine/core/Routine.h"

namespace Data {

// Shared wait objects for routines: co_await WaitFor::EndOfFrame;
struct WaitFor {
    // The engine has no separate physics step: the next frame stands in for it.
    static inline const Engine::NextFrame FixedUpdate{};
    static inline const Engine::WaitForEndOfFrame EndOfFrame{};
    static inline const Engine::WaitForSeconds Second{1.0};
};

}  // namespace Data
