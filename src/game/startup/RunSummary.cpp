/*
 * Counts what happens during a run and, separately, shows the customers' states on screen.
 * RunSummary listens to class-wide events from Start to Stop and to the events of one customers
 * controller for as long as its world is shown; its tick follows the shown world and adds up time
 * and model income. DebugOverlay waits for a customers controller in the same way and switches its
 * text on, making one first if needed.
 */
#include "game/startup/RunSummary.h"

#include "game/progression/boosters/BoosterOffers.h"
#include "game/progression/moneybox/MoneyBoxCollector.h"
#include "game/progression/quests/QuestsFlow.h"
#include "game/buildings/DepartmentAdditionalReward.h"
#include "game/vehicles/Bus.h"
#include "game/vehicles/DeliveryBoy.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/customers/CustomersController.h"
#include "game/startup/Autoplay.h"
#include "game/world/WorldController.h"

namespace Game {

void RunSummary::Start() {
    if (system) return;
    system = Engine::Loop::AddSystem(Engine::Loop::Phase::PostUpdate, "RunSummary", [this] { Tick(); });
    // These events belong to the classes and not to a world, so they are hooked once here and keep
    // counting when the world changes.
    questsId = QuestsFlow::OnRewardCollected.Add([this](const Data::QuestInfo&) { ++Quests; });
    moneyBoxId = MoneyBoxCollector::OnCollected.Add([this](const MoneyBoxCollection&) { ++MoneyBox; });
    boostersId = BoosterOffers::OnTaken.Add([this](BoosterOffer&) { ++Boosters; });
    busesId = Bus::OnArrived.Add([this](Bus&) { ++Buses; });
    vipId = DeliveryBoy::OnRewardPaid.Add([this](DeliveryBoy&, const Data::Price&) { ++Vip; });
    driveThruId = DepartmentAdditionalReward::OnCollected.Add([this](DepartmentAdditionalReward&) { ++DriveThru; });
}

// The figures are left as they are, so Line can still be read after stopping.
void RunSummary::Stop() {
    Unhook();
    QuestsFlow::OnRewardCollected.Remove(questsId);
    MoneyBoxCollector::OnCollected.Remove(moneyBoxId);
    BoosterOffers::OnTaken.Remove(boostersId);
    Bus::OnArrived.Remove(busesId);
    DeliveryBoy::OnRewardPaid.Remove(vipId);
    DepartmentAdditionalReward::OnCollected.Remove(driveThruId);
    questsId = moneyBoxId = boostersId = busesId = vipId = driveThruId = 0;
    if (!system) return;
    Engine::Loop::RemoveSystem(system);
    system = 0;
}

std::string RunSummary::Line() const {
    // The keys and their order are fixed, and coins and seconds have one decimal. Without a
    // TutorialStep function the last value is "none".
    return fmt::format(
        "summary: game_seconds={:.1f} served={} angry={} stuck={} coins={:.1f} model_coins={:.1f} "
        "max_customers={} purchases={} quests={} money_box={} boosters={} buses={} vip={} drive_thru={} "
        "tutorial_step={}",
        GameSeconds, Served, Angry, Stuck, Coins, ModelCoins, MaxCustomers, Purchases, Quests, MoneyBox, Boosters,
        Buses, Vip, DriveThru, TutorialStep ? TutorialStep() : std::string("none"));
}

void RunSummary::Hook(WorldController& shown) {
    // The old world's listeners go first, or returning to a controller would count its customers
    // twice. It must also precede the assignment below, because Unhook clears the world.
    Unhook();
    world = &shown;
    auto* c = dynamic_cast<CustomersController*>(shown.CustomersController());
    // The world stays set although no controller was found, so the tick does not come back here
    // and the warning appears once per hooked world.
    if (!c) {
        Engine::Debug::LogWarning(
            "RunSummary: the shown world has no customers controller; only time and the "
            "income model are counted.");
        return;
    }
    customers = c;
    // Served and Coins change together, so Coins / Served is the average payment.
    servicedId = c->OnCashierServiced.Add([this](Cash*, double coins) {
        ++Served;
        Coins += coins;
    });
    angryId = c->OnCustomerAngry.Add([this](Building*, CustomerState) { ++Angry; });
    stuckId = c->OnCustomerStuckEvent.Add([this](Customer*) { ++Stuck; });
}

void RunSummary::Unhook() {
    // A controller that went with its scene took its events along.
    if (CustomersController* c = customers.get()) {
        c->OnCashierServiced.Remove(servicedId);
        c->OnCustomerAngry.Remove(angryId);
        c->OnCustomerStuckEvent.Remove(stuckId);
    }
    customers.reset();
    world.reset();
    servicedId = angryId = stuckId = 0;
}

void RunSummary::Tick() {
    // A world that is gone or has lost its row is replaced by the one now shown. Figures carry on
    // across the change, and frames without a world add nothing, not even time.
    if (!world || !world->WorldRow()) {
        WorldController* shown = ShownWorld();
        if (!shown) return;
        Hook(*shown);
    }
    const double dt = Engine::Time::deltaTime();
    GameSeconds += dt;
    // Adds the current income rate over the length of the frame: 2.5 coins per second over 0.04 s
    // gives 0.1.
    ModelCoins += dt * world->IncomeCoinsPerSecond();
    // The controller is optional, as a world without one still counts time and model income.
    if (CustomersController* c = customers.get())
        MaxCustomers = std::max(MaxCustomers, c->Customers().size());
}

void DebugOverlay::Start() {
    if (system) return;
    system = Engine::Loop::AddSystem(Engine::Loop::Phase::PostUpdate, "DebugOverlay", [this] { Tick(); });
}

void DebugOverlay::Stop() {
    if (!system) return;
    Engine::Loop::RemoveSystem(system);
    system = 0;
}

void DebugOverlay::Tick() {
    // Once the text is on for a controller there is nothing more to do; the search resumes only
    // when that controller is gone.
    if (customers) return;
    WorldController* world = ShownWorld();
    if (!world) return;
    auto* c = dynamic_cast<CustomersController*>(world->CustomersController());
    if (!c) return;
    customers = c;
    // A text that already exists is used as it is.
    if (!c->testText) {
        // The scene has no text for it: a small one of our own, top left, above the other canvases.
        auto* canvasObject = Engine::GameObject::Create("DebugOverlay");
        canvasObject->AddComponent<Engine::UI::RectTransform>();
        canvasObject->AddComponent<Engine::UI::Canvas>()->sortingOrder = 1000;
        canvasObject->AddComponent<Engine::UI::CanvasScaler>();
        auto* textObject = Engine::GameObject::Create("TestText", canvasObject);
        auto* rect = textObject->AddComponent<Engine::UI::RectTransform>();
        // Anchors and pivot all sit in the top left corner, so the position below means 20 units
        // in from the left and 20 down from the top.
        rect->anchorMin = {0, 1};
        rect->anchorMax = {0, 1};
        rect->pivot = {0, 1};
        rect->anchoredPosition = {20, -20};
        rect->sizeDelta = {700, 1400};
        auto* text = textObject->AddComponent<Engine::UI::Text>();
        text->fontSize = 28;
        text->color = {1, 1, 1, 1};
        // The text covers a large area, and as a raycast target it would catch touches meant for
        // what lies beneath it.
        text->raycastTarget = false;
        c->testText = text;
    }
    c->SetTestTextActive(true);
    Engine::Debug::Log("DebugOverlay: the customers' states are shown.");
}

}  // namespace Game
