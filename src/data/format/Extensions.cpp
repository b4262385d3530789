/*
 * Turns amounts into the short texts shown to the player and folds angles. ToPostfixNotation picks
 * a layout by the size of the number, from plain digits to a mantissa with a letter suffix, and
 * the per-seconds text is built on top of it. Digits and separators come from the number
 * formatter, mostly with the current culture.
 */
#include "data/format/Extensions.h"

#include <cmath>

#include "data/format/NumberFormat.h"
#include "data/localization/Localizator.h"

namespace Default {

namespace {
const NumberCulture& BlankGroups() {
    static const NumberCulture culture = [] {
        // Starts from the invariant culture, so the current culture's separators do not affect
        // grouped amounts: 12345 gives "12 345".
        NumberCulture c = NumberCulture::Invariant();
        c.groupSeparator.assign(1, ' ');
        return c;
    }();
    return culture;
}

// .NET's Math.Round(value, digits): scale, round half to even, scale back.
double RoundHalfEven(double value, int digits) {
    const double power = std::pow(10.0, digits);
    // nearbyint follows the floating-point rounding mode, which by default sends halves to the
    // even neighbour.
    return std::nearbyint(value * power) / power;
}
}  // namespace

std::string Extensions::ToPostfixNotation(double self, bool trailingZeros) {
    const NumberCulture& culture = NumberCulture::Current();
    // The shift lifts amounts just under a tier: 999600 has a logarithm of about 5.9998, passes 6
    // here and prints as "1a".
    const double magnitude = std::log10(std::fabs(self)) + kiloOrderRoundShift;
    // Zero (minus infinity), NaN and infinities stay in the plain branch.
    if (!(magnitude >= 6) || !std::isfinite(magnitude)) {
        // Negative amounts (floating income texts) take the format of their magnitude.
        const double size = std::fabs(self);
        if (std::isnan(self) || !(size < 10000)) {
            if (std::isnan(self) || std::isinf(self)) return ToString(self, "N0", culture);
            return ToString(self, "N0", BlankGroups());
        }
        // Three significant digits below 100 (12.34 gives "12.3"), whole numbers from there on.
        return ToString(self, size < 100 ? "G3" : "F0", culture);
    }
    // order is the power of ten and tier the number of thousands steps: 1.5e6 gives order 6, tier
    // 2, a mantissa of 1.5 and n = 0, so "1.5a".
    const int order = static_cast<int>(magnitude);
    const int tier = order / 3;
    const double scaled = self / std::pow(1000.0, tier);
    const int n = tier - 2;
    std::string suffix;
    // Order 83 is tier 27 and n = 25, the letter z. From order 84 there are two letters, starting
    // at n = 26: 26 / 26 = 1 and 26 % 26 = 0 give "ba".
    if (order < 84) {
        suffix = std::string(1, static_cast<char>('a' + n));
    } else {
        suffix = std::string(1, static_cast<char>('a' + n / 26));
        suffix += static_cast<char>('a' + n % 26);
    }
    // order % 3 is the number of integer digits less one, so the fixed formats show three digits
    // in total: 2.00, 12.0, 120.
    const char* mantissaFormat = !trailingZeros ? "G3"
                                                : (order % 3 == 0   ? "F2"
                                                   : order % 3 == 1 ? "F1"
                                                                    : "F0");
    return ToString(scaled, mantissaFormat, culture) + suffix;
}

std::string Extensions::ToPostfixNotationPerNSecond(double self, float seconds) {
    using Data::Localization::Localizator;
    return Format("{0} {1} {2:G} {3}", ToPostfixNotation(self, false), Localizator::localized("per"), seconds,
                  Localizator::localized("sec"));
}

std::string Extensions::ToSignificantDigits(float self, int digits) {
    if (digits <= 0) return ToString(self, "F0");
    const double value = self;
    const double frac = value - std::trunc(value);
    const double r = RoundHalfEven(frac, digits);
    double limit = 9 * std::pow(0.1, digits + 1);
    while (true) {
        // Drops the last decimal while it adds nothing. 2.5 with two digits: 0.5 - 0.5 = 0 is not
        // above 0.009, so one goes; then 0.5 - 0 is above 0.09, so the other stays and "F1" gives
        // "2.5".
        if (r - std::fabs(RoundHalfEven(r, digits - 1)) > limit) break;
        limit *= 10;
        if (digits <= 1) {
            digits = 0;
            break;
        }
        --digits;
    }
    std::string specifier(1, 'F');
    specifier += std::to_string(digits);
    return ToString(self, specifier);
}

Engine::Vector3 Utils::NormolizedAngle(Engine::Vector3 angle) {
    for (int i = 0; i < 3; ++i) {
        // One turn at most: 270 becomes -90, while 900 becomes 540 and stays outside the range.
        // Exactly 180 and -180 are left alone.
        if (angle[i] < -180)
            angle[i] += 360;
        else if (angle[i] > 180)
            angle[i] -= 360;
    }
    return angle;
}

}  // namespace Default
