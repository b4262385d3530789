/*
 * Runs a selling counter whose staff and product follow the building's upgrade levels. Refresh()
 * picks the product for the first upgrade's level, recomputes the throughput and tells the scene
 * object how many workers to show. Customers are handed straight to the ServiceCounter. The
 * counter reads the work interval and the product icon through callbacks, so it can see what a
 * later Refresh() has changed without a new Init().
 */
#include "game/buildings/Department.h"

#include "core/persistence/WorldRow.h"
#include "data/balance/BalanceTables.h"
#include "data/localization/Localizator.h"
#include "engine/core/Log.h"
#include "game/buildings/BuildingPopups.h"
#include "game/progression/bonuses/BonusManager.h"
#include "data/format/NumberFormat.h"

namespace Game {

int Department::ProduceCapacity() const {
    if (!buildingState) return 0;
    // The third upgrade's level plus one: level 0 gives one worker, level 3 gives four. A state
    // with fewer than three upgrades still has one worker, while no state at all gives zero.
    if (buildingState->Upgrades && buildingState->Upgrades->size() > 2)
        return (*buildingState->Upgrades)[2] + 1;
    return 1;
}

int Department::MaxProduceCapacity() const {
    auto info = Info();
    if (!buildingState || !info || info->Upgrades.size() <= 2) return 0;
    const Data::UpgradesInfo& u = info->Upgrades[2];
    Data::BalanceTables::BalanceTable* table = Data::BalanceTables::BalanceTables::Find(u.BalanceTable);
    return table ? table->MaxLevel(u.BalanceTableKey) + 1 : 0;
}

float Department::WorkInterval() const {
    const float speed = bonusManager ? bonusManager->Item(Data::ParamTypes::CraftingSpeed) : 1.f;
    return Interval() * speed;
}

Data::Price Department::DepartmentIPS() const {
    // An income of 10 over an interval of 2 with 3 workers gives 15. The CraftingSpeed factor that
    // WorkInterval() applies is not multiplied in here.
    return Income() / Interval() * static_cast<double>(ProduceCapacity());
}

void Department::Init(Data::BuildingState* state, Game::BonusManager* bonuses, BuildingObject* object) {
    Building::Init(state, bonuses, object);
    counter.Init(
        object, [this] { return WorkInterval(); }, [this] { return product.Icon; });
}

void Department::Refresh() {
    Building::Refresh();
    if (!buildingState) return;
    // The cast gives null for a catalogue entry of another kind, which then takes the same error
    // path as a missing one.
    auto info = std::dynamic_pointer_cast<Data::DepartmentInfo>(Info());
    if (!info || !info->ProductsSet) {
        Engine::Debug::LogError("Department " + Name() + " has no product set in the catalogue");
        // Reset so that the product of an earlier refresh does not stay on sale.
        product = Data::Product{};
    } else {
        product = info->ProductsSet->Get(Level(0));
    }
    // An interval of 3 with 2 workers gives 60 / 3 * 2 = 40. The test keeps a zero interval from
    // dividing, and the result is then 0.
    carringCapacity = (interval > 0 ? 60.f / interval : 0.f) * static_cast<float>(ProduceCapacity());
    if (BuildingObject* o = Object()) o->SetAnimatorInteger("Workers", ProduceCapacity());
}

std::optional<UpgradeDescription> Department::GetUpgradeDescription(int upgradeIndex) const {
    auto d = Building::GetUpgradeDescription(upgradeIndex);
    if (!d) return d;
    using Data::Localization::Localizator;
    // The texts are looked up by index, so upgrade 1 reads department_upgrade_1 and
    // department_upgrade_1_descr; everything else the base filled in is kept.
    d->Title = Localizator::localized(Default::Format("department_upgrade_{0}", upgradeIndex));
    d->Description = Localizator::localized(Default::Format("department_upgrade_{0}_descr", upgradeIndex));
    return d;
}

void Department::ShowUpgradeShop() {
    if (auto info = Info()) BuildingPopups::ShowDepartmentsUpgradesPopup(*info);
}

bool Department::AddToQueue(IQueueWalker* customer, ServiceCounter::Action onServiced) {
    return counter.AddToQueue(customer, std::move(onServiced));
}

void Department::OnProduceStart(IQueueWalker& walkingObject, Engine::Transform& point) {
    counter.OnProduceStart(walkingObject, point);
}

void Department::OnProduce(IQueueWalker* walkingObject) {
    counter.OnProduce(walkingObject);
}

DepartmentAdditionalReward* Department::AdditionalReward() const {
    BuildingObject* o = Object();
    return o ? o->AdditionalReward.get() : nullptr;
}

PartPlace Department::CustomerEffectPart() const {
    BuildingObject* o = Object();
    return o ? o->CustomerEffectPart : PartPlace::None;
}

}  // namespace Game
