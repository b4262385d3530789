#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Loop.h"
#include "engine/core/Object.h"

namespace Game {

class CustomersController;
class WorldController;

// The figures of one run, counted from the moment a world is shown: game seconds, customers who paid,
// angry customers, stuck walks, coins booked by payments, the income model's coins over the same time
// and the most customers in the store at once; quest rewards collected, money-box collections that paid and
// booster offers taken.
class RunSummary {
public:
    RunSummary() = default;
    RunSummary(const RunSummary&) = delete;
    RunSummary& operator=(const RunSummary&) = delete;
    ~RunSummary() { Stop(); }

    // Hooks into the frame loop until Stop.
    void Start();
    void Stop();

    double GameSeconds = 0;
    int Served = 0;
    int Angry = 0;
    int Stuck = 0;
    double Coins = 0;
    double ModelCoins = 0;
    std::size_t MaxCustomers = 0;
    // Purchases a scripted player made (the one running sets it).
    int Purchases = 0;
    int Quests = 0;     // quest rewards collected
    int MoneyBox = 0;   // money-box collections that paid something
    int Boosters = 0;   // booster offers taken
    int Buses = 0;      // buses that reached their stop
    int Vip = 0;        // VIP visits accepted
    int DriveThru = 0;  // drive-thru bonuses collected
    // The tutorial's step at the end ("done" once completed); set by whoever runs the tutorial.
    static inline std::function<std::string()> TutorialStep;

    // "summary: game_seconds=G served=S angry=A stuck=K coins=C model_coins=M max_customers=N purchases=P
    // quests=Q money_box=B boosters=O buses=U vip=V drive_thru=D tutorial_step=T"
    std::string Line() const;

private:
    void Tick();
    void Hook(WorldController& world);
    void Unhook();

    Engine::Loop::SystemId system = 0;
    Engine::Ref<WorldController> world;
    Engine::Ref<CustomersController> customers;
    Engine::ListenerId servicedId = 0, angryId = 0, stuckId = 0;
    Engine::ListenerId questsId = 0, moneyBoxId = 0, boostersId = 0;
    Engine::ListenerId busesId = 0, vipId = 0, driveThruId = 0;
};

// The customers controller's overlay text on in the shown world; without a text in the scene one is
// made on a canvas of its own.
class DebugOverlay {
public:
    DebugOverlay() = default;
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;
    ~DebugOverlay() { Stop(); }

    void Start();
    void Stop();

private:
    void Tick();

    Engine::Loop::SystemId system = 0;
    Engine::Ref<CustomersController> customers;
};

}  // namespace Game
