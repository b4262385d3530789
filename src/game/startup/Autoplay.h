#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/catalog/Price.h"
#include "engine/core/Loop.h"
#include "engine/core/Object.h"

namespace Data {
class BuildingInfo;
class WalletInfo;
class QuestInfo;
}  // namespace Data

namespace Game {

class BuildingsController;
class WorldController;

// Something the windows would let the player buy now: a building, or the next level of an upgrade.
struct PurchaseOffer {
    std::shared_ptr<Data::BuildingInfo> Building;
    int UpgradeType = -1;  // -1: the building itself
    int Level = 0;         // the level an upgrade goes to
    Data::Price Price;

    // "department_bakery" or "department_fruits upgrade 1 (speed) to level 3".
    std::string Describe() const;
};

// Every offer of the world: the departments and cash desks not owned yet whose requirements are met and
// whose object stands in the scene, at their cost; and for every owned building each upgrade below its
// table's last level, at the price of the next level. Catalogue order, buildings before their upgrades.
std::vector<PurchaseOffer> PurchaseOffers(BuildingsController& buildings);

// The cheapest offer the wallet can pay (the first of equal prices); none when nothing is affordable.
std::optional<PurchaseOffer> CheapestAffordable(const std::vector<PurchaseOffer>& offers,
                                                const Data::WalletInfo& wallet);

// Buys the cheapest affordable offer through the controller, as the windows do, and logs it.
// The offer bought, or none.
std::optional<PurchaseOffer> BuyCheapest(BuildingsController& buildings,
                                         const Data::QuestInfo* onlyFor = nullptr);

// The offers that move a build or upgrade quest on (all of them for any other quest).
std::vector<PurchaseOffer> OffersFor(const std::vector<PurchaseOffer>& offers, const Data::QuestInfo& quest);

// Buys every offer, again and again, until nothing is left to buy: every building the windows sell and every
// upgrade at its last level (benchmarks and long runs of a full store; the wallet must hold enough). Quiet.
// The number of purchases.
int BuyEverything(BuildingsController& buildings);

class QuestsFlow;
class BoosterOffer;
class BoosterOffers;

// The scripted player of `carts --autoplay`: looks at the shown world a few times a second of game time,
// collects the waiting quest rewards, takes a booster offer that shows (watching the advert to its end) and
// buys the next world as soon as it can pay it, else the cheapest affordable offer; while the tutorial runs,
// only what its quest asks for. It collects through the quest panel's flow and takes the HUD's booster
// offers when the interface has them, else it keeps its own.
class Autoplay {
public:
    static constexpr double CheckInterval = 0.25;

    Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;
    ~Autoplay();

    // Hooks into the frame loop until Stop.
    void Start();
    void Stop();
    int Purchases() const { return purchases; }

private:
    void Tick();

    Engine::Loop::SystemId system = 0;
    QuestsFlow* PlayQuests(WorldController& shown);
    void PlayBoosters(WorldController& shown);
    // Taps a waiting VIP car and takes its offer; collects every drive-thru bonus shown.
    void PlayVisitors(WorldController& shown);
    // Buys the world after the current one when the wallet pays it; its scene then loads.
    bool BuyNextWorld();

    Engine::Ref<WorldController> world;
    // The world left behind by a world purchase: nothing more is bought there while the next one loads.
    Engine::Ref<WorldController> leaving;
    double sinceCheck = 0;
    int purchases = 0;
    std::unique_ptr<QuestsFlow> ownQuests;
    std::unique_ptr<BoosterOffers> ownBoosters;
    std::vector<std::unique_ptr<BoosterOffer>> ownOffers;
    Engine::Ref<WorldController> questsWorld, boostersWorld;
    bool watching = false;
};

// The shown world of the active scene (its row is set), or none.
WorldController* ShownWorld();

}  // namespace Game
