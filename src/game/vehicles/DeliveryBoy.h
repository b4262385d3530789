#pragma once
#include <functional>

#include "data/catalog/Price.h"
#include "data/catalog/World.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"

namespace Game {

class CarsController;
class VipCar;
class WorldController;

enum class BoyState { Spawn = 0, WalkIn = 1, Wait = 2, WalkOut = 3 };

// Now and then a VIP car drives onto the parking and waits; tapped, it offers a VIP customer and a reward
// for watching an advert. Accepted: the reward is paid at once, the VIP shops and the car leaves when the VIP
// is back. Declined: the car leaves at once. No visit is timed while one is under way or a tutorial runs.
class DeliveryBoy : public Engine::Component {
    ENGINE_COMPONENT(DeliveryBoy)
public:
    Engine::Vector2 spawnInterval{20.f, 40.f};
    // The coin reward is this many seconds of the world's coin income.
    Engine::Vector2 softRewardIPCCoef{60.f, 240.f};
    float hardReward = 10;
    float hardRewardChance = 0.15f;
    // Shown while the car waits; optional, the interface may show its own.
    Engine::Ref<Engine::GameObject> deliveryBoyButton;

    void Serialize(Engine::FieldReader& f) {
        f("spawnInterval", spawnInterval)("softRewardIPCCoef", softRewardIPCCoef)("hardReward", hardReward)(
            "hardRewardChance", hardRewardChance)("deliveryBoyButton", deliveryBoyButton);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    // The offer of the current visit while it is open; the interface shows it (OnOfferOpened).
    struct Offer {
        const Data::VIPCustomerInfo* vip = nullptr;
        Data::Price reward;
        bool open = false;
    };
    static inline Engine::Event<DeliveryBoy&> OnOfferOpened;
    static inline Engine::Event<DeliveryBoy&> OnOfferClosed;
    // Whether a tutorial runs: the visits wait for it.
    static inline std::function<bool()> TutorialRunning;
    // The car waits for a tap (true) or not any more (false).
    static inline Engine::Event<DeliveryBoy&, bool> OnButtonShown;
    // An accepted offer paid this.
    static inline Engine::Event<DeliveryBoy&, const Data::Price&> OnRewardPaid;

    // The delivery boy of the shown world, or none.
    static DeliveryBoy* Current();

    DeliveryBoy() = default;
    DeliveryBoy(const DeliveryBoy& other);

    // The world's controllers; found from the scene when not given.
    void Bind(WorldController* world, CarsController* cars);
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Spawn();
    // The button or the car was tapped; opens the offer while the car waits.
    void Click();
    // The offer's accept button: plays a rewarded advert; a completed view pays, a close declines. False
    // (nothing else happens, the offer stays) when no advert is loaded: the interface says "ad_not_ready".
    bool Accept();
    // The offer's close button.
    void Reject();
    void OnAcceptOffer();
    void OnCancelOffer();
    void SendBoyOut();
    // A draw of the reward for the world's coin income now / for that coin income.
    Data::Price DrawReward() const;
    Data::Price DrawReward(double coinsPerSecond) const;

    BoyState State() const { return boyState; }
    float NextSpawnTimer() const { return nextSpawnTimer; }
    VipCar* Car() const { return car; }
    const Data::Price& NextReward() const { return nextReward; }
    bool ButtonShown() const { return buttonShown; }
    int Visits() const { return visits; }
    const Offer& CurrentOffer() const { return offer; }

private:
    float DrawTimer() const;
    void FindWorld();
    void OnArrive(VipCar* arrived);
    void OnBoyLeave();
    void ShowButton(bool value);

    float nextSpawnTimer = 0;
    BoyState boyState = BoyState::Spawn;
    Engine::Ref<WorldController> worldController;
    Engine::Ref<CarsController> cars;
    VipCar* car = nullptr;
    Data::Price nextReward;
    const Data::VIPCustomerInfo* nextCustomer = nullptr;
    bool buttonShown = false;
    Offer offer;
    int visits = 0;
};

}  // namespace Game
