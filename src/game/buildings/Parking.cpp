/*
 * Turns the parking's income into a number of places and keeps the count of occupied ones.
 * Refresh() recomputes capacity and next upgrade prices, then pushes them to the scene object,
 * which does the actual booking of places. TryGetPlace() and ReleasePlace() change the count only
 * when that object agrees. A wallet subscription updates the upgrade lights between refreshes.
 */
#include "game/buildings/Parking.h"

#include <cfenv>
#include <cmath>

#include "core/persistence/WorldRow.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/BuildingInfo.h"
#include "data/localization/Localizator.h"
#include "engine/core/Const.h"
#include "engine/core/Log.h"
#include "game/buildings/BuildingPopups.h"
#include "data/format/Extensions.h"
#include "data/format/NumberFormat.h"

namespace Game {

int Parking::RoundPlaces(double value) {
    // NaN and infinities have no integer value, so they count as no places.
    if (!std::isfinite(value)) return 0;
    // By that rule 2.5 becomes 2 and 3.5 becomes 4, where std::round would give 3 and 4.
    const double r = std::nearbyint(value);  // the default rounding mode: halves to even
    // Clamped before the cast, because converting a double outside the range of int is undefined
    // behaviour.
    if (r > 1e9) return 1'000'000'000;
    if (r < -1e9) return -1'000'000'000;
    return static_cast<int>(r);
}

void Parking::Init(Data::BuildingState* state, Game::BonusManager* bonuses, BuildingObject* object) {
    // Set before the base Init(), so that any Refresh() reached from there already finds the scene
    // object.
    parkingObject = dynamic_cast<Game::ParkingObject*>(object);
    if (object && !parkingObject)
        Engine::Debug::LogError("Parking: the object of " + (state ? state->Name : std::string()) +
                                " is no ParkingObject");
    Building::Init(state, bonuses, object);
    // A new Init() starts with no cars counted and updates the number shown on the object.
    SetOccupied(0);
    if (Game::ParkingObject* o = parkingObject.get()) o->PlayAnimatorState("Instant");
    // Money can change without a Refresh(), so the lights are checked on their own here, against
    // the prices stored last.
    walletLink.Subscribe([this](const Data::WalletInfo& w) { RefreshUpgradeLight(&w); });
}

std::optional<Data::Price> Parking::NextPrice(std::size_t upgrade) const {
    auto info = Info();
    if (!info || upgrade >= info->Upgrades.size()) return std::nullopt;
    const Data::UpgradesInfo& u = info->Upgrades[upgrade];
    Data::BalanceTables::BalanceTable* table = Data::BalanceTables::BalanceTables::Find(u.BalanceTable);
    const int level = Level(upgrade);
    // At the top level there is nothing left to buy: with a maximum of 5, level 4 gives the price
    // of level 5 and level 5 gives none.
    if (!table || level >= table->MaxLevel(u.BalanceTableKey)) return std::nullopt;
    return Data::Price(u.Currency, table->GetPrice(u.BalanceTableKey, level + 1));
}

void Parking::Refresh() {
    Building::Refresh();
    if (!buildingState) return;
    capacity = RoundPlaces(income.Value);
    nextParkingUpgrade = NextPrice(0);
    nextBillboardUpgrade = NextPrice(1);
    // Must follow both NextPrice() calls, since the lights compare the wallet with the stored
    // prices.
    RefreshUpgradeLight(WalletLink::Current());
    if (Game::ParkingObject* o = parkingObject.get()) {
        o->RefreshPlaces(capacity);
        // With 10 places and 3 cars the counter shows 7.
        o->SetFreePlaces(capacity - occupied);
        o->SetAnimatorInteger("ParkingSize", Level(0));
        o->SetAnimatorInteger("BillboardState", Level(1));
    }
}

void Parking::SetOccupied(int value) {
    occupied = value;
    if (Game::ParkingObject* o = parkingObject.get()) o->SetFreePlaces(capacity - occupied);
}

void Parking::RefreshUpgradeLight(const Data::WalletInfo* wallet) {
    Game::ParkingObject* o = parkingObject.get();
    if (!o) return;
    if (Engine::GameObject* light = o->ParkingLight())
        light->SetActive(wallet && wallet->Check(nextParkingUpgrade));
    if (Engine::GameObject* light = o->BillboardLight())
        light->SetActive(wallet && wallet->Check(nextBillboardUpgrade));
}

std::optional<ParkingPlace> Parking::TryGetPlace() {
    Game::ParkingObject* o = parkingObject.get();
    if (!o) return std::nullopt;
    auto place = o->TryGetPlace();
    // Counted only when a place was really handed out, which keeps the free number in step with
    // the bookings of the object.
    if (place) SetOccupied(occupied + 1);
    return place;
}

void Parking::ReleasePlace(const Engine::Transform* line, const Engine::Transform* point) {
    Game::ParkingObject* o = parkingObject.get();
    // A line or point the object does not know leaves the count unchanged.
    if (o && o->ReleasePlace(line, point)) SetOccupied(occupied - 1);
}

std::optional<UpgradeDescription> Parking::GetUpgradeDescription(int upgradeIndex) const {
    auto levels = NextLevels(upgradeIndex);
    if (!levels) return std::nullopt;
    auto info = Info();
    using Data::Localization::Localizator;
    UpgradeDescription d = UpgradeTexts(*info, upgradeIndex);
    double delta = 0;
    switch (info->Upgrades[static_cast<std::size_t>(upgradeIndex)].ValueTarget) {
        case Data::ValueTargetEnum::Income:
            delta = SetIncomeChange(d, income, info->GetIncome(*levels));
            break;
        case Data::ValueTargetEnum::Time: {
            const float next = info->GetInterval(*levels);
            // The gain is in cars per minute: going from an interval of 20 to 15 gives 60 / 15 -
            // 60 / 20 = 1, shown as +1. When the current interval is practically zero, nothing is
            // subtracted and the whole new rate is the gain.
            delta = next > 0 ? 60.0 / next : 0.0;
            if (Interval() > Engine::Const::Tiny) delta -= 60.0 / Interval();
            d.ValueIcon = TimeIcon;
            // A change too small to matter gets no text; a negative one brings its own minus sign,
            // so only the plus is added by hand.
            if (std::abs(delta) > Engine::Const::Tiny)
                d.ValueString = Default::Format("{0}{1:G2}/{2}", delta > 0 ? "+" : "", delta,
                                                Localizator::localized("min"));
            break;
        }
        default:
            d.ValueString = std::string();
            break;
    }
    d.Value = delta;
    return d;
}

void Parking::ShowUpgradeShop() {
    BuildingPopups::ShowParkingUpgradesPopup(0);
}

}  // namespace Game
