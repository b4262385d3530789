/*
 * Owns the profile sections and moves them between memory and the encrypted store. CheckFields
 * builds the Infos list that Find, LoadLocal and SaveLocal walk, so it has to run before them; the
 * constructor does so. LoadLocal records the keys of sections it could not read, and SaveLocal
 * skips those. The rest condenses wallet, statistics, quests and the current world into analytics
 * values.
 */
#include "core/persistence/UserInfo.h"

#include <algorithm>

#include "core/persistence/Clock.h"
#include "core/persistence/SavePrefs.h"
#include "data/catalog/BuildingKind.h"
#include "engine/core/Log.h"

namespace Data {

void UserInfo::CheckFields() {
    auto add = [&](auto& section) {
        using T = typename std::decay_t<decltype(section)>::element_type;
        // Infos holds raw pointers to the owned sections, so a section is listed only at the
        // moment it is created. A second call adds no duplicates and just repairs the fields.
        if (!section) {
            section = std::make_unique<T>();
            Infos.push_back(section.get());
        }
    };
    add(Main);
    add(Statistics);
    add(Wallet);
    add(Keys);
    add(Worlds);
    add(Bonuses);
    add(Quests);
    std::erase(Infos, nullptr);
    for (StoredInfo* s : Infos) s->CheckFields();
}

StoredInfo* UserInfo::Find(const std::string& key) const {
    for (StoredInfo* s : Infos)
        if (s->Key() == key) return s;
    return nullptr;
}

void UserInfo::LoadLocal() {
    // The list describes the latest load only, so a section that reads well this time is saved
    // again.
    unreadable.clear();
    for (StoredInfo* s : Infos) {
        const std::string key = StorageKey(*s);
        std::string reason;
        // The try block sits inside the loop, so one entry that fails to decrypt does not stop the
        // remaining sections from loading.
        try {
            if (!SavePrefs::HasKey(key, true)) continue;
            auto text = SavePrefs::GetString(key, "", true);
            if (!s->SetValues(text.value_or(""))) reason = "its JSON is broken";
        } catch (const std::exception& e) {
            reason = e.what();
        }
        if (reason.empty()) continue;
        unreadable.push_back(s->Key());
        const std::string copy = SavePrefs::KeepEntryAside(key, true);
        Engine::Debug::LogError("Section \"" + s->Key() + "\" could not be loaded (" + reason +
                                "); it keeps its defaults in this run and its stored entry is left as it was" +
                                (copy.empty() ? std::string() : ", a copy is in " + copy));
    }
}

bool UserInfo::Unreadable(const StoredInfo& s) const {
    return std::find(unreadable.begin(), unreadable.end(), s.Key()) != unreadable.end();
}

bool UserInfo::SaveLocal() const {
    try {
        // A throw here skips the SavePrefs::Save below, although the sections before it have
        // already been handed to the store.
        for (StoredInfo* s : Infos)
            if (!Unreadable(*s)) SavePrefs::SetString(StorageKey(*s), s->SerializedData(), true);
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("The profile could not be saved: ") + e.what());
        return false;
    }
    return SavePrefs::Save();
}

std::vector<UserProperty> UserInfo::AnalyticsProperties(int rewardedIncrement) const {
    // D sums the income of departments and C the cash desk rates; S, K and P sum upgrade levels of
    // departments, cash desks and parking. Without a current world row they stay 0 and the other
    // properties are still reported.
    double D = 0, C = 0;
    int S = 0, K = 0, P = 0, parkingSpace = 0;
    float parkingFlow = 0;
    if (Worlds)
        if (auto row = Worlds->CurrentWorldsState(); row && row->Buildings) {
            for (const BuildingState& b : *row->Buildings) {
                int levels = 0;
                if (b.Upgrades)
                    for (int l : *b.Upgrades) levels += l;
                const BuildingKind kind = KindOfBuilding(b.Name);
                if (kind == BuildingKind::Department) {
                    S += levels;
                    D += b.Income().Value;
                } else if (kind == BuildingKind::CashDesk) {
                    K += levels;
                    // Rates add up, intervals do not: desks with intervals 2 and 4 give 0.5 + 0.25
                    // = 0.75. With D at 10, player_nps is 7.5 and player_cashiers_flow is 0.75 *
                    // 60 = 45.
                    C += 1.0 / b.Interval();
                } else if (kind == BuildingKind::Parking) {
                    P += levels;
                    parkingSpace = static_cast<int>(b.Income().Value);
                    parkingFlow = 60.0f / b.Interval();
                }
            }
        }
    const double now = Clock::SyncedTime();
    // Each value has to be exactly int, float or double to pick its variant alternative. The cast
    // of playing days cuts the fraction: 129600 seconds since PlayStarts is 1.5 days and reports
    // 1.
    return {
        {"player_money_soft", Wallet->Get(MoneyType::Coins)},
        {"player_money_hard", Wallet->Get(MoneyType::Hard)},
        {"player_ playing_days", static_cast<int>((now - Statistics->PlayStarts) / 86400.0)},
        {"player_ sessions_count", Statistics->Get(ParamType::Session)},
        {"ad_rewarded_watched_overall", Statistics->Get(ParamType::RewardVideoWatched)},
        {"ad_rewarded_watched_increment", rewardedIncrement},
        {"player_nps", D * C},
        {"player_parking_space", parkingSpace},
        {"player_parking_flow", parkingFlow},
        {"player_cashiers_flow", static_cast<float>(C * 60.0)},
        {"m_upgrades", P + K + S},
        {"m_upgrades_parking", P},
        {"m_upgrades_services", S},
        {"m_upgrades_cashiers", K},
        {"m_quests_completed", Quests->CompletedQuestsCount()},
        {"drive-in_bonus", Statistics->Get(ParamType::DriveInUsed)},
    };
}

void UserInfo::SetAnalyticsProperties() const {
    if (AnalyticsSink) AnalyticsSink(AnalyticsProperties(RewardedIncrement));
}

}  // namespace Data
