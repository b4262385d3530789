/*
 * Pays a world's idle income into the wallet for the time between the row's LastMoneyGain stamp
 * and now. The overload for a world looks up the row, income, capacity, clock and wallet and hands
 * them to the overload for a row, which does the arithmetic and moves the stamp. That stamp is
 * what separates one collection from the next. PayAgain works from the amounts of an earlier
 * collection and leaves the stamp alone.
 */
#include "game/progression/moneybox/MoneyBoxCollector.h"

#include <algorithm>
#include <cmath>

#include "core/persistence/Clock.h"
#include "core/persistence/ProfileSections.h"
#include "core/persistence/User.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "data/localization/Localizator.h"
#include "engine/core/Const.h"
#include "engine/core/Log.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/world/WorldController.h"
#include "services/analytics/AnalyticsManager.h"
#include "data/format/NumberFormat.h"

namespace Game {

MoneyBoxCollection MoneyBoxCollector::Collect(Data::WorldRow& row,
                                              const std::optional<std::vector<Data::Price>>& incomes,
                                              double capacity, double now, Data::WalletInfo& wallet,
                                              double minSecondsToReward) {
    MoneyBoxCollection c;
    c.capacity = capacity;
    double away = now - row.LastMoneyGain;
    if (!std::isfinite(away) || &row == NeverAway) away = 0;  // a damaged stamp pays nothing rather than everything
    // Only the upper end is capped: 10000 s away with a capacity of 7200 counts as 7200, while a
    // stamp 50 s ahead of now gives -50 and the payment below is skipped.
    c.seconds = static_cast<float>(std::min(away, capacity));
    if (c.seconds > 0 && incomes) {
        for (const Data::Price& income : *incomes) {
            const Data::Price paid(income.Type, income.Value * c.seconds);
            wallet.Add(paid);
            c.sum += paid.Value;
            c.incomes.push_back(paid);
        }
    }
    // Stamped after the time away was read, so a second call with the same now finds 0 s and pays
    // nothing.
    row.LastMoneyGain = now;
    // Decides about the popup alone: 300 s away under the default minimum of 600 is still credited
    // and still raises OnCollected. The seconds are capped, so a capacity below the minimum keeps
    // this false.
    c.worthShowing = !(c.sum < Engine::Const::Tiny || c.seconds < minSecondsToReward);
    if (c.sum >= Engine::Const::Tiny) {
        Engine::Debug::Log(Default::Format("Money box paid {0} for {1} s away.", c.sum, c.seconds));
        OnCollected.Invoke(c);
    }
    return c;
}

MoneyBoxCollection MoneyBoxCollector::Collect(WorldController& world, double minSecondsToReward) {
    Data::WorldRow* row = world.WorldRow();
    Data::User* user = Data::User::Current;
    // Leaves without stamping the row, so the time away stays due for a later collection.
    if (!row || !user || !user->UserInfo || !user->UserInfo->Wallet) return {};
    const BonusManager* bonuses = world.BonusManager();
    const double capacity = bonuses ? bonuses->Item(Data::ParamTypes::MoneyBoxSize)
                                    : BonusManager::defaultParams().at(Data::ParamTypes::MoneyBoxSize);
    return Collect(*row, world.IPS(), capacity, Data::Clock::SyncedTime(), *user->UserInfo->Wallet,
                   minSecondsToReward);
}

void MoneyBoxCollector::PayAgain(const std::vector<Data::Price>& gained, Data::WalletInfo& wallet,
                                 Data::StatisticsInfo* statistics) {
    // Each call credits the amounts again, so it must run once per watched advert.
    for (const Data::Price& price : gained) wallet.Add(price);
    if (statistics) statistics->Add(Data::ParamType::RewardVideoWatched, 1);
    AnalyticsManager::SetVideoAdsWatched(AnalyticsManager::VideoAdsWatched() + 1);
    Data::User::Save();
    Engine::Debug::Log("Money box paid again for a watched advert.");
}

void MoneyBoxCollector::PayAgain(const std::vector<Data::Price>& gained) {
    Data::User* user = Data::User::Current;
    if (!user || !user->UserInfo || !user->UserInfo->Wallet) return;
    PayAgain(gained, *user->UserInfo->Wallet, user->UserInfo->Statistics.get());
}

std::string MoneyBoxCollector::MinutesText(double seconds) {
    return Default::Format("{0:F0} {1}", seconds / 60.0, Data::Localization::Localizator::localized("min"));
}

std::string MoneyBoxCollector::CapacityText(double seconds) { return Default::Format("{0:F0}", seconds / 60.0); }

}  // namespace Game
