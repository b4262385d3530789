#pragma once
#include <functional>
#include <string>

#include "services/analytics/Kelvara.h"

namespace Game {

// The game's own analytics calls.
class AnalyticsManager {
public:
    // log10(1000 / 999.5), as the number formatter rounds orders.
    static constexpr double kiloOrderRoundShift = 0.00021720158931540925;

    // Pushes the player's user properties (when a profile exists), sends the event, resets VideoAdsWatched.
    static void LogEvent(const std::string& key, const Kelvara::AnalyticsValues* values);
    static void LogEvent(const std::string& key, const Kelvara::AnalyticsValues& values) { LogEvent(key, &values); }

    static int VideoAdsWatched();
    static void SetVideoAdsWatched(int value);

    // With the coin income per minute, after every income recalculation of the world.
    static void RefreshIncomeGrowth(double income);

    // Hands the profile's user properties to the analytics kit; a sink already set stays.
    static void ConnectProfileSink();
    // Replaces how user properties are pushed (by default: the current profile's, when there is one).
    static void SetUserPropertiesProvider(std::function<void()> provider);
};

}  // namespace Game
