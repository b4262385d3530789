/*
 * Runs the quest loop: draws a quest, measures it, completes it, and pays its reward when that is
 * collected. Service quests are measured from the statistics and the others from the world's row,
 * each through a listener that Init adds. A changed measurement goes through SetProgress to
 * Refresh, which shows the quest and completes it once the target is met. With a panel, the next
 * quest waits until GetNewQuest is called after the completion is shown; without one it is drawn
 * at once. Rewards queue up separately and are taken from the front.
 */
#include "game/progression/quests/QuestsFlow.h"

#include <vector>

#include "core/persistence/ProfileSections.h"
#include "core/persistence/ProgressSections.h"
#include "core/persistence/User.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/Buildings.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/world/WorldController.h"
#include "services/sound/SoundManager.h"

namespace Game {

namespace {
QuestsFlow*& CurrentSlot() {
    static QuestsFlow* current = nullptr;
    return current;
}
}  // namespace

// The pointers are borrowed from the current user, so a flow built from this profile must not
// outlive those sections.
QuestsFlow::Profile QuestsFlow::CurrentProfile() {
    Profile p;
    if (Data::User* user = Data::User::Current; user && user->UserInfo) {
        p.quests = user->UserInfo->Quests.get();
        p.statistics = user->UserInfo->Statistics.get();
        p.wallet = user->UserInfo->Wallet.get();
    }
    p.save = [] { Data::User::Save(); };
    return p;
}

QuestsFlow::QuestsFlow(Profile profile, Data::Quests* catalogue) : sections(std::move(profile)), catalogue(catalogue) {}

QuestsFlow::~QuestsFlow() {
    Unsubscribe();
    // Clears the slot only if it still holds this flow; a newer flow that has run Init stays
    // current.
    if (CurrentSlot() == this) CurrentSlot() = nullptr;
}

QuestsFlow* QuestsFlow::Current() { return CurrentSlot(); }

void QuestsFlow::Unsubscribe() {
    // The listeners capture this, so they must be gone before the flow is. An ID of 0 means not
    // subscribed, which lets this run repeatedly.
    if (WorldController* w = worldController.get(); w && worldListener) w->OnRefresh.Remove(worldListener);
    worldListener = 0;
    if (sections.statistics && statisticsListener) sections.statistics->OnChanged.Remove(statisticsListener);
    statisticsListener = 0;
}

void QuestsFlow::Save() const {
    if (sections.save) sections.save();
}

std::shared_ptr<Data::QuestInfo> QuestsFlow::CurrentQuest() const {
    // Callers get nullptr both when no quest is set and when the catalogue does not know the
    // stored ID.
    if (!sections.quests || !sections.quests->CurrentQuest()) return nullptr;
    return Catalogue().Get(sections.quests->CurrentQuest()->ID);
}

std::shared_ptr<Data::QuestInfo> QuestsFlow::FirstRewardQuest() const {
    if (!sections.quests) return nullptr;
    const std::optional<int> id = sections.quests->FirstRewardQuest();
    return id ? Catalogue().Get(*id) : nullptr;
}

int QuestsFlow::CurrentProgress() const { return sections.quests ? sections.quests->CurrentQuestProgress() : 0; }

void QuestsFlow::Init(WorldController* world) {
    // Must come before worldController is replaced, or the listener would stay on the previous
    // world.
    Unsubscribe();
    CurrentSlot() = this;
    if (!sections.quests) {
        Engine::Debug::LogWarning("QuestsFlow: no profile, no quests");
        return;
    }
    // A quest already under way in the profile is kept.
    if (!sections.quests->CurrentQuest()) GenerateNew();
    worldController = world;
    if (panel) panel->RewardsChanged(sections.quests->RewardQueue(), FirstRewardQuest().get());
    CheckStatistics();
    CheckWorld();
    if (sections.statistics)
        statisticsListener = sections.statistics->OnChanged.Add([this](Data::StoredInfo&) { CheckStatistics(); });
    if (world) worldListener = world->OnRefresh.Add([this](WorldController&) { CheckWorld(); });
    // The checks above refresh only when the progress changed, so a quest whose stored progress is
    // still right would not be shown without this.
    Refresh();
}

// Draws at random among the quests not yet completed whose Order is reached: after 3 completed
// quests an Order of 3 qualifies and 4 does not.
void QuestsFlow::GenerateNew() {
    if (!sections.quests) return;
    const int completed = sections.quests->CompletedQuestsCount();
    std::vector<std::shared_ptr<Data::QuestInfo>> candidates;
    for (const auto& quest : Catalogue().AllQuests())
        if (quest && quest->Order <= completed && !sections.quests->IsComplete(quest->ID)) candidates.push_back(quest);
    const std::shared_ptr<Data::QuestInfo>* drawn = Engine::GetRandom(candidates);
    if (!drawn) return;  // every quest done: the panel keeps what it showed last
    sections.quests->SetCurrentQuest((*drawn)->ID);
    // Stores the count at the draw as the baseline that CheckStatistics subtracts: 120 served now
    // and 150 later is a progress of 30.
    if ((*drawn)->Type == Data::QuestType::Service) sections.quests->SetCurrentQuestAdditionalValue(ServicedCount(**drawn));
}

int QuestsFlow::ServicedCount(const Data::QuestInfo& quest) const {
    if (!sections.statistics) return 0;
    // An empty building name counts the customers of the whole store.
    return quest.BuildingName.empty() ? sections.statistics->Get(Data::ParamType::CustomersServiced)
                                      : sections.statistics->GetServiced(quest.BuildingName);
}

// Needs the quests section; both callers make sure of it by finding a current quest first.
void QuestsFlow::SetProgress(int progress) {
    if (progress == sections.quests->CurrentQuestProgress()) return;
    sections.quests->SetCurrentQuestProgress(progress);
    Refresh();
}

void QuestsFlow::CheckStatistics() {
    const std::shared_ptr<Data::QuestInfo> quest = CurrentQuest();
    if (!quest || quest->Type != Data::QuestType::Service) return;
    SetProgress(ServicedCount(*quest) - sections.quests->CurrentQuestAdditionalValue());
}

void QuestsFlow::CheckWorld() {
    const std::shared_ptr<Data::QuestInfo> quest = CurrentQuest();
    if (!quest || quest->Type == Data::QuestType::Service) return;
    WorldController* world = worldController.get();
    const Data::WorldRow* row = world ? world->WorldRow() : nullptr;
    // Without a row nothing can be measured, so the stored progress is left alone rather than set
    // to 0.
    if (!row) return;
    const std::shared_ptr<Data::BuildingInfo> building = Data::Buildings::Instance().Get(quest->BuildingName);
    const Data::BuildingState* state = building ? row->GetBuildingState(building.get()) : nullptr;
    int progress = 0;
    if (quest->Type == Data::QuestType::Build) {
        progress = state ? 1 : 0;
    } else if (const auto* upgrade = dynamic_cast<const Data::UpgradeQuestInfo*>(quest.get())) {
        const int index = upgrade->UpgradeIndex;
        // An upgrade at level 0 of a standing building counts as 1, so 0 is left for a missing
        // building or upgrade. A target of 3 is met at level 2.
        if (state && state->Upgrades && index >= 0 && index < static_cast<int>(state->Upgrades->size()))
            progress = (*state->Upgrades)[static_cast<std::size_t>(index)] + 1;
    }
    SetProgress(progress);
}

void QuestsFlow::Refresh() {
    const std::shared_ptr<Data::QuestInfo> quest = CurrentQuest();
    if (!quest) return;
    const int progress = sections.quests->CurrentQuestProgress();
    if (panel) panel->ShowQuest(*quest, progress);
    // While a completion is being shown, later refreshes still update the panel but must not
    // complete the quest a second time.
    if (!quest->IsComplete(progress) || showCompleteInProgress) return;
    // Read before CompleteQuest so that the panel gets the queue length from before this
    // completion.
    const int before = sections.quests->RewardQueue();
    sections.quests->CompleteQuest();
    Engine::Debug::Log("Quest " + std::to_string(quest->ID) + " complete: " + quest->Name());
    Save();
    // Set before the next quest is requested, because GetNewQuest clears it; set afterwards, it
    // would stay on and block the completions that follow.
    showCompleteInProgress = true;
    if (panel)
        panel->QuestCompleted(before, FirstRewardQuest().get());
    else
        GetNewQuest();
}

void QuestsFlow::GetNewQuest() {
    GenerateNew();
    // Cleared before Refresh, so that a new quest that is already done can complete there.
    showCompleteInProgress = false;
    Refresh();
    // The panel measures once its arrival is played; without one, a quest drawn already done (a building
    // the world has) completes at once.
    if (!panel && !showCompleteInProgress) CheckOnArrive();
}

// Only the check that fits the quest's type acts. The last Refresh covers a measurement equal to
// the stored progress, which SetProgress ignores.
void QuestsFlow::CheckOnArrive() {
    CheckStatistics();
    CheckWorld();
    Refresh();
}

// Removes the front of the queue whatever is passed, so the quest must be the one FirstRewardQuest
// returns.
void QuestsFlow::GetReward(const Data::QuestInfo& quest) {
    if (!sections.quests) return;
    if (sections.wallet) sections.wallet->Add(quest.Reward);
    sections.quests->RemoveFirstReward();
    // Credit and removal are saved together, before listeners and the panel hear of them.
    Save();
    Engine::Debug::Log("Quest " + std::to_string(quest.ID) + " reward collected.");
    OnRewardCollected.Invoke(quest);
    if (auto* sound = Kelvara::SoundManager::ExistingInstance()) sound->Vibrate();
    if (panel) panel->RewardsChanged(sections.quests->RewardQueue(), FirstRewardQuest().get());
    CheckStatistics();
    CheckWorld();
    Refresh();
}

bool QuestsFlow::CollectFirstReward() {
    const std::shared_ptr<Data::QuestInfo> quest = FirstRewardQuest();
    if (!quest) {
        // A queued ID the catalogue no longer knows would block the queue for ever.
        if (sections.quests && sections.quests->RewardQueue() > 0) sections.quests->RemoveFirstReward();
        // False therefore does not prove the queue empty: the unknown entry is dropped unpaid, and
        // the next call sees the one behind it.
        return false;
    }
    GetReward(*quest);
    return true;
}

}  // namespace Game
