#include "game/startup/Startup.h"

#include "core/boot/BootComponents.h"
#include "core/boot/SyncTime.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Renderers.h"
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
