#include "game/startup/Startup.h"

#include <cstdint>

#include "core/boot/BootComponents.h"
#include "core/boot/Initializer.h"
#include "core/boot/LoadSceneManager.h"
#include "core/boot/SyncTime.h"
#include "core/persistence/User.h"
#include "data/format/LocalizeText.h"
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
#include "game/effects/UIEffects.h"
#include "game/progression/quests/Quests.h"
#include "game/startup/Initializer.h"
#include "game/startup/StartupInterfaces.h"
#include "game/startup/Visitors.h"
#include "game/vehicles/VehiclesComponents.h"
#include "game/world/WorldComponents.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/Kelvara.h"
#include "services/sound/SoundManager.h"

namespace Game {

namespace {

// The profile hands its user properties to the analytics kit before every event.
void ConnectAnalytics() {
    AnalyticsManager::ConnectProfileSink();
    AnalyticsManager::SetUserPropertiesProvider([] {
        if (Data::User::Current && Data::User::Current->UserInfo)
            Data::User::Current->UserInfo->SetAnalyticsProperties();
    });
}

void InitQuests() {
    Data::Quests::Instance().Init();
    // The catalogue's Init indexes its quests but leaves its table uninitialised, which would hold the
    // boot for ever.
    if (const auto& table = Data::Quests::Instance().quests; table && !table->IsReady()) {
        table->Init();
        Data::Quests::Instance().Init();
    }
}

// The boot's steps that need the game: the quest catalogue, the analytics kit, the session report.
void ConnectBoot() {
    Data::Initializer::GameCatalogues = {{InitQuests, [] { return Data::Quests::Instance().IsReady(); }}};
    Data::PlayerInfo::Initializer::ProfileLoaded = ConnectAnalytics;
    LoadSceneManager::SessionStarted = [](int session) {
        AnalyticsManager::LogEvent("app_start",
                                   Kelvara::AnalyticsValues{{"session", static_cast<std::int64_t>(session)}});
    };
}

}  // namespace

void RegisterGameComponents() {
    ConnectBoot();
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
    StartupHooks::PrepareMoneyBurst = [](int pieces) { PrepareMoneyBurst(pieces); };
    RegisterVehiclesComponents();
    ConnectVisitors();
    RegisterStartupComponents();
}

bool StartBoot() {
    if (Engine::SceneLoader::LoadScene(LoadingSceneName)) return true;
    Engine::Debug::LogError(std::string("The loading scene \"") + LoadingSceneName +
                            "\" could not be loaded; the game runs without booting.");
    return false;
}

}  // namespace Game
