#pragma once
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace Engine {

// The one generator behind every random draw, so a seeded run repeats exactly.
class Random {
public:
    static void Seed(std::uint64_t seed);
    static std::uint64_t CurrentSeed();
    static std::mt19937_64& Generator();

    // Uniform in [min, max] inclusive.
    static int RangeInclusive(int min, int max);
    // Uniform in [min, max).
    static int Range(int minInclusive, int maxExclusive);
    // Uniform in [min, max].
    static float Range(float min, float max);
    static double Range(double min, double max);
    // Uniform in [0, 1].
    static float Value();
};

struct IntRange {
    int min = 0;
    int max = 0;
    int Random() const { return Engine::Random::RangeInclusive(min, max); }
};

struct FloatRange {
    float min = 0;
    float max = 0;
    float Random() const { return Engine::Random::Range(min, max); }
};

// A uniformly drawn element, or nullptr for an empty list.
template <class T>
T* GetRandom(std::vector<T>& list) {
    if (list.empty()) return nullptr;
    return &list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))];
}
template <class T>
const T* GetRandom(const std::vector<T>& list) {
    if (list.empty()) return nullptr;
    return &list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))];
}

// Swaps each position i, in ascending order, with a uniformly drawn position of the whole list.
template <class T>
void Shuffle(std::vector<T>& list) {
    const int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        int j = Random::Range(0, n);
        using std::swap;
        swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
}

struct WeightRoll {
    // Items expose `Weight` (a field) or `Weight()`; WeightOf reads either.
    template <class T>
    static auto WeightOf(const T& item) {
        if constexpr (requires { item.Weight(); })
            return static_cast<double>(item.Weight());
        else
            return static_cast<double>(item.Weight);
    }

    // Draws r in [0, sum of weights], walks the items and returns the first whose weight is at least r
    // (subtracting each passed weight from r), or the last item; nullptr for an empty list.
    template <class T>
    static T* Roll(std::vector<T>& items) {
        if (items.empty()) return nullptr;
        double sum = 0;
        for (auto& it : items) sum += WeightOf(Deref(it));
        double r = Random::Range(0.0, sum);
        for (auto& it : items) {
            double w = WeightOf(Deref(it));
            if (w >= r) return &it;
            r -= w;
        }
        return &items.back();
    }

private:
    template <class T>
    static const auto& Deref(const T& v) {
        if constexpr (requires { *v; v.operator->(); })
            return *v;
        else if constexpr (std::is_pointer_v<T>)
            return *v;
        else
            return v;
    }
};

}  // namespace Engine
