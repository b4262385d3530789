#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/persistence/StoredInfo.h"

namespace Data {

// "bonuses": talent levels and buff expiries (synchronised seconds), by asset name, in order of first use.
class BonusesInfo : public StoredInfo {
public:
    std::optional<std::vector<std::pair<std::string, int>>> talents;
    std::optional<std::vector<std::pair<std::string, double>>> buffs;

    // Level + 1 (1 for a new talent).
    void AddTalent(const std::string& talentName);
    // Expiry = now + seconds, replacing an earlier expiry.
    void AddBuff(const std::string& buffName, double seconds);
    int GetTalent(const std::string& name) const;
    // The expiry, or now when the buff is absent.
    double GetBuff(const std::string& name) const;

    std::string Key() const override { return "bonuses"; }
    using StoredInfo::SetValues;
    void SetValues(const StoredInfo* storedInfo) override;
    std::string SerializedData() const override;
    // Drops buffs that expired before now (one OnChanged when any did).
    void CheckFields() override;

protected:
    std::unique_ptr<StoredInfo> Fresh() const override { return std::make_unique<BonusesInfo>(); }
    void ReadJson(const nlohmann::json& j) override;
};

// The active quest: its catalogue ID, the measured progress and the statistics baseline.
struct QuestData {
    int ID = 0;
    int Progress = 0;
    int AdditionalValue = 0;
};

// "quests": the active quest, the completed IDs and the rewards waiting to be collected.
class QuestsInfo : public StoredInfo {
public:
    // Whether the quest catalogue knows an ID; set by the catalogue. Unset: every ID is accepted
    // (the save tool shows what is stored).
    static inline std::function<bool(int id)> QuestExists;

    std::optional<QuestData> currentQuest;
    std::optional<std::vector<int>> completedQuests;  // a set, in order of completion
    std::optional<std::vector<int>> rewardQueue;      // oldest first

    const std::optional<QuestData>& CurrentQuest() const { return currentQuest; }
    // A new active quest with progress 0 and baseline 0; nullopt clears it.
    void SetCurrentQuest(std::optional<int> id);
    int CurrentQuestProgress() const { return currentQuest ? currentQuest->Progress : 0; }
    void SetCurrentQuestProgress(int value);
    int CurrentQuestAdditionalValue() const { return currentQuest ? currentQuest->AdditionalValue : 0; }
    void SetCurrentQuestAdditionalValue(int value);
    int CompletedQuestsCount() const {
        return completedQuests ? static_cast<int>(completedQuests->size()) : 0;
    }
    int RewardQueue() const { return rewardQueue ? static_cast<int>(rewardQueue->size()) : 0; }
    std::optional<int> FirstRewardQuest() const;
    bool CompleteQuest();
    bool IsComplete(int id) const;
    void RemoveFirstReward();

    std::string Key() const override { return "quests"; }
    using StoredInfo::SetValues;
    void SetValues(const StoredInfo* storedInfo) override;
    std::string SerializedData() const override;
    void CheckFields() override;

protected:
    std::unique_ptr<StoredInfo> Fresh() const override { return std::make_unique<QuestsInfo>(); }
    void ReadJson(const nlohmann::json& j) override;
};

}  // namespace Data
