/*
 * Decides when to offer the player a booster and grants it once taken. BoosterOffers::Update polls
 * the offers at a fixed interval; Check combines an offer's own timer with its
 * IsRequirementComplete and reports a change only when the offer appears or is withdrawn. The
 * service offer looks for crowded queues and grants a buff, while the customers offer looks for a
 * rather empty parking and sends a bus. Take grants first, and only after success hides the offer,
 * notifies listeners and saves. Start registers the instance that Current returns.
 */
#include "game/progression/boosters/BoosterOffers.h"

#include <algorithm>
#include <cmath>

#include "core/persistence/Clock.h"
#include "core/persistence/User.h"
#include "data/localization/Localizator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/world/WorldController.h"
#include "services/analytics/AnalyticsManager.h"
#include "data/format/NumberFormat.h"

namespace Game {

using Data::Localization::Localizator;

namespace {
BoosterOffers*& CurrentSlot() {
    static BoosterOffers* current = nullptr;
    return current;
}
}  // namespace

StoreLoad StoreLoad::Of(WorldController& world) {
    StoreLoad load;
    auto* buildings = dynamic_cast<BuildingsController*>(world.BuildingsController());
    // Without a matching controller the load stays empty, which counts neither as crowded nor as
    // rather empty, so no offer arises from it.
    if (!buildings) return load;
    for (const Cash* cash : buildings->Cashes())
        if (cash) load.cashQueues.push_back(cash->Queue());
    for (const Department* department : buildings->Departments())
        if (department) load.departments.emplace_back(department->Queue(), department->ProduceCapacity());
    if (const Parking* parking = buildings->Parking()) load.parking.emplace(parking->Occupied(), parking->Capacity());
    return load;
}

bool BoosterOffer::IsRequirementComplete(WorldController*) const { return !TutorialIsRunning(); }

bool BoosterOffer::Check(WorldController* worldController, double now) {
    world = worldController;
    // The first call only starts the clock. With a delay of 60 and a first check at 100, the offer
    // can appear at the first check after 160.
    if (!nextAvailable) {
        nextAvailable = now + firstAvailableDelay;
        return false;
    }
    const bool wanted = now > *nextAvailable && IsRequirementComplete(worldController);
    if (wanted && !isActive) {
        isActive = true;
        hideDelay = now + HideDelaySeconds;
        return true;
    }
    // A shown offer outlasts a brief change: if shown at 161 with a hide delay of 30, it goes only
    // at a check after 191 that finds it no longer wanted.
    if (isActive && !wanted && now > hideDelay) {
        Hide(now);
        return true;
    }
    return false;
}

void BoosterOffer::Hide(double now) {
    nextAvailable = now + availableInterval;
    isActive = false;
}

Data::BaseBuff* BuffBoosterOffer::Buff() const { return Data::Buffs::Instance().Get(buffName); }

std::string BuffBoosterOffer::Title() const { return Localizator::localized(buffName); }
std::string BuffBoosterOffer::Message() const { return Localizator::localized(buffName + "_description"); }
std::string BuffBoosterOffer::RewardText() { return Localizator::localized(rewardMessage); }

bool BuffBoosterOffer::BuffRunning(WorldController& world) const {
    const BonusManager* bonuses = world.BonusManager();
    const Data::BonusesInfo* section = bonuses ? bonuses->bonusesInfo() : nullptr;
    // GetBuff is compared as an end time on the synced clock; no bonuses section means not
    // running.
    return section && section->GetBuff(buffName) > Data::Clock::SyncedTime();
}

bool BuffBoosterOffer::IsRequirementComplete(WorldController* world) const {
    return world && !TutorialIsRunning() && Buff() && !BuffRunning(*world);
}

bool BuffBoosterOffer::Grant(WorldController& world) {
    Data::BaseBuff* buff = Buff();
    BonusManager* bonuses = world.BonusManager();
    if (!buff || !bonuses) return false;
    bonuses->AddBuff(*buff, buff->TimeSeconds);
    return true;
}

namespace {
// At least `share` of the items pass (and there is at least one).
template <class T, class F>
bool ShareAtLeast(const std::vector<T>& items, float share, F passes) {
    // Also keeps the division below from having zero as divisor. Three of four items at a share of
    // 0.75 pass.
    if (items.empty()) return false;
    const auto n = std::count_if(items.begin(), items.end(), passes);
    return static_cast<float>(n) / static_cast<float>(items.size()) >= share;
}
}  // namespace

bool ServiceBoosterOffer::IsCrowded(const StoreLoad& load) const {
    return ShareAtLeast(load.cashQueues, cashLoadedPercent, [&](int queue) { return queue >= cashQueueAsLoaded; }) ||
           ShareAtLeast(load.departments, departmentLoadedPercent, [&](const std::pair<int, int>& d) {
               // Only the excess over capacity counts: a queue of 7 with a capacity of 4 is 3
               // over.
               return d.first - d.second >= departmentQueueAsLoaded;
           });
}

bool ServiceBoosterOffer::IsRequirementComplete(WorldController* world) const {
    // The base check has to come first, as it rules out a null world before it is dereferenced.
    return BuffBoosterOffer::IsRequirementComplete(world) && IsCrowded(StoreLoad::Of(*world));
}

bool CustomersBoosterOffer::IsRatherEmpty(const StoreLoad& load) const {
    if (!load.parking || load.parking->second <= 0) return false;
    return static_cast<float>(load.parking->first) / static_cast<float>(load.parking->second) < loadedPercent;
}

int CustomersBoosterOffer::CustomersToOffer() {
    const float x = customersCount.first, y = customersCount.second;
    // A drawn count is kept while it lies in the range, so the reward text and Grant use the same
    // number. The cast cuts fractions: 12.9 gives 12.
    if (nextCustomersCount < x || nextCustomersCount > y)
        nextCustomersCount = static_cast<int>(Engine::Random::Range(x, y));
    return nextCustomersCount;
}

std::string CustomersBoosterOffer::Title() const { return Localizator::localized(title); }
std::string CustomersBoosterOffer::Message() const { return Localizator::localized(message); }
std::string CustomersBoosterOffer::RewardText() {
    return Default::Format(Localizator::localized(reward), CustomersToOffer());
}

bool CustomersBoosterOffer::Grant(WorldController& world) {
    if (!LaunchBus || !LaunchBus(world, CustomersToOffer())) return false;
    // With a lower bound above 0 this forces a new draw for the next offer; a failed launch
    // returns earlier and keeps the number.
    nextCustomersCount = 0;
    CustomersToOffer();
    return true;
}

bool CustomersBoosterOffer::IsRequirementComplete(WorldController* world) const {
    // Offered only where a bus can come.
    return LaunchBus && world && !TutorialIsRunning() && IsRatherEmpty(StoreLoad::Of(*world));
}

BoosterOffers::~BoosterOffers() {
    // Only the registered instance clears the slot, so destroying an older one does not unregister
    // its successor.
    if (CurrentSlot() == this) CurrentSlot() = nullptr;
}

BoosterOffers* BoosterOffers::Current() { return CurrentSlot(); }

void BoosterOffers::Start() {
    CurrentSlot() = this;
    for (BoosterOffer* offer : offers)
        if (offer) offer->HideInstant();
    checkDelay = checkInterval;
}

std::vector<BoosterOffer*> BoosterOffers::Update(double deltaTime, WorldController* world, double now) {
    std::vector<BoosterOffer*> changed;
    checkDelay -= deltaTime;
    if (checkDelay > 0) return changed;
    // Restarted before the world test, so without a world the next look comes a full interval
    // later.
    checkDelay = checkInterval;
    if (!world) return changed;
    for (BoosterOffer* offer : offers)
        if (offer && offer->Check(world, now)) {
            changed.push_back(offer);
            Engine::Debug::Log((offer->IsActive() ? "Booster offered: " : "Booster withdrawn: ") + offer->Title());
        }
    return changed;
}

bool BoosterOffers::Take(BoosterOffer& offer, WorldController& world, double now) {
    if (!offer.Grant(world)) {
        Engine::Debug::LogWarning("Booster offer could not be granted: " + offer.Title());
        return false;
    }
    AnalyticsManager::SetVideoAdsWatched(AnalyticsManager::VideoAdsWatched() + 1);
    // Hidden before the listeners run, so they meet an inactive offer; the profile is saved after
    // them.
    offer.Hide(now);
    Engine::Debug::Log("Booster taken: " + offer.Title());
    OnTaken.Invoke(offer);
    Data::User::Save();
    return true;
}

// The caller owns the offers and has to keep them alive while a BoosterOffers works with plain
// pointers to them.
std::vector<std::unique_ptr<BoosterOffer>> DefaultBoosterOffers() {
    std::vector<std::unique_ptr<BoosterOffer>> offers;
    auto service = std::make_unique<ServiceBoosterOffer>();
    service->buffName = "service_buff";
    service->rewardMessage = "service_booster_reward";
    offers.push_back(std::move(service));
    offers.push_back(std::make_unique<CustomersBoosterOffer>());
    return offers;
}

}  // namespace Game
