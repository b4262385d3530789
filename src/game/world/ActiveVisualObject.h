#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/world/WorldContracts.h"

namespace Game {

// An interchangeable body: the look of a customer or a car, attached to the object that walks or drives.
class ActiveVisualObject : public Engine::Component, public IActiveObject {
    ENGINE_COMPONENT(ActiveVisualObject)
public:
    // The scene object's own active flag.
    bool IsActive() const override;
    void SetIsActive(bool value) override;
    // Under `parent` at its origin, unrotated, and active.
    virtual void Show(Engine::GameObject* parent);
    // Detached and inactive. A pool copy goes back to the objects kept across scene loads.
    virtual void Hide();
};

}  // namespace Game
