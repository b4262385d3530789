/*
 * Gives the shown world a delivery boy, a drive-thru and the first tutorial, and wires the hooks
 * through which other modules send a bus or ask whether a tutorial runs. ConnectVisitors sets the
 * hooks and registers AddVisitors as a PostUpdate system. AddVisitors then compares the shown
 * world with `served` on each run and acts when it differs. The search helpers supply the lights
 * and platforms that the tutorial's steps point at, so they must run before the tutorial is
 * initialised.
 */
#include "game/startup/Visitors.h"

#include "data/catalog/BuildingKind.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "game/buildings/BuildingObject.h"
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

// The world AddVisitors handled last. It is set before the early returns, so a world that needs
// nothing is not searched again on every update.
Engine::Ref<WorldController> served;

// Depth-first below `root`, whose own name is not tested. Among duplicate names a match nested in
// an earlier child wins over a later sibling.
Engine::GameObject* FindNamed(Engine::GameObject* root, const std::string& name) {
    for (Engine::GameObject* child : root->children()) {
        if (child->name == name) return child;
        if (Engine::GameObject* found = FindNamed(child, name)) return found;
    }
    return nullptr;
}

// The first building of the world of this kind, in the scene's order (the catalogue's).
Engine::Transform* FirstPlatform(Engine::GameObject* world, Data::BuildingKind kind) {
    // Without a scene only the world object itself is searched. A building of the right kind but
    // without a Platform is passed over.
    for (Engine::GameObject* r : world->scene() ? world->scene()->GetRootGameObjects() : std::vector<Engine::GameObject*>{world})
        for (BuildingObject* b : r->GetComponentsInChildren<BuildingObject>(true))
            if (Data::KindOfBuilding(b->gameObject()->name) == kind && b->Platform)
                return &b->Platform->transform();
    return nullptr;
}

// A highlight on the parking's marker `marker` (its upgrade lamps), switched off until its step.
Engine::GameObject* Highlight(Engine::GameObject* world, Engine::GameObject* parent, const std::string& marker) {
    Engine::GameObject* at = nullptr;
    // Each root is compared by name first because FindNamed looks only below it. `at` ends null
    // when no root matches.
    for (Engine::GameObject* r : world->scene() ? world->scene()->GetRootGameObjects() : std::vector<Engine::GameObject*>{world})
        if ((at = r->name == marker ? r : FindNamed(r, marker))) break;
    if (!at) {
        Engine::Debug::LogWarning("Visitors: the world has no " + marker + "; the tutorial lights nothing there");
        return nullptr;
    }
    Engine::GameObject* light = Engine::Resources::InstantiatePrefab("Prefabs/Tutorial/Highlight", parent);
    if (!light) return nullptr;
    light->name = "Tutorial " + marker;
    // The light hangs under `parent` and takes the marker's position once, so it would not follow
    // a marker that moves later.
    light->transform().SetPosition(at->transform().position());
    light->SetActive(false);
    return light;
}

// A shown world without its own delivery boy and drive-thru gets them, under the world so they go with it.
void AddVisitors() {
    WorldController* world = ShownWorld();
    if (!world || world == served.get()) return;
    served = world;
    // Either visitor is enough to leave the world as it is; it then gets no tutorial from here
    // either.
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
    // What each step is about: the billboard, the parking's size sign, the first sale plates.
    Engine::GameObject* root = world->gameObject();
    // Targets are assigned before Init, since the steps read them. A null one is tolerated: that
    // step lights or points at nothing.
    tutorial->billboardLight = Highlight(root, tutorial->gameObject(), "BillboardLight");
    tutorial->parkingLight = Highlight(root, tutorial->gameObject(), "ParkingLight");
    tutorial->firstDepartmentPlatform = FirstPlatform(root, Data::BuildingKind::Department);
    tutorial->cashesPlatform = FirstPlatform(root, Data::BuildingKind::CashDesk);
    // Bound before Init so that step 0 subscribes to this world's refresh instead of searching the
    // active scene for one.
    tutorial->Bind(world);
    tutorial->Init();
    // The world is already shown, so the tutorial is moved off step 0 by hand instead of waiting
    // for a refresh. Nothing happens when the current controller is not a FirstTutorial.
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
    // While the tutorial runs this is its step as text, such as "3"; otherwise it tells a finished
    // tutorial from one that is not.
    RunSummary::TutorialStep = []() -> std::string {
        if (auto* first = dynamic_cast<FirstTutorial*>(TutorialController::Current()); first && first->Running())
            return std::to_string(first->GetStep());
        return TutorialController::IsDone(FirstTutorialKey) ? "done" : "none";
    };
    // The static id keeps a second ConnectVisitors call from adding the system twice.
    static Engine::Loop::SystemId system = 0;
    if (!system) system = Engine::Loop::AddSystem(Engine::Loop::Phase::PostUpdate, "Visitors", AddVisitors);
}

}  // namespace Game
