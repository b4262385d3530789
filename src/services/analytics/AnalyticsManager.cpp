/*
 * Sends game events through the analytics kit, refreshing the user properties first so that an
 * event carries current ones. The count of watched adverts lives in the preferences and restarts
 * after each event. Income growth is reported through the same path, once per newly reached power
 * of ten.
 */
#include "services/analytics/AnalyticsManager.h"

#include <cmath>

#include "core/persistence/User.h"
#include "engine/storage/Preferences.h"

namespace Game {
namespace {
std::function<void()>& Provider() {
    static std::function<void()>* p = new std::function<void()>();
    return *p;
}
}  // namespace

void AnalyticsManager::ConnectProfileSink() {
    if (Data::UserInfo::AnalyticsSink) return;
    Data::UserInfo::AnalyticsSink = [](const std::vector<Data::UserProperty>& properties) {
        for (const auto& p : properties)
            std::visit(
                [&](auto v) {
                    // Booleans count as integral too and go out as 1 or 0.
                    if constexpr (std::is_integral_v<decltype(v)>)
                        Kelvara::Analytics::SetUserProperty(p.Name, static_cast<std::int64_t>(v));
                    else
                        Kelvara::Analytics::SetUserProperty(p.Name, static_cast<double>(v));
                },
                p.Value);
    };
}

void AnalyticsManager::SetUserPropertiesProvider(std::function<void()> provider) { Provider() = std::move(provider); }

void AnalyticsManager::LogEvent(const std::string& key, const Kelvara::AnalyticsValues* values) {
    // A provider replaces the whole default push, profile sink and advert count included.
    if (Provider()) {
        Provider()();
    } else if (Data::User::Current && Data::User::Current->UserInfo) {
        ConnectProfileSink();
        Data::UserInfo::RewardedIncrement = VideoAdsWatched();
        Data::User::Current->UserInfo->SetAnalyticsProperties();
    }
    Kelvara::Analytics::SendEvent(key, values);
    SetVideoAdsWatched(0);
}

int AnalyticsManager::VideoAdsWatched() { return Engine::Preferences::GetInt("VideoAdsWatched", 0); }
void AnalyticsManager::SetVideoAdsWatched(int value) { Engine::Preferences::SetInt("VideoAdsWatched", value); }

void AnalyticsManager::RefreshIncomeGrowth(double income) {
    const int stored = Engine::Preferences::GetInt("IncomeOrderKey", 1);
    // The shift lifts 999.6 from 2.9998 to just over 3, so it counts as order 3, as its rounded
    // display does.
    const double lg = std::log10(std::fabs(income)) + kiloOrderRoundShift;
    // Zero income gives -inf, NaN stays NaN: neither exceeds a stored order.
    if (!std::isfinite(lg)) return;
    const double truncated = std::trunc(lg);
    if (truncated > 1e9) return;
    const int c = static_cast<int>(truncated);
    // Only a new highest order passes: a jump from 1 to 3 sends one event with 3, and a later drop
    // sends nothing.
    if (stored >= c) return;
    LogEvent("income_growth", Kelvara::AnalyticsValues{{"order", static_cast<std::int64_t>(c)}});
    Engine::Preferences::SetInt("IncomeOrderKey", c);
}

}  // namespace Game
