#pragma once
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/persistence/ProfileSections.h"
#include "core/persistence/ProgressSections.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldsInfo.h"

namespace Data {

struct UserProperty {
    std::string Name;
    std::variant<int, float, double> Value;
};

// The seven sections of the player profile.
class UserInfo {
public:
    UserInfo() { CheckFields(); }
    UserInfo(const UserInfo&) = delete;
    UserInfo& operator=(const UserInfo&) = delete;

    std::unique_ptr<MainInfo> Main;
    std::unique_ptr<StatisticsInfo> Statistics;
    std::unique_ptr<WalletInfo> Wallet;
    std::unique_ptr<KeysInfo> Keys;
    std::unique_ptr<WorldsInfo> Worlds;
    std::unique_ptr<BonusesInfo> Bonuses;
    std::unique_ptr<QuestsInfo> Quests;
    // The sections above, in this order.
    std::vector<StoredInfo*> Infos;

    // Creates missing sections and repairs all.
    void CheckFields();
    StoredInfo* Find(const std::string& key) const;

    // Store key of a section: "usersave_" + its key (hashed and encrypted by the store).
    static std::string StorageKey(const StoredInfo& section) { return "usersave_" + section.Key(); }
    // Restores every stored section. One that cannot be decrypted or read keeps its values, with an error
    // naming it; its stored entry is copied aside and is not saved over for the rest of the run (a wrong
    // key or a damaged entry must not turn the player's progress into defaults for good).
    void LoadLocal();
    // Writes every section but the unreadable ones, then the store's record; false when anything failed
    // (logged).
    bool SaveLocal() const;
    // Keys of the sections whose stored entry could not be read by LoadLocal.
    const std::vector<std::string>& UnreadableSections() const { return unreadable; }

    // The analytics user properties; `rewardedIncrement` is the count of rewarded videos since the last
    // event.
    std::vector<UserProperty> AnalyticsProperties(int rewardedIncrement = 0) const;
    // Hands the properties to the analytics service through this sink (set by the services kit).
    static inline std::function<void(const std::vector<UserProperty>&)> AnalyticsSink;
    static inline int RewardedIncrement = 0;
    void SetAnalyticsProperties() const;

private:
    bool Unreadable(const StoredInfo& s) const;
    std::vector<std::string> unreadable;
};

}  // namespace Data
