#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/catalog/Price.h"
#include "engine/core/Event.h"

namespace Data {
class StatisticsInfo;
class WalletInfo;
class WorldRow;
}  // namespace Data

namespace Game {

class WorldController;

// What one collection of the money box paid.
struct MoneyBoxCollection {
    double seconds = 0;   // time paid: the time away, capped by the capacity
    double capacity = 0;  // MoneyBoxSize, seconds
    double sum = 0;       // of every currency paid
    std::vector<Data::Price> incomes;  // the amounts credited, one per currency
    bool worthShowing = false;         // enough time away and something paid: the popup opens
};

// The money box pays the time away: the world's income per second (with bonuses) times the seconds since
// the last collection, capped by the box's capacity, straight into the wallet. The popup only shows it and
// offers to pay it once more for a watched advert; closing the popup adds nothing.
class MoneyBoxCollector {
public:
    static constexpr double DefaultMinSecondsToReward = 600;

    // Pays and stamps LastMoneyGain = now (also when nothing was paid, e.g. a clock that went back).
    static MoneyBoxCollection Collect(Data::WorldRow& row, const std::optional<std::vector<Data::Price>>& incomes,
                                      double capacity, double now, Data::WalletInfo& wallet,
                                      double minSecondsToReward = DefaultMinSecondsToReward);
    // The shown world with the current profile's wallet, its MoneyBoxSize and the synchronised clock.
    static MoneyBoxCollection Collect(WorldController& world, double minSecondsToReward = DefaultMinSecondsToReward);

    // The advert was watched: the same amounts once more, counted, and saved at once.
    static void PayAgain(const std::vector<Data::Price>& gained, Data::WalletInfo& wallet,
                         Data::StatisticsInfo* statistics);
    // With the current profile.
    static void PayAgain(const std::vector<Data::Price>& gained);

    // "120 min" with the localized "min"; the capacity "120".
    static std::string MinutesText(double seconds);
    static std::string CapacityText(double seconds);

    // While set, a collection for this row only stamps it: a profile written a moment ago was never away.
    static inline const Data::WorldRow* NeverAway = nullptr;

    // Raised after every collection that paid something.
    static inline Engine::Event<const MoneyBoxCollection&> OnCollected;
};

}  // namespace Game
