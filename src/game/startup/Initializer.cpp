/*
 * Brings a world scene up in a fixed order: save and player data in Awake, then a routine that
 * sets up the tutorials, shows the world and one interface, prepares the remaining items and
 * finally reports the load as complete. Participants are found by their interface across the
 * loaded scenes, and StartupHooks supplies optional parts from elsewhere.
 */
#include "game/startup/Initializer.h"

#include <vector>

#include "core/boot/Initializer.h"
#include "core/boot/LoadLevel.h"
#include "core/boot/SyncTime.h"
#include "core/persistence/SavePrefs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/resources/ComponentRegistry.h"
#include "game/startup/StartupInterfaces.h"

namespace Game {

namespace {

// Every component of type T in the loaded scenes (inactive ones too), in hierarchy order.
template <class T>
std::vector<T*> FindAll() {
    std::vector<T*> found;
    for (Engine::Scene* scene : Engine::SceneManager::LoadedScenes()) {
        if (!scene) continue;
        for (Engine::GameObject* root : scene->GetRootGameObjects()) {
            // Each component is tested with a cast, so T may be an interface that does not itself
            // derive from Component.
            for (Engine::Component* c : root->GetComponentsInChildren<Engine::Component>(true))
                if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroying()) found.push_back(t);
        }
    }
    return found;
}

}  // namespace

void Initializer::Awake() {
    LoadLevel::SceneWillComplete();
    // These are no-ops after the loading scene; they let a world scene start on its own.
    Data::SavePrefs::Init();
    Data::PlayerInfo::Initializer::Init("123");
    SyncTime::Ensure();
}

void Initializer::Start() {
    StartRoutine(Run());
}

Engine::Routine Initializer::Run() {
    // Tutorials are set up before the world and the interface are shown.
    for (ITutorialController* tutorial : FindAll<ITutorialController>()) tutorial->Init();

    WorldController* world = ShowWorld();

    std::vector<IUIController*> ui = FindAll<IUIController>();
    // The hook is asked only when the scene has no interface of its own; it may be unset or return
    // nothing, and then none is shown.
    if (ui.empty() && StartupHooks::SceneUI)
        if (IUIController* made = StartupHooks::SceneUI()) ui.push_back(made);
    if (!ui.empty()) ui.front()->Show(world);

    PreInitializing();

    // Two frames pass with everything in place before the load is declared complete.
    co_await Engine::NextFrame{};
    co_await Engine::NextFrame{};

    LoadLevel::LoadComplete();
    Engine::Time::SetTargetFrameRate(30);
}

void Initializer::PreInitializing() {
    for (IPreInitialized* item : FindAll<IPreInitialized>()) item->PreInitialize();
    if (StartupHooks::PrepareMoneyBurst) StartupHooks::PrepareMoneyBurst(StartupHooks::MoneyBurstPieces);
}

void RegisterStartupComponents() {
    Engine::ComponentRegistry::Register<Initializer>();
}

}  // namespace Game
