/*
 * Counts down to the next department bonus and shows it. Update looks for the buildings controller
 * until it has one, holds the countdown while there are no departments or a tutorial runs, and
 * calls Spawn once the timer reaches zero. Spawn draws the next delay, picks at random among the
 * departments whose reward is idle, shows the bonus there and raises OnShown.
 */
#include "game/vehicles/DriveThru.h"

#include <fmt/format.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Department.h"
#include "game/buildings/DepartmentAdditionalReward.h"
#include "game/world/WorldController.h"

namespace Game {

void DriveThru::Bind(BuildingsController* buildings) {
    buildingsController = buildings;
}

void DriveThru::Start() {
    nextSpawnTimer = Engine::Random::Range(spawnInterval.x, spawnInterval.y);
}

// The first root holding a WorldController ends the search, even if its world row is not set yet;
// the reference then stays empty and the next Update tries again.
void DriveThru::FindBuildings() {
    for (Engine::GameObject* root : Engine::SceneManager::ActiveScene().GetRootGameObjects())
        if (auto* world = root->GetComponentInChildren<WorldController>(true)) {
            if (world->WorldRow()) buildingsController = dynamic_cast<BuildingsController*>(world->BuildingsController());
            return;
        }
}

void DriveThru::Update() {
    if (!buildingsController) FindBuildings();
    BuildingsController* buildings = buildingsController.get();
    if (!buildings || buildings->Departments().empty()) return;
    if (TutorialRunning && TutorialRunning()) return;
    nextSpawnTimer -= static_cast<float>(Engine::Time::deltaTime());
    if (nextSpawnTimer <= 0) Spawn();
}

DepartmentAdditionalReward* DriveThru::Spawn() {
    // Drawn before the early returns, so a failed attempt waits a whole interval instead of
    // retrying each frame.
    nextSpawnTimer = Engine::Random::Range(spawnInterval.x, spawnInterval.y);
    BuildingsController* buildings = buildingsController.get();
    if (!buildings) return nullptr;
    std::vector<Department*> candidates;
    for (Department* d : buildings->Departments())
        if (DepartmentAdditionalReward* reward = d ? d->AdditionalReward() : nullptr; reward && !reward->IsActive())
            candidates.push_back(d);
    if (candidates.empty()) return nullptr;
    Department* chosen = candidates[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(candidates.size())))];
    const Data::Price ips = chosen->DepartmentIPS();
    // With the default coefficients, a department earning 10 gives a bonus between 60 and 240 of
    // the same price type.
    const Data::Price bonus{ips.Type, ips.Value * Engine::Random::Range(rewardIPSCoef.x, rewardIPSCoef.y)};
    DepartmentAdditionalReward* reward = chosen->AdditionalReward();
    reward->Show(bonus);
    Engine::Debug::Log(fmt::format("DriveThru: a bonus of {0:.1f} on {1}", bonus.Value, chosen->Name()));
    OnShown.Invoke(*reward);
    return reward;
}

}  // namespace Game
