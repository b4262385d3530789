/*
 * Runs the first tutorial as a step counter that follows the number of completed quests. SetStep
 * stores a step and calls Act, which sets the lights, the pointer, the parking tabs and
 * `onlyPurchase`. Step 0 only subscribes; Refresh leaves it once the world is ready, RefreshQuests
 * moves on as quests complete, and step 6 ends in Complete. Holds and RewardFirst use StepPrice to
 * protect the coins that the current step's purchase needs.
 */
#include "game/tutorial/FirstTutorial.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "core/persistence/ProgressSections.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/Buildings.h"
#include "engine/core/Const.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/progression/quests/Quests.h"
#include "game/progression/quests/QuestsFlow.h"
#include "game/world/WorldController.h"

namespace Game {

int FirstTutorial::CompletedQuests() {
    Data::User* user = Data::User::Current;
    return user && user->UserInfo && user->UserInfo->Quests ? user->UserInfo->Quests->CompletedQuestsCount() : 0;
}

void FirstTutorial::SetLight(Engine::GameObject* light, bool on) {
    if (light) light->SetActive(on);
}

// Each step belongs to the quest after the completed ones: with 2 quests done the tutorial resumes
// at step 3.
int FirstTutorial::FirstStep() const {
    return CompletedQuests() + 1;
}

// Null for a step without a target and for one whose light or platform was not found.
const Engine::Transform* FirstTutorial::StepTarget(int value) const {
    switch (value) {
        case 1: return billboardLight ? &billboardLight->transform() : nullptr;
        case 2: return parkingLight ? &parkingLight->transform() : nullptr;
        case 3: return firstDepartmentPlatform;
        case 4: return cashesPlatform;
        default: return nullptr;
    }
}

void FirstTutorial::Bind(WorldController* world) {
    worldController = world;
}

// True when a purchase would leave too few coins for the step's own one. This applies only while
// the world earns nothing, since spent coins would not come back. With 100 coins and a step price
// of 80, a purchase for 30 leaves 70 and is held, while one for 20 leaves 80 and passes.
bool FirstTutorial::Holds(const std::string& building, int upgradeType, const Data::Price& price) {
    auto* tutorial = dynamic_cast<FirstTutorial*>(TutorialController::Current());
    if (!tutorial || !tutorial->Running() || !tutorial->onlyPurchase) return false;
    if (tutorial->onlyPurchase->first == building && tutorial->onlyPurchase->second == upgradeType) return false;
    const WorldController* world = tutorial->worldController.get();
    if (!world || world->IncomeCoinsPerSecond() > Engine::Const::Tiny) return false;
    const Data::User* user = Data::User::Current;
    const Data::WalletInfo* wallet = user && user->UserInfo ? user->UserInfo->Wallet.get() : nullptr;
    const std::optional<Data::Price> needed = tutorial->StepPrice();
    // Spending another currency cannot endanger the step, and without a step price there is
    // nothing to save for.
    if (!wallet || !needed || needed->Type != price.Type) return false;
    const double coins = wallet->Get(price.Type);
    // What the wallet cannot pay it refuses by itself.
    return coins >= price.Value && coins - price.Value < needed->Value - Engine::Const::Tiny;
}

// True when the quest flow has a reward quest and the wallet is short of the step's price, so the
// reward has to come before the purchase.
bool FirstTutorial::RewardFirst() const {
    if (!Running()) return false;
    const QuestsFlow* flow = QuestsFlow::Current();
    if (!flow || !flow->FirstRewardQuest()) return false;
    const std::optional<Data::Price> needed = StepPrice();
    const Data::User* user = Data::User::Current;
    const Data::WalletInfo* wallet = user && user->UserInfo ? user->UserInfo->Wallet.get() : nullptr;
    return needed && wallet && wallet->Get(needed->Type) < needed->Value - Engine::Const::Tiny;
}

// The price of the step's purchase as things stand now: the building's cost for a negative type,
// otherwise its next upgrade level. It is nullopt when there is nothing to buy: the building is
// already owned, the upgrade's building is not owned yet, or the level is at its maximum.
std::optional<Data::Price> FirstTutorial::StepPrice() const {
    const WorldController* world = worldController.get();
    Data::WorldRow* row = world ? world->WorldRow() : nullptr;
    if (!row || !onlyPurchase) return std::nullopt;
    const std::shared_ptr<Data::BuildingInfo> info = Data::Buildings::Instance().Get(onlyPurchase->first);
    if (!info) return std::nullopt;
    const Data::BuildingState* state = row->GetBuildingState(info.get());
    const int type = onlyPurchase->second;
    if (type < 0) return state ? std::nullopt : std::optional<Data::Price>(info->Cost);
    if (!state || static_cast<std::size_t>(type) >= info->Upgrades.size()) return std::nullopt;
    const Data::UpgradesInfo& u = info->Upgrades[static_cast<std::size_t>(type)];
    // The saved levels may be fewer than the catalogue's upgrades; a missing one counts as level
    // 0.
    const int level = state->Upgrades && static_cast<std::size_t>(type) < state->Upgrades->size()
                          ? (*state->Upgrades)[static_cast<std::size_t>(type)]
                          : 0;
    Data::BalanceTables::BalanceTable* table = Data::BalanceTables::BalanceTables::Find(u.BalanceTable);
    if (!table || level >= table->MaxLevel(u.BalanceTableKey)) return std::nullopt;
    // The table is asked for the level to be reached: at level 2 this is the price of level 3.
    return Data::Price(u.Currency, table->GetPrice(u.BalanceTableKey, level + 1));
}

// Resets the screen and both lights before step 0, so nothing of an earlier run stays visible. The
// first step with a target comes later, from Refresh.
void FirstTutorial::StartTutorial() {
    if (screen.tutorialLock) screen.tutorialLock(true);
    if (screen.pointAt) screen.pointAt(nullptr);
    if (screen.hidePopups) screen.hidePopups();
    SetLight(parkingLight.get(), false);
    SetLight(billboardLight.get(), false);
    TutorialController::StartTutorial();
    SetStep(0);
}

void FirstTutorial::SetStep(int value) {
    // A step out of range is ignored and the current one stays.
    if (value < 0 || value > LastStep) return;
    step = value;
    const std::string maxKey = tutorialKey + "_max_step";
    // Holds the highest step reached, so a restart does not lower it. The default of -1 lets step
    // 0 be recorded too.
    if (Data::SavePrefs::GetInt(maxKey, -1) < value) Data::SavePrefs::SetInt(maxKey, value);
    Act();
}

void FirstTutorial::Act() {
    // Cleared first, so a step without a matching quest holds back no purchase.
    onlyPurchase.reset();
    // The first cash desk is bought at step 4: from then on the store earns.
    if (step >= 1 && step <= 4)
        for (const auto& quest : Data::Quests::Instance().AllQuests())
            if (quest && quest->Order == step - 1 && quest->Type != Data::QuestType::Service) {
                // Quest order counts from 0 and steps from 1, so step 3 uses the quest of order 2.
                // An index of -1 means buying the building itself, which StepPrice relies on.
                const auto* upgrade = dynamic_cast<const Data::UpgradeQuestInfo*>(quest.get());
                onlyPurchase.emplace(quest->BuildingName, upgrade ? upgrade->UpgradeIndex : -1);
                break;
            }
    const auto now = std::chrono::system_clock::now();
    // The remainder of a day's milliseconds gives the UTC time of day: 3723004 is logged as
    // 01:02:03 004.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 86400000;
    Engine::Debug::Log(fmt::format("{0} step {1} {2:02}:{3:02}:{4:02} {5:03}", tutorialKey, step, ms / 3600000,
                                   ms / 60000 % 60, ms / 1000 % 60, ms % 1000));
    // Without an earlier Bind the active scene's first world is taken, since step 0 needs one to
    // subscribe to.
    if (!worldController) {
        for (Engine::GameObject* root : Engine::SceneManager::ActiveScene().GetRootGameObjects())
            if (auto* world = root->GetComponentInChildren<WorldController>(true)) {
                worldController = world;
                break;
            }
    }
    // A null target skips the flight but still reaches pointAt, which replaces the previous step's
    // target.
    auto fly = [](const Engine::Transform* at) {
        if (at && screen.flyTo) screen.flyTo({at->position().x, 0, at->position().z});
        if (screen.pointAt) screen.pointAt(at);
    };
    switch (step) {
        case 0:
            // Old subscriptions go first, so restarting at step 0 does not leave two of them.
            Unsubscribe();
            if (WorldController* world = worldController.get())
                refreshId = world->OnRefresh.Add([this](WorldController& w) { Refresh(w); });
            if (Data::User* user = Data::User::Current; user && user->UserInfo && user->UserInfo->Quests) {
                quests = user->UserInfo->Quests.get();
                questsId = quests->OnChanged.Add([this](Data::StoredInfo&) { RefreshQuests(CompletedQuests()); });
            }
            break;
        case 1:
            SetLight(billboardLight.get(), true);
            fly(billboardLight ? &billboardLight->transform() : nullptr);
            if (screen.parkingTab) screen.parkingTab(1);
            break;
        case 2:
            if (screen.hidePopups) screen.hidePopups();
            SetLight(billboardLight.get(), false);
            SetLight(parkingLight.get(), true);
            fly(parkingLight ? &parkingLight->transform() : nullptr);
            // The sign's further levels would eat the coins the parking's size needs.
            if (screen.parkingTab) screen.parkingTab(0);
            break;
        case 3:
            if (screen.hidePopups) screen.hidePopups();
            SetLight(billboardLight.get(), false);
            SetLight(parkingLight.get(), false);
            fly(firstDepartmentPlatform);
            // Until the first department and its cash desk are bought nothing earns: coins spent on the
            // parking now could leave the store below their prices for good.
            if (screen.parkingTab) screen.parkingTab(NoTab);
            break;
        case 4:
            fly(cashesPlatform);
            if (screen.parkingTab) screen.parkingTab(NoTab);
            break;
        case 5:
            if (screen.parkingTab) screen.parkingTab(AllTabs);
            break;
        case 6:
            Complete();
            // Leaves before OnStep, so listeners are not told of step 6.
            return;
    }
    OnStep.Invoke(*this, step);
}

// Acts only at step 0, and only once the world has both controllers; until then the tutorial waits
// for another refresh.
void FirstTutorial::Refresh(WorldController& world) {
    if (step != 0 || !world.BuildingsController() || !world.CustomersController()) return;
    SetStep(std::max(FirstStep(), 1));
}

// A step ends when the completed quests reach its number: at step 2, n = 2 leads to step 3. One
// call moves one step, even when n is further ahead.
void FirstTutorial::RefreshQuests(int n) {
    if (step >= 1 && step <= 5 && n >= step) SetStep(step + 1);
}

// Undoes what the steps set on the screen. The subscriptions go first, so later quest changes
// cannot move a finished tutorial.
void FirstTutorial::Complete() {
    Unsubscribe();
    if (screen.tutorialLock) screen.tutorialLock(false);
    if (screen.pointAt) screen.pointAt(nullptr);
    SetLight(parkingLight.get(), false);
    SetLight(billboardLight.get(), false);
    if (screen.unlockUpgrades) screen.unlockUpgrades();
    if (screen.parkingTab) screen.parkingTab(AllTabs);
    TutorialController::Complete();
}

void FirstTutorial::Unsubscribe() {
    if (WorldController* world = worldController.get()) world->OnRefresh.Remove(refreshId);
    // `quests` is a raw pointer, so it is used only while the current profile still owns that same
    // object; after a change of profile it may dangle.
    if (quests && Data::User::Current && Data::User::Current->UserInfo &&
        Data::User::Current->UserInfo->Quests.get() == quests)
        quests->OnChanged.Remove(questsId);
    refreshId = questsId = 0;
    // Makes a second call, as from OnDestroy after Complete, skip the quests part.
    quests = nullptr;
}

void FirstTutorial::OnDestroy() {
    // The callbacks capture `this`, so they must be removed before the object goes.
    Unsubscribe();
    TutorialController::OnDestroy();
}

}  // namespace Game
