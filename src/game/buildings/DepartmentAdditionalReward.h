#pragma once
#include "data/catalog/Price.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "game/world/WorldContracts.h"

namespace Game {

// The drive-in reward a department shows until the player taps it.
class DepartmentAdditionalReward : public Engine::Component, public IActiveObject, public IClickable {
    ENGINE_COMPONENT(DepartmentAdditionalReward)
public:
    Engine::Transform* moneyPoint = nullptr;
    Data::Price reward;

    void Serialize(Engine::FieldReader& f) { f("moneyPoint", moneyPoint); }
    ENGINE_SERIALIZED_REFERENCES

public:
    // A shown reward was tapped and paid.
    static inline Engine::Event<DepartmentAdditionalReward&> OnCollected;

    void Show(const Data::Price& value);
    void Hide();
    void Click() override;
    int ClickPriority() const override { return 2; }
    bool IsActive() const override;
    void SetIsActive(bool value) override;
};

}  // namespace Game
