#include "game/startup/Visitors.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Object.h"
#include "game/progression/boosters/BoosterOffers.h"
#include "game/startup/Autoplay.h"
#include "game/startup/RunSummary.h"
#include "game/tutorial/FirstTutorial.h"
#include "game/vehicles/Bus.h"
#include "game/vehicles/CarsController.h"
#include "game/vehicles/DeliveryBoy.h"
#include "game/vehicles/DriveThru.h"
#include "game/world/WorldController.h"

namespace Game {

namespace {

Engine::Ref<WorldController> served;
constexpr const char* FirstTutorialKey = "first_tutorial";

// A shown world without its own delivery boy and drive-thru gets them, under the world so they go with it.
void AddVisitors() {
    WorldController* world = ShownWorld();
    if (!world || world == served.get()) return;
    served = world;
    if (world->gameObject()->GetComponentInChildren<DeliveryBoy>(true) ||
        world->gameObject()->GetComponentInChildren<DriveThru>(true))
        return;
    Engine::Debug::Log("Visitors: the delivery boy and the drive-thru come to " + world->gameObject()->name);
    auto* visitors = Engine::GameObject::Create("Visitors", world->gameObject());
    visitors->AddComponent<DeliveryBoy>();
    visitors->AddComponent<DriveThru>();
    if (world->gameObject()->GetComponentInChildren<TutorialController>(true)) return;
    // The first tutorial follows the first quests; it starts at once and resumes at the world's next refresh.
    auto* tutorial = Engine::GameObject::Create("FirstTutorial", world->gameObject())->AddComponent<FirstTutorial>();
    tutorial->tutorialKey = FirstTutorialKey;
    tutorial->Bind(world);
    tutorial->Init();
    if (auto* alive = dynamic_cast<FirstTutorial*>(TutorialController::Current())) alive->Refresh(*world);
}

}  // namespace

void ConnectVisitors() {
    CustomersBoosterOffer::LaunchBus = [](WorldController& world, int passengers) {
        auto* cars = dynamic_cast<CarsController*>(world.CarsController());
        return cars && cars->LaunchBus(passengers) != nullptr;
    };
    DeliveryBoy::TutorialRunning = [] { return TutorialController::IsActive(); };
    DriveThru::TutorialRunning = [] { return TutorialController::IsActive(); };
    BoosterOffer::TutorialRunning = [] { return TutorialController::IsActive(); };
    RunSummary::TutorialStep = []() -> std::string {
        if (auto* first = dynamic_cast<FirstTutorial*>(TutorialController::Current()); first && first->Running())
            return std::to_string(first->GetStep());
        return TutorialController::IsDone(FirstTutorialKey) ? "done" : "none";
    };
    static Engine::Loop::SystemId system = 0;
    if (!system) system = Engine::Loop::AddSystem(Engine::Loop::Phase::PostUpdate, "Visitors", AddVisitors);
}

}  // namespace Game
