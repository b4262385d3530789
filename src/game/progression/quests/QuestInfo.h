#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/catalog/Price.h"

namespace Data {

enum class QuestType { Build = 0, Upgrade = 1, Service = 2 };

// "Build", "Upgrade", "Service".
const char* QuestTypeName(QuestType type);

// A quest of the catalogue. Progress is measured by the quest panel from the world and the statistics;
// the quest only says what it means. Used as is for build quests.
class QuestInfo {
public:
    virtual ~QuestInfo() = default;

    int ID = 0;
    QuestType Type = QuestType::Build;
    std::string BuildingName;
    int Order = 0;  // completed quests needed before this one can be drawn
    Price Reward;

    // Translation key: "quest_{type}_{building}".
    virtual std::string Name() const;
    // The localized text of Name() + "_descr".
    virtual std::string Description() const;
    // The quest's data cells (from the table's "data" column to the end of the row).
    virtual void SetData(const std::vector<std::string>& cells);
    virtual std::string GetProgressString(int progress) const;
    virtual bool IsComplete(int progress) const;
    virtual float GetProgress(int progress) const;
};

// A quest with a target count.
class ValueQuestInfo : public QuestInfo {
public:
    int Value = 1;

    std::string Description() const override;
    void SetData(const std::vector<std::string>& cells) override;
    std::string GetProgressString(int progress) const override;
    bool IsComplete(int progress) const override;
    float GetProgress(int progress) const override;

protected:
    ValueQuestInfo() = default;
};

// Serve a number of customers (in total, or at one building).
class ServiceQuestInfo : public ValueQuestInfo {
public:
    ServiceQuestInfo() { Type = QuestType::Service; }
};

// Raise upgrade UpgradeIndex of a building; progress is that level + 1. The parking counts from its
// first level, so its texts and bar leave the starting level out.
class UpgradeQuestInfo : public ValueQuestInfo {
public:
    UpgradeQuestInfo() { Type = QuestType::Upgrade; }
    int UpgradeIndex = 0;

    std::string Name() const override;
    std::string Description() const override;
    void SetData(const std::vector<std::string>& cells) override;
    std::string GetProgressString(int progress) const override;
    float GetProgress(int progress) const override;

private:
    bool IsParking() const { return BuildingName == "parking"; }
};

}  // namespace Data
