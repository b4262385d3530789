#pragma once

namespace Data {

// Currencies, stored as their integer value.
enum class MoneyType : int {
    Coins = 0,
    Hearts = 1,
    Energy = 2,  // reserved: has a wallet slot, no feature uses it
    Hard = 3,
};

// A currency and an amount. Where a price can be absent, callers hold a std::optional<Price>.
struct Price {
    MoneyType Type = MoneyType::Coins;
    double Value = 0.0;

    constexpr Price() = default;
    constexpr Price(MoneyType type, double value) : Type(type), Value(value) {}
    constexpr Price(const Price&) = default;
    constexpr Price& operator=(const Price&) = default;

    constexpr Price operator-() const { return Price(Type, -Value); }
    constexpr Price operator*(double d) const { return Price(Type, Value * d); }
    // A divisor of 0 gives an infinite or undefined amount; callers decide.
    constexpr Price operator/(double d) const { return Price(Type, Value / d); }

    constexpr bool operator==(const Price&) const = default;
};

constexpr Price operator*(double d, const Price& p) {
    return p * d;
}

}  // namespace Data
