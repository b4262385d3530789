#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Data {
class BaseBuff;
}

namespace Game {

class WorldController;

// Counts of the store an offer's condition reads: every cash desk's queue, every department's queue with
// how many it serves at once, and the parking's taken places of its places.
struct StoreLoad {
    std::vector<int> cashQueues;
    std::vector<std::pair<int, int>> departments;  // Queue, ProduceCapacity
    std::optional<std::pair<int, int>> parking;    // occupied, Capacity

    static StoreLoad Of(WorldController& world);
};

// An offer that pops up when the store could use help and is taken by watching an advert. It shows up no
// earlier than firstAvailableDelay after its first check, stays while its condition holds (and at least
// hideDelaySeconds once shown, unless taken) and after being taken or hidden waits availableInterval.
// The timers run on the device's time as the game's clock reads it (Data::Clock::DeviceTime) and are not
// stored: each scene starts with the first delay again.
class BoosterOffer {
public:
    virtual ~BoosterOffer() = default;
    static constexpr double HideDelaySeconds = 15;

    float firstAvailableDelay = 60;
    float availableInterval = 60;

    bool IsActive() const { return isActive; }
    // One check at `now` (UTC seconds). Shows or hides the offer; true when that changed.
    bool Check(WorldController* world, double now);
    // Hidden (taken or timed out): the next one waits availableInterval.
    void Hide(double now);
    void HideInstant() { isActive = false; }
    std::optional<double> NextAvailable() const { return nextAvailable; }

    // The texts of the booster popup (localized).
    virtual std::string Title() const = 0;
    virtual std::string Message() const = 0;
    virtual std::string RewardText() = 0;
    // The reward of a watched advert; false when it could not be granted (the offer then stays).
    virtual bool Grant(WorldController& world) = 0;
    virtual bool IsRequirementComplete(WorldController* world) const;

    // Whether a tutorial runs; none yet: no tutorial.
    static inline std::function<bool()> TutorialRunning;

protected:
    bool TutorialIsRunning() const { return TutorialRunning && TutorialRunning(); }
    WorldController* worldController() const { return world.get(); }

private:
    bool isActive = false;
    std::optional<double> nextAvailable;
    double hideDelay = 0;
    Engine::Ref<WorldController> world;
};

// A timed buff for a watched advert, offered while it is not running.
class BuffBoosterOffer : public BoosterOffer {
public:
    std::string buffName;
    std::string rewardMessage;

    std::string Title() const override;
    std::string Message() const override;
    std::string RewardText() override;
    bool Grant(WorldController& world) override;
    bool IsRequirementComplete(WorldController* world) const override;

    Data::BaseBuff* Buff() const;
    // Its stored expiry is later than now.
    bool BuffRunning(WorldController& world) const;
};

// Faster service when the desks or the departments are crowded.
class ServiceBoosterOffer : public BuffBoosterOffer {
public:
    float cashLoadedPercent = 0.3f;
    int cashQueueAsLoaded = 3;
    float departmentLoadedPercent = 0.3f;
    int departmentQueueAsLoaded = 2;

    bool IsCrowded(const StoreLoad& load) const;
    bool IsRequirementComplete(WorldController* world) const override;
};

// A bus of customers when the parking is rather empty. Needs a bus: without one it is never offered.
class CustomersBoosterOffer : public BoosterOffer {
public:
    std::string title = "customers_booster_title", message = "customers_booster_message",
                reward = "customers_booster_reward";
    std::pair<float, float> customersCount{40, 60};
    float loadedPercent = 0.5f;
    int nextCustomersCount = 0;

    // Sends a bus with this many customers; none until buses exist.
    static inline std::function<bool(WorldController&, int)> LaunchBus;

    bool IsRatherEmpty(const StoreLoad& load) const;
    // The same number until a bus is sent.
    int CustomersToOffer();
    std::string Title() const override;
    std::string Message() const override;
    std::string RewardText() override;
    bool Grant(WorldController& world) override;
    bool IsRequirementComplete(WorldController* world) const override;
};

// The offers of the HUD, checked every checkInterval seconds in order.
class BoosterOffers {
public:
    BoosterOffers() = default;
    ~BoosterOffers();
    BoosterOffers(const BoosterOffers&) = delete;
    BoosterOffers& operator=(const BoosterOffers&) = delete;

    float checkInterval = 1.971f;
    std::vector<BoosterOffer*> offers;

    // Hides every offer and starts counting.
    void Start();
    // Frame time; returns the offers whose state changed at this check.
    std::vector<BoosterOffer*> Update(double deltaTime, WorldController* world, double now);
    // Grants the offer's reward (the advert was watched), counts it and saves at once.
    bool Take(BoosterOffer& offer, WorldController& world, double now);

    // The offers of the shown HUD (the last started), or none.
    static BoosterOffers* Current();
    static inline Engine::Event<BoosterOffer&> OnTaken;

private:
    double checkDelay = 0;
};

// The shipped offers: faster service (buff "ServiceBooster") and a bus of customers.
std::vector<std::unique_ptr<BoosterOffer>> DefaultBoosterOffers();

}  // namespace Game
