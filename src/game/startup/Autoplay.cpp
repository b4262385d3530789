/*
 * Turns the building catalogue and the owned rows into a list of priced offers, matches them
 * against the wallet and buys through the buildings controller. Building the list, narrowing it to
 * a quest and picking the cheapest are separate steps, which BuyCheapest chains; BuyEverything
 * loops over the whole list instead. Autoplay runs from a PostUpdate system: once per interval it
 * finds the shown world, plays quests, boosters and visitors, then makes at most one purchase, a
 * world or an offer. It keeps its own quest flow and booster offers only while nobody else
 * supplies them.
 */
#include "game/startup/Autoplay.h"

#include "game/buildings/Department.h"
#include "game/buildings/DepartmentAdditionalReward.h"
#include "game/vehicles/DeliveryBoy.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/persistence/Clock.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldsInfo.h"
#include "core/persistence/WorldRow.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/BuildingKind.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/MoneyTypeNames.h"
#include "data/catalog/World.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/WalletLink.h"
#include "game/progression/boosters/BoosterOffers.h"
#include "game/progression/quests/QuestInfo.h"
#include "game/progression/quests/QuestsFlow.h"
#include "game/startup/WorldPurchase.h"
#include "game/tutorial/TutorialController.h"
#include "game/world/WorldController.h"
#include "services/analytics/Kelvara.h"

namespace Game {

namespace {

// A type without a key still gives the log lines a visible "?" where the currency belongs.
std::string CurrencyName(Data::MoneyType type) {
    std::string key = Data::MoneyTypeKey(type);
    return key.empty() ? "?" : key;
}

// Only the buildings the windows sell: the building list (departments) and the cash desks popup.
bool SoldInWindows(const Data::BuildingInfo& info) {
    // The kind is worked out from the building's name alone. This filter applies to buildings not
    // owned yet; an owned building of another kind still has its upgrades offered.
    const Data::BuildingKind kind = Data::KindOfBuilding(info.Name());
    return kind == Data::BuildingKind::Department || kind == Data::BuildingKind::CashDesk;
}

std::string Amount(double value) {
    // Plain digits, one decimal at most, so log lines compare easily.
    std::string s = std::to_string(std::round(value * 10) / 10);
    // to_string writes six decimals, so the trimming always stops at the point at the latest:
    // 12.34 becomes 12.3, "12.300000", then "12.3"; 100 becomes "100.", and the next line drops
    // the point. Zeros before the point are never touched.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

std::string PurchaseOffer::Describe() const {
    if (!Building) return "?";
    // A negative UpgradeType marks the building itself, so the name is the whole description and
    // Level is not used.
    if (UpgradeType < 0) return Building->Name();
    std::string table;
    // An index beyond the catalogue's upgrade list is still described, just without the table
    // name.
    if (UpgradeType < static_cast<int>(Building->Upgrades.size()))
        table = " (" + Building->Upgrades[static_cast<std::size_t>(UpgradeType)].BalanceTable + ")";
    return Building->Name() + " upgrade " + std::to_string(UpgradeType) + table + " to level " +
           std::to_string(Level);
}

// Offers are a snapshot: they hold the levels and prices of this moment, so the list has to be
// built again after a purchase.
std::vector<PurchaseOffer> PurchaseOffers(BuildingsController& buildings) {
    std::vector<PurchaseOffer> offers;
    for (const std::shared_ptr<Data::BuildingInfo>& info : Data::Buildings::Instance().AllBuildings()) {
        if (!info) continue;
        BuildingRow* row = buildings.Item(info.get());
        // No row means the building is not owned. It can only be offered itself, and the continue
        // keeps its upgrades out until it has been bought.
        if (!row) {
            BuildingObject* object = nullptr;
            // Only the success of the lookup counts here; the object found is not used. The cheap
            // tests on kind and availability come first.
            if (SoldInWindows(*info) && buildings.IsAvailable(*info) &&
                buildings.TryGetBuildingObject(info.get(), object))
                offers.push_back({info, -1, 0, info->Cost});
            continue;
        }
        for (std::size_t u = 0; u < info->Upgrades.size(); ++u) {
            const Data::UpgradesInfo& up = info->Upgrades[u];
            Data::BalanceTables::BalanceTable* table =
                Data::BalanceTables::BalanceTables::Find(up.BalanceTable);
            // An upgrade whose balance table cannot be found has neither a last level nor a price,
            // so it gives no offer.
            if (!table) continue;
            // The level stays 0 when the row has no state, no upgrade list, or a list shorter than
            // the catalogue's. With saved levels {2} and two upgrades in the catalogue, the first
            // is offered at level 3 and the second at level 1.
            int level = 0;
            if (row->State && row->State->Upgrades && u < row->State->Upgrades->size())
                level = (*row->State->Upgrades)[u];
            // The level here is the one already owned. With a last level of 5, an upgrade at 4 is
            // offered at 5 and one at 5 is left out, so level + 1 never goes past the table.
            if (level >= table->MaxLevel(up.BalanceTableKey)) continue;
            offers.push_back({info, static_cast<int>(u), level + 1,
                              Data::Price(up.Currency, table->GetPrice(up.BalanceTableKey, level + 1))});
        }
    }
    return offers;
}

std::optional<PurchaseOffer> CheapestAffordable(const std::vector<PurchaseOffer>& offers,
                                                const Data::WalletInfo& wallet) {
    // Points into the caller's list while searching; the winner is copied on return, so the result
    // outlives that list.
    const PurchaseOffer* best = nullptr;
    for (const PurchaseOffer& o : offers) {
        // A price the tables left unreadable is not an offer anyone can take.
        if (!std::isfinite(o.Price.Value) || o.Price.Value < 0 || !wallet.Check(o.Price)) continue;
        // Bare values are compared, whatever their currency. The strict comparison lets the
        // earlier offer win a tie: with prices 30, 20 and 20 and a wallet of 25, the first 20 is
        // taken.
        if (!best || o.Price.Value < best->Price.Value) best = &o;
    }
    if (!best) return std::nullopt;
    return *best;
}

std::vector<PurchaseOffer> OffersFor(const std::vector<PurchaseOffer>& offers, const Data::QuestInfo& quest) {
    if (quest.Type == Data::QuestType::Service) return offers;
    // The -1 is the same marker an offer uses for the building itself, so build and upgrade quests
    // share the comparison below. The cast relies on the type having been tested first. Once the
    // building is owned, or the upgrade is at its last level, there is no matching offer and the
    // result is empty.
    const int upgrade =
        quest.Type == Data::QuestType::Upgrade ? static_cast<const Data::UpgradeQuestInfo&>(quest).UpgradeIndex : -1;
    std::vector<PurchaseOffer> kept;
    for (const PurchaseOffer& o : offers)
        if (o.Building && o.Building->Name() == quest.BuildingName && o.UpgradeType == upgrade) kept.push_back(o);
    return kept;
}

std::optional<PurchaseOffer> BuyCheapest(BuildingsController& buildings, const Data::QuestInfo* onlyFor) {
    Data::WalletInfo* wallet = WalletLink::Current();
    if (!wallet) return std::nullopt;
    // The list is built anew on every call, so a building bought last time now appears through its
    // upgrades instead.
    std::vector<PurchaseOffer> offers = PurchaseOffers(buildings);
    if (onlyFor) offers = OffersFor(offers, *onlyFor);
    std::optional<PurchaseOffer> offer = CheapestAffordable(offers, *wallet);
    if (!offer) return std::nullopt;
    if (offer->UpgradeType < 0)
        buildings.BuyBuilding(offer->Building);
    else
        buildings.BuyBuildingUpgrade(offer->Building, offer->UpgradeType);
    // The balance is read after the controller call, so the figure in brackets is what remains
    // once the price is paid.
    Engine::Debug::Log("Autoplay: bought " + offer->Describe() + " for " + Amount(offer->Price.Value) + " " +
                       CurrencyName(offer->Price.Type) + " (" + Amount(wallet->Get(offer->Price.Type)) +
                       " left)");
    return offer;
}

// A building bought in one round has its upgrades offered from the next round on. One with a
// single upgrade that starts at level 0 and ends at 3 takes four rounds: one to buy it and three
// for the levels.
int BuyEverything(BuildingsController& buildings) {
    Data::WalletInfo* wallet = WalletLink::Current();
    if (!wallet) return 0;
    int bought = 0;
    // Each round takes every upgrade one level on; a round that buys nothing ends it (and a purchase the
    // controller refused cannot keep it going for ever).
    bool progress = true;
    for (int round = 0; progress && round < 1000; ++round) {
        progress = false;
        for (const PurchaseOffer& offer : PurchaseOffers(buildings)) {
            // The wallet is asked again for each offer, because earlier purchases of the same
            // round have already lowered it.
            if (!std::isfinite(offer.Price.Value) || offer.Price.Value < 0 || !wallet->Check(offer.Price))
                continue;
            if (offer.UpgradeType < 0)
                buildings.BuyBuilding(offer.Building);
            else
                buildings.BuyBuildingUpgrade(offer.Building, offer.UpgradeType);
            progress = true;
            ++bought;
        }
    }
    return bought;
}

// The first root object that holds a world controller, active or not, decides the answer: if that
// controller has no row yet or is being destroyed, the result is null and later roots are not
// searched.
WorldController* ShownWorld() {
    for (Engine::GameObject* root : Engine::SceneManager::ActiveScene().GetRootGameObjects()) {
        if (auto* world = root->GetComponentInChildren<WorldController>(true))
            return world->WorldRow() && !world->IsDestroying() ? world : nullptr;
    }
    return nullptr;
}

void Autoplay::Start() {
    // A non-zero id means the system is already registered, so a second Start cannot make it tick
    // twice per frame.
    if (system) return;
    system = Engine::Loop::AddSystem(Engine::Loop::Phase::PostUpdate, "Autoplay", [this] { Tick(); });
    Engine::Debug::Log("Autoplay: on; it buys the cheapest offer it can pay, every " +
                       fmt::format("{:g}", CheckInterval) + " s of game time.");
}

void Autoplay::Stop() {
    // A break still showing would call back into a player that is gone.
    if (watching)
        if (Kelvara::LocalKelvara* ads = Kelvara::LocalKelvara::Current()) ads->CloseBreak();
    if (!system) return;
    Engine::Loop::RemoveSystem(system);
    system = 0;
}

void Autoplay::Tick() {
    sinceCheck += Engine::Time::deltaTime();
    // The small tolerance lets frame times that add up to a hair under the interval still count as
    // a full one. The remainder is dropped: at 0.1 s per frame the check runs at 0.3 s and
    // counting starts again from 0.
    if (sinceCheck + 1e-9 < CheckInterval) return;
    sinceCheck = 0;
    // The world found earlier is kept while it has a row; the scene is searched again only when it
    // is gone or has lost its row.
    if (!world || !world->WorldRow()) world = ShownWorld();
    // While the next scene loads, the search can still find the world just left. Waiting for a
    // different one keeps the player from spending there.
    if (!world || world.get() == leaving.get()) return;
    auto* buildings = dynamic_cast<BuildingsController*>(world->BuildingsController());
    if (!buildings || !buildings->World()) return;
    // Quests, boosters and visitors come before any spending, so what they pay out at once can
    // already be used in this check.
    QuestsFlow* quests = PlayQuests(*world);
    PlayBoosters(*world);
    PlayVisitors(*world);
    // A new store's first coins go where the tutorial's quest points (parking, first department, first cash
    // desk): spent on anything else they can leave it with no till and nothing to pay for one.
    std::shared_ptr<Data::QuestInfo> quest;
    // Outside the tutorial the quest stays null, which opens both the world purchase and the full
    // list of offers below.
    if (quests && TutorialController::IsActive()) {
        quest = quests->CurrentQuest();
        // Between a done quest and the next one drawn, the coins wait for the next one.
        if (!quest || quests->ShowCompleteInProgress() || quest->IsComplete(quests->CurrentProgress())) return;
    }
    // The next world is tried before the cheapest offer, since small purchases would otherwise
    // keep draining the wallet. A tutorial quest blocks it.
    if (!quest && BuyNextWorld()) {
        ++purchases;
        // Remembering the old world and clearing the current one makes the next check search again
        // and hold still until a new world is shown.
        leaving = world;
        world = nullptr;
        return;
    }
    if (BuyCheapest(*buildings, quest.get())) ++purchases;
}

bool Autoplay::BuyNextWorld() {
    Data::User* user = Data::User::Current;
    Data::UserInfo* info = user ? user->UserInfo.get() : nullptr;
    const std::shared_ptr<Data::World> current = info && info->Worlds ? info->Worlds->CurrentWorld() : nullptr;
    if (!current || !info->Wallet) return false;
    const auto& all = Data::Worlds::Instance().AllWorlds();
    const int next = Data::Worlds::Instance().IndexOf(current->Name) + 1;
    // The lower bound catches a current world missing from the list, where an index of -1 gives 0.
    // The upper bound catches the last world: with three worlds, index 2 gives 3.
    if (next <= 0 || next >= static_cast<int>(all.size()) || !all[static_cast<std::size_t>(next)]) return false;
    const Data::World& world = *all[static_cast<std::size_t>(next)];
    if (!info->Wallet->Check(world.Cost)) return false;
    // Worked out before the purchase, so the log line does not depend on the state of the wallet
    // afterwards: 500 held and a cost of 300 gives 200.
    const double left = info->Wallet->Get(world.Cost.Type) - world.Cost.Value;
    if (BuyWorld(world) != WorldPurchaseResult::Bought) return false;
    Engine::Debug::Log("Autoplay: bought " + world.Name + " for " + Amount(world.Cost.Value) + " " +
                       CurrencyName(world.Cost.Type) + " (" + Amount(left) + " left)");
    return true;
}

// Constructor and destructor are defined here because the header only forward-declares QuestsFlow
// and the booster types, and unique_ptr needs the complete types to delete them.
Autoplay::Autoplay() = default;
Autoplay::~Autoplay() { Stop(); }

QuestsFlow* Autoplay::PlayQuests(WorldController& shown) {
    QuestsFlow* flow = QuestsFlow::Current();
    // The current flow may be the one made here, so only a different one counts as the interface's
    // and replaces it.
    if (flow && flow != ownQuests.get()) {
        ownQuests.reset();  // the quest panel plays them
    } else {
        if (!ownQuests) ownQuests = std::make_unique<QuestsFlow>();
        // Init is tied to a change of world, so the flow is not set up afresh on every check.
        if (questsWorld.get() != &shown) {
            questsWorld = &shown;
            ownQuests->Init(&shown);
        }
        flow = ownQuests.get();
    }
    // Each call collects one reward; the loop goes on until none is collected, so several waiting
    // rewards are taken in one check.
    while (flow->CollectFirstReward()) {
    }
    return flow;
}

void Autoplay::PlayVisitors(WorldController&) {
    if (DeliveryBoy* boy = DeliveryBoy::Current()) {
        // Only one step is taken per check: an offer that opens after the tap is accepted on a
        // later check.
        if (boy->CurrentOffer().open)
            boy->Accept();
        else if (boy->State() == BoyState::Wait)
            boy->Click();
    }
    if (auto* buildings = dynamic_cast<BuildingsController*>(world ? world->BuildingsController() : nullptr))
        for (Department* d : buildings->Departments())
            if (DepartmentAdditionalReward* reward = d ? d->AdditionalReward() : nullptr; reward && reward->IsActive())
                reward->Click();
}

void Autoplay::PlayBoosters(WorldController& shown) {
    // The HUD's offers when there is a HUD, as a player meets them; else offers of its own, checked as the
    // HUD would. Both wait on the game's clock.
    BoosterOffers* offers = BoosterOffers::Current();
    if (offers && offers != ownBoosters.get()) {
        // The offer list holds raw pointers to objects owned by ownOffers, so it goes before they
        // do. Clearing the world makes Start run again should offers of our own be needed later.
        ownBoosters.reset();
        ownOffers.clear();
        boostersWorld.reset();
    } else {
        if (!ownBoosters) {
            ownBoosters = std::make_unique<BoosterOffers>();
            ownOffers = DefaultBoosterOffers();
            // ownOffers keeps ownership; the booster list only borrows the pointers, so both must
            // live together.
            for (auto& offer : ownOffers) ownBoosters->offers.push_back(offer.get());
        }
        if (boostersWorld.get() != &shown) {
            boostersWorld = &shown;
            ownBoosters->Start();
        }
        offers = ownBoosters.get();
        // The interval stands in for the elapsed time, because this runs once per check and not
        // once per frame.
        offers->Update(CheckInterval, &shown, Data::Clock::DeviceTime());
    }
    // One advert at a time: no offer is looked at until the running advert has reported its end.
    if (watching) return;
    for (BoosterOffer* offer : offers->offers) {
        if (!offer || !offer->IsActive()) continue;
        Kelvara::IKelvara& ads = Kelvara::KelvaraLocator::getPlugin();
        // Without a loaded advert the offer is left as it is, and the next check tries again.
        if (!ads.IsRewardedVideoLoaded() || ads.IsRewardedVideoShowing()) return;
        watching = true;
        // A Ref and not a plain pointer goes into the callback, so that a world destroyed during
        // the advert can be noticed there.
        Engine::Ref<WorldController> at = &shown;
        // The first callback grants the booster and the second clears the flag. Because they are
        // separate, an advert that ends without a reward still lets the next one start.
        ads.ShowRewardedVideoAd(
            [offer, at] {
                // The offers may have gone with their scene while the advert played.
                BoosterOffers* current = BoosterOffers::Current();
                if (!current || !at) return;
                // The captured pointer is only compared with the live list and not dereferenced
                // until it is found there, since the offer may have been deleted meanwhile.
                if (std::find(current->offers.begin(), current->offers.end(), offer) == current->offers.end()) return;
                current->Take(*offer, *at.get(), Data::Clock::DeviceTime());
            },
            [this] { watching = false; });
        return;
    }
}

}  // namespace Game
