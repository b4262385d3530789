#include "game/startup/Startup.h"

#include "core/boot/BootComponents.h"
#include "core/boot/SyncTime.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Renderers.h"
#include "engine/render/Sprites.h"
#include "engine/resources/SceneLoader.h"
#include "engine/ui/UI.h"
#include "game/buildings/BuildingsComponents.h"
#include "game/customers/CustomersComponents.h"
#include "game/effects/MoneyIncomeObject.h"
#include "game/startup/Initializer.h"
#include "game/vehicles/VehiclesComponents.h"
#include "game/world/WorldComponents.h"
#include "services/sound/SoundManager.h"
#include "ui/format/LocalizeText.h"

namespace Game {

void RegisterGameComponents() {
    // The built-in shapes are drawn on the CPU: headless runs have them too, so prefabs that name them load
    // the same way with or without a window.
    Engine::Sprites::InstallBuiltins();
    Engine::UI::RegisterComponents();
    Engine::RegisterRenderComponents();
    Engine::RegisterNavComponents();
    Engine::RegisterAnimComponents();
    Engine::RegisterAudioComponents();
    Kelvara::RegisterSoundComponents();
    Data::Localization::RegisterComponents();
    SyncTime::Register();
    RegisterBootComponents();
    RegisterWorldComponents();
    RegisterBuildingsComponents();
    RegisterCustomersComponents();
    RegisterEffectsComponents();
    RegisterVehiclesComponents();
    RegisterStartupComponents();
}

bool StartBoot() {
    if (Engine::SceneLoader::LoadScene(LoadingSceneName)) return true;
    Engine::Debug::LogError(std::string("The loading scene \"") + LoadingSceneName +
                            "\" could not be loaded; the game runs without booting.");
    return false;
}

}  // namespace Game
