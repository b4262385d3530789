#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "game/buildings/BuildingPlatform.h"
#include "game/buildings/DepartmentAdditionalReward.h"
#include "game/buildings/Queue.h"
#include "game/buildings/Worker.h"
#include "game/world/PartPlace.h"
#include "game/world/WorldContracts.h"

namespace Game {

// A worker and the service point it serves at.
struct WorkerPoint {
    Engine::Ref<Game::Worker> Worker;
    Engine::Transform* Point = nullptr;
    void Serialize(Engine::FieldReader& f) { f("Worker", Worker)("Point", Point); }
};

// The scene object of a building, labelled with its catalogue name.
class BuildingObject : public Engine::Component, public IClickable {
    ENGINE_COMPONENT(BuildingObject)
public:
    Engine::Transform* enter = nullptr;
    Engine::Transform* center = nullptr;
    Engine::Ref<Game::Queue> Queue;
    std::vector<WorkerPoint> Workers;
    Engine::Ref<Engine::Animator> Animator;
    std::string Key;
    Engine::Ref<BuildingPlatform> Platform;
    Engine::Ref<DepartmentAdditionalReward> AdditionalReward;
    PartPlace CustomerEffectPart = PartPlace::None;
    std::function<void()> OnClick;

    void Serialize(Engine::FieldReader& f) {
        f("enter", enter)("center", center)("Queue", Queue)("Workers", Workers)("Animator", Animator)("Key",
                                                                                                      Key);
        f("Platform", Platform)("AdditionalReward", AdditionalReward)("CustomerEffectPart",
                                                                      CustomerEffectPart);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    BuildingObject() = default;
    // A copy starts without the original's tap action.
    BuildingObject(const BuildingObject& other);

    int ClickPriority() const override { return 0; }
    void Awake() override;
    void Click() override;

    std::optional<Engine::Vector3> Enter() const;
    Engine::Vector3 Center() const;
    Game::Worker* GetWorker(const Engine::Transform* point) const;
    // Shows the building's stage on its model: the animation's "Stage" integer (when it has one), and every
    // descendant named "Stage_<n>" is shown while the stage is at least n (bigger shelves, more goods).
    void ShowStage(int stage);
    // Sets an integer of the building's animation when it has that parameter.
    void SetAnimatorInteger(const char* name, int value);
    // Plays a state of the building's animation when it has it.
    void PlayAnimatorState(const char* name);
    // The set-up on creation, for objects made in code after they woke.
    void Setup();

private:
    bool setupDone = false;
};

// A piece of a building with a collider of its own, away from the building's (the parking's entrance sign):
// a tap on it is a tap on the building.
class BuildingPart : public Engine::Component, public IClickable {
    ENGINE_COMPONENT(BuildingPart)
public:
    void Serialize(Engine::FieldReader&) {}
    int ClickPriority() const override { return 0; }
    void Click() override;
};

}  // namespace Game
