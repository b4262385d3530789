#pragma once
#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/progression/quests/Quests.h"

namespace Data {
class QuestsInfo;
class StatisticsInfo;
class WalletInfo;
}  // namespace Data

namespace Game {

class WorldController;

// What the quest panel shows of the flow; the interface implements it. Without a panel the flow goes
// straight on to the next quest when one is complete.
class IQuestsPanel {
public:
    virtual ~IQuestsPanel() = default;
    // The bar, the description and the reward currency of the current quest.
    virtual void ShowQuest(const Data::QuestInfo& quest, int progress) = 0;
    // The current quest just went into the reward queue; `rewardsBefore` rewards were waiting. The panel
    // plays its completion and calls GetNewQuest when it is over.
    virtual void QuestCompleted(int rewardsBefore, const Data::QuestInfo* firstReward) = 0;
    virtual void RewardsChanged(int queued, const Data::QuestInfo* firstReward) = 0;
};

// The player's quests in the shown world. Progress is never counted here: it is measured from the world's
// buildings (build and upgrade quests) or from the statistics against the count at the draw (service
// quests). A complete quest goes to the reward queue; rewards are collected oldest first; a new quest is
// drawn among those whose Order the completed count has reached. Every completion and every collected
// reward is saved at once, so a kill right after loses nothing.
class QuestsFlow {
public:
    struct Profile {
        Data::QuestsInfo* quests = nullptr;
        Data::StatisticsInfo* statistics = nullptr;
        Data::WalletInfo* wallet = nullptr;
        // Writes the profile; by default the current user's save.
        std::function<void()> save;
    };
    // The current profile's sections (User::Current); all null without one.
    static Profile CurrentProfile();

    explicit QuestsFlow(Profile profile = CurrentProfile(), Data::Quests* catalogue = nullptr);
    ~QuestsFlow();
    QuestsFlow(const QuestsFlow&) = delete;
    QuestsFlow& operator=(const QuestsFlow&) = delete;

    void SetPanel(IQuestsPanel* panel) { this->panel = panel; }

    // Each time a world is shown: draws a quest when there is none, measures, listens to the statistics
    // and the world's refresh, shows.
    void Init(WorldController* worldController);
    void GenerateNew();
    void CheckStatistics();
    void CheckWorld();
    void Refresh();
    // The panel's completion is over: the next quest.
    void GetNewQuest();
    void CheckOnArrive();
    // Adds the quest's reward (no bonus) and drops the first queued reward.
    void GetReward(const Data::QuestInfo& quest);
    // The oldest waiting reward collected at once (the scripted players); false when none waits.
    bool CollectFirstReward();

    std::shared_ptr<Data::QuestInfo> CurrentQuest() const;
    std::shared_ptr<Data::QuestInfo> FirstRewardQuest() const;
    int CurrentProgress() const;
    bool ShowCompleteInProgress() const { return showCompleteInProgress; }
    const Profile& profile() const { return sections; }

    // The flow of the shown world (the last one initialised), or none.
    static QuestsFlow* Current();
    // Raised when a quest's reward was added to the wallet.
    static inline Engine::Event<const Data::QuestInfo&> OnRewardCollected;

private:
    Data::Quests& Catalogue() const { return catalogue ? *catalogue : Data::Quests::Instance(); }
    // Customers served in total (no building) or at the building, as the statistics count them.
    int ServicedCount(const Data::QuestInfo& quest) const;
    void SetProgress(int progress);
    void Unsubscribe();
    void Save() const;

    Profile sections;
    Data::Quests* catalogue = nullptr;
    IQuestsPanel* panel = nullptr;
    Engine::Ref<WorldController> worldController;
    Engine::ListenerId worldListener = 0, statisticsListener = 0;
    bool showCompleteInProgress = false;
};

}  // namespace Game
