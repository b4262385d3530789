/*
 * Offers a reward on a department and pays it when tapped. Show() stores the amount and activates
 * the game object; Click() adds it to the current wallet, counts the use, pops up the sum, hides
 * the object and raises OnCollected. The object's own active flag is what marks a reward as
 * waiting.
 */
#include "game/buildings/DepartmentAdditionalReward.h"

#include "core/persistence/ProfileSections.h"
#include "core/persistence/User.h"
#include "core/persistence/WalletInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "data/format/Extensions.h"
#include "game/effects/MoneyIncomeObject.h"
#include "game/world/ObjectsController.h"
#include "game/world/ToolsTemplates.h"

namespace Game {

void DepartmentAdditionalReward::Show(const Data::Price& value) {
    // A second Show() before the tap replaces the waiting amount and does not add to it.
    reward = value;
    SetIsActive(true);
}

void DepartmentAdditionalReward::Hide() {
    SetIsActive(false);
}

bool DepartmentAdditionalReward::IsActive() const {
    return gameObject() && gameObject()->activeSelf();
}

void DepartmentAdditionalReward::SetIsActive(bool value) {
    if (gameObject()) gameObject()->SetActive(value);
}

void DepartmentAdditionalReward::Click() {
    // Hidden, it cannot be collected again until the drive-thru shows it.
    if (!IsActive()) return;
    Data::User* user = Data::User::Current;
    if (user && user->UserInfo) {
        if (user->UserInfo->Statistics) user->UserInfo->Statistics->Add(Data::ParamType::DriveInUsed, 1);
        if (user->UserInfo->Wallet) user->UserInfo->Wallet->Add(reward);
    } else {
        Engine::Debug::LogWarning("DepartmentAdditionalReward: no profile to pay the reward to");
    }
    Engine::Debug::Log("Drive-in reward " + Default::Extensions::ToPostfixNotation(reward.Value));
    // The popup is only a visual: without a pool or a popup from it, the steps around it still
    // run.
    if (ObjectsController* pool = ObjectsController::Instance())
        if (auto* popup = pool->Get<MoneyIncomeObject>(ToolsTemplates::Instance().MoneyIncomeObject)) {
            const Engine::Vector3 at = moneyPoint ? moneyPoint->position() : transform().position();
            popup->Show(reward.Value, CurrencySprite(Data::MoneyType::Coins), at);
        }
    // Hidden before the event is raised, so a listener that calls Show() again keeps its new
    // reward visible.
    Hide();
    OnCollected.Invoke(*this);
}

}  // namespace Game
