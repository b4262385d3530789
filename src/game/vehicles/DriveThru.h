#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"

namespace Game {

class BuildingsController;
class DepartmentAdditionalReward;

// Now and then one department shows a collectable bonus worth several seconds of its income; the timer
// stands still while a tutorial runs.
class DriveThru : public Engine::Component {
    ENGINE_COMPONENT(DriveThru)
public:
    Engine::Vector2 spawnInterval{20.f, 60.f};
    Engine::Vector2 rewardIPSCoef{6.f, 24.f};

    void Serialize(Engine::FieldReader& f) { f("spawnInterval", spawnInterval)("rewardIPSCoef", rewardIPSCoef); }

    static inline Engine::Event<DepartmentAdditionalReward&> OnShown;
    // Whether a tutorial runs: the bonuses wait for it.
    static inline std::function<bool()> TutorialRunning;

    DriveThru() = default;
    DriveThru(const DriveThru& other)
        : Engine::Component(other), spawnInterval(other.spawnInterval), rewardIPSCoef(other.rewardIPSCoef) {}

    // The buildings controller; found from the shown world when not given.
    void Bind(BuildingsController* buildings);
    void Start() override;
    void Update() override;
    // Draws the next timer, then shows a bonus on a department without one; none when all show one.
    DepartmentAdditionalReward* Spawn();

    float NextSpawnTimer() const { return nextSpawnTimer; }

private:
    void FindBuildings();

    float nextSpawnTimer = 0;
    Engine::Ref<BuildingsController> buildingsController;
};

}  // namespace Game
