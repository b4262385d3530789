/*
 * Runs one VIP visit at a time as a cycle of states: a timer launches the car, its arrival shows
 * the button, a tap opens an offer, and the answer sends the car away at once or after the VIP has
 * returned. The car's departure puts the state back to Spawn, which lets the timer run again.
 * Accepting only starts an advert; the reward is paid from its completion callback. The interface
 * follows the visit through static events.
 */
#include "game/vehicles/DeliveryBoy.h"

#include <fmt/format.h>

#include "core/persistence/User.h"
#include "core/persistence/WalletInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/Kelvara.h"
#include "game/customers/CustomersController.h"
#include "game/vehicles/CarsController.h"
#include "game/vehicles/Creatures.h"
#include "game/vehicles/VipCar.h"
#include "game/world/WorldController.h"

namespace Game {

namespace {

DeliveryBoy* current = nullptr;

}  // namespace

DeliveryBoy* DeliveryBoy::Current() {
    return current;
}

// Copies the settings alone. Timer, visit and world references keep their defaults, so a copy
// finds its own world and starts without a car.
DeliveryBoy::DeliveryBoy(const DeliveryBoy& other)
    : Engine::Component(other),
      spawnInterval(other.spawnInterval),
      softRewardIPCCoef(other.softRewardIPCCoef),
      hardReward(other.hardReward),
      hardRewardChance(other.hardRewardChance),
      deliveryBoyButton(other.deliveryBoyButton) {}

float DeliveryBoy::DrawTimer() const {
    return Engine::Random::Range(spawnInterval.x, spawnInterval.y);
}

void DeliveryBoy::Bind(WorldController* world, CarsController* carsController) {
    worldController = world;
    cars = carsController;
}

void DeliveryBoy::Start() {
    nextSpawnTimer = DrawTimer();
    boyState = BoyState::Spawn;
    ShowButton(false);
    current = this;
}

void DeliveryBoy::OnDestroy() {
    // Another delivery boy may have started before this one is destroyed, and its registration
    // must survive.
    if (current == this) current = nullptr;
}

void DeliveryBoy::FindWorld() {
    for (Engine::GameObject* root : Engine::SceneManager::ActiveScene().GetRootGameObjects())
        if (auto* world = root->GetComponentInChildren<WorldController>(true)) {
            // The first world found decides. While it has no row the search ends with nothing
            // bound, and Update tries again on the next frame.
            if (!world->WorldRow()) return;  // not shown yet
            worldController = world;
            cars = dynamic_cast<CarsController*>(world->CarsController());
            return;
        }
}

void DeliveryBoy::Update() {
    if (!worldController) FindWorld();
    WorldController* world = worldController.get();
    // These checks come before the countdown, so a visit under way, a tutorial or an income below
    // 1 coin per second pauses the timer without resetting it.
    if (!world || boyState != BoyState::Spawn) return;
    if (TutorialRunning && TutorialRunning()) return;
    if (world->IncomeCoinsPerSecond() < 1) return;
    nextSpawnTimer -= static_cast<float>(Engine::Time::deltaTime());
    if (nextSpawnTimer > 0) return;
    // Redrawn before Spawn, so a failed launch waits a whole new interval instead of trying again
    // every frame.
    nextSpawnTimer = DrawTimer();
    Spawn();
}

void DeliveryBoy::Spawn() {
    CarsController* carsController = cars.get();
    if (!carsController) {
        Engine::Debug::LogWarning(gameObject()->name + ": no cars controller; the delivery boy stays away");
        return;
    }
    // Set before the launch, so that an arrival reported during it would not have its Wait state
    // overwritten. A failed launch puts Spawn back.
    boyState = BoyState::WalkIn;
    if (!carsController->LaunchVipCar([this](VipCar* arrived) { OnArrive(arrived); })) boyState = BoyState::Spawn;
}

void DeliveryBoy::OnArrive(VipCar* arrived) {
    car = arrived;
    car->Wait([this] { Click(); });
    ShowButton(true);
    boyState = BoyState::Wait;
}

Data::Price DeliveryBoy::DrawReward() const {
    return DrawReward(worldController ? worldController->IncomeCoinsPerSecond() : 0.0);
}

Data::Price DeliveryBoy::DrawReward(double ips) const {
    const float r = Engine::Random::Range(0.f, 1.f);
    // With a chance of 0.15 and a reward of 10, a draw of 0.1 gives 10 hard money. A draw of 0.5
    // gives coins: an income of 50 times a coefficient of 120 makes 6000. A hard reward of zero
    // leaves coins as the only outcome.
    if (r < hardRewardChance && hardReward > 0) return {Data::MoneyType::Hard, hardReward};
    return {Data::MoneyType::Coins, ips * Engine::Random::Range(softRewardIPCCoef.x, softRewardIPCCoef.y)};
}

void DeliveryBoy::Click() {
    // The car's tap and the button can both lead here. An open offer blocks further taps, so
    // tapping again cannot redraw the customer or the reward.
    if (boyState != BoyState::Wait || !car || car->AwaitingCustomer || offer.open) return;
    const Data::World* world = worldController ? worldController->World().get() : nullptr;
    const Data::Customers* set = world ? world->Customers.get() : nullptr;
    nextCustomer = set ? set->GetRandomVIP() : nullptr;
    if (!nextCustomer) {
        Engine::Debug::LogWarning(gameObject()->name + ": the world has no VIP customers; the car leaves");
        SendBoyOut();
        return;
    }
    // Drawn once and kept, so the amount paid is the one offered even if the income changes during
    // the advert.
    nextReward = DrawReward();
    offer = Offer{nextCustomer, nextReward, true};
    OnOfferOpened.Invoke(*this);
}

bool DeliveryBoy::Accept() {
    if (!offer.open) return false;
    Kelvara::IKelvara& ads = Kelvara::KelvaraLocator::getPlugin();
    // A second tap while the advert plays must not start another one (which would close the first).
    if (ads.IsRewardedVideoShowing()) return true;
    if (!ads.IsRewardedVideoLoaded()) return false;
    // The delivery boy may be destroyed while the advert plays, so the callbacks hold a reference
    // that can turn null. They also check the open offer, which makes a report that comes after
    // the first answer do nothing.
    Engine::Ref<DeliveryBoy> self = this;
    ads.ShowRewardedVideoAd(
        [self] {
            if (DeliveryBoy* boy = self.get(); boy && boy->offer.open) {
                AnalyticsManager::SetVideoAdsWatched(AnalyticsManager::VideoAdsWatched() + 1);
                boy->OnAcceptOffer();
            }
        },
        [self] {
            if (DeliveryBoy* boy = self.get(); boy && boy->offer.open) boy->Reject();
        });
    return true;
}

void DeliveryBoy::Reject() {
    if (!offer.open) return;
    OnCancelOffer();
}

void DeliveryBoy::OnAcceptOffer() {
    // An advert may report both its completed view and its close: the first one pays.
    if (boyState != BoyState::Wait || !car || car->AwaitingCustomer) return;
    const bool wasOpen = offer.open;
    // Closed before the event goes out, so a listener that calls Reject in response changes
    // nothing.
    offer.open = false;
    if (wasOpen) OnOfferClosed.Invoke(*this);
    Data::User* user = Data::User::Current;
    if (user && user->UserInfo && user->UserInfo->Wallet)
        user->UserInfo->Wallet->Add(nextReward);
    else
        Engine::Debug::LogWarning(gameObject()->name + ": no wallet; the VIP reward was not paid");
    ++visits;
    Engine::Debug::Log(fmt::format("{0}: VIP visit accepted, reward {1:.1f} ({2})", gameObject()->name,
                                   nextReward.Value, static_cast<int>(nextReward.Type)));
    OnRewardPaid.Invoke(*this, nextReward);
    ShowButton(false);
    // The way home is set before the customer is spawned, so the car is already prepared for the
    // return.
    car->WaitForCustomer([this] { SendBoyOut(); });
    const Data::World* world = worldController ? worldController->World().get() : nullptr;
    const Data::Customers* set = world ? world->Customers.get() : nullptr;
    auto* flow = worldController ? dynamic_cast<CustomersController*>(worldController->CustomersController()) : nullptr;
    WalkingObject* body = set && nextCustomer ? Creatures::GetVipCustomer(*set, nextCustomer->Visual) : nullptr;
    // The reward has been paid by now. If any part of the spawn fails, nobody would come back to
    // the car, so it is sent away here to keep the visit from staying in Wait.
    if (!flow || !body || !flow->SpawnCustomer(body, car->CustomerPoint(), car->CustomerAngle(), car)) {
        Engine::Debug::LogWarning(gameObject()->name + ": the VIP customer could not step out; the car leaves");
        SendBoyOut();
    }
}

void DeliveryBoy::OnCancelOffer() {
    const bool wasOpen = offer.open;
    offer.open = false;
    if (wasOpen) OnOfferClosed.Invoke(*this);
    // A car already waiting for its customer is left alone, as the customer's return sends it out.
    if (car && !car->AwaitingCustomer) SendBoyOut();
}

void DeliveryBoy::SendBoyOut() {
    ShowButton(false);
    if (!car) {
        // Without a car no departure will ever be reported, so the visit is closed directly and
        // the timer can run again.
        OnBoyLeave();
        return;
    }
    boyState = BoyState::WalkOut;
    car->MoveOut([this](VipCar*) { OnBoyLeave(); });
}

void DeliveryBoy::OnBoyLeave() {
    ShowButton(false);
    // The car came from a pool and may serve another trip, so the pointer is dropped once it has
    // left.
    car = nullptr;
    offer.open = false;
    boyState = BoyState::Spawn;
}

void DeliveryBoy::ShowButton(bool value) {
    if (Engine::GameObject* button = deliveryBoyButton.get()) button->SetActive(value);
    // The button object is set on every call, the event is sent only on a change. Start can thus
    // hide a button left visible in the scene without announcing anything.
    if (buttonShown == value) return;
    buttonShown = value;
    OnButtonShown.Invoke(*this, value);
}

}  // namespace Game
