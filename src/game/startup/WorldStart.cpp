/*
 * Connects the world of the active scene with the player's saved data: ShowWorld finds the first
 * WorldController and hands it the current world's row and the bonuses. It returns null only when
 * the scene has no world; without a profile the controller comes back unshown, so a non-null
 * result does not prove that the world was shown.
 */
#include <memory>

#include "core/persistence/User.h"
#include "core/persistence/WorldRow.h"
#include "core/persistence/WorldsInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/progression/moneybox/MoneyBoxCollector.h"
#include "game/startup/Initializer.h"
#include "game/startup/Scenario.h"
#include "game/world/WorldController.h"

namespace Game {

WorldController* ShowWorld() {
    WorldController* world = nullptr;
    for (Engine::GameObject* root : Engine::SceneManager::ActiveScene().GetRootGameObjects())
        if ((world = root->GetComponentInChildren<WorldController>(true))) break;
    const std::string sceneName = Engine::SceneManager::ActiveScene().name();
    if (!world) {
        Engine::Debug::LogWarning("Initializer: scene \"" + sceneName +
                                  "\" has no WorldController; no world is shown.");
        return nullptr;
    }
    Data::User* user = Data::User::Current;
    if (!user || !user->UserInfo) {
        Engine::Debug::LogError("Initializer: no player profile; the world of scene \"" + sceneName +
                                "\" is not shown.");
        return world;
    }
    Data::UserInfo& info = *user->UserInfo;
    std::shared_ptr<Data::WorldRow> row = info.Worlds->CurrentWorldsState();
    // A profile written a moment ago was never away; paying the boot's real seconds would make seeded runs
    // differ.
    if (TakeFreshScenarioStart()) MoneyBoxCollector::NeverAway = row.get();
    world->Show(row, info.Bonuses.get());
    // Cleared right after Show, so the raw pointer cannot outlive `row` or affect a world shown
    // later.
    MoneyBoxCollector::NeverAway = nullptr;
    return world;
}

}  // namespace Game
