/*
 * Ties a cash desk's queue and service to its ServiceCounter, which it supplies with two
 * callbacks: one for the work interval and one for the coin icon.
 */
#include "game/buildings/Cash.h"

#include "game/buildings/BuildingPopups.h"
#include "game/progression/bonuses/BonusManager.h"

namespace Game {

float Cash::WorkInterval() const {
    // Without a bonus manager the factor is 1 and the interval stays unchanged; a factor of 0.5
    // would turn an interval of 4 into 2.
    const float speed = bonusManager ? bonusManager->Item(Data::ParamTypes::CashSpeed) : 1.f;
    return Interval() * speed;
}

void Cash::Init(Data::BuildingState* state, Game::BonusManager* bonuses, BuildingObject* object) {
    Building::Init(state, bonuses, object);
    counter.Init(
        object, [this] { return WorkInterval(); }, [] { return CurrencyIcon(Data::MoneyType::Coins); });
}

void Cash::ShowUpgradeShop() {
    BuildingPopups::ShowCashesUpgradesPopup();
}

bool Cash::AddToQueue(IQueueWalker* customer, ServiceCounter::Action onServiced) {
    return counter.AddToQueue(customer, std::move(onServiced));
}

void Cash::OnProduceStart(IQueueWalker& walkingObject, Engine::Transform& point) {
    counter.OnProduceStart(walkingObject, point);
}

void Cash::OnProduce(IQueueWalker* walkingObject) {
    counter.OnProduce(walkingObject);
}

}  // namespace Game
