/*
 * Turns the saved world row into live buildings and keeps both in step as the player buys. Init
 * pairs scene objects with catalogue entries, creates the owned buildings, adds the parking if it
 * is missing and offers the next building. The live list owns the buildings, while the rows and
 * typed lists hold bare pointers to them. Purchases charge the wallet, change the world row,
 * repoint states that may have moved and then raise OnRefresh.
 */
#include "game/buildings/BuildingsController.h"

#include <algorithm>
#include <cctype>

#include "core/persistence/User.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/BuildingKind.h"
#include "data/catalog/Buildings.h"
#include "engine/core/Const.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/buildings/BuildingObject.h"
#include "game/buildings/BuildingPlatform.h"
#include "game/buildings/BuildingPopups.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"
#include "game/buildings/WalletLink.h"
#include "game/world/WorldController.h"
#include "game/world/WorldObjectInfo.h"
#include "services/sound/SoundManager.h"

namespace Game {

namespace {

// Takes the money by adding the negated price. The caller is not told whether a wallet was there
// and continues either way.
void Charge(const Data::Price& price) {
    if (Data::WalletInfo* wallet = WalletLink::Current())
        wallet->Add(-price);
    else
        Engine::Debug::LogWarning("BuildingsController: no wallet to charge");
}

}  // namespace

BuildingsController::~BuildingsController() = default;

void BuildingsController::OnDestroy() {
    Clear();
    buildingObjects.clear();
}

// Everything that points at a building goes together with the list that owns it. Loading values
// are keyed by address, so a leftover entry could otherwise match a new building created at the
// same place.
void BuildingsController::Clear() {
    buildings.clear();
    departments.clear();
    cashes.clear();
    parking = nullptr;
    buildingsLoading.clear();
    live.clear();
}

// Null until Init has set a world, so callers check the result.
Data::WorldRow* BuildingsController::Row() const {
    WorldController* w = worldController.get();
    return w ? w->WorldRow() : nullptr;
}

Game::BonusManager* BuildingsController::Bonuses() const {
    WorldController* w = worldController.get();
    return w ? w->BonusManager() : nullptr;
}

// Compares catalogue entries by pointer, not by name; null means the scene has no object for that
// entry.
BuildingObject* BuildingsController::ObjectOf(const Data::BuildingInfo* info) const {
    for (const auto& [b, o] : buildingObjects)
        if (b.get() == info) return o.get();
    return nullptr;
}

void BuildingsController::Init(WorldController& world) {
    worldController = &world;
    Clear();
    buildingObjects.clear();
    onSale.reset();

    Data::Buildings& catalogue = Data::Buildings::Instance();
    if (WorldObjectInfo* info = world.WorldObjectInfo()) {
        for (BuildingObject* o : info->gameObject()->GetComponentsInChildren<BuildingObject>(true)) {
            // Called directly because the object is switched off below; Setup's own guard makes a
            // later Awake harmless.
            o->Setup();
            if (auto b = catalogue.Get(o->Key)) {
                // With two objects for one key the first keeps the place; the second is reported
                // and still hidden.
                if (ObjectOf(b.get()))
                    Engine::Debug::LogError("BuildingsController: two building objects for " + o->Key);
                else
                    buildingObjects.emplace_back(b, o);
            }
            if (o->gameObject()) o->gameObject()->SetActive(false);
            if (BuildingPlatform* p = o->Platform.get()) p->SetState(VisualState::InActive);
        }
    } else {
        Engine::Debug::LogWarning("BuildingsController: the world has no WorldObjectInfo");
    }

    if (Data::WorldRow* row = Row(); row && row->Buildings) {
        // The addresses taken here point into the row's own list, which is why later purchases
        // have to rebind them.
        for (Data::BuildingState& state : *row->Buildings) {
            auto info = catalogue.Get(state.Name);
            // A saved name that the catalogue lacks gets no live building.
            if (!info) continue;
            Building* b = CreateNewBuilding(&state, Bonuses());
            buildings.emplace_back(info->Name(), BuildingRow{b, &state, ObjectOf(info.get())});
        }
    }
    // This must follow the loading of saved buildings: BuyBuilding then finds a parking that is
    // already owned and returns, instead of charging for it again.
    for (const auto& b : catalogue.AllBuildings())
        if (b && b->Name() == "parking") BuyBuilding(b);
    RefreshNextDepartment();
}

// Picks the class from the state's name and hands ownership to the live list. It does not add a
// row to the buildings list; both callers do that. A null state gives a plain Building.
Building* BuildingsController::CreateNewBuilding(Data::BuildingState* state,
                                                 Game::BonusManager* bonusManager) {
    const Data::BuildingKind kind = state ? Data::KindOfBuilding(state->Name) : Data::BuildingKind::Other;
    std::unique_ptr<Building> b;
    if (kind == Data::BuildingKind::Department) {
        auto d = std::make_unique<Department>();
        // Noted while the concrete type is known. Moving the unique_ptr passes on ownership but
        // leaves the address the same.
        departments.push_back(d.get());
        b = std::move(d);
    } else if (kind == Data::BuildingKind::CashDesk) {
        auto c = std::make_unique<Cash>();
        cashes.push_back(c.get());
        b = std::move(c);
    } else if (kind == Data::BuildingKind::Parking) {
        auto p = std::make_unique<Game::Parking>();
        parking = p.get();
        b = std::move(p);
    } else {
        b = std::make_unique<Building>();
    }
    Building* raw = b.get();
    live.push_back(std::move(b));
    auto info = state ? state->BuildingInfo() : nullptr;
    raw->Init(state, bonusManager, info ? ObjectOf(info.get()) : nullptr);
    return raw;
}

// The pointer leads into a vector that a purchase can reallocate, so do not keep it across
// BuyBuilding.
BuildingRow* BuildingsController::Item(const Data::BuildingInfo* info) {
    if (!info) return nullptr;
    for (auto& [name, row] : buildings)
        if (name == info->Name()) return &row;
    return nullptr;
}

bool BuildingsController::TryGetBuilding(const Data::BuildingInfo* info, BuildingRow*& row) {
    row = Item(info);
    return row != nullptr;
}

bool BuildingsController::TryGetBuildingObject(const Data::BuildingInfo* info,
                                               BuildingObject*& object) const {
    object = ObjectOf(info);
    return object != nullptr;
}

// The rows are copies, but the building and state pointers in them still lead to the live objects.
std::vector<BuildingRow> BuildingsController::AllBuildings() const {
    std::vector<BuildingRow> rows;
    rows.reserve(buildings.size());
    for (const auto& [name, row] : buildings) rows.push_back(row);
    return rows;
}

bool BuildingsController::IsAvailable(const Data::BuildingInfo& info) const {
    if (!info.Requirement) return true;
    Data::WorldRow* row = Row();
    // Without a world row, a building that has a requirement counts as unavailable.
    return row && Data::RequirementMet(*info.Requirement, row);
}

void BuildingsController::BuyBuilding(const std::shared_ptr<Data::BuildingInfo>& building) {
    // Buying an owned building again does nothing and costs nothing.
    if (!building || Item(building.get())) return;
    Data::WorldRow* row = Row();
    if (!row) {
        Engine::Debug::LogError("BuildingsController: cannot buy " + building->Name() + " without a world");
        return;
    }
    Charge(building->Cost);
    row->BuyBuilding(building.get());
    Data::BuildingState* state = row->GetBuildingState(building.get());
    if (!state) {
        Engine::Debug::LogError("BuildingsController: the world row did not record " + building->Name());
        return;
    }
    // Buying may grow the row's list and move its states: the rows point at the states again.
    for (auto& [name, r] : buildings) {
        auto info = Data::Buildings::Instance().Get(name);
        // The row and the live building each keep the pointer, so both are updated; states that
        // did not move are skipped.
        if (Data::BuildingState* s = row->GetBuildingState(info.get()); s && s != r.State) {
            r.SetState(s);
            r.Building->Rebind(s);
        }
    }
    Building* b = CreateNewBuilding(state, Bonuses());
    buildings.emplace_back(building->Name(), BuildingRow{b, state, ObjectOf(building.get())});
    // Listeners already find the new building in the lists, but OnSale still gives the previous
    // offer, as the next one is chosen afterwards.
    OnRefresh.Invoke(*this);
    RefreshNextDepartment();
    if (auto* sound = Kelvara::SoundManager::ExistingInstance()) sound->Vibrate();
}

void BuildingsController::BuyBuildingUpgrade(const std::shared_ptr<Data::BuildingInfo>& building,
                                             int upgradeType) {
    Data::WorldRow* row = Row();
    if (!building || !row) return;
    Data::BuildingState* state = row->GetBuildingState(building.get());
    BuildingRow* owned = Item(building.get());
    // The type indexes the catalogue's upgrades, so it is checked at both ends before any money is
    // taken.
    if (!state || !owned || upgradeType < 0 ||
        static_cast<std::size_t>(upgradeType) >= building->Upgrades.size()) {
        Engine::Debug::LogWarning("BuildingsController: no upgrade " + std::to_string(upgradeType) + " of " +
                                  building->Name() + " to buy");
        return;
    }
    const Data::UpgradesInfo& u = building->Upgrades[static_cast<std::size_t>(upgradeType)];
    // The level to buy is the saved one plus one, or 1 when nothing is saved for this type. With
    // saved levels {2, 0}, type 0 is priced at level 3, type 1 at level 1, and type 2, past the
    // end of the list, also at level 1.
    int level = 1;
    if (state->Upgrades && static_cast<std::size_t>(upgradeType) < state->Upgrades->size())
        level = (*state->Upgrades)[static_cast<std::size_t>(upgradeType)] + 1;
    Data::BalanceTables::BalanceTable* table = Data::BalanceTables::BalanceTables::Find(u.BalanceTable);
    if (!table) {
        Engine::Debug::LogError("BuildingsController: no balance table " + u.BalanceTable + " for " +
                                building->Name());
        return;
    }
    Charge(Data::Price(u.Currency, table->GetPrice(u.BalanceTableKey, level)));
    row->BuyUpgrade(building.get(), upgradeType);
    // Recording the upgrade may have moved the state, so rebind before Refresh reads it.
    if (Data::BuildingState* s = row->GetBuildingState(building.get()); s && s != owned->State) {
        owned->SetState(s);
        owned->Building->Rebind(s);
    }
    owned->Building->Refresh();
    // An upgrade to the parking can give it the capacity or interval that department sales wait
    // for.
    RefreshNextDepartment();
    OnRefresh.Invoke(*this);
    BuzzForUpgrade(building.get(), upgradeType);
}

void BuildingsController::BuzzForUpgrade(const Data::BuildingInfo* building, int upgradeType) {
    const double now = Engine::Time::realtimeSinceStartup();
    const UpgradeBuzz& last = lastUpgradeBuzz;
    // Only a real buzz updates the stored time, so silent repeats do not push the next one back:
    // after a buzz at 0 s, purchases up to 0.4 s are silent and one at 0.5 s buzzes. A clock
    // reading earlier than the stored one also buzzes.
    if (last.building == building && last.upgradeType == upgradeType && now >= last.at &&
        now - last.at < RepeatBuzzInterval)
        return;
    lastUpgradeBuzz = {building, upgradeType, now};
    if (auto* sound = Kelvara::SoundManager::ExistingInstance()) sound->Vibrate();
}

// A building with no reported loading counts as 1.
float BuildingsController::GetLoading(const Building& building) const {
    auto it = buildingsLoading.find(&building);
    return it == buildingsLoading.end() ? 1.f : it->second;
}

// Stored twice: the map answers GetLoading, and the building carries its own copy.
void BuildingsController::SetLoading(Building& building, float loading) {
    buildingsLoading[&building] = loading;
    building.Loading = loading;
}

void BuildingsController::SetLoading(IFlowBuilding& department, float loading) {
    // The flow interface is not itself a Building, so a cast is needed; an implementation that is
    // not a Building is ignored.
    if (auto* b = dynamic_cast<Building*>(&department)) SetLoading(*b, loading);
}

// A vector of Department pointers does not convert to one of interface pointers, so each is
// converted in turn, in creation order.
std::vector<IFlowBuilding*> BuildingsController::FlowDepartments() const {
    std::vector<IFlowBuilding*> out;
    out.reserve(departments.size());
    for (Department* d : departments) out.push_back(d);
    return out;
}

std::vector<IFlowBuilding*> BuildingsController::FlowCashes() const {
    std::vector<IFlowBuilding*> out;
    out.reserve(cashes.size());
    for (Cash* c : cashes) out.push_back(c);
    return out;
}

IFlowBuilding* BuildingsController::FlowParking() const {
    return parking;
}

// Chooses what to offer next and starts the sale on its platform. Departments wait until the
// parking has capacity and a usable interval; the cash desk rule below can then replace that
// choice.
void BuildingsController::RefreshNextDepartment() {
    Data::WorldRow* row = Row();
    std::shared_ptr<Data::BuildingInfo> candidate;
    BuildingObject* candidateObject = nullptr;
    if (parking && parking->Capacity() > 0 && parking->Interval() > Engine::Const::Tiny) {
        for (const auto& [info, object] : buildingObjects) {
            if (Data::KindOfBuilding(info->Name()) != Data::BuildingKind::Department) continue;
            if (row && row->GetBuildingState(info.get())) continue;
            // The cheapest unowned department wins: with costs 100, 250 and 400 and the first one
            // owned, 250 is offered. The strict comparison keeps the earlier entry on a tie.
            if (!candidate || info->Cost.Value < candidate->Cost.Value) {
                candidate = info;
                candidateObject = object.get();
            }
        }
    }
    // Once there is a department but no cash desk, the first desk goes ahead of any department,
    // whatever the parking's state.
    if (cashes.empty() && !departments.empty())
        for (const auto& [info, object] : buildingObjects)
            if (info->Name() == "cashier_1") {
                candidate = info;
                candidateObject = object.get();
                break;
            }
    if (!candidate || !candidateObject || !candidateObject->Platform) return;
    std::function<void()> action;
    if (Data::KindOfBuilding(candidate->Name()) == Data::BuildingKind::CashDesk) {
        action = [] { BuildingPopups::ShowCashesUpgradesPopup(); };
    } else {
        // The platform keeps this action, so a weak pointer avoids holding the catalogue entry
        // alive; if the entry is gone, a tap does nothing.
        std::weak_ptr<Data::BuildingInfo> weak = candidate;
        action = [weak] {
            if (auto d = weak.lock()) BuildingPopups::ShowDepartmentsUpgradesPopup(*d);
        };
    }
    onSale = candidateObject;
    // The tap action only opens a popup; nothing is charged or recorded here.
    candidateObject->Platform->StartSelling(candidate->Cost, std::move(action));
}

}  // namespace Game
