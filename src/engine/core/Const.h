#pragma once

namespace Engine {
struct Const {
    // The game's small-value threshold: a difference, time or interval at or below it counts as zero.
    static constexpr double Tiny = 1.0 / 4096.0;
};
}  // namespace Engine
