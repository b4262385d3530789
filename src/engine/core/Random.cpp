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

namespace {
// Uniform in [0, span] from whole 64-bit draws, rejecting the uneven tail. Written out here rather than
// std::uniform_int_distribution, whose draws differ between standard libraries, so a seed gives the same
// run on every platform.
std::uint64_t Below(std::uint64_t span) {
    if (span == ~std::uint64_t{0}) return Gen()();
    const std::uint64_t count = span + 1;
    const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % count + 1) % count;
    std::uint64_t x = Gen()();
    while (x > limit) x = Gen()();
    return x % count;
}
}  // namespace

int Random::RangeInclusive(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(Below(span)));
}
int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive + 1) return minInclusive;
    return RangeInclusive(minInclusive, maxExclusive - 1);
}
double Random::Range(double min, double max) {
    if (!(max > min)) return min;
    // Closed interval: draw on 2^53 steps so both ends can come up.
    constexpr std::uint64_t steps = (1ull << 53);
    std::uint64_t k = Below(steps);
    return min + (max - min) * (static_cast<double>(k) / static_cast<double>(steps));
}
float Random::Range(float min, float max) {
    return static_cast<float>(Range(static_cast<double>(min), static_cast<double>(max)));
}
float Random::Value() { return Range(0.0f, 1.0f); }
}  // namespace Engine
