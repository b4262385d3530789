/*
 * Gives a building's scene object its behaviour: finding parts the scene did not wire, passing
 * taps on, answering where things stand and showing the building's stage. Awake and a direct Setup
 * call share one guarded path, so either may come first. A tap on a BuildingPart climbs to the
 * BuildingObject above it and runs the same OnClick.
 */
#include "game/buildings/BuildingObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/buildings/DepartmentAdditionalReward.h"
#include "game/buildings/Queue.h"
#include "game/buildings/Worker.h"

namespace Game {

// setupDone is not copied, so a copy runs its own Setup.
BuildingObject::BuildingObject(const BuildingObject& other)
    : Engine::Component(other),
      enter(other.enter),
      center(other.center),
      Queue(other.Queue),
      Workers(other.Workers),
      Animator(other.Animator),
      Key(other.Key),
      Platform(other.Platform),
      AdditionalReward(other.AdditionalReward),
      CustomerEffectPart(other.CustomerEffectPart) {}

void BuildingObject::Awake() {
    Setup();
}

void BuildingObject::Setup() {
    // The flag is set only once a game object exists, so a call made too early does not use up the
    // set-up.
    if (setupDone || !gameObject()) return;
    setupDone = true;
    if (!Animator) Animator = gameObject()->GetComponent<Engine::Animator>();
    if (!Queue) Queue = gameObject()->GetComponent<Game::Queue>();
    if (!AdditionalReward)
        AdditionalReward = gameObject()->GetComponentInChildren<DepartmentAdditionalReward>(true);
    if (DepartmentAdditionalReward* reward = AdditionalReward.get()) reward->Hide();
}

void BuildingObject::Click() {
    Engine::Debug::Log("Click on " + (gameObject() ? gameObject()->name : name));
    if (OnClick) OnClick();
}

void BuildingPart::Click() {
    if (BuildingObject* building = gameObject() ? gameObject()->GetComponentInParent<BuildingObject>() : nullptr)
        building->Click();
}

// Falls back from the entrance to the centre; an empty result lets the caller tell "no place
// known" from a real position at the origin.
std::optional<Engine::Vector3> BuildingObject::Enter() const {
    if (enter) return enter->position();
    if (center) return center->position();
    return std::nullopt;
}

Engine::Vector3 BuildingObject::Center() const {
    if (center) return center->position();
    return gameObject() ? gameObject()->transform().position() : Engine::Vector3(0);
}

// Matches by transform identity, and the first entry wins. The result is null when no entry
// matches or the matching entry has no worker.
Game::Worker* BuildingObject::GetWorker(const Engine::Transform* point) const {
    for (const WorkerPoint& wp : Workers)
        if (wp.Point == point) return wp.Worker.get();
    return nullptr;
}

void BuildingObject::SetAnimatorInteger(const char* parameter, int value) {
    if (Engine::Animator* a = Animator.get(); a && a->HasParameter(parameter))
        a->SetInteger(parameter, value);
}

void BuildingObject::PlayAnimatorState(const char* state) {
    if (Engine::Animator* a = Animator.get(); a && a->HasState(state)) a->Play(state, -1, 0.f);
}

namespace {

void ShowStageParts(Engine::GameObject* go, int stage) {
    for (Engine::GameObject* child : go->children()) {
        const std::string& n = child->name;
        // More than six characters means something must follow the prefix, so a bare "Stage_" is
        // left alone.
        if (n.size() > 6 && n.compare(0, 6, "Stage_") == 0) {
            int required = 0;
            bool number = true;
            for (std::size_t i = 6; i < n.size() && number; ++i) {
                // One non-digit rejects the whole name: "Stage_12" reads 1, then 12, while
                // "Stage_3b" is ignored. The limit is tested before multiplying, so a seventh
                // significant digit is refused before the int can overflow.
                number = n[i] >= '0' && n[i] <= '9' && required < 100000;
                required = required * 10 + (n[i] - '0');
            }
            if (number) child->SetActive(stage >= required);
        }
        // Goes below hidden and unnumbered children too, so nested stage parts are already right
        // when their parent appears.
        ShowStageParts(child, stage);
    }
}

}  // namespace

void BuildingObject::ShowStage(int stage) {
    SetAnimatorInteger("Stage", stage);
    if (gameObject()) ShowStageParts(gameObject(), stage);
}

}  // namespace Game
