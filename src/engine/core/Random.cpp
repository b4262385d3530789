#include "engine/core/Random.h"

namespace Engine {
namespace {
std::uint64_t g_seed = 5489u;
std::mt19937_64& Gen() {
    static std::mt19937_64 gen(g_seed);
    return gen;
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
    g_seed = seed;
    Gen().seed(seed);
}
std::uint64_t Random::CurrentSeed() { return g_seed; }
std::mt19937_64& Random::Generator() { return Gen(); }

int Random::RangeInclusive(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max)(Gen());
}
int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive + 1) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Gen());
}
double Random::Range(double min, double max) {
    if (!(max > min)) return min;
    // Closed interval: draw on 2^53 steps so both ends can come up.
    constexpr std::uint64_t steps = (1ull << 53);
    std::uint64_t k = std::uniform_int_distribution<std::uint64_t>(0, steps)(Gen());
    return min + (max - min) * (static_cast<double>(k) / static_cast<double>(steps));
}
float Random::Range(float min, float max) {
    return static_cast<float>(Range(static_cast<double>(min), static_cast<double>(max)));
}
float Random::Value() { return Range(0.0f, 1.0f); }
}  // namespace Engine
